#include "base/shell_ops.h"

#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <initializer_list>
#include <vector>

#include "base/fs_calls.h"
#include "base/path.h"
#include "base/path_status.h"

extern char** environ;

namespace {

// Starts one of the shell utilities with "--" ahead of the operands, so that
// no operand is ever read as an option.
int RunUtility(const char* utility, const char* options,
               std::initializer_list<const TextString*> operands,
               bool discardStandardError) {
  std::vector<NarrowString> argv;
  argv.emplace_back(utility);
  if (options != nullptr) argv.emplace_back(options);
  argv.emplace_back("--");
  for (const TextString* operand : operands) argv.push_back(ToNarrow(*operand));
  return RunProgram(argv, discardStandardError);
}

}  // namespace

namespace {

// The failures after which the utility may still succeed: a code that the
// direct call gives for a path too long or too deep for one call, among
// other things the utility handles step by step. Refusals (a missing parent,
// no permission, a read-only or full file system) are final.
bool UtilityMayHelp(ResultCode code) {
  return code == RESULT_NAME_TOO_LONG || code == RESULT_BAD_PARAMETER;
}

ResultCode MakeDirectoriesDirect(const TextString& path) {
  ResultCode result = MakeDirectory(path);
  if (result == RESULT_NOT_FOUND) {
    TextString parent;
    if (!ParentDirectory(path, &parent)) return RESULT_NOT_FOUND;
    result = MakeDirectoriesDirect(parent);
    if (result != RESULT_OK) return result;
    result = MakeDirectory(path);
  }
  if (result == RESULT_ALREADY_EXISTS) {
    PathInfo info;
    QueryPathInfo(path, true, &info);
    return info.kind == PathKind::kDirectory ? RESULT_OK : RESULT_NOT_FOUND;
  }
  return result;
}

}  // namespace

ResultCode MakeDirectories(const TextString& path) {
  const ResultCode direct = MakeDirectoriesDirect(path);
  if (direct == RESULT_OK) return RESULT_OK;
  if (!UtilityMayHelp(direct)) return RESULT_NOT_FOUND;
  const int status = RunUtility("mkdir", "-p", {&path}, true);
  if (status < 0) return RESULT_BAD_PARAMETER;
  return status == 0 ? RESULT_OK : RESULT_NOT_FOUND;
}

ResultCode RemoveTree(const TextString& path) {
  if (UtilityMayHelp(RemoveTreeDirect(path))) {
    RunUtility("rm", "-rf", {&path}, true);
  }
  return RESULT_OK;
}

ResultCode MovePath(const TextString& source, const TextString& destination) {
  const ResultCode direct = RenamePath(source, destination);
  if (direct == RESULT_OK) return RESULT_OK;
  // Without a source mv would only report the same after a process start.
  if (QueryPathKind(source) == PathKind::kMissing) return RESULT_NOT_FOUND;
  // mv copies across file systems and moves onto an existing directory by
  // moving into it; everything else it would refuse as rename did.
  if (direct != RESULT_NOT_SAME_DEVICE && direct != RESULT_ALREADY_EXISTS &&
      !UtilityMayHelp(direct)) {
    return RESULT_NOT_FOUND;
  }
  const int exitStatus =
      RunUtility("mv", nullptr, {&source, &destination}, true);
  if (exitStatus < 0) return RESULT_BAD_PARAMETER;
  return exitStatus == 1 ? RESULT_NOT_FOUND : RESULT_OK;
}

ResultCode RemoveFile(const TextString& path) {
  // rm -f leaves a directory alone, with a message; the kind is looked up
  // only when the unlink fails, as it does for a directory.
  if (UtilityMayHelp(UnlinkPath(path)) &&
      QueryPathKind(path) != PathKind::kDirectory) {
    RunUtility("rm", "-f", {&path}, false);
  }
  return RESULT_OK;
}

int RunShellCommand(const NarrowString& command) {
  return system(command.CStr());
}

int RunProgram(const std::vector<NarrowString>& argv,
               bool discardStandardError) {
  if (argv.empty()) return -1;
  std::vector<char*> arguments;
  arguments.reserve(argv.size() + 1);
  for (const NarrowString& argument : argv) {
    arguments.push_back(const_cast<char*>(argument.CStr()));
  }
  arguments.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return -1;
  if (discardStandardError &&
      posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null",
                                       O_WRONLY, 0) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return -1;
  }
  pid_t child;
  const int started = posix_spawnp(&child, arguments[0], &actions, nullptr,
                                   arguments.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (started != 0) return -1;

  int status;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}
