// Fuzzes the whole unpack path: the input is a kit file, inflated into a
// staging file whose container is then read and whose entries are extracted.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/file_io.h"
#include "kit/kit_reader.h"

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
  static const std::string stagingPath = directory + "/staging";
  static std::vector<unsigned char> copy(1 << 20);

  FILE* kit = fopen(kitPath.c_str(), "wb");
  if (kit == nullptr || fwrite(data, 1, size, kit) != size) __builtin_trap();
  fclose(kit);
  unlink(stagingPath.c_str());

  KitDiagnosis report;
  if (InflateKit(Text(kitPath), Text(stagingPath), &report) != RESULT_OK) {
    return 0;
  }
  FileHandle staging = kNoFile;
  if (FileOpen(Text(stagingPath), ACCESS_READ, 0, DISPOSITION_OPEN, &staging,
               ATTRIBUTE_NORMAL) != RESULT_OK) {
    __builtin_trap();
  }
  std::vector<ProductInfo> catalogue;
  std::vector<KitEntry> entries;
  if (ReadKitContainer(staging, &catalogue, &entries, &report) == RESULT_OK) {
    // Every entry's bytes must be readable in full where the reader says.
    for (const KitEntry& entry : entries) {
      if (FileSeek(staging, static_cast<int32_t>(entry.offset),
                   SEEK_ORIGIN_START) != entry.offset) {
        __builtin_trap();
      }
      uint32_t remaining = entry.size;
      while (remaining > 0) {
        uint32_t want = remaining < copy.size() ? remaining : copy.size();
        uint32_t got = 0;
        if (FileRead(staging, copy.data(), want, &got) != RESULT_OK ||
            got != want) {
          __builtin_trap();
        }
        remaining -= got;
      }
    }
  }
  FileClose(staging);
  return 0;
}
