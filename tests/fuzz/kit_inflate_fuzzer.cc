// Fuzzes the whole unpack path: the input is a kit file, unpacked by
// KitArchive (igzip inflate into the staging file while the container is
// read), after which every entry is extracted. Whatever the inflater lets
// through, the container layer must bound what the archive yields: entries
// inside the staging file, within the format's limits, each extracted in full.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "kit/kit_archive.h"

static std::string WorkDirectory() {
  char name[] = "/tmp/kit-fuzz-XXXXXX";
  if (mkdtemp(name) == nullptr) __builtin_trap();
  return name;
}

static TextString Text(const std::string& path) {
  return FromNarrow(NarrowString(path.c_str()));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string directory = WorkDirectory();
  static const std::string kitPath = directory + "/kit";
  static const std::string outPath = directory + "/out";
  static KitArchive* archive = [] {
    setenv("TMPDIR", directory.c_str(), 1);
    return new KitArchive;
  }();

  FILE* kit = fopen(kitPath.c_str(), "wb");
  if (kit == nullptr || fwrite(data, 1, size, kit) != size) __builtin_trap();
  fclose(kit);

  KitDiagnosis report;
  const ResultCode result = archive->Unpack(Text(kitPath), &report);
  if (result != RESULT_OK) {
    if (archive->EntryCount() != 0 || archive->StagingFile() != kNoFile ||
        report.fault == KitFault::kNone) {
      __builtin_trap();
    }
    return 0;
  }
  if (!report.streamEnded || archive->EntryCount() > kMaxEntries ||
      archive->Catalogue().size() > kMaxProductRecords) {
    __builtin_trap();
  }
  struct stat status;
  if (fstat(archive->StagingFile(), &status) != 0 ||
      static_cast<uint64_t>(status.st_size) != report.containerSize) {
    __builtin_trap();
  }
  for (size_t i = 0; i < archive->EntryCount(); ++i) {
    const KitEntry entry = archive->Entry(i);
    if (uint64_t{entry.offset} + entry.size > report.containerSize ||
        entry.name.Length() > kMaxStringUnits) {
      __builtin_trap();
    }
    if (archive->ExtractEntry(i, Text(outPath)) != RESULT_OK ||
        stat(outPath.c_str(), &status) != 0 ||
        static_cast<uint64_t>(status.st_size) != entry.size) {
      __builtin_trap();
    }
  }
  archive->Release();
  return 0;
}
