#include "base/detached_process.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/file_io.h"

namespace {

// Closes every descriptor from `from` up to and including `to`. The system
// call is made directly: the C library declares it only from glibc 2.34,
// and kernels before 5.9 answer ENOSYS, which the loop covers.
void CloseRange(int from, int to) {
  if (from > to) return;
  if (syscall(__NR_close_range, static_cast<unsigned>(from),
              static_cast<unsigned>(to), 0U) == 0) {
    return;
  }
  const long limit = sysconf(_SC_OPEN_MAX);
  for (long fd = from; fd <= to && fd < limit; ++fd) close(static_cast<int>(fd));
}

// In the new process: everything the contract promises before the body.
void Detach(int kept) {
  setsid();
  struct sigaction byDefault = {};
  byDefault.sa_handler = SIG_DFL;
  for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) {
    sigaction(signalNumber, &byDefault, nullptr);
  }
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  const int null = open("/dev/null", O_RDWR);
  for (int fd = 0; fd <= 2; ++fd) {
    if (null >= 0 && fd != null && fd != kept) dup2(null, fd);
  }
  if (null > 2 && null != kept) close(null);
  if (kept < 0) {
    CloseRange(3, ~0U >> 1);
  } else {
    CloseRange(3, kept - 1);
    CloseRange(kept + 1, ~0U >> 1);
  }
}

}  // namespace

ResultCode StartDetached(void (*body)(void* context), void* context,
                         int kept) {
  const pid_t middle = fork();
  if (middle < 0) return PosixError(errno);
  if (middle == 0) {
    const pid_t detached = fork();
    if (detached != 0) _exit(detached < 0 ? errno : 0);
    Detach(kept);
    body(context);
    _exit(0);
  }
  int status = 0;
  while (waitpid(middle, &status, 0) < 0) {
    if (errno != EINTR) return PosixError(errno);
  }
  if (!WIFEXITED(status)) return PosixError(ECHILD);
  return WEXITSTATUS(status) == 0 ? RESULT_OK
                                  : PosixError(WEXITSTATUS(status));
}
