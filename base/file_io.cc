/*
 * Turns POSIX descriptor calls into result codes and keeps the latest code for each thread. Most
 * operations take one path: reset the last result, check the arguments, make the platform call,
 * and on failure pass errno through PosixError and Fail, so the returned code and the stored one
 * agree. FileCopyRange builds on its neighbours: after two kinds of kernel copy it falls back to
 * alternating FileReadAt and FileWriteAll. As nothing is buffered, the descriptor's own position
 * links calls such as FileSeek, FileWrite and FileTruncate, and their order matters.
 */
#include "base/file_io.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

// Each thread reads the result of its own last call.
thread_local int32_t lastResult = RESULT_OK;

// Records and returns a failure in one statement. Callers evaluate PosixError(errno) as the
// argument, before any other call can overwrite errno.
ResultCode Fail(ResultCode code) {
  lastResult = static_cast<int32_t>(code);
  return code;
}

}  // namespace

FileTime FileTimeFromPlatformSeconds(int64_t seconds) {
  // The signed sum comes before the cast, so times before 1970 work: -1 + 11644473600 =
  // 11644473599, which gives 116444735990000000. The sum must not be negative, or the cast would
  // wrap it to a huge value.
  return static_cast<uint64_t>(seconds + kFileTimeEpochOffset) *
         kFileTimeUnitsPerSecond;
}

int64_t FileTimeToPlatformSeconds(FileTime value) {
  // Dividing while the value still counts from 1601 rounds times before 1970 down, not towards
  // zero: 116444735999999999 becomes 11644473599 whole seconds, and taking off the offset leaves
  // -1.
  return static_cast<int64_t>(value / kFileTimeUnitsPerSecond) -
         kFileTimeEpochOffset;
}

ResultCode PosixError(int err) {
  switch (err) {
    case ENOENT:
      return RESULT_NOT_FOUND;
    case EACCES:
    case EPERM:
      return RESULT_ACCESS_DENIED;
    case EXDEV:
      return RESULT_NOT_SAME_DEVICE;
    case EROFS:
      return RESULT_WRITE_PROTECTED;
    case ENOSPC:
    case EDQUOT:
      return RESULT_DISK_FULL;
    case EEXIST:
      return RESULT_ALREADY_EXISTS;
    case EMFILE:
    case ENFILE:
      return RESULT_TOO_MANY_OPEN_FILES;
    case ENOMEM:
      return RESULT_NOT_ENOUGH_MEMORY;
    // On Linux EOPNOTSUPP has the same value as ENOTSUP, and two case labels with one value do not
    // compile, so the second label is present only where the values differ.
    case ENOTSUP:
#if EOPNOTSUPP != ENOTSUP
    case EOPNOTSUPP:
#endif
    case ENOSYS:
      return RESULT_NOT_SUPPORTED;
    case ENOTEMPTY:
      return RESULT_DIR_NOT_EMPTY;
    case EBUSY:
    case ETXTBSY:
      return RESULT_BUSY;
    case ENAMETOOLONG:
      return RESULT_NAME_TOO_LONG;
    case ENOTDIR:
      return RESULT_NOT_A_DIRECTORY;
    case EIO:
      return RESULT_IO_ERROR;
    case ELOOP:
      return RESULT_LINK_LOOP;
    // Also reached with 0, as after a short write in FileWrite, so no input makes this function
    // return RESULT_OK.
    default:
      return RESULT_BAD_PARAMETER;
  }
}

ResultCode FileOpen(const TextString& path, uint32_t access, uint32_t shareMode,
                    uint32_t disposition, FileHandle* handle,
                    uint32_t attributes) {
  (void)shareMode;
  (void)attributes;
  lastResult = RESULT_OK;
  if (handle == nullptr) return Fail(RESULT_BAD_PARAMETER);

  // The access modes are values, not bits to combine: read-write has to be chosen as O_RDWR, since
  // O_RDONLY | O_WRONLY would not mean both.
  int flags = O_RDONLY;
  if (access & ACCESS_WRITE) flags = (access & ACCESS_READ) ? O_RDWR : O_WRONLY;
  // O_TRUNC goes without O_CREAT, so truncating a missing file fails instead of creating it.
  // O_EXCL makes the existence check and the creation one step, so two creators of the same name
  // cannot both succeed.
  if (disposition == DISPOSITION_TRUNCATE) {
    flags |= O_TRUNC;
  } else if (disposition == DISPOSITION_CREATE) {
    flags |= O_CREAT;
  } else if (disposition == DISPOSITION_CREATE_NEW) {
    flags |= O_CREAT | O_EXCL;
  }
  // The program starts other programs (the shell utilities, the desktop
  // opener); none of them may inherit the kit or a template file.
  flags |= O_CLOEXEC;

  const int fd = open(ToNarrow(path).CStr(), flags, 0660);
  if (fd < 0) return Fail(PosixError(errno));
  *handle = fd;
  return RESULT_OK;
}

