/*
 * Turns relative paths into calls on a directory descriptor and a single name. A path is split
 * into components, WalkTo opens the inner levels from the root down and keeps their descriptors in
 * a map, and the last name is then handed to the matching *at call. OpenBy opens levels and
 * decides about links through MayFollow. Descriptors from WalkTo and Split are borrowed from the
 * map and last until ForgetLevels runs, whereas those from OpenDirectory, OpenRegular, CreateFile
 * and OpenAppend belong to whoever asked for them. Attach has to come first: without a root the
 * walk gives RESULT_BAD_HANDLE.
 */
#include "base/confined_dir.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>
#include <unistd.h>

#include "base/file_io.h"

namespace {

// More opened levels than this are closed and opened again as needed, so a
// kit of many directories never runs out of descriptors.
constexpr size_t kMaxOpenLevels = 64;

// For calls that return 0 on success and set errno otherwise; nothing that could change errno may
// run between the call and this.
ResultCode Result(int status) {
  return status == 0 ? RESULT_OK : PosixError(errno);
}

// The components of `relative`; false for an empty, "." or ".." one.
bool Components(const TextString& relative, std::vector<std::string>* out) {
  // "a/b/" gives {"a", "b"}, and "" gives an empty list, which callers take as the root. "a//b"
  // fails at its empty middle component; `out` then still holds "a", so it is of use only after
  // true.
  out->clear();
  const NarrowString narrow = ToNarrow(relative);
  const char* text = narrow.CStr();
  const size_t length = narrow.Length();
  size_t start = 0;
  // Trailing slashes name the same directory.
  size_t end = length;
  while (end > 0 && text[end - 1] == '/') --end;
  while (start < end) {
    size_t stop = start;
    while (stop < end && text[stop] != '/') ++stop;
    std::string component(text + start, stop - start);
    if (component.empty() || component == "." || component == "..") {
      return false;
    }
    out->push_back(std::move(component));
    // Steps over the slash. After the last component this is end + 1, which ends the loop.
    start = stop + 1;
  }
  return true;
}

// The map key of the first `count` components: {"a", "b", "c"} with 2 gives "a/b". Components
// contain no slash, so two different prefixes cannot share a key.
std::string Key(const std::vector<std::string>& components, size_t count) {
  std::string key;
  for (size_t i = 0; i < count; ++i) {
    if (i > 0) key += '/';
    key += components[i];
  }
  return key;
}

}  // namespace

ConfinedDir::~ConfinedDir() { Release(); }

// An empty prefix withholds no names; without that test it would match them all. `link` must be
// the status of the link itself, not of its target, since the owner of the link is what decides.
bool ConfinedDir::MayFollow(const std::string& name,
                            const struct stat& link) const {
  if (!unfollowed.empty() && name.compare(0, unfollowed.size(), unfollowed) == 0) {
    return false;
  }
  return link.st_uid == geteuid();
}

ResultCode ConfinedDir::Attach(int rootFd) {
  // Opened levels belong to the old root and would be wrong beneath a new one. Because this runs
  // before the checks, a failed Attach leaves the object unattached.
  Release();
  struct stat status;
  if (fstat(rootFd, &status) != 0) return PosixError(errno);
  if (!S_ISDIR(status.st_mode)) return RESULT_NOT_A_DIRECTORY;
  root = rootFd;
  // The group and other write bits the root does not have. A root of 0755 gives 022, so CreateFile
  // asks for 0660 & ~022 = 0640; a root of 0775 gives 002, hence 0660.
  withheldBits = ~static_cast<uint32_t>(status.st_mode) & 022;
  return RESULT_OK;
}

void ConfinedDir::Release() {
  // The root's descriptor is just dropped, not closed, as it is the caller's.
  ForgetLevels();
  root = -1;
}

void ConfinedDir::ForgetOpenedDescriptors() { levels.clear(); }

// Invalidates each descriptor that WalkTo or Split has handed out, except the root's; a caller
// must not use its `parent` after this.
void ConfinedDir::ForgetLevels() {
  for (const auto& level : levels) close(level.second);
  levels.clear();
}

