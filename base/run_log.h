// The installer's log file (--log=FILE): lines appended with a time stamp.
#ifndef BASE_RUN_LOG_H_
#define BASE_RUN_LOG_H_

#include "base/file_io.h"
#include "base/result_codes.h"
#include "base/text_string.h"

// Owns the open log file; not copyable. One thread at a time.
class RunLog {
 public:
  RunLog() = default;
  ~RunLog();
  RunLog(const RunLog&) = delete;
  RunLog& operator=(const RunLog&) = delete;

  // Opens `path` for appending, creating it (mode 0644 less the umask) when
  // missing. Only a regular file is taken, and never through a symbolic
  // link: a link, a named pipe (opened without waiting for a reader), a
  // device or a directory give RESULT_BAD_FILE_TYPE and nothing is
  // written. Running as root, an existing file that root does not own
  // gives RESULT_ACCESS_DENIED: it is another user's, who could have put
  // it there for root to write into. RESULT_OK, or the mapped errno with
  // nothing open.
  ResultCode Open(const NarrowString& path);
  // Writes to a copy of the descriptor whose decimal number `number` is,
  // which the process was started with open on a regular file or a pipe;
  // nothing is opened by a name. RESULT_BAD_PARAMETER for a number that is
  // not one, RESULT_BAD_FILE_TYPE for a descriptor of anything else, or the
  // mapped errno (a descriptor that is not open).
  ResultCode UseDescriptor(const char* number);
  bool IsOpen() const { return handle != kNoFile; }

  // Appends the local time ("2026-12-15 13:50:00 +0100"), a space, `line`
  // and a line feed in one write, so that runs sharing the file do not mix
  // their lines. Nothing happens when no file is open; a failed write is
  // dropped (the log never changes a run's outcome).
  void Write(const NarrowString& line);

 private:
  FileHandle handle = kNoFile;
};

// The local time now as "YYYY-MM-DD hh:mm:ss +hhmm".
NarrowString LocalTimestamp();

#endif  // BASE_RUN_LOG_H_
