/*
 * Wraps mmap, munmap and fstat and turns their errno into a ResultCode. A non-null data pointer
 * marks a live mapping, and length is kept beside it because munmap needs the size.
 */
#include "base/memory_map.h"

#include <errno.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/types.h>

MappedWindow::~MappedWindow() { Unmap(); }

ResultCode MappedWindow::Map(FileHandle handle, uint32_t offset,
                             uint32_t length) {
  // Released before any check, so a failed call leaves no window.
  Unmap();
  if (length == 0) return RESULT_BAD_PARAMETER;
  void* view = mmap(nullptr, length, PROT_READ, MAP_PRIVATE, handle,
                    static_cast<off_t>(offset));
  if (view == MAP_FAILED) return PosixError(errno);
  data = static_cast<const unsigned char*>(view);
  this->length = length;
  return RESULT_OK;
}

void MappedWindow::Unmap() {
  // Makes a repeated Unmap, or the destructor after one, do nothing.
  if (data == nullptr) return;
  munmap(const_cast<unsigned char*>(data), length);
  data = nullptr;
  length = 0;
}

ResultCode QueryFileSize(FileHandle handle, uint64_t* size) {
  struct stat status;
  if (fstat(handle, &status) != 0) return PosixError(errno);
  *size = static_cast<uint64_t>(status.st_size);
  return RESULT_OK;
}
