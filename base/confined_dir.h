// Changes beneath one directory, made only through directory descriptors.
//
// The directory (the root) is resolved once, by whoever opens it; after
// that every path given here is relative to it and is walked one level at a
// time with openat(O_NOFOLLOW): no path of more than one component ever
// reaches a call that changes anything, so a level swapped for a link while
// the work runs cannot redirect it. A symbolic link met on the way (at an
// inner level, or as the last level where a call follows it) is followed only
// when it belongs to the running user (for root, only root's own); any other
// link gives RESULT_FOREIGN_LINK and nothing is done.
//
// Relative paths use slashes, have no leading slash and no empty, "." or ".."
// component (RESULT_BAD_PARAMETER otherwise); trailing slashes are ignored;
// the empty path is the root itself. Every call returns RESULT_OK or the
// mapped errno (PosixError); "absent" is RESULT_NOT_FOUND or
// RESULT_NOT_A_DIRECTORY (IsAbsent). One thread at a time.
#ifndef BASE_CONFINED_DIR_H_
#define BASE_CONFINED_DIR_H_

#include <stdint.h>

#include <map>
#include <string>
#include <vector>

#include "base/fs_calls.h"
#include "base/result_codes.h"
#include "base/text_string.h"

class ConfinedDir {
 public:
  ConfinedDir() = default;
  // Closes the descriptors it opened (never the root's).
  ~ConfinedDir();
  ConfinedDir(const ConfinedDir&) = delete;
  ConfinedDir& operator=(const ConfinedDir&) = delete;

  // Works beneath the open directory `rootFd`, which stays the caller's and
  // must stay open until Release. New files and directories get none of the
  // group and other write bits that the root itself lacks.
  ResultCode Attach(int rootFd);
  // Closes what it opened and works beneath nothing.
  void Release();
  // Links whose names begin with `prefix` are never followed, whoever owns
  // them: names the caller keeps for its own state, which a link must not
  // redirect. Stays set across Attach and Release.
  void NeverFollow(const std::string& prefix) { unfollowed = prefix; }
  // After a fork that closed every descriptor but the root's: the ones it
  // had opened are forgotten without closing (their numbers may be reused).
  void ForgetOpenedDescriptors();
  bool Attached() const { return root >= 0; }

  // Status of `relative`; a final link is followed (by the rule above) with
  // `followLinks`. *info is reset to a missing path on failure.
  ResultCode Query(const TextString& relative, bool followLinks,
                   PathInfo* info);
  // The entries of the directory `relative`, "." and ".." left out.
  ResultCode List(const TextString& relative,
                  std::vector<DirectoryItem>* items);
  // Opens the regular file `relative` to read, without following a final
  // link or waiting on a pipe: RESULT_BAD_FILE_TYPE for anything else. The
  // caller closes *fd; *status (may be null) gets its status.
  ResultCode OpenRegular(const TextString& relative, int* fd,
                         struct stat* status);
  // The modification time of the regular file `relative`, opened to read
  // (only a file that can be read counts): without following it when it is
  // a link, whose target is then judged by the rule of links.
  // RESULT_BAD_FILE_TYPE for anything but a regular file.
  ResultCode ReadModificationTime(const TextString& relative, FileTime* time);
  // Creates the file `relative` exclusively for writing (never through a
  // link), permission bits 0660 less the umask and the root's lacks.
  ResultCode CreateFile(const TextString& relative, int* fd);
  // Opens `relative` for appending, never through a link; with `create` it
  // must not exist and is made with the permission bits 0600.
  ResultCode OpenAppend(const TextString& relative, bool create, int* fd);

  // One directory level, 0777 less the umask and the root's lacks.
  ResultCode MakeDirectory(const TextString& relative);
  // One directory level with the permission bits 0700; *alreadyExists
  // tells that the name was taken.
  ResultCode MakePrivateDirectory(const TextString& relative,
                                  bool* alreadyExists);
  // A hard link `link` to `existing` (a link is linked itself).
  ResultCode Link(const TextString& existing, const TextString& link);
  // rename(2) beneath the root.
  ResultCode Rename(const TextString& from, const TextString& to);
  // Removes one name that is not a directory.
  ResultCode Unlink(const TextString& relative);
  // Removes one empty directory.
  ResultCode RemoveDirectory(const TextString& relative);
  // Removes `relative` and, when it is a directory (not a link to one), all
  // of it, through descriptors. RESULT_OK also when nothing was there.
  ResultCode RemoveTree(const TextString& relative);
  // fsync of the directory `relative`; syncfs of its file system.
  ResultCode SyncDirectory(const TextString& relative);
  ResultCode SyncFileSystem(const TextString& relative);
  // statvfs of the file system holding the directory `relative`.
  ResultCode AvailableBytes(const TextString& relative, uint64_t* bytes,
                            uint64_t* blockSize);

 private:
  // The directory `relative` (already split into components), opened for
  // use as a base (O_PATH); the descriptor stays this object's.
  ResultCode WalkTo(const std::vector<std::string>& components, size_t count,
                    int* fd);
  // The parent of `relative` and its last component; RESULT_BAD_PARAMETER
  // for the root itself.
  ResultCode Split(const TextString& relative, int* parent, std::string* leaf);
  // Opens `leaf` of `parent` with `flags` (O_DIRECTORY or not), following a
  // final link only by the rule above.
  ResultCode OpenBy(int parent, const std::string& leaf, int flags, int* fd);
  // `call` (linkat's or renameat's shape) on the parents and last names of
  // `from` and `to`.
  template <typename Call>
  ResultCode BetweenTwo(const TextString& from, const TextString& to,
                        Call call);
  // Opens the directory `relative` to read or sync it, by the rule above.
  ResultCode OpenDirectory(const TextString& relative, int flags, int* fd);
  // Whether the link `name` with the status `link` is followed.
  bool MayFollow(const std::string& name, const struct stat& link) const;
  // Every opened descriptor is closed: a level may have been removed.
  void ForgetLevels();

  int root = -1;
  uint32_t withheldBits = 0;
  std::string unfollowed;
  // Opened levels by their relative path.
  std::map<std::string, int> levels;
};

#endif  // BASE_CONFINED_DIR_H_
