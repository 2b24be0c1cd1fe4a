#include "base/fs_calls.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "base/file_io.h"
#include "base/path.h"

namespace {

ResultCode Result(int status) {
  return status == 0 ? RESULT_OK : PosixError(errno);
}

// Removes the entries of the open directory `fd` (which it closes) and
// returns the first failure's errno, 0 when all went.
int EmptyDirectory(int fd) {
  DIR* stream = fdopendir(fd);
  if (stream == nullptr) {
    int err = errno;
    close(fd);
    return err;
  }
  int firstError = 0;
  std::vector<std::pair<ino_t, std::string>> entries;
  while (struct dirent* entry = readdir(stream)) {
    const char* name = entry->d_name;
    if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0) continue;
    entries.emplace_back(entry->d_ino, name);
  }
  // In inode order the file system visits its inode tables once, in
  // sequence, instead of jumping about as the directory's hash order would.
  std::sort(entries.begin(), entries.end());
  for (const auto& [inode, name] : entries) {
    if (unlinkat(dirfd(stream), name.c_str(), 0) == 0) continue;
    int err = errno;
    if (err == ENOENT) continue;
    if (err == EISDIR || err == EPERM) {
      int child = openat(dirfd(stream), name.c_str(),
                         O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (child >= 0) {
        err = EmptyDirectory(child);
        if (err == 0 &&
            unlinkat(dirfd(stream), name.c_str(), AT_REMOVEDIR) != 0) {
          err = errno;
        }
      }
    }
    if (err != 0 && firstError == 0) firstError = err;
  }
  closedir(stream);
  return firstError;
}

// The entries of `stream` (closed here), "." and ".." left out.
ResultCode ListStream(DIR* stream, std::vector<DirectoryItem>* items) {
  for (;;) {
    errno = 0;
    struct dirent* entry = readdir(stream);
    if (entry == nullptr) break;
    const char* name = entry->d_name;
    if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0) continue;
    bool isDirectory = entry->d_type == DT_DIR;
    if (entry->d_type == DT_UNKNOWN) {
      struct stat status;
      isDirectory = fstatat(dirfd(stream), name, &status,
                            AT_SYMLINK_NOFOLLOW) == 0 &&
                    S_ISDIR(status.st_mode);
    }
    items->push_back({FromNarrow(NarrowString(name)), isDirectory});
  }
  int err = errno;
  closedir(stream);
  if (err == 0) return RESULT_OK;
  items->clear();
  return PosixError(err);
}

// Copies all of `in`, however long, to `out` through the file layer's copy,
// which uses the kernel's in-place copy where it can.
ResultCode CopyContent(int in, int out) {
  constexpr uint32_t kChunk = 1u << 30;
  std::vector<char> buffer(1 << 16);
  uint64_t offset = 0;
  for (;;) {
    uint32_t copied = 0;
    const ResultCode result =
        FileCopyRange(in, offset, out, kChunk, buffer.data(),
                      static_cast<uint32_t>(buffer.size()), &copied);
    if (result != RESULT_OK) return result;
    offset += copied;
    if (copied < kChunk) return RESULT_OK;
  }
}

// Whether a failure to set an attribute only means that this process or the
// destination's file system cannot have it, which leaves it out.
bool AttributeRefused(int err) {
  return err == ENOTSUP || err == EOPNOTSUPP || err == EPERM ||
         err == EACCES || err == ENODATA || err == EINVAL;
}

const char kAccessAclName[] = "system.posix_acl_access";

// The names of the extended attributes of `fd`, or an empty list where the
// file system has none; false with *err on any other failure.
bool ListAttributes(int fd, std::vector<std::string>* names, int* err) {
  names->clear();
  std::vector<char> buffer(1024);
  for (;;) {
    ssize_t length = flistxattr(fd, buffer.data(), buffer.size());
    if (length >= 0) {
      for (ssize_t at = 0; at < length;) {
        std::string name(buffer.data() + at);
        at += static_cast<ssize_t>(name.size()) + 1;
        if (!name.empty()) names->push_back(name);
      }
      return true;
    }
    if (errno == ERANGE) {
      buffer.resize(buffer.size() * 4);
      continue;
    }
    if (errno == ENOTSUP || errno == EOPNOTSUPP) return true;
    *err = errno;
    return false;
  }
}

