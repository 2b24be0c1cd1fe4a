// Exclusive creation of a directory that only its owner may enter.
#ifndef BASE_PRIVATE_DIR_H_
#define BASE_PRIVATE_DIR_H_

#include "base/result_codes.h"
#include "base/text_string.h"

// Creates the directory `path` (a trailing slash is allowed) with the
// permission bits 0700, reduced by the umask. Fails when anything at all
// (a file, a directory, a symbolic link, dangling or not) already exists
// under that name, so the caller knows the directory is its own and nobody
// else could have prepared or entered it. Returns RESULT_OK, or the mapped
// errno; *alreadyExists (required) becomes true exactly when the failure was
// an existing name, so the caller may try another one.
ResultCode CreatePrivateDirectory(const TextString& path, bool* alreadyExists);

#endif  // BASE_PRIVATE_DIR_H_
