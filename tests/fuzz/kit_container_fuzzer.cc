// Fuzzes the container reader: the input is a decompressed kit container,
// stored uncompressed in a raw deflate stream so that every mutation reaches
// the reader as it is, and unpacked the way the installer unpacks a kit.
// Records may carry an extension area with checksums (seeds "checked*"):
// a mutation there must be refused or must leave every checksum matched.
#include <stddef.h>
#include <stdint.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "base/entry_name.h"
#include "base/scoped_file.h"
#include "kit/kit_archive.h"
#include "kit/kit_reader.h"

// Raw deflate of `data` in stored blocks.
static std::vector<unsigned char> Stored(const uint8_t* data, size_t size) {
  z_stream stream;
  memset(&stream, 0, sizeof(stream));
  if (deflateInit2(&stream, 0, Z_DEFLATED, -MAX_WBITS, 8,
                   Z_DEFAULT_STRATEGY) != Z_OK) {
    __builtin_trap();
  }
  std::vector<unsigned char> out(deflateBound(&stream, size));
  stream.next_in = const_cast<Bytef*>(data);
  stream.avail_in = static_cast<uInt>(size);
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  if (deflate(&stream, Z_FINISH) != Z_STREAM_END) __builtin_trap();
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // One in-memory kit file per process, rewritten for every input.
  static int kit = memfd_create("kit", 0);
  const std::vector<unsigned char> stream = Stored(data, size);
  if (kit < 0 || ftruncate(kit, 0) != 0 ||
      pwrite(kit, stream.data(), stream.size(), 0) !=
          static_cast<ssize_t>(stream.size())) {
    __builtin_trap();
  }
  ScopedFile staging;
  if (KitArchive::CreateStagingFile(&staging) != RESULT_OK) __builtin_trap();
  std::vector<ProductInfo> catalogue;
  KitEntryTable entries;
  KitDiagnosis report;
  ResultCode result =
      UnpackKit(kit, staging.Get(), &catalogue, &entries, &report);
  if (result == RESULT_OK) {
    // What the reader promises its callers. (A catalogue of no records is
    // valid.)
    if (report.fault != KitFault::kNone || report.containerSize != size) {
      __builtin_trap();
    }
    if (entries.Count() > kMaxEntries || catalogue.size() > kMaxProductRecords ||
        entries.NameUnits() > kMaxNameUnitsTotal) {
      __builtin_trap();
    }
    // A kit with checksums had every entry's checksum (and every product
    // record's) matched.
    if (report.checksums &&
        (report.recordsChecked < entries.Count() ||
         report.recordsChecked > entries.Count() + catalogue.size())) {
      __builtin_trap();
    }
    if (!report.checksums && report.recordsChecked != 0) __builtin_trap();
    for (size_t i = 0; i < entries.Count(); ++i) {
      if (uint64_t{entries.Offset(i)} + entries.Size(i) > size) {
        __builtin_trap();
      }
      if (entries.Name(i).Length() > kMaxStringUnits) __builtin_trap();
      if (EntryNameDamagesKit(CheckEntryName(entries.Name(i), nullptr))) {
        __builtin_trap();
      }
    }
    // No byte of data is two entries'.
    std::vector<std::pair<uint32_t, uint32_t>> spans;
    for (size_t i = 0; i < entries.Count(); ++i) {
      if (entries.Size(i) != 0) {
        spans.emplace_back(entries.Offset(i), entries.Size(i));
      }
    }
    std::sort(spans.begin(), spans.end());
    for (size_t k = 1; k < spans.size(); ++k) {
      if (spans[k].first < uint64_t{spans[k - 1].first} + spans[k - 1].second) {
        __builtin_trap();
      }
    }
  } else if (!catalogue.empty() || entries.Count() != 0 ||
             report.fault == KitFault::kNone) {
    __builtin_trap();
  }
  return 0;
}