// Tries without following first, so the ordinary case costs one call. Only when the error could
// mean a link is the name examined, and a link that MayFollow accepts is opened again without
// O_NOFOLLOW. The new descriptor is the caller's.
ResultCode ConfinedDir::OpenBy(int parent, const std::string& leaf, int flags,
                               int* fd) {
  *fd = openat(parent, leaf.c_str(), flags | O_NOFOLLOW | O_CLOEXEC);
  if (*fd >= 0) return RESULT_OK;
  // Saved because fstatat below may overwrite errno, and this first error is still needed if the
  // name is no link.
  const int err = errno;
  // O_NOFOLLOW on a link fails with ELOOP, with O_DIRECTORY with ENOTDIR.
  if (err != ELOOP && err != ENOTDIR) return PosixError(err);
  struct stat link;
  if (fstatat(parent, leaf.c_str(), &link, AT_SYMLINK_NOFOLLOW) != 0) {
    return PosixError(errno);
  }
  // ENOTDIR also comes from a plain file where a directory was wanted; that error is passed on
  // unchanged.
  if (!S_ISLNK(link.st_mode)) return PosixError(err);
  if (!MayFollow(leaf, link)) return RESULT_FOREIGN_LINK;
  *fd = openat(parent, leaf.c_str(), flags | O_CLOEXEC);
  return *fd >= 0 ? RESULT_OK : PosixError(errno);
}

// Starts from the longest prefix already in the map and opens just the rest. With "a" known, a
// walk to "a/b/c" starts at 1 and opens "b" and "c", storing "a/b" and "a/b/c". A count of 0 gives
// the root itself. The caller must not close *fd.
ResultCode ConfinedDir::WalkTo(const std::vector<std::string>& components,
                               size_t count, int* fd) {
  if (root < 0) return RESULT_BAD_HANDLE;
  int at = root;
  size_t known = 0;
  // The deepest level opened before.
  for (size_t i = count; i > 0; --i) {
    auto found = levels.find(Key(components, i));
    if (found != levels.end()) {
      at = found->second;
      known = i;
      break;
    }
  }
  for (size_t i = known; i < count; ++i) {
    if (levels.size() >= kMaxOpenLevels) {
      // `at` may be among them: it is opened again from the root.
      ForgetLevels();
      return WalkTo(components, count, fd);
    }
    int next = -1;
    // O_PATH is enough for a base of further *at calls and needs no read permission on the
    // directory. A level that fails to open is not stored, so a later walk tries it again.
    ResultCode result =
        OpenBy(at, components[i], O_PATH | O_DIRECTORY, &next);
    if (result != RESULT_OK) return result;
    levels.emplace(Key(components, i + 1), next);
    at = next;
  }
  *fd = at;
  return RESULT_OK;
}

// "a/b/c" gives the descriptor of "a/b" and the leaf "c". The leaf is not looked at: it may be
// missing or a link, and the caller's flags decide what happens then. *parent is borrowed and must
// not be closed.
ResultCode ConfinedDir::Split(const TextString& relative, int* parent,
                              std::string* leaf) {
  std::vector<std::string> components;
  if (!Components(relative, &components) || components.empty()) {
    return RESULT_BAD_PARAMETER;
  }
  ResultCode result = WalkTo(components, components.size() - 1, parent);
  if (result == RESULT_OK) *leaf = components.back();
  return result;
}

ResultCode ConfinedDir::OpenDirectory(const TextString& relative, int flags,
                                      int* fd) {
  std::vector<std::string> components;
  if (!Components(relative, &components)) return RESULT_BAD_PARAMETER;
  // Opening "." gives a descriptor of its own that the caller can read and close; a dup would
  // share its read position with the root's.
  if (components.empty()) {
    if (root < 0) return RESULT_BAD_HANDLE;
    *fd = openat(root, ".", flags | O_DIRECTORY | O_CLOEXEC);
    return *fd >= 0 ? RESULT_OK : PosixError(errno);
  }
  int parent = -1;
  ResultCode result =
      WalkTo(components, components.size() - 1, &parent);
  if (result != RESULT_OK) return result;
  return OpenBy(parent, components.back(), flags | O_DIRECTORY, fd);
}

ResultCode ConfinedDir::Query(const TextString& relative, bool followLinks,
                              PathInfo* info) {
  *info = PathInfo();
  std::vector<std::string> components;
  if (!Components(relative, &components)) return RESULT_BAD_PARAMETER;
  struct stat status;
  if (components.empty()) {
    if (root < 0) return RESULT_BAD_HANDLE;
    if (fstat(root, &status) != 0) return PosixError(errno);
  } else {
    int parent = -1;
    ResultCode result = WalkTo(components, components.size() - 1, &parent);
    if (result != RESULT_OK) return result;
    const char* leaf = components.back().c_str();
    // The link's own status comes first, because MayFollow judges its owner; the second fstatat
    // then replaces it with the target's.
    if (fstatat(parent, leaf, &status, AT_SYMLINK_NOFOLLOW) != 0) {
      return PosixError(errno);
    }
    if (followLinks && S_ISLNK(status.st_mode)) {
      if (!MayFollow(components.back(), status)) return RESULT_FOREIGN_LINK;
      if (fstatat(parent, leaf, &status, 0) != 0) return PosixError(errno);
    }
  }
  FillPathInfo(status, info);
  return RESULT_OK;
}

