/*
 * Reads the mode and modification time of a regular file beneath a directory without following
 * links below it. The path is walked one component at a time, `current` being the single
 * descriptor held between steps.
 */
#include "base/contained_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/file_io.h"

ResultCode StatContainedFile(const TextString& dir, const TextString& relative,
                             ContainedFileStatus* status) {
  if (status == nullptr) return RESULT_BAD_PARAMETER;
  int current =
      open(ToNarrow(dir).CStr(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (current < 0) return PosixError(errno);
  ResultCode result = RESULT_OK;
  size_t start = 0;
  for (;;) {
    size_t end = start;
    while (end < relative.Length() && relative[end] != u'/') ++end;
    const TextString component(relative.CStr() + start, end - start);
    // An empty path or a trailing slash fails here too: "a/" yields "a", then an empty component.
    if (component.Empty() || component.EqualsConstant(u".") ||
        component.EqualsConstant(u"..")) {
      result = RESULT_BAD_DATA;
      break;
    }
    const bool last = end == relative.Length();
    // With O_PATH, O_NOFOLLOW opens a link itself instead of failing, so the S_ISLNK check below
    // is what stops the walk.
    const int next = openat(current, ToNarrow(component).CStr(),
                            O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) {
      result = PosixError(errno);
      break;
    }
    close(current);
    current = next;
    struct stat info;
    if (fstat(current, &info) != 0) {
      result = PosixError(errno);
      break;
    }
    if (S_ISLNK(info.st_mode) || (last && !S_ISREG(info.st_mode))) {
      result = RESULT_BAD_FILE_TYPE;
      break;
    }
    if (last) {
      status->mode = info.st_mode & 07777;
      status->modifiedSeconds = info.st_mtim.tv_sec;
      break;
    }
    if (!S_ISDIR(info.st_mode)) {
      result = RESULT_BAD_FILE_TYPE;
      break;
    }
    start = end + 1;
  }
  close(current);
  return result;
}
