/*
 * Appends time-stamped lines to one descriptor, obtained either by opening a path or by copying a
 * descriptor the process already has. Both ways check the open file before touching the stored
 * handle, so a failed call leaves an earlier log in use, and a successful one closes it. Writing
 * reports nothing back to the caller.
 */
#include "base/run_log.h"

#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "base/target_dir.h"

RunLog::~RunLog() {
  if (handle != kNoFile) close(handle);
}

ResultCode RunLog::Open(const NarrowString& path) {
  // The type is known only after the open, so the flags must make opening anything harmless:
  // O_NONBLOCK avoids waiting on a pipe, and O_NOCTTY keeps a terminal from becoming the
  // controlling one.
  const int fd = open(path.CStr(),
                      O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK |
                          O_NOCTTY | O_CLOEXEC,
                      0644);
  if (fd < 0) {
    // ELOOP: a symbolic link; ENXIO: a named pipe nobody reads.
    if (errno == ELOOP || errno == ENXIO) return RESULT_BAD_FILE_TYPE;
    return PosixError(errno);
  }
  struct stat status;
  ResultCode refused = RESULT_OK;
  // Asks the descriptor, not the path, so the file examined is the one written to even if the name
  // is replaced meanwhile.
  if (fstat(fd, &status) != 0) {
    refused = PosixError(errno);
  } else if (!S_ISREG(status.st_mode)) {
    refused = RESULT_BAD_FILE_TYPE;
  } else if (RunsAsRoot() && status.st_uid != 0) {
    refused = RESULT_ACCESS_DENIED;
  }
  if (refused != RESULT_OK) {
    close(fd);
    return refused;
  }
  if (handle != kNoFile) close(handle);
  handle = fd;
  return RESULT_OK;
}

ResultCode RunLog::UseDescriptor(const char* number) {
  char* end = nullptr;
  const long given = strtol(number, &end, 10);
  // An empty text or "x" consumes no digits, and "3x" leaves a rest; both are refused.
  if (end == number || *end != '\0' || given < 0 || given > INT32_MAX) {
    return RESULT_BAD_PARAMETER;
  }
  struct stat status;
  if (fstat(static_cast<int>(given), &status) != 0) return PosixError(errno);
  if (!S_ISREG(status.st_mode) && !S_ISFIFO(status.st_mode)) {
    return RESULT_BAD_FILE_TYPE;
  }
  // A copy of its own, kept from the programs this one starts.
  const int fd = fcntl(static_cast<int>(given), F_DUPFD_CLOEXEC, 3);
  // The copy is numbered 3 or higher, so it cannot take the place of a closed standard stream.
  if (fd < 0) return PosixError(errno);
  if (handle != kNoFile) close(handle);
  handle = fd;
  return RESULT_OK;
}

void RunLog::Write(const NarrowString& line) {
  if (handle == kNoFile) return;
  std::string record = LocalTimestamp().CStr();
  record += ' ';
  record.append(line.CStr(), line.Length());
  record += '\n';
  // A write may take only part of the record: after 20 of 50 bytes the next turn starts at byte
  // 20. An interrupted call is repeated; any other failure drops the rest.
  size_t done = 0;
  while (done < record.size()) {
    const ssize_t n = write(handle, record.data() + done, record.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

NarrowString LocalTimestamp() {
  const time_t now = time(nullptr);
  struct tm local;
  // Stays empty when the local time cannot be worked out. A stamp takes 25 characters.
  char text[64] = "";
  if (localtime_r(&now, &local) != nullptr) {
    strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S %z", &local);
  }
  return NarrowString(text);
}
