// Directory creation, moving and removal, and the program's entries for
// running other programs.
//
// Each operation makes the system calls itself first and starts the standard
// utility only when the call failed in a way the utility may still handle: a
// move between file systems (EXDEV), a move onto an existing directory (mv
// moves into it), or a path too long or too deep for one call (ENAMETOOLONG,
// ELOOP, and running out of descriptors while removing a tree). Utilities are
// started directly with an argument list (never through a shell), with "--"
// before the operands, so every path reaches the utility as one literal
// operand whatever characters it holds, including a leading "-". Each call
// blocks its thread until it is done; none keeps state, so they may run on
// any thread.
#ifndef BASE_SHELL_OPS_H_
#define BASE_SHELL_OPS_H_

#include <vector>

#include "base/result_codes.h"
#include "base/text_string.h"

// Creates the directory and any missing parents (like mkdir -p); an existing
// directory is fine. RESULT_OK, RESULT_NOT_FOUND when the creation is
// refused, RESULT_BAD_PARAMETER when a needed mkdir could not be started.
// The utility's standard error is discarded.
ResultCode MakeDirectories(const TextString& path);

// Removes the file or directory tree (like rm -rf; a symbolic link goes as a
// link). The outcome is not reported; always RESULT_OK. The utility's
// standard error is discarded.
ResultCode RemoveTree(const TextString& path);

// Moves or renames `source` to `destination` (like mv; onto an existing
// directory it moves into it). RESULT_NOT_FOUND when the source does not
// exist, when the rename is refused and mv is of no help, or when mv exits
// with status 1; RESULT_BAD_PARAMETER when a needed mv could not be started;
// RESULT_OK otherwise. The utility's standard error is discarded.
ResultCode MovePath(const TextString& source, const TextString& destination);

// Removes one file (like rm -f; a directory is left alone); the utility's
// messages, when it runs, are not redirected. Always RESULT_OK.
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
