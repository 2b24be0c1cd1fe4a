/*
 * Wraps the dynamic linker and anonymous memory files. Together the functions can load a library
 * from bytes in memory: write them to a memory file, build its descriptor path and pass that to
 * the loader while the descriptor is open.
 */
#include "base/runtime_library.h"

#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <sys/mman.h>
#include <unistd.h>

#include "base/file_io.h"

void* LoadRuntimeLibrary(const char* name, NarrowString* error) {
  void* library = dlopen(name, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr && error != nullptr) {
    // dlerror clears its message when read, so it is called once and the result kept.
    const char* reason = dlerror();
    *error = NarrowString(reason != nullptr ? reason : "");
  }
  return library;
}

void* FindRuntimeSymbol(void* library, const char* name) {
  return dlsym(library, name);
}

ResultCode CreateMemoryFile(const char* name, const void* bytes, size_t size,
                            int* fd) {
  const int file = memfd_create(name, MFD_CLOEXEC);
  if (file < 0) return PosixError(errno);
  const char* next = static_cast<const char*>(bytes);
  size_t left = size;
  while (left > 0) {
    const ssize_t written = write(file, next, left);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      // A write of zero bytes sets no errno, so it is reported as a full device. The value is
      // saved before close can change it.
      const int err = written < 0 ? errno : ENOSPC;
      close(file);
      return PosixError(err);
    }
    next += written;
    left -= static_cast<size_t>(written);
  }
  *fd = file;
  return RESULT_OK;
}

NarrowString DescriptorPath(int fd) {
  // The prefix takes 14 characters, an int at most 11 and the zero one: 26 in all.
  char path[32];
  snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
  return NarrowString(path);
}
