#include "base/target_dir.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <vector>

#include "base/file_io.h"

namespace {

bool IsBlank(char16_t unit) { return unit == u' ' || unit == u'\t'; }

TextString Trimmed(const TextString& text) {
  size_t first = 0;
  size_t end = text.Length();
  while (first < end && IsBlank(text[first])) ++first;
  while (end > first && IsBlank(text[end - 1])) --end;
  return TextString(text.CStr() + first, end - first);
}

// `path` (absolute) with separators unified, repeated slashes and "."
// components dropped, and one trailing slash.
TextString Tidied(const TextString& path) {
  TextString result(u"/");
  size_t i = 0;
  const size_t length = path.Length();
  while (i < length) {
    while (i < length && (path[i] == u'/' || path[i] == u'\\')) ++i;
    const size_t start = i;
    while (i < length && path[i] != u'/' && path[i] != u'\\') ++i;
    const TextString component(path.CStr() + start, i - start);
    if (component.Empty() || component.EqualsConstant(u".")) continue;
    result.Append(component);
    result.Append(u"/");
  }
  return result;
}

// How a refusal reads as a problem with the directory.
TargetProblem ProblemOf(ResultCode code) {
  switch (code) {
    case RESULT_ACCESS_DENIED:
      return TargetProblem::kNotWritable;
    case RESULT_WRITE_PROTECTED:
      return TargetProblem::kReadOnly;
    case RESULT_DISK_FULL:
      return TargetProblem::kNoSpace;
    default:
      return TargetProblem::kOther;
  }
}

// Whether this process can make a file in the directory `dir`, without
// leaving a name or changing the directory's time; 0 or the errno.
int ProbeWritable(const char* dir) {
  const int fd = open(dir, O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd >= 0) {
    close(fd);
    return 0;
  }
  const int error = errno;
  // File systems without unnamed files answer one of these; ask the
  // permission bits and the mount instead.
  if (error != EOPNOTSUPP && error != EISDIR && error != EINVAL) return error;
  if (faccessat(AT_FDCWD, dir, W_OK | X_OK, AT_EACCESS) != 0) return errno;
  struct statvfs fs;
  if (statvfs(dir, &fs) == 0 && (fs.f_flag & ST_RDONLY) != 0) return EROFS;
  return 0;
}

// Finds the deepest existing level of `dir` (absolute, tidied). Writes its
// path and status; returns 0, or the errno of a failure other than a
// missing level, with *path naming the level that failed.
int FindNearestExisting(const TextString& dir, TextString* path,
                        struct stat* status) {
  TextString candidate = dir;
  for (;;) {
    while (candidate.Length() > 1 && candidate[candidate.Length() - 1] == u'/') {
      candidate.Resize(candidate.Length() - 1, u'\0');
    }
    *path = candidate;
    if (stat(ToNarrow(candidate).CStr(), status) == 0) return 0;
    const int error = errno;
    // ENOTDIR: a level above is a file; going up finds it.
    if ((error != ENOENT && error != ENOTDIR) || candidate.Length() <= 1) {
      return error;
    }
    size_t slash = candidate.Length() - 1;
    while (slash > 0 && candidate[slash] != u'/') --slash;
    candidate.Resize(slash == 0 ? 1 : slash, u'\0');
  }
}

}  // namespace

bool RunsAsRoot() { return geteuid() == 0; }

