/*
 * Both queries follow a symbolic link to its target, and both store their result only after the
 * system call has succeeded, so a failure leaves the caller's value alone.
 */
#include "base/disk_space.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

bool QueryPathSize(const NarrowString& path, uint64_t* size) {
  struct stat64 status;
  if (stat64(path.CStr(), &status) != 0) return false;
  *size = static_cast<uint64_t>(status.st_size);
  return true;
}

bool QueryFreeBytes(const NarrowString& path, uint64_t* bytes) {
  struct statvfs64 info;
  if (statvfs64(path.CStr(), &info) != 0) return false;
  *bytes = static_cast<uint64_t>(info.f_bfree) *
           static_cast<uint64_t>(info.f_frsize);
  return true;
}
