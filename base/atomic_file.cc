#include "base/atomic_file.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "base/file_io.h"

namespace {

// Tries at generating a name that nothing exists under yet.
constexpr int kNameAttempts = 100;

// The hidden name beside `target` for attempt `attempt`: the directory of the
// target, ".", the target's name, "." and a unique hexadecimal part.
NarrowString TempNameBeside(const NarrowString& target, int attempt) {
  const char* text = target.CStr();
  const char* slash = strrchr(text, '/');
  size_t nameStart = slash ? static_cast<size_t>(slash - text) + 1 : 0;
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
  name.Append(".");
  name.Append(text + nameStart, target.Length() - nameStart);
  name.Append(suffix);
  return name;
}

}  // namespace

AtomicFileWriter::AtomicFileWriter()
    : descriptor(-1), flushed(false), buffered(0) {}

AtomicFileWriter::~AtomicFileWriter() { Abandon(); }

ResultCode AtomicFileWriter::Begin(const TextString& target) {
  Abandon();
  targetPath = ToNarrow(target);
  struct stat status;
  if (lstat(targetPath.CStr(), &status) == 0 && S_ISLNK(status.st_mode)) {
    // Replace the file the link points to, as opening the link for writing
    // would; a dangling link is replaced itself.
    char* resolved = realpath(targetPath.CStr(), nullptr);
    if (resolved) {
      targetPath = NarrowString(resolved);
      free(resolved);
    }
  }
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
  int fd = descriptor;
  descriptor = -1;
  // A failed close may report a write error the disk gave late.
  if (close(fd) != 0) return Fail(errno);
  flushed = true;
  return RESULT_OK;
}

ResultCode AtomicFileWriter::Commit() {
  if (!flushed || tempPath.Empty()) return RESULT_BAD_HANDLE;
  if (rename(tempPath.CStr(), targetPath.CStr()) != 0) return Fail(errno);
  tempPath = NarrowString();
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
  if (descriptor >= 0) {
    close(descriptor);
    descriptor = -1;
  }
  if (!tempPath.Empty()) {
    unlink(tempPath.CStr());
    tempPath = NarrowString();
  }
  flushed = false;
  buffered = 0;
}