// Opens first and checks the type on the descriptor, not on the path, so the file examined is the
// one handed out even if the name is replaced in between. O_NOCTTY keeps a terminal from becoming
// the process's controlling terminal.
ResultCode FileOpenRegular(const TextString& path, FileHandle* handle) {
  lastResult = RESULT_OK;
  if (handle == nullptr) return Fail(RESULT_BAD_PARAMETER);
  // Without O_NONBLOCK a named pipe's open waits for a writer for ever; the
  // flag changes nothing for a regular file's reads.
  const int fd =
      open(ToNarrow(path).CStr(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return Fail(PosixError(errno));
  struct stat status;
  if (fstat(fd, &status) != 0) {
    // Saved because close may overwrite errno.
    const int err = errno;
    close(fd);
    return Fail(PosixError(err));
  }
  // The open has already followed links, so a link to a regular file passes. A directory can be
  // opened read-only and is turned away only here.
  if (!S_ISREG(status.st_mode)) {
    close(fd);
    return Fail(RESULT_BAD_FILE_TYPE);
  }
  *handle = fd;
  return RESULT_OK;
}

ResultCode QueryFileSize(FileHandle handle, uint64_t* size) {
  lastResult = RESULT_OK;
  if (size == nullptr) return Fail(RESULT_BAD_PARAMETER);
  struct stat status;
  // Reads the size from the file's status, so the position stays where it is, unlike with a
  // FileSeek to the end.
  if (fstat(handle, &status) != 0) return Fail(PosixError(errno));
  *size = static_cast<uint64_t>(status.st_size);
  return RESULT_OK;
}

ResultCode QueryFreeBytes(FileHandle handle, uint64_t* bytes) {
  lastResult = RESULT_OK;
  if (bytes == nullptr) return Fail(RESULT_BAD_PARAMETER);
  struct statvfs info;
  // f_bavail counts units of f_frsize, not of f_bsize. Both factors are widened before the
  // multiplication, so the product is formed in 64 bits.
  if (fstatvfs(handle, &info) != 0) return Fail(PosixError(errno));
  *bytes = static_cast<uint64_t>(info.f_bavail) *
           static_cast<uint64_t>(info.f_frsize);
  return RESULT_OK;
}

ResultCode FileRead(FileHandle handle, void* buffer, uint32_t length,
                    uint32_t* count) {
  lastResult = RESULT_OK;
  if (count == nullptr) return Fail(RESULT_BAD_PARAMETER);
  *count = 0;
  unsigned char* target = static_cast<unsigned char*>(buffer);
  // Each pass asks only for what is still missing: with 12 bytes wanted and 5 available at a time,
  // the requests are 12, 7 and 2. A length of 0 makes no platform call.
  while (*count < length) {
    const ssize_t got = read(handle, target + *count, length - *count);
    if (got < 0) return Fail(PosixError(errno));
    if (got == 0) break;
    *count += static_cast<uint32_t>(got);
  }
  return RESULT_OK;
}

ResultCode FileWrite(FileHandle handle, const void* buffer, uint32_t length,
                     uint32_t* count) {
  lastResult = RESULT_OK;
  if (handle == kNoFile) return Fail(RESULT_BAD_HANDLE);
  if (count == nullptr) return Fail(RESULT_BAD_PARAMETER);
  // A short write leaves errno alone; clearing it first makes that case map
  // to RESULT_BAD_PARAMETER rather than to a stale error.
  errno = 0;
  const ssize_t written = write(handle, buffer, length);
  *count = written < 0 ? 0 : static_cast<uint32_t>(written);
  // A failed write gives -1 and a short one a smaller count, so both fall through to the error
  // mapping below.
  if (written == static_cast<ssize_t>(length)) return RESULT_OK;
  return Fail(PosixError(errno));
}

ResultCode FileWriteAll(FileHandle handle, const void* buffer,
                        uint32_t length) {
  lastResult = RESULT_OK;
  if (handle == kNoFile) return Fail(RESULT_BAD_HANDLE);
  const unsigned char* source = static_cast<const unsigned char*>(buffer);
  // Here `source` points at the first unwritten byte and `length` counts what is left. A length of
  // 0 succeeds without a platform call.
  while (length > 0) {
    const ssize_t written = write(handle, source, length);
    if (written < 0) {
      // A write interrupted with EINTR has written nothing, so the same bytes are tried again.
      if (errno == EINTR) continue;
      return Fail(PosixError(errno));
    }
    // A regular file never accepts nothing without saying why; anything else
    // that does would make this loop spin.
    if (written == 0) return Fail(RESULT_DISK_FULL);
    source += written;
    length -= static_cast<uint32_t>(written);
  }
  return RESULT_OK;
}

ResultCode FileReadAt(FileHandle handle, uint64_t offset, void* buffer,
                      uint32_t length, uint32_t* count) {
  lastResult = RESULT_OK;
  if (count == nullptr) return Fail(RESULT_BAD_PARAMETER);
  *count = 0;
  if (handle == kNoFile) return Fail(RESULT_BAD_HANDLE);
  unsigned char* target = static_cast<unsigned char*>(buffer);
  while (*count < length) {
    // The offset advances with the count, because pread leaves the descriptor's position alone and
    // would otherwise return the same bytes on each pass.
    const ssize_t got = pread(handle, target + *count, length - *count,
                              static_cast<off_t>(offset + *count));
    if (got < 0) {
      if (errno == EINTR) continue;
      return Fail(PosixError(errno));
    }
    if (got == 0) break;
    *count += static_cast<uint32_t>(got);
  }
  return RESULT_OK;
}

// Runs up to three stages that share *copied, so each later one takes over where the one before
// stopped. The kernel calls advance `position` by what they copy, which keeps it equal to offset +
// *copied. If the first stage moved 65536 of 100000 bytes from offset 70000, the next would start
// at 135536 with 34464 to go.
ResultCode FileCopyRange(FileHandle from, uint64_t offset, FileHandle to,
                         uint32_t length, void* buffer, uint32_t bufferSize,
                         uint32_t* copied, bool sameFileSystem) {
  lastResult = RESULT_OK;
  if (copied == nullptr || bufferSize == 0) return Fail(RESULT_BAD_PARAMETER);
  *copied = 0;
  off64_t position = static_cast<off64_t>(offset);
  bool inKernel = sameFileSystem;
  while (*copied < length && inKernel) {
    // Passing &position spares the source's own position; the null target offset makes the kernel
    // write at the target's position and advance it.
    const ssize_t done =
        copy_file_range(from, &position, to, nullptr, length - *copied, 0);
    if (done > 0) {
      *copied += static_cast<uint32_t>(done);
      continue;
    }
    // Zero means the source has ended, so the short count is returned as success.
    if (done == 0) return RESULT_OK;
    if (errno == EINTR) continue;
    // The kernel does not offer the copy for this pair of files (another
    // file system, an old kernel, a file system without support): what it
    // has not copied goes the ordinary way.
    if (errno == EXDEV || errno == EINVAL || errno == ENOSYS ||
        errno == EOPNOTSUPP || errno == ETXTBSY) {
      inKernel = false;
      break;
    }
    return Fail(PosixError(errno));
  }
  // Across file systems (a file in memory to the disk, say) the kernel
  // still copies page by page without the bytes passing through here.
  bool sending = !inKernel;
  // Entered only when the first stage was skipped or gave up. sendfile takes the target first, the
  // reverse of copy_file_range.
  while (*copied < length && sending) {
    const ssize_t done = sendfile(to, from, &position, length - *copied);
    if (done > 0) {
      *copied += static_cast<uint32_t>(done);
      continue;
    }
    if (done == 0) return RESULT_OK;
    if (errno == EINTR) continue;
    // sendfile cannot serve this pair either, so the rest goes through the buffer.
    if (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) break;
    return Fail(PosixError(errno));
  }
  while (*copied < length) {
    const uint32_t want =
        length - *copied < bufferSize ? length - *copied : bufferSize;
    uint32_t got = 0;
    ResultCode result = FileReadAt(from, offset + *copied, buffer, want, &got);
    // FileReadAt and FileWriteAll have already stored their failure, so it is returned without
    // Fail. *copied grows only after a whole chunk is written; a chunk that fails part way is not
    // counted.
    if (result != RESULT_OK) return result;
    if (got == 0) return RESULT_OK;
    result = FileWriteAll(to, buffer, got);
    if (result != RESULT_OK) return result;
    *copied += got;
  }
  return RESULT_OK;
}

uint32_t FileSeek(FileHandle handle, int32_t distance, uint32_t origin) {
  lastResult = RESULT_OK;
  if (handle == kNoFile) {
    Fail(RESULT_BAD_HANDLE);
    return kSeekFailed;
  }
  int whence = SEEK_SET;
  if (origin == SEEK_ORIGIN_CURRENT) {
    whence = SEEK_CUR;
  } else if (origin == SEEK_ORIGIN_END) {
    whence = SEEK_END;
  }
  // The cast keeps the sign, so -4 from the end of a 1234-byte file lands on 1230.
  const off_t position = lseek(handle, static_cast<off_t>(distance), whence);
  if (position < 0) {
    Fail(PosixError(errno));
    return kSeekFailed;
  }
  return static_cast<uint32_t>(position);
}

ResultCode FileTruncate(FileHandle handle) {
  lastResult = RESULT_OK;
  if (handle == kNoFile) return Fail(RESULT_BAD_HANDLE);
  // Seeking by 0 from the current position reports it without moving it. After four bytes are
  // written at the start of a ten-byte file it is 4, and the file is cut to those four.
  const off_t position = lseek(handle, 0, SEEK_CUR);
  if (position < 0) return Fail(PosixError(errno));
  if (ftruncate(handle, position) != 0) return Fail(PosixError(errno));
  return RESULT_OK;
}

ResultCode FileGetTimes(FileHandle handle, FileTime* changeTime,
                        FileTime* accessTime, FileTime* modificationTime) {
  lastResult = RESULT_OK;
  if (handle == kNoFile) return Fail(RESULT_BAD_HANDLE);
  struct stat status;
  // One fstat supplies all three times, so they describe the same moment.
  if (fstat(handle, &status) != 0) return Fail(RESULT_BAD_HANDLE);
  if (changeTime != nullptr) {
    *changeTime = FileTimeFromPlatformSeconds(status.st_ctime);
  }
  if (accessTime != nullptr) {
    *accessTime = FileTimeFromPlatformSeconds(status.st_atime);
  }
  if (modificationTime != nullptr) {
    *modificationTime = FileTimeFromPlatformSeconds(status.st_mtime);
  }
  return RESULT_OK;
}

ResultCode FileSetTimes(FileHandle handle, const FileTime* creationTime,
                        const FileTime* accessTime,
                        const FileTime* lastWriteTime) {
  (void)creationTime;
  (void)accessTime;
  lastResult = RESULT_OK;
  if (handle == kNoFile) return Fail(RESULT_BAD_HANDLE);
  if (lastWriteTime == nullptr) return Fail(RESULT_BAD_PARAMETER);
  const time_t seconds =
      static_cast<time_t>(FileTimeToPlatformSeconds(*lastWriteTime));
  // The first entry is the access time, the second the modification time. Zero microseconds make a
  // later FileGetTimes return exactly these whole seconds.
  const struct timeval times[2] = {{seconds, 0}, {seconds, 0}};
  // A file left with the time of the install would count as newer than
  // every later kit.
  if (futimes(handle, times) != 0) return Fail(PosixError(errno));
  return RESULT_OK;
}

ResultCode FileClose(FileHandle handle) {
  // There is no reset on entry, so a caller can close the handle after a failure and still read
  // that failure's code.
  if (close(handle) != 0) return Fail(PosixError(errno));
  return RESULT_OK;
}

int32_t FileLastResult() { return lastResult; }

ResultCode FileCreateForSharing(const TextString& path, FileHandle* handle) {
  lastResult = RESULT_OK;
  if (handle == nullptr) return Fail(RESULT_BAD_PARAMETER);
  // Creates or empties in one call, a pair of flags that no disposition of FileOpen combines.
  const int fd = open(ToNarrow(path).CStr(),
                      O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return Fail(PosixError(errno));
  *handle = fd;
  return RESULT_OK;
}

ResultCode TruncateFileAt(FileHandle handle, uint64_t length) {
  // The length is given outright and the position stays put, unlike in FileTruncate. A length
  // beyond the end extends the file with zero bytes.
  return ftruncate64(handle, static_cast<off64_t>(length)) == 0
             ? RESULT_OK
             : PosixError(errno);
}
