// Read-only views of windows of an open file through private memory mappings.
#ifndef BASE_MEMORY_MAP_H_
#define BASE_MEMORY_MAP_H_

#include <stdint.h>

#include "base/file_io.h"
#include "base/result_codes.h"

// One mapped window. Owns its mapping (released by Unmap, by the next Map and
// by the destructor), not the file handle, which must stay open while the
// window is used. One thread at a time.
class MappedWindow {
 public:
  MappedWindow() = default;
  ~MappedWindow();
  MappedWindow(const MappedWindow&) = delete;
  MappedWindow& operator=(const MappedWindow&) = delete;

  // Maps bytes [offset, offset + length) of `handle` read-only and private,
  // after releasing any previous mapping. `offset` must be a multiple of the
  // page size and `length` non-zero (else RESULT_BAD_PARAMETER). Returns
  // RESULT_OK, or the mapped errno with no window held. Reading Data() beyond
  // the end of the file is not allowed.
  ResultCode Map(FileHandle handle, uint32_t offset, uint32_t length);
  // Releases the mapping, if any.
  void Unmap();

  // The mapped bytes, or null when nothing is mapped.
  const unsigned char* Data() const { return data; }
  uint32_t Length() const { return length; }

 private:
  const unsigned char* data = nullptr;
  uint32_t length = 0;
};

// Writes the full 64-bit size of the open file to *size (required), for
// callers that map a file or must refuse one of 2 GiB or more, which a 32-bit
// seek cannot tell. Returns RESULT_OK, or the mapped errno with *size
// unchanged.
ResultCode QueryFileSize(FileHandle handle, uint64_t* size);

#endif  // BASE_MEMORY_MAP_H_
