// Who holds a directory's lock, for the message of a run that waits for it.
#ifndef BASE_LOCK_HOLDER_H_
#define BASE_LOCK_HOLDER_H_

#include "base/text_string.h"

// The process id that the kernel's lock table (/proc/locks) names for an
// exclusive whole-file lock (flock) on the directory `dir`; 0 when none is
// listed, the table cannot be read, or the process that took the lock has
// ended (a process that inherited the lock's descriptor and holds it now is
// not named). Any thread.
int LockHolderProcess(const TextString& dir);

#endif  // BASE_LOCK_HOLDER_H_
