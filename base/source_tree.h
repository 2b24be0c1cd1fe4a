// Walking a directory tree as it is on disk, for the kit authoring tool:
// symbolic links are reported, never followed.
#ifndef BASE_SOURCE_TREE_H_
#define BASE_SOURCE_TREE_H_

#include <stdint.h>

#include <vector>

#include "base/result_codes.h"
#include "base/text_string.h"

enum class SourceItemKind {
  kRegularFile,
  kDirectory,
  kSymbolicLink,
  // Devices, pipes, sockets.
  kSpecial,
};

struct SourceItem {
  // Path below the root, components separated by "/", as the platform spells
  // the names (bytes, not converted).
  NarrowString relativePath;
  SourceItemKind kind = SourceItemKind::kSpecial;
  uint64_t size = 0;
  // Modification time: seconds since 1970 (negative before) and the
  // nanoseconds within that second.
  int64_t modifiedSeconds = 0;
  uint32_t modifiedNanoseconds = 0;
  // Permission bits (07777).
  uint32_t mode = 0;
  // The file's identity: its file system and its number there.
  uint64_t device = 0;
  uint64_t inode = 0;
};

// Appends to *items every item below the directory `root` (the root itself
// not included), depth first, the names of each directory in byte order, a
// directory before its contents. Status is taken with lstat, so links are
// items of their own and are not descended. Returns RESULT_OK, or the mapped
// errno with *failedPath naming the path that could not be opened or
// examined (the items found so far stay appended).
ResultCode ListSourceTree(const NarrowString& root,
                          std::vector<SourceItem>* items,
                          NarrowString* failedPath);

// The identity (file system and number, as SourceItem holds them) of the file
// `path` names, following symbolic links. RESULT_OK, or the mapped errno
// (RESULT_NOT_FOUND when nothing is there) with both outputs untouched.
ResultCode QueryFileIdentity(const NarrowString& path, uint64_t* device,
                             uint64_t* inode);

#endif  // BASE_SOURCE_TREE_H_
