/*
 * Creates a directory with one mkdir, so no other process can slip in between checking the name
 * and taking it.
 */
#include "base/private_dir.h"

#include <errno.h>
#include <sys/stat.h>
#include <sys/types.h>

#include "base/file_io.h"

ResultCode CreatePrivateDirectory(const TextString& path, bool* alreadyExists) {
  *alreadyExists = false;
  if (mkdir(ToNarrow(path).CStr(), 0700) == 0) return RESULT_OK;
  int err = errno;
  *alreadyExists = err == EEXIST;
  return PosixError(err);
}
