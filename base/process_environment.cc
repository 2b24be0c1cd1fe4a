/*
 * Wraps a few process-wide queries and settings of the platform. The path queries assign their
 * output only after the system call has succeeded.
 */
#include "base/process_environment.h"

#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kLinkBufferSize = 260;

}  // namespace

bool ReadExecutablePath(NarrowString* path) {
  char buffer[kLinkBufferSize];
  std::memset(buffer, 0, sizeof(buffer));
  // readlink writes no terminating zero; the zeroed buffer provides it as long as one byte stays
  // unused.
  const ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer));
  // A full buffer may hold a cut-off target: refuse it rather than guess.
  if (length < 1 || static_cast<size_t>(length) >= sizeof(buffer)) return false;
  *path = NarrowString(buffer);
  return true;
}

bool GetWorkingDirectory(NarrowString* path) {
  // Given a null buffer, getcwd allocates one of the needed size, which must be freed here.
  char* directory = getcwd(nullptr, 0);
  if (directory == nullptr) return false;
  *path = NarrowString(directory);
  std::free(directory);
  return true;
}

const char* SetLocaleFromEnvironment() { return std::setlocale(LC_ALL, ""); }

void SetEnvironmentVariable(const char* name, const char* value) {
  // The 1 replaces a value that is already set.
  setenv(name, value, 1);
}

bool IsTerminal(FILE* stream) { return isatty(fileno(stream)) == 1; }
