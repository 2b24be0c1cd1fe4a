// Work that goes on after the program has reported and ended: a process of
// its own, detached from this one.
#ifndef BASE_DETACHED_PROCESS_H_
#define BASE_DETACHED_PROCESS_H_

#include "base/result_codes.h"

// Runs `body(context)` in a new process made from the calling thread by
// fork, which ends with _exit(0) when the body returns. The new process is in
// a session of its own (no signal of this process's terminal reaches it),
// has the default action for every signal and none blocked, has /dev/null
// as its standard input, output and error (so nobody reading this process's
// output waits for it), and keeps of this process's other descriptors only
// `kept` (-1: none), with any lock on it. It is not a child of this process:
// nobody waits for it, and an intermediate child is reaped before this call
// returns.
//
// Returns RESULT_OK once the new process exists; otherwise the mapped errno
// of the failed fork, and the body has not run. The body runs in a copy of
// the whole process in which only this thread goes on: it may allocate and
// make system calls, but must not wait for anything another thread could
// have held (the user interface's locks, a pending status).
ResultCode StartDetached(void (*body)(void* context), void* context, int kept);

#endif  // BASE_DETACHED_PROCESS_H_
