// The file-system operations that the installation engine uses, behind one
// narrow interface: the engine reaches the disk only through it, so tests can
// make any change fail, or end the process after a chosen change.
#ifndef INSTALL_INSTALL_FILE_SYSTEM_H_
#define INSTALL_INSTALL_FILE_SYSTEM_H_

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "base/confined_dir.h"
#include "base/file_io.h"
#include "base/fs_calls.h"
#include "base/result_codes.h"
#include "base/text_string.h"

class KitArchive;

// One entry of a directory listing.
typedef DirectoryItem DirectoryEntry;

// Every path is a full path. Every operation returns RESULT_OK or the mapped
// platform failure (base/fs_calls.h) unless said otherwise. Used by one
// thread at a time (the install worker while a job runs).
class InstallFileSystem {
 public:
  virtual ~InstallFileSystem() = default;

  // From now on every path below `dir` (a full path ending with a slash) is
  // reached only through the directory open as `dirFd` (the caller's; it
  // stays open until Unconfine), one level at a time, following only the
  // running user's own links (base/confined_dir.h): a foreign link gives
  // RESULT_FOREIGN_LINK. Paths elsewhere are used as they are.
  virtual ResultCode Confine(const TextString& dir, int dirFd) = 0;
  virtual void Unconfine() = 0;
  // In a process forked off (base/detached_process.h) that kept only
  // `dirFd` of this one's descriptors: the others are forgotten.
  virtual void AfterDetach() = 0;

  // Queries; they change nothing.

  // QueryPathInfo of base/fs_calls.h.
  virtual ResultCode QueryPathInfo(const TextString& path, bool followLinks,
                                   PathInfo* info) = 0;
  // The modification time of the file at `path`, opened for reading: a file
  // that cannot be opened gives that failure.
  virtual ResultCode ReadModificationTime(const TextString& path,
                                          FileTime* time) = 0;
  // ListDirectoryEntries of base/fs_calls.h.
  virtual ResultCode ListDirectory(const TextString& dir,
                                   std::vector<DirectoryEntry>* entries) = 0;
  // CompareFileContent of base/fs_calls.h.
  virtual ResultCode CompareContent(const TextString& first,
                                    const TextString& second, bool* same) = 0;
  // QueryAvailableBytes of base/fs_calls.h.
  virtual ResultCode QueryAvailableBytes(const TextString& path,
                                         uint64_t* bytes,
                                         uint64_t* blockSize) = 0;
  // The whole content of the file at `path`, which must be one this process
  // may trust: a regular file (RESULT_BAD_FILE_TYPE otherwise; a pipe is
  // never waited on), not a link, the running user's own and private to
  // them (RESULT_NOT_OWNED), of at most `maxBytes` (RESULT_FILE_TOO_LARGE).
  virtual ResultCode ReadWholeFile(const TextString& path, uint64_t maxBytes,
                                   std::string* content) = 0;
  // DirectoryLock::TryLock on `lock`.
  virtual ResultCode TryLockDirectory(const TextString& path,
                                      DirectoryLock* lock, bool* busy) = 0;

  // Changes.

