// Directory creation, moving and removal through the standard utilities, and
// the program's entries for running other programs.
//
// The utilities are started directly with an argument list (never through a
// shell), with "--" before the operands, so every path reaches the utility as
// one literal operand whatever characters it holds, including a leading "-".
// Each call blocks its thread until the utility has ended; none keeps state,
// so they may run on any thread.
#ifndef BASE_SHELL_OPS_H_
#define BASE_SHELL_OPS_H_

#include <vector>

#include "base/result_codes.h"
#include "base/text_string.h"

// mkdir -p: creates the directory and any missing parents; an existing
// directory is fine. RESULT_OK, RESULT_NOT_FOUND when mkdir reports failure,
// RESULT_BAD_PARAMETER when it could not be started. Its standard error is
// discarded.
ResultCode MakeDirectories(const TextString& path);

// rm -rf: removes the file or directory tree. The outcome is not looked at;
// always RESULT_OK. Standard error is discarded.
ResultCode RemoveTree(const TextString& path);

// mv: moves or renames `source` to `destination`. RESULT_NOT_FOUND when the
// source does not exist (checked first, without starting mv) or mv exits with
// status 1; RESULT_BAD_PARAMETER when mv could not be started; RESULT_OK for
// any other exit status. Standard error is discarded.
ResultCode MovePath(const TextString& source, const TextString& destination);

// rm -f: removes one file; its messages are not redirected. Always RESULT_OK.
ResultCode RemoveFile(const TextString& path);

// Runs one complete command line through the shell (system()) and returns the
// raw wait status, or -1 when the shell could not be started. The command is
// interpreted by the shell: never pass outside input in it.
int RunShellCommand(const NarrowString& command);

// Starts argv[0], looked up in PATH, with the given arguments and the
// process's environment, and waits for it. Returns its exit status, 128 plus
// the signal number when a signal ended it, or -1 when it could not be started
// (also for an empty argv). With `discardStandardError` its standard error
// goes to /dev/null.
int RunProgram(const std::vector<NarrowString>& argv,
               bool discardStandardError);

#endif  // BASE_SHELL_OPS_H_
