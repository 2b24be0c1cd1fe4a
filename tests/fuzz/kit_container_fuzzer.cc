// Fuzzes the container reader: the input is a decompressed kit container.
#include <stddef.h>
#include <stdint.h>
#include <sys/mman.h>
#include <unistd.h>

#include <vector>

#include "kit/kit_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // One in-memory file per process, rewritten for every input.
  static int file = memfd_create("kit-container", 0);
  if (file < 0 || ftruncate(file, 0) != 0 ||
      pwrite(file, data, size, 0) != static_cast<ssize_t>(size)) {
    __builtin_trap();
  }
  std::vector<ProductInfo> catalogue;
  KitEntryTable entries;
  KitDiagnosis report;
  ResultCode result = ReadKitContainer(file, &catalogue, &entries, &report);
  if (result == RESULT_OK) {
    // What the reader promises its callers. (A catalogue of no records is
    // valid.)
    if (report.fault != KitFault::kNone) __builtin_trap();
    if (entries.Count() > kMaxEntries || catalogue.size() > kMaxProductRecords ||
        entries.NameUnits() > kMaxNameUnitsTotal) {
      __builtin_trap();
    }
    for (size_t i = 0; i < entries.Count(); ++i) {
      if (uint64_t{entries.Offset(i)} + entries.Size(i) > size) {
        __builtin_trap();
      }
      if (entries.Name(i).Length() > kMaxStringUnits) __builtin_trap();
    }
  } else if (!catalogue.empty() || entries.Count() != 0 ||
             report.fault == KitFault::kNone) {
    __builtin_trap();
  }
  return 0;
}
