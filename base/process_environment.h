#ifndef BASE_PROCESS_ENVIRONMENT_H_
#define BASE_PROCESS_ENVIRONMENT_H_

#include <stdio.h>

#include "base/text_string.h"

// Where the running program's file lies: the target of "/proc/self/exe",
// read into a zeroed 260-byte buffer. On success writes the target (the
// real file, symbolic links resolved by the kernel) to `path` and returns
// true. Returns false, leaving `path` unchanged, when the link cannot be
// read or its target needs 260 bytes or more (it would not fit with its
// terminating zero).
bool ReadExecutablePath(NarrowString* path);

// Writes the process's current working directory to `path` and returns
// true; returns false, leaving `path` unchanged, when it cannot be
// determined (removed directory, no permission).
bool GetWorkingDirectory(NarrowString* path);

// Sets every locale category from the environment (setlocale(LC_ALL, ""))
// and returns the resulting locale's name, or null when the environment
// names a locale that is not available. The name stays valid until the next
// call that changes the locale. Call it on the main thread before other
// threads exist.
const char* SetLocaleFromEnvironment();

// Sets the environment variable `name` to `value` for this process and the
// programs it starts. Call it on the main thread before other threads exist.
void SetEnvironmentVariable(const char* name, const char* value);

// True when `stream` writes to a terminal, so that a line rewritten in place
// (progress) reaches a person rather than a log.
bool IsTerminal(FILE* stream);

#endif  // BASE_PROCESS_ENVIRONMENT_H_
