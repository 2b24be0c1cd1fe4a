// A file system for tests that passes every operation to a real one but can
// make chosen changes fail, or end the process right after a chosen change.
#ifndef INSTALL_FAULT_INJECTING_FILE_SYSTEM_H_
#define INSTALL_FAULT_INJECTING_FILE_SYSTEM_H_

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "install/install_file_system.h"

// Every change (everything but the queries and the lock) is counted from 1
// in the order it is asked for and logged as one line: its verb ("mkdir",
// "private", "link", "copy", "rename", "meta", "unlink", "rmdir", "rmtree",
// "extract", "journal-open", "journal", "journal-sync", "journal-cut", "syncfs",
// "dirsync")
// and its
// paths. A change chosen with FailAt does nothing and returns the given
// code; so does every later change with the same line, as a real fault (a
// full disk, a missing permission) would not go away on a retry. FailVerb
// makes every change with that verb fail. Not thread-safe.
class FaultInjectingFileSystem : public InstallFileSystem {
 public:
  // `real` is not owned.
  explicit FaultInjectingFileSystem(InstallFileSystem* real);

  // Makes change number `position` fail with `code`.
  void FailAt(int position, ResultCode code);
  // Makes every change with `verb` fail with `code`.
  void FailVerb(const std::string& verb, ResultCode code);
  // Raises `signalNumber` in the process right after change number
  // `position` has been made (SIGKILL ends it there).
  void RaiseAfter(int position, int signalNumber);
  // Calls `act` right after change number `position` has been made (a
  // power cut, a kill); replaces an earlier RaiseAfter or CallAfter.
  void CallAfter(int position, std::function<void()> act) {
    callAfter = position;
    afterChange = std::move(act);
  }
  // Makes every file system report `bytes` available in blocks of 4096.
  void SetAvailableBytes(uint64_t bytes) {
    availableBytes = bytes;
    availableSet = true;
  }

  // The changes asked for so far, one line each, failed ones marked; and how
  // many there were.
  const std::vector<std::string>& Changes() const { return changes; }
  int ChangeCount() const { return static_cast<int>(changes.size()); }
  // How many changes with `verb` were asked for.
  int CountOf(const std::string& verb) const;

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
  // Passed on; not counted as changes.
  ResultCode Confine(const TextString& dir, int dirFd) override {
    return real->Confine(dir, dirFd);
  }
  void Unconfine() override { real->Unconfine(); }
  void AfterDetach() override { real->AfterDetach(); }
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
  ResultCode JournalLength(FileHandle handle, uint64_t* length) override {
    return real->JournalLength(handle, length);
  }
  ResultCode TruncateJournal(FileHandle handle, uint64_t length) override;
  void CloseJournal(FileHandle handle) override;
  ResultCode SyncFileSystem(const TextString& path) override;
  ResultCode SyncDirectory(const TextString& path) override;

 private:
  // Counts the change described by `line`; returns RESULT_OK when it is to
  // be made, else the code it fails with.
  ResultCode Next(const std::string& verb, const std::string& line);
  // Called after a change was made.
  void Made();
  template <typename Change>
  ResultCode Run(const std::string& verb, const std::string& line,
                 Change change) {
    ResultCode fault = Next(verb, line);
    if (fault != RESULT_OK) return fault;
    ResultCode result = change();
    Made();
    return result;
  }

  InstallFileSystem* real;
  std::vector<std::pair<int, ResultCode>> faults;
  std::vector<std::pair<std::string, ResultCode>> verbFaults;
  std::vector<std::string> changes;
  std::vector<std::string> verbs;
  // Changes that failed, with their codes, to fail their repetitions too.
  std::vector<std::pair<std::string, ResultCode>> failed;
  int callAfter = 0;
  std::function<void()> afterChange;
  uint64_t availableBytes = 0;
  bool availableSet = false;
};

#endif  // INSTALL_FAULT_INJECTING_FILE_SYSTEM_H_
