// Direct file-system calls over text-string paths: one system call each where
// the platform has one, every failure mapped by PosixError. None keeps state;
// any thread may call them.
#ifndef BASE_FS_CALLS_H_
#define BASE_FS_CALLS_H_

#include <stdint.h>

#include <string>
#include <vector>

#include "base/file_io.h"
#include "base/path_status.h"
#include "base/result_codes.h"
#include "base/text_string.h"

struct stat;

// rename(2): atomic within one file system; RESULT_NOT_SAME_DEVICE across.
ResultCode RenamePath(const TextString& source, const TextString& destination);

// renameat2(2) with RENAME_EXCHANGE: the two existing names swap the files
// they name, atomically. RESULT_BAD_PARAMETER where the file system cannot
// do that (and for any other unmapped error); nothing changes on failure.
ResultCode ExchangePaths(const TextString& first, const TextString& second);

// link(2): a second name for the file `existing` (a symbolic link is linked
// itself, not followed). RESULT_ALREADY_EXISTS when `link` exists.
ResultCode LinkPath(const TextString& existing, const TextString& link);

// mkdir(2) of one level, permission bits 0777 less the umask.
ResultCode MakeDirectory(const TextString& path);

// rmdir(2): only an empty directory goes.
ResultCode RemoveDirectory(const TextString& path);

// unlink(2) of one name that is not a directory.
ResultCode UnlinkPath(const TextString& path);

// chmod(2) of the permission bits (following a symbolic link).
ResultCode ChangeMode(const TextString& path, uint32_t mode);

// Removes `path` and, when it is a directory (not a link to one), all of it,
// depth first, through directory descriptors; trailing slashes are ignored,
// so a link under the name goes as a link. RESULT_OK when nothing is left,
// also when nothing was there; otherwise the first failure's code (the
// removal carries on with the rest).
ResultCode RemoveTreeDirect(const TextString& path);

// RemoveTreeDirect of the name `name` in the directory `parent` (a
// descriptor, or AT_FDCWD). A directory swapped for a link while it is
// removed loses the link, never what the link names.
ResultCode RemoveTreeAt(int parent, const char* name);

struct PathInfo {
  PathKind kind = PathKind::kMissing;
  // Permission bits (07777).
  uint32_t mode = 0;
  uint64_t size = 0;
  // Modification time, whole seconds.
  FileTime modified = 0;
  // Identifies the file system holding the path, and the file on it.
  uint64_t device = 0;
  uint64_t inode = 0;
  uint32_t owner = 0;
  uint32_t group = 0;
  bool isRegularFile = false;
  // A symbolic link itself (only where the link was not followed).
  bool isLink = false;
};

// *info from a stat(2) result.
void FillPathInfo(const struct stat& status, PathInfo* info);

// The status of `path`: of what a final symbolic link points to with
// `followLinks`, else of the link itself. RESULT_OK, or the mapped errno
// with *info reset to a missing path.
ResultCode QueryPathInfo(const TextString& path, bool followLinks,
                         PathInfo* info);

// Copies the regular file `source` to `destination`, which must not exist:
// the content (copy_file_range where the kernel offers it, plain reads and
// writes otherwise), then what CopyFileMetadata carries and the modification
// time, then fsync, so a destination that exists afterwards is complete and
// on disk. On any failure the partial destination is removed and the failing
// step's code returned.
ResultCode CopyFileFlushed(const TextString& source,
                           const TextString& destination);

// Gives the regular file `destination` what the user set on the regular
// file `source` (neither is followed if it is a symbolic link): its owner and
// group where this process may set them (a refused change of owner still
// tries the group alone), its permission bits, and every extended attribute
// it can read, the POSIX ACL (system.posix_acl_access) included; an access
// ACL that `destination` inherited and `source` lacks goes. Attributes the
// destination's file system does not support, or that this process may not
// set, are left out. Nothing that carries a privilege goes: the
// set-user-ID, set-group-ID and sticky bits are dropped, and of the extended
// attributes only the user namespace and the access ACL are copied (never
// security.* or trusted.*). RESULT_OK, or the code of the first failure that is
// none of those (RESULT_DISK_FULL when there is no room for an attribute).
// The modification time is not touched.
ResultCode CopyFileMetadata(const TextString& source,
                            const TextString& destination);

// CopyFileMetadata between two open files; `in` must be a regular file
// (RESULT_BAD_FILE_TYPE otherwise).
ResultCode CopyFileMetadataOpen(int in, int out);

