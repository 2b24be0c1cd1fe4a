/*
 * Chooses the directory for temporary data and creates files there with a name, without one, or in
 * memory only; it also reads how much memory is available. System errors are reduced to a few
 * result codes, and a handle is stored only on success, after which it belongs to the caller.
 */
#include "base/temp_location.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <stdio.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

ResultCode GetTempDirectory(TextString* out) {
  const char* value = getenv("TMPDIR");
  struct stat status;
  // stat follows links, so a TMPDIR that is a link to a directory is accepted.
  if (value == nullptr || stat(value, &status) != 0 ||
      !S_ISDIR(status.st_mode)) {
    value = "/tmp";
  }
  TextString directory = FromNarrow(NarrowString(value));
  if (!directory.Empty() && directory[directory.Length() - 1] != u'/') {
    directory.Append(u"/", 1);
  }
  *out = directory;
  return RESULT_OK;
}

ResultCode CreateTempFile(const TextString& directory, const TextString& prefix,
                          TextString* out) {
  NarrowString name = ToNarrow(directory);
  if (!name.Empty() && name[name.Length() - 1] != '/') name.Append("/", 1);
  name.Append(ToNarrow(prefix));
  name.Append("XXXXXX");

  // mkstemp fills in the unique part in place and creates the file with
  // O_CREAT | O_EXCL, so nothing that appears under the name is reused.
  std::vector<char> generated(name.CStr(), name.CStr() + name.Length() + 1);
  // The buffer includes the terminating zero, as mkstemp reads and rewrites a C string.
  const int fd = mkstemp(generated.data());
  *out = FromNarrow(NarrowString(generated.data()));
  if (fd < 0) return RESULT_CANNOT_WRITE;
  close(fd);
  return RESULT_OK;
}

ResultCode CreateUnlinkedTempFile(const TextString& directory,
                                  const TextString& prefix,
                                  FileHandle* handle) {
  const NarrowString narrowDirectory = ToNarrow(directory);
  int fd = open(narrowDirectory.CStr(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  // Saved at once, because later calls may overwrite errno.
  int err = fd < 0 ? errno : 0;
  // File systems without unnamed files answer EOPNOTSUPP; kernels that do not
  // know the flag take it for O_DIRECTORY and answer EISDIR.
  if (fd < 0 && (err == EOPNOTSUPP || err == EISDIR || err == EINVAL)) {
    NarrowString name = narrowDirectory;
    if (!name.Empty() && name[name.Length() - 1] != '/') name.Append("/", 1);
    name.Append(ToNarrow(prefix));
    name.Append("XXXXXX");
    std::vector<char> generated(name.CStr(), name.CStr() + name.Length() + 1);
    // The flag is set as the file is opened, leaving no moment in which a program started by
    // another thread could inherit the descriptor.
    fd = mkostemp(generated.data(), O_CLOEXEC);
    err = fd < 0 ? errno : 0;
    // Removing the name does not end the file: its data lives until the last descriptor is closed.
    if (fd >= 0) unlink(generated.data());
  }
  if (fd < 0) {
    // `err` belongs to the last attempt made, which is the named one if the fallback ran.
    return PosixError(err) == RESULT_DISK_FULL ? RESULT_DISK_FULL
                                               : RESULT_CANNOT_WRITE;
  }
  *handle = fd;
  return RESULT_OK;
}

ResultCode CreateMemoryFile(FileHandle* handle) {
  // The name is only a label for the descriptor, so several such files may share it.
  const int fd = memfd_create("staging", MFD_CLOEXEC);
  if (fd < 0) return RESULT_CANNOT_WRITE;
  *handle = fd;
  return RESULT_OK;
}

uint64_t AvailableMemoryBytes() {
  FILE* info = fopen("/proc/meminfo", "re");
  if (info == nullptr) return 0;
  char line[128];
  unsigned long long kib = 0;
  while (fgets(line, sizeof line, info) != nullptr) {
    // Other lines fail to match and leave `kib` at 0, which is also the answer if no line matches.
    // A line giving 2048 kB returns 2097152.
    if (sscanf(line, "MemAvailable: %llu kB", &kib) == 1) break;
  }
  fclose(info);
  return static_cast<uint64_t>(kib) * 1024;
}
