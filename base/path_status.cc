/*
 * Classifies a path with a single lstat; a failure, whatever its errno, counts as missing.
 */
#include "base/path_status.h"

#include <sys/stat.h>

PathKind QueryPathKind(const TextString& path) {
  struct stat status;
  if (lstat(ToNarrow(path).CStr(), &status) != 0) return PathKind::kMissing;
  return S_ISDIR(status.st_mode) ? PathKind::kDirectory : PathKind::kOther;
}
