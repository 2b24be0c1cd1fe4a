#ifndef BASE_DISK_SPACE_H_
#define BASE_DISK_SPACE_H_

#include <cstdint>

#include "base/text_string.h"

// Writes the size in bytes of the file at `path` to `size` and returns true;
// returns false, leaving `size` unchanged, when its status cannot be read.
// Files beyond 4 GiB are measured correctly.
bool QueryPathSize(const NarrowString& path, uint64_t* size);

// Writes the free bytes of the file system holding `path` to `bytes`: all
// free blocks, those reserved for the superuser included, times the
// fragment size, as a 64-bit product. Returns false, leaving `bytes`
// unchanged, when the file system cannot be queried.
bool QueryFreeBytes(const NarrowString& path, uint64_t* bytes);

#endif  // BASE_DISK_SPACE_H_
