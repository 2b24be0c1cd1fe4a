#include "base/lock_holder.h"

#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <string>

namespace {

// Reads one line of the lock table into *line; false at its end.
bool ReadLine(FILE* table, std::string* line) {
  line->clear();
  int c;
  while ((c = fgetc(table)) != EOF && c != '\n') {
    line->push_back(static_cast<char>(c));
  }
  return c != EOF || !line->empty();
}

}  // namespace

int LockHolderProcess(const TextString& dir) {
  struct stat status;
  if (stat(ToNarrow(dir).CStr(), &status) != 0) return 0;
  FILE* table = fopen("/proc/locks", "re");
  if (table == nullptr) return 0;
  const unsigned wantedMajor = major(status.st_dev);
  const unsigned wantedMinor = minor(status.st_dev);
  const unsigned long long wantedInode = status.st_ino;
  int holder = 0;
  std::string line;
  // "1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF"; a waiter's line has
  // "->" after the number and is skipped.
  while (holder == 0 && ReadLine(table, &line)) {
    char kind[16];
    char mode[16];
    char access[16];
    int pid = 0;
    unsigned lockMajor = 0;
    unsigned lockMinor = 0;
    unsigned long long inode = 0;
    if (sscanf(line.c_str(), "%*d: %15s %15s %15s %d %x:%x:%llu", kind, mode,
               access, &pid, &lockMajor, &lockMinor, &inode) != 7) {
      continue;
    }
    if (std::string(kind) == "FLOCK" && std::string(access) == "WRITE" &&
        lockMajor == wantedMajor && lockMinor == wantedMinor &&
        inode == wantedInode && pid > 0) {
      holder = pid;
    }
  }
  fclose(table);
  // The lock outlives its taker in a descriptor it handed on; a process
  // that has ended is no one to name.
  if (holder != 0 && kill(holder, 0) != 0 && errno != EPERM) return 0;
  return holder;
}
