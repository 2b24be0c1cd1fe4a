#include "base/atomic_file.h"

#include <ctype.h>
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "base/file_io.h"

namespace {

// Tries at generating a name that nothing exists under yet.
constexpr int kNameAttempts = 100;

// What every temporary's name starts with, before the target's name.
constexpr char kTempPrefix[] = ".stp-";
// Hexadecimal digits of the unique part after the target's name and a dot.
constexpr size_t kUniqueDigits = 16;

// Offset of the name in the path `text` of length `length`.
size_t NameStart(const char* text, size_t length) {
  for (size_t i = length; i > 0; --i) {
    if (text[i - 1] == '/') return i;
  }
  return 0;
}

// The hidden name beside `target` for attempt `attempt`: the directory of the
// target, the prefix, the target's name, "." and a unique hexadecimal part.
NarrowString TempNameBeside(const NarrowString& target, int attempt) {
  const char* text = target.CStr();
  const size_t nameStart = NameStart(text, target.Length());
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  uint64_t unique = static_cast<uint64_t>(now.tv_nsec) ^
                    (static_cast<uint64_t>(now.tv_sec) << 30) ^
                    (static_cast<uint64_t>(getpid()) << 40) ^
                    static_cast<uint64_t>(attempt) * 0x9E3779B97F4A7C15ull;
  char suffix[24];
  snprintf(suffix, sizeof(suffix), ".%016llx",
           static_cast<unsigned long long>(unique));
  NarrowString name;
  name.Append(text, nameStart);
  name.Append(kTempPrefix);
  name.Append(text + nameStart, target.Length() - nameStart);
  name.Append(suffix);
  return name;
}

// Whether `entry` has the form of a temporary of the file named `name`.
bool IsTempNameOf(const char* entry, const char* name) {
  const size_t prefixLength = sizeof(kTempPrefix) - 1;
  const size_t nameLength = strlen(name);
  if (strlen(entry) != prefixLength + nameLength + 1 + kUniqueDigits ||
      strncmp(entry, kTempPrefix, prefixLength) != 0 ||
      strncmp(entry + prefixLength, name, nameLength) != 0 ||
      entry[prefixLength + nameLength] != '.') {
    return false;
  }
  const char* unique = entry + prefixLength + nameLength + 1;
  for (size_t i = 0; i < kUniqueDigits; ++i) {
    if (!isxdigit(static_cast<unsigned char>(unique[i]))) return false;
  }
  return true;
}

// The file a write to `target` would replace: the file a symbolic link
// points to, else `target` itself (a dangling link is replaced itself).
NarrowString ReplacedFile(const NarrowString& target) {
  struct stat status;
  if (lstat(target.CStr(), &status) != 0 || !S_ISLNK(status.st_mode)) {
    return target;
  }
  char* resolved = realpath(target.CStr(), nullptr);
  if (resolved == nullptr) return target;
  NarrowString result(resolved);
  free(resolved);
  return result;
}

// Removes the temporary `entry` in the open directory `dir` when nobody
// holds it. The lock is taken before the name is looked at again, so a
// writer that created the file a moment ago either holds it already or
// finds it unlinked once it gets the lock, and starts over.
bool RemoveIfAbandoned(int dir, const char* entry) {
  const int fd = openat(dir, entry,
                        O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  bool removed = false;
  struct stat held;
  struct stat named;
  if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &held) == 0 &&
      fstatat(dir, entry, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
      held.st_ino == named.st_ino && held.st_dev == named.st_dev &&
      S_ISREG(named.st_mode)) {
    removed = unlinkat(dir, entry, 0) == 0;
  }
  close(fd);
  return removed;
}

int RemoveAbandonedBeside(const NarrowString& target) {
  const char* text = target.CStr();
  const size_t nameStart = NameStart(text, target.Length());
  NarrowString dirPath;
  dirPath.Append(text, nameStart);
  const int dir = open(nameStart == 0 ? "." : dirPath.CStr(),
                       O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return 0;
  DIR* listing = fdopendir(dup(dir));
  int removed = 0;
  if (listing != nullptr) {
    while (const dirent* entry = readdir(listing)) {
      if (IsTempNameOf(entry->d_name, text + nameStart) &&
          RemoveIfAbandoned(dir, entry->d_name)) {
        ++removed;
      }
    }
    closedir(listing);
  }
  close(dir);
  return removed;
}

}  // namespace

int RemoveAbandonedTemporaries(const TextString& target) {
  return RemoveAbandonedBeside(ReplacedFile(ToNarrow(target)));
}

AtomicFileWriter::AtomicFileWriter()
    : descriptor(-1), flushed(false), buffered(0) {}

AtomicFileWriter::~AtomicFileWriter() { Abandon(); }

ResultCode AtomicFileWriter::Begin(const TextString& target) {
  Abandon();
  targetPath = ReplacedFile(ToNarrow(target));
  RemoveAbandonedBeside(targetPath);
  struct stat status;
  bool keepMode = stat(targetPath.CStr(), &status) == 0;
  // A file its owner made read-only stays as it is, as it would for a plain
  // open for writing.
  if (keepMode &&
      faccessat(AT_FDCWD, targetPath.CStr(), W_OK, AT_EACCESS) != 0) {
    return PosixError(errno);
  }
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    NarrowString name = TempNameBeside(targetPath, attempt);
    // 0666 lets the umask decide the bits of a file that is new.
    int fd = open(name.CStr(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return PosixError(errno);
    }
    descriptor = fd;
    tempPath = name;
    if (flock(fd, LOCK_EX) != 0) return Fail(errno);
    // Another run may have taken the new name for an abandoned one in the
    // moment before the lock and removed it.
    struct stat created;
    if (fstat(fd, &created) != 0) return Fail(errno);
    if (created.st_nlink == 0) {
      close(fd);
      descriptor = -1;
      tempPath = NarrowString();
      continue;
    }
    if (keepMode && fchmod(fd, status.st_mode & 07777) != 0) {
      return Fail(errno);
    }
    return RESULT_OK;
  }
  return PosixError(EEXIST);
}

ResultCode AtomicFileWriter::Write(const char* bytes, size_t count) {
  if (descriptor < 0 || flushed) return RESULT_BAD_HANDLE;
  while (count > 0) {
    size_t room = sizeof(buffer) - buffered;
    size_t piece = count < room ? count : room;
    memcpy(buffer + buffered, bytes, piece);
    buffered += piece;
    bytes += piece;
    count -= piece;
    if (buffered == sizeof(buffer)) {
      ResultCode result = WriteBuffered();
      if (result != RESULT_OK) return result;
    }
  }
  return RESULT_OK;
}

ResultCode AtomicFileWriter::Flush() {
  if (descriptor < 0 || flushed) return RESULT_BAD_HANDLE;
  ResultCode result = WriteBuffered();
  if (result != RESULT_OK) return result;
  if (fsync(descriptor) != 0) return Fail(errno);
  flushed = true;
  return RESULT_OK;
}

ResultCode AtomicFileWriter::Commit() {
  if (!flushed || tempPath.Empty()) return RESULT_BAD_HANDLE;
  if (rename(tempPath.CStr(), targetPath.CStr()) != 0) return Fail(errno);
  tempPath = NarrowString();
  // The content reached the disk with the fsync; the lock goes with the
  // descriptor, now that the name it guarded is gone.
  close(descriptor);
  descriptor = -1;
  flushed = false;
  return RESULT_OK;
}

ResultCode AtomicFileWriter::WriteBuffered() {
  size_t done = 0;
  while (done < buffered) {
    ssize_t written = write(descriptor, buffer + done, buffered - done);
    if (written < 0) {
      if (errno == EINTR) continue;
      return Fail(errno);
    }
    // A regular file that takes nothing is full.
    if (written == 0) return Fail(ENOSPC);
    done += static_cast<size_t>(written);
  }
  buffered = 0;
  return RESULT_OK;
}

ResultCode AtomicFileWriter::Fail(int err) {
  Abandon();
  return PosixError(err);
}

void AtomicFileWriter::Abandon() {
  // The name goes while the lock is still held, so nobody else removes it.
  if (!tempPath.Empty()) {
    unlink(tempPath.CStr());
    tempPath = NarrowString();
  }
  if (descriptor >= 0) {
    close(descriptor);
    descriptor = -1;
  }
  flushed = false;
  buffered = 0;
}
