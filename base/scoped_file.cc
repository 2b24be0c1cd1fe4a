/*
 * Passes one handle between owners: a move empties the source through Release, and Close runs
 * before a held handle is replaced.
 */
#include "base/scoped_file.h"

ScopedFile::~ScopedFile() { Close(); }

ScopedFile::ScopedFile(ScopedFile&& other) noexcept
    : handle(other.Release()) {}

ScopedFile& ScopedFile::operator=(ScopedFile&& other) noexcept {
  if (this != &other) {
    Close();
    handle = other.Release();
  }
  return *this;
}

FileHandle* ScopedFile::Receive() {
  Close();
  return &handle;
}

ResultCode ScopedFile::Close() {
  if (handle == kNoFile) return RESULT_OK;
  const FileHandle closing = handle;
  // Cleared first, so a failed FileClose is not tried again by the destructor.
  handle = kNoFile;
  return FileClose(closing);
}

FileHandle ScopedFile::Release() {
  const FileHandle released = handle;
  handle = kNoFile;
  return released;
}
