// A file inside a directory, reached without following any link: what the
// program may hand to another program as the directory's own file.
#ifndef BASE_CONTAINED_FILE_H_
#define BASE_CONTAINED_FILE_H_

#include <cstdint>

#include "base/result_codes.h"
#include "base/text_string.h"

struct ContainedFileStatus {
  // Permission bits (07777).
  uint32_t mode = 0;
  // Modification time, whole seconds since 1970.
  int64_t modifiedSeconds = 0;
};

// Looks at `relative` (components separated by "/", none of them empty,
// "." or "..") inside the directory `dir`: `dir` is opened as it is named,
// then each component is opened relative to the one before with O_NOFOLLOW,
// so that no link below `dir` is followed. RESULT_OK with *status filled
// when the last component is a regular file; RESULT_BAD_DATA for a refused
// component; RESULT_BAD_FILE_TYPE when a level is a symbolic link or the
// last one is no regular file; otherwise the mapped errno (RESULT_NOT_FOUND
// for a missing level). Any thread.
ResultCode StatContainedFile(const TextString& dir, const TextString& relative,
                             ContainedFileStatus* status);

#endif  // BASE_CONTAINED_FILE_H_