  // One directory level, permission bits 0777 less the umask.
  virtual ResultCode MakeDirectory(const TextString& path) = 0;
  // Creates `path` exclusively with the permission bits 0700; see
  // CreatePrivateDirectory in base/private_dir.h for the outputs.
  virtual ResultCode CreatePrivateDirectory(const TextString& path,
                                            bool* alreadyExists) = 0;
  // A hard link `link` to `existing` (a symbolic link is linked itself).
  virtual ResultCode LinkPath(const TextString& existing,
                              const TextString& link) = 0;
  // CopyFileFlushed of base/fs_calls.h: a complete, flushed copy, or none.
  virtual ResultCode CopyFile(const TextString& source,
                              const TextString& destination) = 0;
  // rename(2), replacing an existing destination atomically.
  virtual ResultCode RenamePath(const TextString& source,
                                const TextString& destination) = 0;
  // CopyFileMetadata of base/fs_calls.h: owner, mode, extended attributes
  // and ACL of the regular file `source` onto `destination`.
  virtual ResultCode CopyMetadata(const TextString& source,
                                  const TextString& destination) = 0;
  // Removes one name that is not a directory.
  virtual ResultCode RemoveFile(const TextString& path) = 0;
  // Removes one empty directory.
  virtual ResultCode RemoveDirectory(const TextString& path) = 0;
  // Removes the file or tree at `path`, a symbolic link as a link; a missing
  // path is RESULT_OK.
  virtual ResultCode RemoveTree(const TextString& path) = 0;
  // Creates at `path`, where nothing may be (RESULT_ALREADY_EXISTS then,
  // nothing touched), a file holding exactly the bytes of entry `index` of
  // `archive`, with the entry's time as its modification time. A later
  // failure may leave part of the file behind.
  virtual ResultCode ExtractEntry(KitArchive* archive, size_t index,
                                  const TextString& path) = 0;
  // Opens the journal at `path` for appending; with `create` it must not
  // exist yet. The caller closes *handle with CloseJournal.
  virtual ResultCode OpenJournal(const TextString& path, bool create,
                                 FileHandle* handle) = 0;
  // Appends `bytes` to the journal in one write.
  virtual ResultCode AppendJournal(FileHandle handle,
                                   const NarrowString& bytes) = 0;
  // Makes the journal's content durable (fdatasync).
  virtual ResultCode SyncJournal(FileHandle handle) = 0;
  // The journal's length now; cutting it to `length`.
  virtual ResultCode JournalLength(FileHandle handle, uint64_t* length) = 0;
  virtual ResultCode TruncateJournal(FileHandle handle, uint64_t length) = 0;
  virtual void CloseJournal(FileHandle handle) = 0;
  // Writes back everything written on the file system holding `path`.
  virtual ResultCode SyncFileSystem(const TextString& path) = 0;
  // SyncPath of base/fs_calls.h: the names in the directory `path` are on
  // disk afterwards.
  virtual ResultCode SyncDirectory(const TextString& path) = 0;
};

// The real file system: the foundation's direct calls and the archive's own
// extraction, through a ConfinedDir while confined.
class RealInstallFileSystem : public InstallFileSystem {
 public:
  ResultCode Confine(const TextString& dir, int dirFd) override;
  void Unconfine() override;
  void AfterDetach() override;
  ResultCode QueryPathInfo(const TextString& path, bool followLinks,
                           PathInfo* info) override;
  ResultCode ReadModificationTime(const TextString& path,
                                  FileTime* time) override;
  ResultCode ListDirectory(const TextString& dir,
                           std::vector<DirectoryEntry>* entries) override;
  ResultCode CompareContent(const TextString& first, const TextString& second,
                            bool* same) override;
  ResultCode QueryAvailableBytes(const TextString& path, uint64_t* bytes,
                                 uint64_t* blockSize) override;
  ResultCode ReadWholeFile(const TextString& path, uint64_t maxBytes,
                           std::string* content) override;
  ResultCode TryLockDirectory(const TextString& path, DirectoryLock* lock,
                              bool* busy) override;
  ResultCode MakeDirectory(const TextString& path) override;
  ResultCode CreatePrivateDirectory(const TextString& path,
                                    bool* alreadyExists) override;
  ResultCode LinkPath(const TextString& existing,
                      const TextString& link) override;
  ResultCode CopyFile(const TextString& source,
                      const TextString& destination) override;
  ResultCode RenamePath(const TextString& source,
                        const TextString& destination) override;
  ResultCode CopyMetadata(const TextString& source,
                          const TextString& destination) override;
  ResultCode RemoveFile(const TextString& path) override;
  ResultCode RemoveDirectory(const TextString& path) override;
  ResultCode RemoveTree(const TextString& path) override;
  ResultCode ExtractEntry(KitArchive* archive, size_t index,
                          const TextString& path) override;
  ResultCode OpenJournal(const TextString& path, bool create,
                         FileHandle* handle) override;
  ResultCode AppendJournal(FileHandle handle,
                           const NarrowString& bytes) override;
  ResultCode SyncJournal(FileHandle handle) override;
  ResultCode JournalLength(FileHandle handle, uint64_t* length) override;
  ResultCode TruncateJournal(FileHandle handle, uint64_t length) override;
  void CloseJournal(FileHandle handle) override;
  ResultCode SyncFileSystem(const TextString& path) override;
  ResultCode SyncDirectory(const TextString& path) override;

 private:
  // Whether `path` lies below the confining directory; *relative gets the
  // rest ("" for the directory itself).
  bool Inside(const TextString& path, TextString* relative) const;

  ConfinedDir confined;
  TextString confinedPath;
};

#endif  // INSTALL_INSTALL_FILE_SYSTEM_H_
