/*
 * Lists a tree depth first: ListDirectory reads and sorts one directory's names, appends an item
 * for each, and descends into a directory right after its own item. Items hold paths relative to
 * the root, which is joined on for system calls and failure reports. The first failure ends the
 * whole walk, leaving the items gathered so far in the list.
 */
#include "base/source_tree.h"

#include <dirent.h>
#include <errno.h>
#include <string.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>

#include "base/file_io.h"

// Joins a directory path (possibly empty) and a name with one slash.
static NarrowString Join(const NarrowString& directory, const char* name) {
  NarrowString joined = directory;
  // Join("", "a") gives "a", Join("/", "a") gives "/a" and Join("src", "a") gives "src/a".
  if (!joined.Empty() && joined[joined.Length() - 1] != '/') {
    joined.Append("/", 1);
  }
  joined.Append(name);
  return joined;
}

static ResultCode ListDirectory(const NarrowString& root,
                                const NarrowString& relative,
                                std::vector<SourceItem>* items,
                                NarrowString* failedPath) {
  NarrowString directory =
      relative.Empty() ? root : Join(root, relative.CStr());
  DIR* stream = opendir(directory.CStr());
  if (stream == nullptr) {
    *failedPath = directory;
    return PosixError(errno);
  }
  std::vector<std::string> names;
  for (;;) {
    // readdir returns null both at the end and on failure; only an errno cleared beforehand tells
    // them apart.
    errno = 0;
    dirent* entry = readdir(stream);
    if (entry == nullptr) break;
    if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0) {
      continue;
    }
    names.emplace_back(entry->d_name);
  }
  // Saved now because closedir may change errno.
  int readError = errno;
  closedir(stream);
  if (readError != 0) {
    *failedPath = directory;
    return PosixError(readError);
  }
  // readdir promises no order; sorting by bytes makes the listing repeatable.
  std::sort(names.begin(), names.end());

  for (const std::string& name : names) {
    SourceItem item;
    item.relativePath = relative.Empty() ? NarrowString(name.c_str())
                                         : Join(relative, name.c_str());
    NarrowString full = Join(root, item.relativePath.CStr());
    struct stat status;
    // lstat reports a link as itself, so the walk never descends through one and cannot loop.
    if (lstat(full.CStr(), &status) != 0) {
      *failedPath = full;
      return PosixError(errno);
    }
    if (S_ISREG(status.st_mode)) {
      item.kind = SourceItemKind::kRegularFile;
    } else if (S_ISDIR(status.st_mode)) {
      item.kind = SourceItemKind::kDirectory;
    } else if (S_ISLNK(status.st_mode)) {
      item.kind = SourceItemKind::kSymbolicLink;
    } else {
      item.kind = SourceItemKind::kSpecial;
    }
    item.size = static_cast<uint64_t>(status.st_size);
    item.modifiedSeconds = status.st_mtim.tv_sec;
    item.modifiedNanoseconds = static_cast<uint32_t>(status.st_mtim.tv_nsec);
    // Drops the file type bits: 0100644 becomes 0644.
    item.mode = static_cast<uint32_t>(status.st_mode & 07777);
    item.device = static_cast<uint64_t>(status.st_dev);
    item.inode = static_cast<uint64_t>(status.st_ino);
    bool descend = item.kind == SourceItemKind::kDirectory;
    // Copied because `item` is moved from on the next line.
    NarrowString childRelative = item.relativePath;
    items->push_back(std::move(item));
    if (descend) {
      ResultCode r = ListDirectory(root, childRelative, items, failedPath);
      if (r != RESULT_OK) return r;
    }
  }
  return RESULT_OK;
}

ResultCode ListSourceTree(const NarrowString& root,
                          std::vector<SourceItem>* items,
                          NarrowString* failedPath) {
  return ListDirectory(root, NarrowString(), items, failedPath);
}

ResultCode QueryFileIdentity(const NarrowString& path, uint64_t* device,
                             uint64_t* inode) {
  struct stat status;
  // Unlike the listing, stat follows links, so a link yields its target's identity.
  if (stat(path.CStr(), &status) != 0) return PosixError(errno);
  *device = static_cast<uint64_t>(status.st_dev);
  *inode = static_cast<uint64_t>(status.st_ino);
  return RESULT_OK;
}
