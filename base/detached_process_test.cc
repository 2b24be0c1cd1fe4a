#include "base/detached_process.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <stddef.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "base/scratch_test_util.h"

namespace {

struct Work {
  std::string gate;  // a FIFO the body reads one byte from before it ends
  std::string done;  // the file it makes then
};

void HoldAtGateThenFinish(void* context) {
  const Work* work = static_cast<const Work*>(context);
  int gate = open(work->gate.c_str(), O_RDONLY);
  char byte;
  if (gate >= 0 && read(gate, &byte, 1) == 1) {
    close(open(work->done.c_str(), O_WRONLY | O_CREAT, 0600));
  }
}

// The detached process keeps the lock it was given while its caller's
// output ends at once, and finishes its work after the caller is gone; a
// second locker waits for it.
TEST(DetachedProcessTest, KeepsTheLockButNotTheCallersStreams) {
  ScratchDirectory scratch;
  Work work{scratch.Path() + "/gate", scratch.Path() + "/done"};
  ASSERT_EQ(0, mkfifo(work.gate.c_str(), 0600));
  int output[2];
  ASSERT_EQ(0, pipe(output));
  pid_t caller = fork();
  ASSERT_GE(caller, 0);
  if (caller == 0) {
    // As the program would: lock, hand the lock over, report, end.
    dup2(output[1], 1);
    dup2(output[1], 2);
    close(output[0]);
    close(output[1]);
    int lock = open(scratch.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (lock < 0 || flock(lock, LOCK_EX) != 0) _exit(2);
    if (StartDetached(HoldAtGateThenFinish, &work, lock) != 0) _exit(3);
    close(lock);
    if (write(1, "reported\n", 9) != 9) _exit(4);
    _exit(waitpid(-1, nullptr, WNOHANG) < 0 && errno == ECHILD ? 0 : 5);
  }
  close(output[1]);
  std::string said;
  char buffer[64];
  ssize_t got;
  // Reaches the end while the detached process waits at its gate.
  while ((got = read(output[0], buffer, sizeof buffer)) > 0) said.append(buffer, got);
  close(output[0]);
  int status = 0;
  ASSERT_EQ(caller, waitpid(caller, &status, 0));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(0, WEXITSTATUS(status));
  EXPECT_EQ("reported\n", said);

  int lock = open(scratch.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(lock, 0);
  EXPECT_NE(0, flock(lock, LOCK_EX | LOCK_NB));
  EXPECT_EQ(EWOULDBLOCK, errno);
  EXPECT_FALSE(PathExists(work.done));

  int gate = open(work.gate.c_str(), O_WRONLY);
  ASSERT_GE(gate, 0);
  ASSERT_EQ(1, write(gate, "g", 1));
  close(gate);
  ASSERT_EQ(0, flock(lock, LOCK_EX));
  EXPECT_TRUE(PathExists(work.done));
  close(lock);
}

struct Probe {
  std::string report;  // a FIFO the body writes what it found into
  int kept;
  int others[2];
};

// Writes, for the kept descriptor and the two others, whether it is open.
void ReportOpenDescriptors(void* context) {
  const Probe* probe = static_cast<const Probe*>(context);
  std::string found;
  for (int fd : {probe->kept, probe->others[0], probe->others[1]}) {
    found += fcntl(fd, F_GETFD) != -1 ? "open " : "closed ";
  }
  int report = open(probe->report.c_str(), O_WRONLY);
  if (report >= 0 && write(report, found.data(), found.size()) < 0) _exit(1);
}

// Makes close_range answer ENOSYS in this process, as kernels before 5.9 do.
bool WithoutCloseRange() {
  sock_filter program[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_close_range, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog filter = {sizeof program / sizeof program[0], program};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0 &&
         syscall(__NR_close_range, 1000000U, 1000000U, 0U) == -1 &&
         errno == ENOSYS;
}

// Only the kept descriptor reaches the body, whether the kernel closes the
// rest in one call or the loop does it one by one.
TEST(DetachedProcessTest, KeepsOnlyTheGivenDescriptorWithOrWithoutCloseRange) {
  for (bool oldKernel : {false, true}) {
    SCOPED_TRACE(oldKernel ? "close_range says ENOSYS" : "close_range");
    ScratchDirectory scratch;
    Probe probe{scratch.Path() + "/report", 20, {10, 900}};
    ASSERT_EQ(0, mkfifo(probe.report.c_str(), 0600));
    pid_t caller = fork();
    ASSERT_GE(caller, 0);
    if (caller == 0) {
      if (oldKernel && !WithoutCloseRange()) _exit(2);
      const int null = open("/dev/null", O_RDONLY);
      for (int fd : {probe.kept, probe.others[0], probe.others[1]}) {
        if (dup2(null, fd) != fd) _exit(3);
      }
      _exit(StartDetached(ReportOpenDescriptors, &probe, probe.kept) == 0 ? 0
                                                                          : 4);
    }
    int status = 0;
    ASSERT_EQ(caller, waitpid(caller, &status, 0));
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(0, WEXITSTATUS(status));
    int report = open(probe.report.c_str(), O_RDONLY);
    ASSERT_GE(report, 0);
    std::string said;
    char buffer[64];
    ssize_t got;
    while ((got = read(report, buffer, sizeof buffer)) > 0) said.append(buffer, got);
    close(report);
    EXPECT_EQ("open closed closed ", said);
  }
}

}  // namespace
