// Whether a directory can take the templates, decided in one place for the
// command line, the preparation and the wizard's directory page.
#ifndef BASE_TARGET_DIR_H_
#define BASE_TARGET_DIR_H_

#include <cstdint>

#include "base/result_codes.h"
#include "base/text_string.h"

// What the user typed, made the template directory's absolute path with a
// trailing slash: blanks (spaces and tabs) at both ends removed, "~" and a
// leading "~/" replaced by `home`, any other path not starting with "/"
// taken relative to `currentDir`; backslashes become slashes, repeated
// slashes and "." components go. ".." stays, so that it means what the file
// system makes of it. Empty when `typed` holds nothing but blanks, or when
// it needs `home` or `currentDir` and that is empty. Looks at the text only.
TextString ResolveTargetDir(const TextString& typed,
                            const TextString& currentDir,
                            const TextString& home);

// Why a directory cannot take the templates.
enum class TargetProblem {
  kNone,
  // No path was given.
  kBlank,
  // The path, or one of its levels, exists and is not a directory.
  kNotDirectory,
  // No file can be created in the directory (or, for a missing one, in its
  // nearest existing parent).
  kNotWritable,
  // The directory lies on a file system mounted read-only.
  kReadOnly,
  // The file system has less room than the installation needs.
  kNoSpace,
  // Running as root, and the directory (or its nearest existing parent)
  // belongs to another user, whose templates would become root's.
  kOtherUser,
  // Anything else the system refused; `code` says what.
  kOther,
};

struct TargetCheck {
  TargetProblem problem = TargetProblem::kNone;
  // Where the answer was found: the directory itself, its nearest existing
  // parent when it does not exist yet, or the level that is not a
  // directory. Without a trailing slash.
  TextString path;
  // The system's reason where one applies (PosixError's mapping), else
  // RESULT_OK.
  ResultCode code = RESULT_OK;
  // For kNoSpace: what was asked for and what the file system has
  // available to an unprivileged writer.
  uint64_t neededBytes = 0;
  uint64_t freeBytes = 0;
  // The owner of `path`; the other user for kOtherUser.
  uint32_t ownerUid = 0;
};

// Whether this process runs as root (effective user id 0), which obeys no
// permission bits and must therefore obey nothing another user owns.
bool RunsAsRoot();

// Running as root: whether every level of the absolute path `path` that
// exists belongs to root, each looked at through a descriptor opened
// without following links (O_PATH | O_NOFOLLOW, fstat), so that a name
// another user can redirect is never taken for root's. A symbolic link is
// followed only when root owns it, and then what it leads to must be
// root's too. Returns kOtherUser with `path` naming the first level (a
// directory, a file or a link) that belongs to another user and
// `ownerUid` that user; otherwise kNone with `path` the deepest existing
// level. Levels below a missing one, or below a file, are not looked at.
// Not running as root, always kNone. Any thread.
TargetCheck CheckRootOwnedPath(const TextString& path);

// Checks that `dir` (an absolute path, as ResolveTargetDir makes it) can be
// the template directory of an installation writing `neededBytes`: it is a
// directory, or it is missing and its nearest existing parent is one; a new
// file can be made there by this process; the file system has
// `neededBytes` available; and, for root, no level of it is another
// user's (CheckRootOwnedPath).
// Changes nothing: the writability test makes a file without a name
// (O_TMPFILE), which leaves no entry and no change of the directory's time,
// and falls back to an access check where the file system cannot make one.
// Returns the first problem found, in that order; problem kNone with `path`
// and `ownerUid` filled when the directory can be used. Any thread.
TargetCheck CheckTargetDir(const TextString& dir, uint64_t neededBytes);

#endif  // BASE_TARGET_DIR_H_