namespace {

// Root's links followed on one walk at most, as the kernel allows.
constexpr int kMaxLinksFollowed = 40;

TargetCheck CheckRootOwnedWalk(const TextString& path, int linksFollowed);

// Whether what root's own link `name` in `current` (the directory `reached`)
// leads to is root's at every level, judged by the same walk: a link of
// root's may lead through a level another user owns.
TargetCheck CheckLinkTarget(int current, const NarrowString& name,
                            const TextString& reached, int linksFollowed) {
  TargetCheck check;
  char target[PATH_MAX];
  const ssize_t length =
      readlinkat(current, name.CStr(), target, sizeof(target) - 1);
  if (length <= 0 || linksFollowed >= kMaxLinksFollowed) return check;
  TextString resolved = FromNarrow(NarrowString(target, length));
  if (resolved[0] != u'/') {
    resolved = (reached.Length() > 1 ? reached + u"/" : reached) + resolved;
  }
  return CheckRootOwnedWalk(resolved, linksFollowed + 1);
}

TargetCheck CheckRootOwnedWalk(const TextString& path, int linksFollowed) {
  TargetCheck check;
  const TextString tidied = Tidied(path);
  int current = open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (current < 0) return check;
  struct stat status;
  TextString reached(u"/");
  bool isDirectory = true;
  if (fstat(current, &status) == 0 && status.st_uid != 0) {
    check.problem = TargetProblem::kOtherUser;
    check.ownerUid = status.st_uid;
  }
  size_t i = 1;
  while (check.problem == TargetProblem::kNone && isDirectory &&
         i < tidied.Length()) {
    size_t end = i;
    while (end < tidied.Length() && tidied[end] != u'/') ++end;
    const TextString component(tidied.CStr() + i, end - i);
    i = end + 1;
    const NarrowString name = ToNarrow(component);
    int next = openat(current, name.CStr(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) break;
    const TextString level = reached.Length() > 1
                                 ? reached + u"/" + component
                                 : reached + component;
    if (fstat(next, &status) != 0) {
      close(next);
      break;
    }
    if (S_ISLNK(status.st_mode) && status.st_uid == 0) {
      // Root's own link: what it leads to is judged in its place, every
      // level of it.
      close(next);
      const TargetCheck inner =
          CheckLinkTarget(current, name, reached, linksFollowed);
      if (inner.problem != TargetProblem::kNone) {
        close(current);
        return inner;
      }
      next = openat(current, name.CStr(), O_PATH | O_CLOEXEC);
      if (next < 0) break;
      if (fstat(next, &status) != 0) {
        close(next);
        break;
      }
    }
    close(current);
    current = next;
    reached = level;
    if (status.st_uid != 0) {
      check.problem = TargetProblem::kOtherUser;
      check.ownerUid = status.st_uid;
    }
    isDirectory = S_ISDIR(status.st_mode);
  }
  close(current);
  check.path = reached;
  return check;
}

}  // namespace

TargetCheck CheckRootOwnedPath(const TextString& path) {
  if (!RunsAsRoot()) return TargetCheck();
  return CheckRootOwnedWalk(path, 0);
}

TextString ResolveTargetDir(const TextString& typed,
                            const TextString& currentDir,
                            const TextString& home) {
  const TextString text = Trimmed(typed);
  if (text.Empty()) return TextString();
  TextString absolute;
  if (text.EqualsConstant(u"~") ||
      (text.Length() > 1 && text[0] == u'~' &&
       (text[1] == u'/' || text[1] == u'\\'))) {
    if (home.Empty()) return TextString();
    absolute = home + u"/";
    absolute.Append(text, 1);
  } else if (text[0] == u'/' || text[0] == u'\\') {
    absolute = text;
  } else {
    if (currentDir.Empty()) return TextString();
    absolute = currentDir + u"/" + text;
  }
  return Tidied(absolute);
}

TargetCheck CheckTargetDir(const TextString& dir, uint64_t neededBytes) {
  TargetCheck check;
  if (Trimmed(dir).Empty()) {
    check.problem = TargetProblem::kBlank;
    return check;
  }
  // 1. The deepest level that exists must be a directory.
  struct stat status;
  const int found = FindNearestExisting(dir, &check.path, &status);
  if (found != 0) {
    check.code = PosixError(found);
    check.problem = ProblemOf(check.code);
    return check;
  }
  check.ownerUid = status.st_uid;
  if (!S_ISDIR(status.st_mode)) {
    check.problem = TargetProblem::kNotDirectory;
    return check;
  }
  // 2. Root writing into another user's tree would leave files that user
  // can no longer change, and a link of theirs could lead root anywhere.
  if (RunsAsRoot()) {
    const TargetCheck owned = CheckRootOwnedPath(check.path);
    if (owned.problem == TargetProblem::kOtherUser) return owned;
  }
  // 3. A new file can be made there.
  const NarrowString narrow = ToNarrow(check.path);
  const int writable = ProbeWritable(narrow.CStr());
  if (writable != 0) {
    check.code = PosixError(writable);
    check.problem = ProblemOf(check.code);
    if (check.problem != TargetProblem::kNoSpace) return check;
  }
  // 4. Room for everything the installation writes.
  struct statvfs fs;
  if (statvfs(narrow.CStr(), &fs) == 0) {
    check.freeBytes = static_cast<uint64_t>(fs.f_bavail) * fs.f_frsize;
    check.neededBytes = neededBytes;
    if (check.freeBytes < neededBytes) {
      check.problem = TargetProblem::kNoSpace;
      check.code = RESULT_DISK_FULL;
    }
  }
  return check;
}
