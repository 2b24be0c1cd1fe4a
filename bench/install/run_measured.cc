// Runs one command and prints what it cost, for the whole-process benchmark:
//   run_measured FIGURES_FILE COMMAND [ARG...]
// Writes one line to FIGURES_FILE once the command has ended:
//   "status S wall_ms W maxrss_kb M write_bytes B cancelled_bytes C"
// S is the wait status's exit code (128 + N after signal N), W the time from
// the fork to the end, M the command's peak resident set, B and C the
// command's write_bytes and cancelled_write_bytes counters (bytes it caused
// to be written to storage, and those of them dropped again before they were
// written, e.g. by truncating a file whose pages were still dirty).
//
// A small program of its own rather than a script: the peak resident set of
// a process that forks and execs includes the forking process's, and the
// counters vanish once the command is reaped, so they are read while it is a
// zombie (waitid with WNOWAIT).
#include <stdio.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {

double NowMilliseconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// The counter `name` of /proc/PID/io, -1 when it cannot be read.
long long IoCounter(pid_t pid, const char* name) {
  char path[64];
  snprintf(path, sizeof path, "/proc/%d/io", static_cast<int>(pid));
  FILE* io = fopen(path, "r");
  if (io == nullptr) return -1;
  char key[64];
  long long value;
  long long found = -1;
  while (fscanf(io, "%63[^:]: %lld\n", key, &value) == 2) {
    if (strcmp(key, name) == 0) found = value;
  }
  fclose(io);
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: run_measured FIGURES_FILE COMMAND [ARG...]\n");
    return 2;
  }
  FILE* figures = fopen(argv[1], "w");
  if (figures == nullptr) {
    perror(argv[1]);
    return 1;
  }
  const double start = NowMilliseconds();
  pid_t child = fork();
  if (child < 0) {
    perror("fork");
    return 1;
  }
  if (child == 0) {
    fclose(figures);
    execvp(argv[2], argv + 2);
    perror(argv[2]);
    _exit(127);
  }
  siginfo_t info;
  memset(&info, 0, sizeof info);
  if (waitid(P_PID, child, &info, WEXITED | WNOWAIT) != 0) {
    perror("waitid");
    return 1;
  }
  const double end = NowMilliseconds();
  const long long written = IoCounter(child, "write_bytes");
  const long long cancelled = IoCounter(child, "cancelled_write_bytes");
  int status = 0;
  rusage usage;
  if (wait4(child, &status, 0, &usage) != child) {
    perror("wait4");
    return 1;
  }
  const int code =
      WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  fprintf(figures, "status %d wall_ms %.1f maxrss_kb %ld write_bytes %lld "
         "cancelled_bytes %lld\n",
         code, end - start, usage.ru_maxrss, written, cancelled);
  return fclose(figures) == 0 ? 0 : 1;
}
