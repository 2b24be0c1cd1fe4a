#ifndef BASE_GLIBC_BASELINE_H_
#define BASE_GLIBC_BASELINE_H_

// Included before every C++ source of a build with the static C++ runtime,
// so that the programs load with C libraries older than the one they were
// built against. Where the headers see a newer C library, the C++ library's
// inline waits call pthread_cond_clockwait, pthread_mutex_clocklock and
// pthread_rwlock_clock* (glibc 2.30); without these macros they use the
// older timed waits, which glibc 2.28 has.
#include <bits/c++config.h>

#undef _GLIBCXX_USE_PTHREAD_COND_CLOCKWAIT
#undef _GLIBCXX_USE_PTHREAD_MUTEX_CLOCKLOCK
#undef _GLIBCXX_USE_PTHREAD_RWLOCK_CLOCKLOCK

#endif  // BASE_GLIBC_BASELINE_H_
