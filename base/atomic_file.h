// Whole-file replacement that never leaves a half-written file behind: the
// new content goes to a temporary file beside the target, reaches the disk,
// and only then takes the target's place by rename.
#ifndef BASE_ATOMIC_FILE_H_
#define BASE_ATOMIC_FILE_H_

#include <stddef.h>

#include "base/result_codes.h"
#include "base/text_string.h"

// Protocol: Begin, any number of Write, Flush, Commit. A failure at any step
// removes the temporary file and leaves the target as it was; so does
// destroying the object before a successful Commit. Owns the temporary file's
// descriptor: not copyable, used by one thread at a time.
//
// The temporary is named ".stp-" + the target's name + "." + 16 hexadecimal
// digits, and its writer holds an exclusive lock on it (flock) from its
// creation until it is renamed or removed. A process that dies in between
// (a crash, a kill, a power cut) leaves a name nobody holds, which
// RemoveAbandonedTemporaries recognises; a live writer's temporary is never
// taken for one.
class AtomicFileWriter {
 public:
  AtomicFileWriter();
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  // Removes the temporaries of `target` that writers left behind (see
  // RemoveAbandonedTemporaries), then creates, exclusively, a fresh temporary
  // file in the directory of `target`. When `target` is a symbolic link, the file it points to is the
  // one that will be replaced. The temporary file gets the permission bits of
  // the file it will replace, or 0666 less the umask when there is none yet.
  // A target that exists but may not be written fails, as opening it for
  // writing would. RESULT_OK, or the mapped errno (nothing is left behind).
  ResultCode Begin(const TextString& target);

  // Adds `count` bytes to the content; they are buffered and written as the
  // buffer fills. RESULT_OK, or the mapped errno of the failed write, after
  // which the temporary file is gone and every later step fails.
  ResultCode Write(const char* bytes, size_t count);

  // Writes what is buffered and forces the content to the disk (fsync); the
  // temporary file stays open, and held, until Commit. RESULT_OK or the
  // mapped errno, as for Write.
  ResultCode Flush();

  // Renames the flushed temporary file over the target and closes it.
  // RESULT_OK, or the mapped errno, after which the temporary file is gone. Without a
  // successful Flush first, RESULT_BAD_HANDLE.
  ResultCode Commit();

 private:
  ResultCode WriteBuffered();
  ResultCode Fail(int err);
  void Abandon();

  // Narrow forms of the file to replace and of the temporary file; the
  // temporary path is empty when there is no temporary file.
  NarrowString targetPath;
  NarrowString tempPath;
  int descriptor;
  bool flushed;
  char buffer[8192];
  size_t buffered;
};

// Removes every temporary beside `target` (a symbolic link is followed, as
// Begin follows it) that an AtomicFileWriter of `target` created and that no
// writer holds any more: what a writer that died before its Commit left.
// Returns how many were removed. A name that cannot be examined or removed
// stays, without an error: the next call tries it again.
int RemoveAbandonedTemporaries(const TextString& target);

#endif  // BASE_ATOMIC_FILE_H_