// What CopyFileFlushed does, between two open files: the content of the
// regular file `in`, what CopyFileMetadata carries, its times, then fsync of
// `out`. The caller removes a partial `out` on failure.
ResultCode CopyOpenFileFlushed(int in, int out);

// Whether the two regular files hold the same bytes: *same (required) is
// false when their sizes differ. RESULT_OK or the failing call's code.
ResultCode CompareFileContent(const TextString& first,
                              const TextString& second, bool* same);

// CompareFileContent of two open regular files, read from where they are.
ResultCode CompareOpenFiles(int first, int second, bool* same);

// Opens the regular file `path` to read without following a final link or
// waiting on a pipe (RESULT_BAD_FILE_TYPE for anything but a regular file).
ResultCode OpenRegularNoFollow(const TextString& path, FileHandle* handle);

// Reads the whole of the open file `handle`, which must be one this process
// may trust: a regular file (RESULT_BAD_FILE_TYPE), the running user's own
// and without group or other access (RESULT_NOT_OWNED), of at most
// `maxBytes` also while it is read (RESULT_FILE_TOO_LARGE). *content is
// empty on failure.
ResultCode ReadPrivateFile(FileHandle handle, uint64_t maxBytes,
                           std::string* content);

// The user this process acts as (its effective user ID).
uint32_t EffectiveUserId();

// One entry of ListDirectoryEntries.
struct DirectoryItem {
  TextString name;
  // A directory itself; a symbolic link to one is not.
  bool isDirectory = false;
};

// Replaces *items with the entries of the directory `path`, "." and ".."
// left out. RESULT_OK, or the code of the failing open or read (too many
// open files, an I/O error...) with *items emptied.
ResultCode ListDirectoryEntries(const TextString& path,
                                std::vector<DirectoryItem>* items);

// ListDirectoryEntries of the open directory `fd`, which it closes.
ResultCode ListOpenDirectory(int fd, std::vector<DirectoryItem>* items);

// QueryAvailableBytes of the file system holding the open file `fd`.
ResultCode AvailableBytesOf(int fd, uint64_t* bytes, uint64_t* blockSize);

// fsync(2) of the file or directory `path` itself: for a directory, the
// names created in or removed from it are on disk afterwards.
ResultCode SyncPath(const TextString& path);

// syncfs(2) on the file system holding `path`: one call writes back every
// file written there, however many.
ResultCode SyncFileSystemOf(const TextString& path);

// Opens `path` for appending (O_APPEND, closed on exec); with `create` the
// file must not exist yet and is made with the permission bits 0600. The
// caller closes *handle with FileClose.
ResultCode OpenAppendFile(const TextString& path, bool create,
                          FileHandle* handle);

// fsync(2) of an open file.
ResultCode SyncFile(FileHandle handle);

// fdatasync(2) of an open file: its data and what is needed to read it back
// (its size), without its times.
ResultCode SyncFileData(FileHandle handle);

// Bytes that an unprivileged writer may still use on the file system holding
// `path` (available blocks times the fragment size) and that file system's
// fragment size. RESULT_OK or the mapped errno, the outputs untouched.
ResultCode QueryAvailableBytes(const TextString& path, uint64_t* bytes,
                               uint64_t* blockSize);

// An exclusive advisory lock (flock) on a directory, held through an open
// descriptor; ending the process, however it ends, releases it. Owns the
// descriptor: not copyable; one thread at a time.
class DirectoryLock {
 public:
  DirectoryLock() = default;
  ~DirectoryLock() { Unlock(); }
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;

  // Tries once, without waiting, to lock the directory `path`. RESULT_OK
  // when this object holds the lock on the directory that `path` names now
  // (a directory replaced or removed while the lock was taken is detected
  // and tried again); *busy (required) becomes true when another holder has
  // it, the call then returning RESULT_OK without the lock. Otherwise the
  // mapped errno. A lock already held is released first.
  ResultCode TryLock(const TextString& path, bool* busy);

  bool Held() const { return descriptor >= 0; }

  // The open descriptor that carries the lock, -1 when none is held. The
  // lock belongs to the open file, not to the descriptor: a process that
  // inherits a copy (base/detached_process.h) keeps the directory locked
  // after this object has unlocked, until that copy is closed too.
  int Descriptor() const { return descriptor; }

  // Releases the lock; nothing when none is held.
  void Unlock();

 private:
  int descriptor = -1;
};

#endif  // BASE_FS_CALLS_H_
