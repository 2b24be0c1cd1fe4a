// The temporary location: where temporary data goes, and fresh files in it.
#ifndef BASE_TEMP_LOCATION_H_
#define BASE_TEMP_LOCATION_H_

#include "base/file_io.h"
#include "base/result_codes.h"
#include "base/text_string.h"

// Stores the temporary directory, always ending with a slash, in *out: the
// value of TMPDIR when it names an existing directory, otherwise "/tmp".
// Always returns RESULT_OK.
ResultCode GetTempDirectory(TextString* out);

// Creates an empty file with a fresh name inside `directory` (a slash is put
// between the directory and the name when the directory does not end with
// one): the prefix followed by a generated unique part. The creation is
// exclusive, so it fails when anything (a file or a link) appears under the
// name first. *out receives the generated full path, also when the creation
// failed. Returns RESULT_OK, or RESULT_CANNOT_WRITE for any failure. The file
// is closed again; the caller removes it when done.
ResultCode CreateTempFile(const TextString& directory, const TextString& prefix,
                          TextString* out);

// Creates a file in `directory` that has no name from the start (or, where
// the file system cannot make such a file, whose fresh name made from
// `prefix` is removed right after its exclusive creation), opened for reading
// and writing with the permission bits 0600. It disappears with its last
// handle, so nothing is left behind however the process ends. On success
// writes the handle to *handle (the caller closes it) and returns RESULT_OK;
// otherwise returns RESULT_DISK_FULL when the file system has no room for a
// new file, or RESULT_CANNOT_WRITE, with *handle untouched.
ResultCode CreateUnlinkedTempFile(const TextString& directory,
                                  const TextString& prefix, FileHandle* handle);

// Creates an empty file that lives in memory only (its pages are never
// written to a disk), has no name and disappears with its last handle,
// opened for reading and writing. On success writes the handle to *handle
// (the caller closes it) and returns RESULT_OK; otherwise returns
// RESULT_CANNOT_WRITE with *handle untouched.
ResultCode CreateMemoryFile(FileHandle* handle);

// The memory the system can still hand out without swapping (MemAvailable),
// in bytes; 0 when it cannot tell.
uint64_t AvailableMemoryBytes();

#endif  // BASE_TEMP_LOCATION_H_