// Whether a replacing file may carry the attribute `name`: the user's own
// attributes and the access ACL do; the security and trusted namespaces
// (capabilities, labels) would hand kit content a privilege.
bool CarriedAttribute(const std::string& name) {
  return name.compare(0, 5, "user.") == 0 || name == kAccessAclName;
}

// Copies the attribute `name` from `in` to `out`; 0 or the errno of a
// failure that is not a refusal.
int CopyAttribute(int in, int out, const std::string& name) {
  std::vector<char> value(256);
  for (;;) {
    ssize_t length = fgetxattr(in, name.c_str(), value.data(), value.size());
    if (length >= 0) {
      if (fsetxattr(out, name.c_str(), value.data(),
                    static_cast<size_t>(length), 0) == 0 ||
          AttributeRefused(errno)) {
        return 0;
      }
      return errno;
    }
    if (errno != ERANGE) return AttributeRefused(errno) ? 0 : errno;
    value.resize(value.size() * 4);
  }
}

// CopyFileMetadata over two open files; `status` is that of `in`.
ResultCode CopyMetadataWithStatus(int in, const struct stat& status, int out) {
  int err = 0;
  std::vector<std::string> names;
  if (!ListAttributes(in, &names, &err)) return PosixError(err);
  if (std::find(names.begin(), names.end(), kAccessAclName) == names.end() &&
      fremovexattr(out, kAccessAclName) != 0 && errno != ENODATA &&
      !AttributeRefused(errno)) {
    return PosixError(errno);
  }
  // The owner first, then the mode; neither the set-user-ID, set-group-ID
  // nor sticky bit goes to kit content.
  if (fchown(out, status.st_uid, status.st_gid) != 0) {
    if (errno != EPERM) return PosixError(errno);
    if (fchown(out, static_cast<uid_t>(-1), status.st_gid) != 0 &&
        errno != EPERM) {
      return PosixError(errno);
    }
  }
  if (fchmod(out, status.st_mode & 0777) != 0) return PosixError(errno);
  // The access ACL last: it sets the group bits of the mode to its mask,
  // as they were on `in`.
  for (const std::string& name : names) {
    if (!CarriedAttribute(name)) continue;
    if ((err = CopyAttribute(in, out, name)) != 0) return PosixError(err);
  }
  return RESULT_OK;
}

// Opens `path` to read its status and attributes without following a final
// link or waiting on a pipe; refuses anything but a regular file.
ResultCode OpenRegularNoFollow(const TextString& path, int* fd,
                               struct stat* status) {
  *fd = open(ToNarrow(path).CStr(),
             O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (*fd < 0) return PosixError(errno);
  ResultCode code = RESULT_OK;
  if (fstat(*fd, status) != 0) {
    code = PosixError(errno);
  } else if (!S_ISREG(status->st_mode)) {
    code = RESULT_BAD_FILE_TYPE;
  }
  if (code != RESULT_OK) {
    close(*fd);
    *fd = -1;
  }
  return code;
}

}  // namespace

void FillPathInfo(const struct stat& status, PathInfo* info) {
  info->kind =
      S_ISDIR(status.st_mode) ? PathKind::kDirectory : PathKind::kOther;
  info->isRegularFile = S_ISREG(status.st_mode);
  info->isLink = S_ISLNK(status.st_mode);
  info->mode = status.st_mode & 07777;
  info->size = static_cast<uint64_t>(status.st_size);
  info->modified = FileTimeFromPlatformSeconds(status.st_mtime);
  info->device = static_cast<uint64_t>(status.st_dev);
  info->inode = static_cast<uint64_t>(status.st_ino);
  info->owner = status.st_uid;
  info->group = status.st_gid;
}

