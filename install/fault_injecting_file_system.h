// A file system for tests that passes every operation to a real one but can
// make chosen changes fail.
#ifndef INSTALL_FAULT_INJECTING_FILE_SYSTEM_H_
#define INSTALL_FAULT_INJECTING_FILE_SYSTEM_H_

#include <string>
#include <vector>

#include "install/install_file_system.h"

// The changes that can fail (MakeDirectories, CreatePrivateDirectory,
// MovePath, ExtractEntry) are counted from 1 in the order they are asked
// for. A change chosen with FailAt does nothing and returns the given code;
// so does every later change of the same kind with the same arguments, as a
// real fault (a full disk, a missing permission) would not go away on a
// retry. Queries and removals always pass through.
class FaultInjectingFileSystem : public InstallFileSystem {
 public:
  // `real` is not owned.
  explicit FaultInjectingFileSystem(InstallFileSystem* real);

  // Makes change number `position` fail with `code`.
  void FailAt(int position, ResultCode code);

  // The changes asked for so far, one line each ("move A -> B"), failed ones
  // marked; and how many there were.
  const std::vector<std::string>& Changes() const { return changes; }
  int ChangeCount() const { return static_cast<int>(changes.size()); }
  // How many ExtractEntry and MovePath calls were made.
  int ExtractCount() const { return extracts; }
  int MoveCount() const { return moves; }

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

 private:
  struct Fault {
    int position;
    ResultCode code;
  };
  // Counts the change described by `line`; returns RESULT_OK when it is to
  // run, else the code it fails with.
  ResultCode Next(const std::string& line);

  InstallFileSystem* real;
  std::vector<Fault> faults;
  std::vector<std::string> changes;
  // Changes that failed, with their codes, to fail their repetitions too.
  std::vector<std::pair<std::string, ResultCode>> failed;
  int extracts = 0;
  int moves = 0;
};

#endif  // INSTALL_FAULT_INJECTING_FILE_SYSTEM_H_
