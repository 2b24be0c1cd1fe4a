// Runs a program as on Linux 4.18: every system call that came later fails
// with ENOSYS, as it does on such a kernel, in the program and in everything
// it starts (the filter is inherited across fork and execve).
//
//   e2e-old-kernel PROGRAM ARG...
//
// The calls added after 4.18 all have numbers from 424 on (pidfd_send_signal
// in 5.1 onwards; 4.18's own io_pgetevents and rseq are 333 and 334) on both
// x86-64 and AArch64, whose tables share these numbers. Before the program
// starts, the filter is checked on one such call (clone3), so that a filter
// that did not take hold fails the run instead of passing it untested.
#include <errno.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <stddef.h>
#include <stdio.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr unsigned kFirstCallAfter418 = 424;
constexpr long kClone3 = 435;

#if defined(__x86_64__)
constexpr unsigned kArch = AUDIT_ARCH_X86_64;
// x32 calls carry this bit; none of them is let past the number check.
constexpr unsigned kX32Bit = 0x40000000;
#elif defined(__aarch64__)
constexpr unsigned kArch = AUDIT_ARCH_AARCH64;
constexpr unsigned kX32Bit = 0;
#else
#error "the system call numbers are known for x86-64 and AArch64 only"
#endif

int InstallFilter() {
  const unsigned x32Calls = kX32Bit != 0 ? kX32Bit : 0xFFFFFFFFu;
  sock_filter program[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      // x32 numbers are above the bit and are left as they are.
      BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, x32Calls, 1, 0),
      BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, kFirstCallAfter418, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (ENOSYS & SECCOMP_RET_DATA)),
  };
  sock_fprog filter = {static_cast<unsigned short>(sizeof program / sizeof program[0]),
                       program};
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return errno;
  if (prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) != 0) return errno;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: e2e-old-kernel PROGRAM ARG...\n");
    return 2;
  }
  const int failed = InstallFilter();
  if (failed != 0) {
    fprintf(stderr, "e2e-old-kernel: the filter was refused: %s\n",
            strerror(failed));
    return 126;
  }
  // clone3 with no arguments: EFAULT or EINVAL where the kernel has it.
  errno = 0;
  if (syscall(kClone3, nullptr, 0) != -1 || errno != ENOSYS) {
    fprintf(stderr, "e2e-old-kernel: clone3 was not refused with ENOSYS (%s)\n",
            strerror(errno));
    return 126;
  }
  execvp(argv[1], argv + 1);
  fprintf(stderr, "e2e-old-kernel: %s: %s\n", argv[1], strerror(errno));
  return 127;
}
