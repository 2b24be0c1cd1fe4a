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

#endif  // BASE_SOURCE_TREE_H_
