// What a path names, asked of the path itself: a symbolic link is reported as
// a link, never as what it points to.
#ifndef BASE_PATH_STATUS_H_
#define BASE_PATH_STATUS_H_

#include "base/text_string.h"

enum class PathKind {
  // Nothing could be found under the name (also when a parent directory
  // cannot be searched).
  kMissing,
  // A directory, not a link to one.
  kDirectory,
  // Anything else: a regular file, a symbolic link, a device, a pipe...
  kOther,
};

// One lstat of `path`. A trailing slash makes the platform look through a
// link to a directory, as it does for every other call.
PathKind QueryPathKind(const TextString& path);

#endif  // BASE_PATH_STATUS_H_
