#include "base/fs_calls.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "base/file_io.h"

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

}  // namespace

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
  NarrowString narrow = ToNarrow(path);
  struct stat status;
  if (lstat(narrow.CStr(), &status) != 0) {
    return errno == ENOENT ? RESULT_OK : PosixError(errno);
  }
  if (!S_ISDIR(status.st_mode)) {
    if (unlink(narrow.CStr()) == 0 || errno == ENOENT) return RESULT_OK;
    return PosixError(errno);
  }
  int fd = open(narrow.CStr(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return PosixError(errno);
  int err = EmptyDirectory(fd);
  if (rmdir(narrow.CStr()) != 0 && errno != ENOENT && err == 0) err = errno;
  return err == 0 ? RESULT_OK : PosixError(err);
}

ResultCode QueryPathInfo(const TextString& path, bool followLinks,
                         PathInfo* info) {
  *info = PathInfo();
  struct stat status;
  NarrowString narrow = ToNarrow(path);
  int result = followLinks ? stat(narrow.CStr(), &status)
                           : lstat(narrow.CStr(), &status);
  if (result != 0) return PosixError(errno);
  info->kind =
      S_ISDIR(status.st_mode) ? PathKind::kDirectory : PathKind::kOther;
  info->isRegularFile = S_ISREG(status.st_mode);
  info->mode = status.st_mode & 07777;
  info->size = static_cast<uint64_t>(status.st_size);
  info->modified = FileTimeFromPlatformSeconds(status.st_mtime);
  info->device = static_cast<uint64_t>(status.st_dev);
  return RESULT_OK;
}

ResultCode CopyFileFlushed(const TextString& source,
                           const TextString& destination) {
  NarrowString to = ToNarrow(destination);
  // Without blocking: a FIFO among the originals must be refused, not waited
  // on.
  int in = open(ToNarrow(source).CStr(),
                O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (in < 0) return PosixError(errno);
  struct stat status;
  ResultCode opened = RESULT_OK;
  if (fstat(in, &status) != 0) {
    opened = PosixError(errno);
  } else if (!S_ISREG(status.st_mode)) {
    opened = RESULT_BAD_PARAMETER;
  }
  if (opened != RESULT_OK) {
    close(in);
    return opened;
  }
  int out = open(to.CStr(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (out < 0) {
    ResultCode code = PosixError(errno);
    close(in);
    return code;
  }
  ResultCode code = CopyContent(in, out);
  close(in);
  if (code == RESULT_OK && fchmod(out, status.st_mode & 07777) != 0) {
    code = PosixError(errno);
  }
  if (code == RESULT_OK) {
    const struct timespec times[2] = {status.st_atim, status.st_mtim};
    if (futimens(out, times) != 0) code = PosixError(errno);
  }
  if (code == RESULT_OK && fsync(out) != 0) code = PosixError(errno);
  if (close(out) != 0 && code == RESULT_OK) code = PosixError(errno);
  if (code != RESULT_OK) unlink(to.CStr());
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