ResultCode RemoveTreeAt(int parent, const char* name) {
  struct stat status;
  if (fstatat(parent, name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
    return errno == ENOENT ? RESULT_OK : PosixError(errno);
  }
  if (!S_ISDIR(status.st_mode)) {
    if (unlinkat(parent, name, 0) == 0 || errno == ENOENT) return RESULT_OK;
    return PosixError(errno);
  }
  int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    // Swapped for a link since it was looked at: the link goes, not what it
    // names.
    if (errno == ENOTDIR || errno == ELOOP) {
      if (unlinkat(parent, name, 0) == 0 || errno == ENOENT) return RESULT_OK;
    }
    return errno == ENOENT ? RESULT_OK : PosixError(errno);
  }
  int err = EmptyDirectory(fd);
  if (unlinkat(parent, name, AT_REMOVEDIR) != 0 && errno != ENOENT &&
      err == 0) {
    err = errno;
  }
  return err == 0 ? RESULT_OK : PosixError(err);
}

ResultCode ListOpenDirectory(int fd, std::vector<DirectoryItem>* items) {
  items->clear();
  DIR* stream = fdopendir(fd);
  if (stream == nullptr) {
    const int err = errno;
    close(fd);
    return PosixError(err);
  }
  return ListStream(stream, items);
}

ResultCode CopyFileMetadataOpen(int in, int out) {
  struct stat status;
  if (fstat(in, &status) != 0) return PosixError(errno);
  if (!S_ISREG(status.st_mode)) return RESULT_BAD_FILE_TYPE;
  return CopyMetadataWithStatus(in, status, out);
}

ResultCode CopyOpenFileFlushed(int in, int out) {
  struct stat status;
  if (fstat(in, &status) != 0) return PosixError(errno);
  if (!S_ISREG(status.st_mode)) return RESULT_BAD_FILE_TYPE;
  ResultCode code = CopyContent(in, out);
  if (code == RESULT_OK) code = CopyMetadataWithStatus(in, status, out);
  if (code == RESULT_OK) {
    const struct timespec times[2] = {status.st_atim, status.st_mtim};
    if (futimens(out, times) != 0) code = PosixError(errno);
  }
  if (code == RESULT_OK && fsync(out) != 0) code = PosixError(errno);
  return code;
}

ResultCode AvailableBytesOf(int fd, uint64_t* bytes, uint64_t* blockSize) {
  struct statvfs64 info;
  if (fstatvfs64(fd, &info) != 0) return PosixError(errno);
  *bytes = static_cast<uint64_t>(info.f_bavail) *
           static_cast<uint64_t>(info.f_frsize);
  *blockSize = static_cast<uint64_t>(info.f_frsize);
  return RESULT_OK;
}

ResultCode RenamePath(const TextString& source, const TextString& destination) {
  return Result(rename(ToNarrow(source).CStr(), ToNarrow(destination).CStr()));
}

ResultCode ExchangePaths(const TextString& first, const TextString& second) {
  return Result(renameat2(AT_FDCWD, ToNarrow(first).CStr(), AT_FDCWD,
                          ToNarrow(second).CStr(), RENAME_EXCHANGE));
}

ResultCode LinkPath(const TextString& existing, const TextString& link) {
  return Result(linkat(AT_FDCWD, ToNarrow(existing).CStr(), AT_FDCWD,
                       ToNarrow(link).CStr(), 0));
}

ResultCode MakeDirectory(const TextString& path) {
  return Result(mkdir(ToNarrow(path).CStr(), 0777));
}

ResultCode RemoveDirectory(const TextString& path) {
  return Result(rmdir(ToNarrow(path).CStr()));
}

ResultCode UnlinkPath(const TextString& path) {
  return Result(unlink(ToNarrow(path).CStr()));
}

ResultCode ChangeMode(const TextString& path, uint32_t mode) {
  return Result(chmod(ToNarrow(path).CStr(), static_cast<mode_t>(mode)));
}

ResultCode RemoveTreeDirect(const TextString& path) {
  // "name/" would look through a link: the name itself is what goes.
  return RemoveTreeAt(AT_FDCWD,
                      ToNarrow(WithoutTrailingSlashes(path)).CStr());
}