ResultCode ConfinedDir::List(const TextString& relative,
                             std::vector<DirectoryItem>* items) {
  items->clear();
  int fd = -1;
  ResultCode result = OpenDirectory(relative, O_RDONLY, &fd);
  if (result != RESULT_OK) return result;
  return ListOpenDirectory(fd, items);
}

// Opens first and checks the type on the descriptor, so the file checked is the file that gets
// read. O_NONBLOCK keeps the open from waiting for a pipe's writer, and O_NOCTTY keeps a terminal
// from becoming the controlling one.
ResultCode ConfinedDir::OpenRegular(const TextString& relative, int* fd,
                                    struct stat* status) {
  int parent = -1;
  std::string leaf;
  ResultCode result = Split(relative, &parent, &leaf);
  if (result != RESULT_OK) return result;
  *fd = openat(parent, leaf.c_str(),
               O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (*fd < 0) return PosixError(errno);
  struct stat own;
  // The type check needs a status even when the caller wants none.
  struct stat* into = status != nullptr ? status : &own;
  result = fstat(*fd, into) == 0 ? RESULT_OK : PosixError(errno);
  if (result == RESULT_OK && !S_ISREG(into->st_mode)) {
    result = RESULT_BAD_FILE_TYPE;
  }
  if (result != RESULT_OK) {
    close(*fd);
    *fd = -1;
  }
  return result;
}

ResultCode ConfinedDir::ReadModificationTime(const TextString& relative,
                                             FileTime* time) {
  int fd = -1;
  struct stat status;
  ResultCode result = OpenRegular(relative, &fd, &status);
  if (result == RESULT_OK) {
    close(fd);
    *time = FileTimeFromPlatformSeconds(status.st_mtime);
    return RESULT_OK;
  }
  // OpenRegular does not follow a final link, and this is the result that tells of one. Query then
  // applies the rule of links and supplies the target's type and time.
  if (result != RESULT_LINK_LOOP) return result;
  PathInfo info;
  result = Query(relative, true, &info);
  if (result != RESULT_OK) return result;
  if (!info.isRegularFile) return RESULT_BAD_FILE_TYPE;
  *time = info.modified;
  return RESULT_OK;
}

ResultCode ConfinedDir::CreateFile(const TextString& relative, int* fd) {
  int parent = -1;
  std::string leaf;
  ResultCode result = Split(relative, &parent, &leaf);
  if (result != RESULT_OK) return result;
  *fd = openat(parent, leaf.c_str(),
               O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
               static_cast<mode_t>(0660 & ~withheldBits));
  return *fd >= 0 ? RESULT_OK : PosixError(errno);
}

ResultCode ConfinedDir::OpenAppend(const TextString& relative, bool create,
                                   int* fd) {
  int parent = -1;
  std::string leaf;
  ResultCode result = Split(relative, &parent, &leaf);
  if (result != RESULT_OK) return result;
  // With O_NONBLOCK, a pipe that has no reader fails at once instead of blocking the open.
  int flags = O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  if (create) flags |= O_CREAT | O_EXCL;
  *fd = openat(parent, leaf.c_str(), flags, 0600);
  return *fd >= 0 ? RESULT_OK : PosixError(errno);
}

ResultCode ConfinedDir::MakeDirectory(const TextString& relative) {
  int parent = -1;
  std::string leaf;
  ResultCode result = Split(relative, &parent, &leaf);
  if (result != RESULT_OK) return result;
  return Result(mkdirat(parent, leaf.c_str(),
                        static_cast<mode_t>(0777 & ~withheldBits)));
}

ResultCode ConfinedDir::MakePrivateDirectory(const TextString& relative,
                                             bool* alreadyExists) {
  *alreadyExists = false;
  int parent = -1;
  std::string leaf;
  ResultCode result = Split(relative, &parent, &leaf);
  if (result != RESULT_OK) return result;
  // A taken name sets *alreadyExists but is still returned as an error, so the caller decides
  // whether to accept it. What holds the name, a directory or something else, is not checked.
  if (mkdirat(parent, leaf.c_str(), 0700) == 0) return RESULT_OK;
  *alreadyExists = errno == EEXIST;
  return PosixError(errno);
}

// `call` must return 0 on success and set errno on failure, as Result expects. The duplicate of
// the source descriptor is closed on both outcomes of the second Split.
template <typename Call>
ResultCode ConfinedDir::BetweenTwo(const TextString& from, const TextString& to,
                                   Call call) {
  int source = -1;
  std::string sourceLeaf;
  ResultCode result = Split(from, &source, &sourceLeaf);
  if (result != RESULT_OK) return result;
  // The second walk may close the first level when too many are open.
  const int sourceCopy = dup(source);
  if (sourceCopy < 0) return PosixError(errno);
  int destination = -1;
  std::string destinationLeaf;
  result = Split(to, &destination, &destinationLeaf);
  if (result == RESULT_OK) {
    result = Result(call(sourceCopy, sourceLeaf.c_str(), destination,
                         destinationLeaf.c_str()));
  }
  close(sourceCopy);
  return result;
}

ResultCode ConfinedDir::Link(const TextString& existing,
                             const TextString& link) {
  return BetweenTwo(existing, link,
                    [](int fromDir, const char* fromName, int toDir,
                       const char* toName) {
                      // Wrapped because linkat takes a fifth argument, its flags; renameat has the
                      // right shape already.
                      return linkat(fromDir, fromName, toDir, toName, 0);
                    });
}

ResultCode ConfinedDir::Rename(const TextString& from, const TextString& to) {
  return BetweenTwo(from, to, renameat);
}

ResultCode ConfinedDir::Unlink(const TextString& relative) {
  int parent = -1;
  std::string leaf;
  ResultCode result = Split(relative, &parent, &leaf);
  if (result != RESULT_OK) return result;
  return Result(unlinkat(parent, leaf.c_str(), 0));
}

ResultCode ConfinedDir::RemoveDirectory(const TextString& relative) {
  int parent = -1;
  std::string leaf;
  ResultCode result = Split(relative, &parent, &leaf);
  if (result != RESULT_OK) return result;
  result = Result(unlinkat(parent, leaf.c_str(), AT_REMOVEDIR));
  // The removed directory may be in the map. If its path were created anew, WalkTo would go on
  // returning the descriptor of the deleted one.
  if (result == RESULT_OK) ForgetLevels();
  return result;
}

ResultCode ConfinedDir::RemoveTree(const TextString& relative) {
  int parent = -1;
  std::string leaf;
  ResultCode result = Split(relative, &parent, &leaf);
  // A missing parent means there is nothing to remove. The root cannot be removed this way, since
  // Split rejects the empty path.
  if (IsAbsent(result)) return RESULT_OK;
  if (result != RESULT_OK) return result;
  result = RemoveTreeAt(parent, leaf.c_str());
  // Done after a failure as well, because part of the tree may be gone by then.
  ForgetLevels();
  return result;
}

ResultCode ConfinedDir::SyncDirectory(const TextString& relative) {
  int fd = -1;
  // Opened for reading, not taken from WalkTo: fsync refuses an O_PATH descriptor.
  ResultCode result = OpenDirectory(relative, O_RDONLY, &fd);
  if (result != RESULT_OK) return result;
  result = Result(fsync(fd));
  close(fd);
  return result;
}

ResultCode ConfinedDir::SyncFileSystem(const TextString& relative) {
  std::vector<std::string> components;
  if (!Components(relative, &components)) return RESULT_BAD_PARAMETER;
  int fd = -1;
  ResultCode result = RESULT_OK;
  if (components.empty()) {
    result = OpenDirectory(relative, O_RDONLY, &fd);
  } else {
    // A file or a directory: syncfs needs only a descriptor on its file
    // system.
    int parent = -1;
    result = WalkTo(components, components.size() - 1, &parent);
    if (result == RESULT_OK) {
      result = OpenBy(parent, components.back(),
                      O_RDONLY | O_NONBLOCK | O_NOCTTY, &fd);
    }
  }
  if (result != RESULT_OK) return result;
  result = Result(syncfs(fd));
  close(fd);
  return result;
}

ResultCode ConfinedDir::AvailableBytes(const TextString& relative,
                                       uint64_t* bytes, uint64_t* blockSize) {
  int fd = -1;
  ResultCode result = OpenDirectory(relative, O_RDONLY, &fd);
  if (result != RESULT_OK) return result;
  result = AvailableBytesOf(fd, bytes, blockSize);
  close(fd);
  return result;
}
