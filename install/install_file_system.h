// The file-system operations that the installation engine uses, behind one
// narrow interface, so that tests can make any one of them fail.
#ifndef INSTALL_INSTALL_FILE_SYSTEM_H_
#define INSTALL_INSTALL_FILE_SYSTEM_H_

#include <stddef.h>

#include <vector>

#include "base/path_status.h"
#include "base/result_codes.h"
#include "base/text_string.h"

class KitArchive;

// One entry of a directory listing.
struct DirectoryEntry {
  TextString name;
  // A directory itself; a symbolic link to one is not.
  bool isDirectory;
};

// Used by one thread at a time (the install worker while a job runs).
class InstallFileSystem {
 public:
  virtual ~InstallFileSystem() = default;

  // Queries; they change nothing.

  // Whether `path` names an existing directory, following symbolic links.
  virtual bool IsDirectory(const TextString& path) = 0;
  // What `path` itself names, without following a final symbolic link.
  virtual PathKind QueryPathKind(const TextString& path) = 0;
  // Replaces *entries with the entries of the directory `dir` (ending with a
  // slash), "." and ".." left out, symbolic links reported as non-directories.
  // A directory that cannot be listed gives an empty list.
  virtual void ListDirectory(const TextString& dir,
                             std::vector<DirectoryEntry>* entries) = 0;

  // Changes.

  // Creates the directory and its missing parents. RESULT_OK,
  // RESULT_NOT_FOUND when creation failed, RESULT_BAD_PARAMETER when the
  // utility could not be started.
  virtual ResultCode MakeDirectories(const TextString& path) = 0;
  // Creates `path` exclusively with the permission bits 0700; see
  // CreatePrivateDirectory in base/private_dir.h for the outputs.
  virtual ResultCode CreatePrivateDirectory(const TextString& path,
                                            bool* alreadyExists) = 0;
  // Moves or renames. RESULT_OK, RESULT_NOT_FOUND when the move failed or
  // there was nothing to move, RESULT_BAD_PARAMETER when the utility could
  // not be started.
  virtual ResultCode MovePath(const TextString& source,
                              const TextString& destination) = 0;
  // Removes the file or tree at `path`, a symbolic link as a link; the
  // outcome is not reported.
  virtual void RemoveTree(const TextString& path) = 0;
  // Removes one file; the outcome is not reported.
  virtual void RemoveFile(const TextString& path) = 0;
  // Leaves at `path` a file holding exactly the bytes of entry `index` of
  // `archive`, with the entry's time as its modification time. RESULT_OK or
  // the failing step's code; a failure may leave part of the file behind.
  virtual ResultCode ExtractEntry(KitArchive* archive, size_t index,
                                  const TextString& path) = 0;
};

// The real file system: the foundation's directory queries, shell operations
// and private directories, and the archive's own extraction.
class RealInstallFileSystem : public InstallFileSystem {
 public:
  bool IsDirectory(const TextString& path) override;
  PathKind QueryPathKind(const TextString& path) override;
  void ListDirectory(const TextString& dir,
                     std::vector<DirectoryEntry>* entries) override;
  ResultCode MakeDirectories(const TextString& path) override;
  ResultCode CreatePrivateDirectory(const TextString& path,
                                    bool* alreadyExists) override;
  ResultCode MovePath(const TextString& source,
                      const TextString& destination) override;
  void RemoveTree(const TextString& path) override;
  void RemoveFile(const TextString& path) override;
  ResultCode ExtractEntry(KitArchive* archive, size_t index,
                          const TextString& path) override;
};

#endif  // INSTALL_INSTALL_FILE_SYSTEM_H_
