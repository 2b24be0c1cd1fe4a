#include "install/install_repair.h"

#include <stdio.h>

#include <set>
#include <string>

#include "base/fs_calls.h"
#include "base/line_escape.h"
#include "base/result_text.h"
#include "base/path.h"
#include "install/install_file_system.h"

namespace {

// Whether `dir` holds a directory whose name is one of the backup
// directories; a directory that cannot be listed is looked at all the same,
// so the failure is reported.
bool HoldsBackups(InstallFileSystem* fileSystem, const TextString& dir) {
  std::vector<DirectoryEntry> entries;
  if (fileSystem->ListDirectory(dir, &entries) != RESULT_OK) return true;
  for (const DirectoryEntry& entry : entries) {
    if (entry.isDirectory && IsBackupDirName(entry.name)) return true;
  }
  return false;
}

}  // namespace

std::vector<Failure> RepairAbandonedInstallations(
    InstallFileSystem* fileSystem,
    const std::vector<TextString>& templateDirs) {
  std::vector<Failure> failures;
  std::set<std::u16string> seen;
  for (const TextString& given : templateDirs) {
    if (given.Empty()) continue;
    const TextString dir = WithTrailingSlash(given);
    if (!seen.insert(PathKey(dir)).second) continue;
    PathInfo info;
    if (fileSystem->QueryPathInfo(dir, true, &info) != RESULT_OK ||
        info.kind != PathKind::kDirectory || !HoldsBackups(fileSystem, dir)) {
      continue;
    }
    DirectoryLock lock;
    bool busy = false;
    ResultCode locked = fileSystem->TryLockDirectory(dir, &lock, &busy);
    if (locked != RESULT_OK) {
      failures.push_back(FailureAt(locked, dir));
      continue;
    }
    if (busy) continue;
    locked = fileSystem->Confine(dir, lock.Descriptor());
    if (locked != RESULT_OK) {
      failures.push_back(FailureAt(locked, dir));
      continue;
    }
    Failure failure =
        InstallTransaction::RecoverAbandoned(fileSystem, dir, &failures);
    fileSystem->Unconfine();
    if (failure.Failed()) failures.push_back(failure);
  }
  return failures;
}

void ReportInstallLeftovers(const std::vector<Failure>& failures) {
  // A detail line in fixed English, as the others on standard error: the
  // system's reason, which also tells a journal not obeyed (not the user's,
  // not private, a link, too large) from one the disk kept from finishing.
  for (const Failure& failure : failures) {
    // A planted name must not start a line of its own on the terminal.
    fprintf(stderr, "setup: left in place: %s (%s)%s\n",
            EscapeForLine(failure.path).CStr(), ResultCodeText(failure.code),
            failure.code == RESULT_ACCESS_DENIED
                ? "; if a file there is immutable, clear that with chattr -i "
                  "and the next installation removes it"
                : "");
  }
}