ResultCode QueryPathInfo(const TextString& path, bool followLinks,
                         PathInfo* info) {
  *info = PathInfo();
  struct stat status;
  NarrowString narrow = ToNarrow(path);
  int result = followLinks ? stat(narrow.CStr(), &status)
                           : lstat(narrow.CStr(), &status);
  if (result != 0) return PosixError(errno);
  FillPathInfo(status, info);
  return RESULT_OK;
}

ResultCode CopyFileFlushed(const TextString& source,
                           const TextString& destination) {
  NarrowString to = ToNarrow(destination);
  // Without blocking: a FIFO among the originals must be refused, not waited
  // on.
  int in = -1;
  struct stat status;
  ResultCode opened = OpenRegularNoFollow(source, &in, &status);
  if (opened != RESULT_OK) {
    return opened == RESULT_BAD_FILE_TYPE ? RESULT_BAD_PARAMETER : opened;
  }
  int out = open(to.CStr(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (out < 0) {
    ResultCode code = PosixError(errno);
    close(in);
    return code;
  }
  ResultCode code = CopyContent(in, out);
  if (code == RESULT_OK) code = CopyMetadataWithStatus(in, status, out);
  close(in);
  if (code == RESULT_OK) {
    const struct timespec times[2] = {status.st_atim, status.st_mtim};
    if (futimens(out, times) != 0) code = PosixError(errno);
  }
  if (code == RESULT_OK && fsync(out) != 0) code = PosixError(errno);
  if (close(out) != 0 && code == RESULT_OK) code = PosixError(errno);
  if (code != RESULT_OK) unlink(to.CStr());
  return code;
}

ResultCode CopyFileMetadata(const TextString& source,
                            const TextString& destination) {
  int in = -1;
  struct stat status;
  ResultCode code = OpenRegularNoFollow(source, &in, &status);
  if (code != RESULT_OK) return code;
  int out = open(ToNarrow(destination).CStr(),
                 O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (out < 0) {
    code = PosixError(errno);
  } else {
    code = CopyMetadataWithStatus(in, status, out);
    close(out);
  }
  close(in);
  return code;
}

ResultCode CompareFileContent(const TextString& first,
                              const TextString& second, bool* same) {
  *same = false;
  int fds[2] = {-1, -1};
  struct stat status[2];
  ResultCode code = OpenRegularNoFollow(first, &fds[0], &status[0]);
  if (code == RESULT_OK) code = OpenRegularNoFollow(second, &fds[1], &status[1]);
  if (code == RESULT_OK) code = CompareOpenFiles(fds[0], fds[1], same);
  for (int fd : fds) {
    if (fd >= 0) close(fd);
  }
  return code;
}

ResultCode CompareOpenFiles(int first, int second, bool* same) {
  *same = false;
  struct stat status[2];
  if (fstat(first, &status[0]) != 0 || fstat(second, &status[1]) != 0) {
    return PosixError(errno);
  }
  if (status[0].st_size != status[1].st_size) return RESULT_OK;
  std::vector<char> a(1 << 16);
  std::vector<char> b(1 << 16);
  for (;;) {
    uint32_t got[2] = {0, 0};
    ResultCode code =
        FileRead(first, a.data(), static_cast<uint32_t>(a.size()), &got[0]);
    if (code == RESULT_OK) {
      code = FileRead(second, b.data(), static_cast<uint32_t>(b.size()), &got[1]);
    }
    if (code != RESULT_OK) return code;
    if (got[0] != got[1] || memcmp(a.data(), b.data(), got[0]) != 0) {
      return RESULT_OK;
    }
    if (got[0] == 0) {
      *same = true;
      return RESULT_OK;
    }
  }
}

ResultCode OpenRegularNoFollow(const TextString& path, FileHandle* handle) {
  struct stat status;
  return OpenRegularNoFollow(path, handle, &status);
}

ResultCode ReadPrivateFile(FileHandle handle, uint64_t maxBytes,
                           std::string* content) {
  content->clear();
  struct stat status;
  if (fstat(handle, &status) != 0) return PosixError(errno);
  if (!S_ISREG(status.st_mode)) return RESULT_BAD_FILE_TYPE;
  if (status.st_uid != geteuid() || (status.st_mode & 077) != 0) {
    return RESULT_NOT_OWNED;
  }
  if (static_cast<uint64_t>(status.st_size) > maxBytes) {
    return RESULT_FILE_TOO_LARGE;
  }
  // The size read may still grow while reading: never more than the limit.
  content->resize(static_cast<size_t>(status.st_size));
  size_t have = 0;
  for (;;) {
    if (have == content->size()) {
      if (content->size() > maxBytes) return RESULT_FILE_TOO_LARGE;
      content->resize(content->size() + 4096);
    }
    uint32_t got = 0;
    const size_t room = content->size() - have;
    ResultCode result = FileRead(
        handle, &(*content)[have],
        static_cast<uint32_t>(std::min<size_t>(room, 1u << 30)), &got);
    if (result != RESULT_OK) {
      content->clear();
      return result;
    }
    if (got == 0) break;
    have += got;
  }
  content->resize(have);
  if (have > maxBytes) {
    content->clear();
    return RESULT_FILE_TOO_LARGE;
  }
  return RESULT_OK;
}

uint32_t EffectiveUserId() { return geteuid(); }

ResultCode ListDirectoryEntries(const TextString& path,
                                std::vector<DirectoryItem>* items) {
  items->clear();
  DIR* stream = opendir(ToNarrow(path).CStr());
  if (stream == nullptr) return PosixError(errno);
  return ListStream(stream, items);
}

ResultCode SyncPath(const TextString& path) {
  int fd = open(ToNarrow(path).CStr(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return PosixError(errno);
  ResultCode code = Result(fsync(fd));
  close(fd);
  return code;
}

ResultCode SyncFileSystemOf(const TextString& path) {
  int fd = open(ToNarrow(path).CStr(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return PosixError(errno);
  ResultCode code = Result(syncfs(fd));
  close(fd);
  return code;
}

ResultCode OpenAppendFile(const TextString& path, bool create,
                          FileHandle* handle) {
  int flags = O_WRONLY | O_APPEND | O_CLOEXEC;
  if (create) flags |= O_CREAT | O_EXCL;
  int fd = open(ToNarrow(path).CStr(), flags, 0600);
  if (fd < 0) return PosixError(errno);
  *handle = fd;
  return RESULT_OK;
}

ResultCode SyncFile(FileHandle handle) { return Result(fsync(handle)); }

ResultCode SyncFileData(FileHandle handle) {
  return Result(fdatasync(handle));
}

ResultCode QueryAvailableBytes(const TextString& path, uint64_t* bytes,
                               uint64_t* blockSize) {
  struct statvfs64 info;
  if (statvfs64(ToNarrow(path).CStr(), &info) != 0) return PosixError(errno);
  *bytes = static_cast<uint64_t>(info.f_bavail) *
           static_cast<uint64_t>(info.f_frsize);
  *blockSize = static_cast<uint64_t>(info.f_frsize);
  return RESULT_OK;
}

ResultCode DirectoryLock::TryLock(const TextString& path, bool* busy) {
  Unlock();
  *busy = false;
  NarrowString narrow = ToNarrow(path);
  for (;;) {
    int fd = open(narrow.CStr(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return PosixError(errno);
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      int err = errno;
      close(fd);
      if (err == EWOULDBLOCK) {
        *busy = true;
        return RESULT_OK;
      }
      return PosixError(err);
    }
    // The holder before us may have removed the directory (a rollback of a
    // directory it created) or a new one may stand under the name now: the
    // lock counts only on the directory the path names.
    struct stat locked;
    struct stat named;
    if (fstat(fd, &locked) == 0 && stat(narrow.CStr(), &named) == 0 &&
        locked.st_dev == named.st_dev && locked.st_ino == named.st_ino) {
      descriptor = fd;
      return RESULT_OK;
    }
    close(fd);
  }
}

void DirectoryLock::Unlock() {
  if (descriptor < 0) return;
  close(descriptor);
  descriptor = -1;
}
