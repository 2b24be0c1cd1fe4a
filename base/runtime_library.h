// Libraries loaded while the program runs rather than when it starts, so
// that the program still starts where one of them is missing: the optional
// fast inflater and the window's toolkit module.
#ifndef BASE_RUNTIME_LIBRARY_H_
#define BASE_RUNTIME_LIBRARY_H_

#include <stddef.h>

#include "base/result_codes.h"
#include "base/text_string.h"

// Loads the shared library `name` (a file name looked up as the dynamic
// linker does, or a path), binding all its symbols at once and keeping them
// out of the lookup of libraries loaded later. Returns its handle, which
// stays valid for the rest of the process (it is never unloaded: a toolkit
// cannot be unloaded safely). Returns null when it cannot be loaded and then
// writes the dynamic linker's reason to *error (when not null). Any thread.
void* LoadRuntimeLibrary(const char* name, NarrowString* error);

// The address of the symbol `name` in a library from LoadRuntimeLibrary, or
// null when it has none.
void* FindRuntimeSymbol(void* library, const char* name);

// Writes `size` bytes from `bytes` to a new anonymous in-memory file named
// `name` (the name is only shown in /proc) and writes its descriptor
// (close-on-exec, owned by the caller) to *fd. The file lives as long as a
// descriptor or a mapping of it does. Returns RESULT_OK, or the mapped
// error of the failing call (then no descriptor is left open).
ResultCode CreateMemoryFile(const char* name, const void* bytes, size_t size,
                            int* fd);

// The path under which the process itself opens its descriptor `fd`
// ("/proc/self/fd/N"); it names the in-memory file to the dynamic linker.
NarrowString DescriptorPath(int fd);

#endif  // BASE_RUNTIME_LIBRARY_H_
