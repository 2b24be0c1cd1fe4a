/*
 * Passes file operations on to another InstallFileSystem while keeping a numbered log of the
 * changes, so that a test can pick one to fail or to act after. A change goes through Run with a
 * verb and a log line: Next logs it and looks for a fault, the wrapped call runs only if there is
 * none, and Made then checks whether the chosen moment has come. Queries, the lock and closing the
 * journal bypass Run, so they take no number. Faults must be set before the change they aim at,
 * since Next looks them up at that moment.
 */
#include "install/fault_injecting_file_system.h"

#include <signal.h>

#include <algorithm>

namespace {

// The narrow copy from ToNarrow is a temporary; the returned string is built from it before it
// goes away.
std::string Show(const TextString& path) { return ToNarrow(path).CStr(); }

}  // namespace

FaultInjectingFileSystem::FaultInjectingFileSystem(InstallFileSystem* fs)
    : real(fs) {}

// Faults are tried in the order they were added, so of two for one position the first wins. Next
// counts a change before it looks, so a fault at position 0 never fires.
void FaultInjectingFileSystem::FailAt(int position, ResultCode code) {
  faults.emplace_back(position, code);
}

void FaultInjectingFileSystem::FailVerb(const std::string& verb,
                                        ResultCode code) {
  verbFaults.emplace_back(verb, code);
}

// Failed changes count too, because Next records the verb before it looks for a fault.
int FaultInjectingFileSystem::CountOf(const std::string& verb) const {
  return static_cast<int>(std::count(verbs.begin(), verbs.end(), verb));
}

ResultCode FaultInjectingFileSystem::Next(const std::string& verb,
                                          const std::string& line) {
  // Logged first, so ChangeCount() already includes this change and the very first one gets
  // position 1.
  changes.push_back(line);
  verbs.push_back(verb);
  int position = ChangeCount();
  for (const auto& fault : faults) {
    if (fault.first == position) {
      // The line is kept without its mark, so a repetition compares equal. With FailAt(3, code)
      // and "mkdir /a" as third change, the log shows "mkdir /a [failed]"; if change 5 is "mkdir
      // /a" again, the last loop finds it and returns the same code.
      failed.emplace_back(line, fault.second);
      changes.back() += " [failed]";
      return fault.second;
    }
  }
  for (const auto& fault : verbFaults) {
    // The whole verb must match: failing "journal" leaves "journal-open" and "journal-sync" alone.
    // Nothing goes into `failed`, as a repetition has the same verb and is caught here again.
    if (fault.first == verb) {
      changes.back() += " [failed]";
      return fault.second;
    }
  }
  for (const auto& earlier : failed) {
    if (earlier.first == line) {
      changes.back() += " [failed again]";
      return earlier.second;
    }
  }
  return RESULT_OK;
}

void FaultInjectingFileSystem::RaiseAfter(int position, int signalNumber) {
  // The number is captured by value because the function runs after this call has returned.
  CallAfter(position, [signalNumber] { raise(signalNumber); });
}

void FaultInjectingFileSystem::Made() {
  // Zero means that no action is set. Run gets here whatever the wrapped call returned, but not
  // after an injected fault: if the chosen change is itself made to fail, the action is skipped
  // for good, as the count has moved past it by the next change.
  if (callAfter > 0 && ChangeCount() == callAfter) afterChange();
}

// Queries leave the log alone, so asking one more or one less does not shift the positions given
// to FailAt and CallAfter.
ResultCode FaultInjectingFileSystem::QueryPathInfo(const TextString& path,
                                                   bool followLinks,
                                                   PathInfo* info) {
  return real->QueryPathInfo(path, followLinks, info);
}

ResultCode FaultInjectingFileSystem::ReadModificationTime(
    const TextString& path, FileTime* time) {
  return real->ReadModificationTime(path, time);
}

ResultCode FaultInjectingFileSystem::ListDirectory(
    const TextString& dir, std::vector<DirectoryEntry>* entries) {
  return real->ListDirectory(dir, entries);
}

ResultCode FaultInjectingFileSystem::CompareContent(const TextString& first,
                                                    const TextString& second,
                                                    bool* same) {
  return real->CompareContent(first, second, same);
}

ResultCode FaultInjectingFileSystem::QueryAvailableBytes(const TextString& path,
                                                         uint64_t* bytes,
                                                         uint64_t* blockSize) {
  // A separate flag, not a zero test, so that a test can also report 0 bytes available.
  if (!availableSet) return real->QueryAvailableBytes(path, bytes, blockSize);
  *bytes = availableBytes;
  *blockSize = 4096;
  return RESULT_OK;
}

ResultCode FaultInjectingFileSystem::ReadWholeFile(const TextString& path,
                                                   uint64_t maxBytes,
                                                   std::string* content) {
  return real->ReadWholeFile(path, maxBytes, content);
}

ResultCode FaultInjectingFileSystem::TryLockDirectory(const TextString& path,
                                                      DirectoryLock* lock,
                                                      bool* busy) {
  return real->TryLockDirectory(path, lock, busy);
}

ResultCode FaultInjectingFileSystem::MakeDirectory(const TextString& path) {
  // Run calls the lambda before it returns, so capturing the parameters by reference is enough.
  return Run("mkdir", "mkdir " + Show(path),
             [&] { return real->MakeDirectory(path); });
}

ResultCode FaultInjectingFileSystem::CreatePrivateDirectory(
    const TextString& path, bool* alreadyExists) {
  *alreadyExists = false;
  // The flag was cleared above because an injected fault returns without the wrapped call, which
  // would otherwise be the one to set it.
  return Run("private", "private " + Show(path),
             [&] { return real->CreatePrivateDirectory(path, alreadyExists); });
}

ResultCode FaultInjectingFileSystem::LinkPath(const TextString& existing,
                                              const TextString& link) {
  return Run("link", "link " + Show(existing) + " -> " + Show(link),
             [&] { return real->LinkPath(existing, link); });
}

ResultCode FaultInjectingFileSystem::CopyFile(const TextString& source,
                                              const TextString& destination) {
  return Run("copy", "copy " + Show(source) + " -> " + Show(destination),
             [&] { return real->CopyFile(source, destination); });
}

ResultCode FaultInjectingFileSystem::RenamePath(const TextString& source,
                                                const TextString& destination) {
  return Run("rename", "rename " + Show(source) + " -> " + Show(destination),
             [&] { return real->RenamePath(source, destination); });
}

ResultCode FaultInjectingFileSystem::CopyMetadata(
    const TextString& source, const TextString& destination) {
  return Run("meta", "meta " + Show(source) + " -> " + Show(destination),
             [&] { return real->CopyMetadata(source, destination); });
}

ResultCode FaultInjectingFileSystem::RemoveFile(const TextString& path) {
  return Run("unlink", "unlink " + Show(path),
             [&] { return real->RemoveFile(path); });
}

ResultCode FaultInjectingFileSystem::RemoveDirectory(const TextString& path) {
  return Run("rmdir", "rmdir " + Show(path),
             [&] { return real->RemoveDirectory(path); });
}

ResultCode FaultInjectingFileSystem::RemoveTree(const TextString& path) {
  // One change however many names the tree holds, so a fault or an action falls before or after
  // the whole removal, not within it.
  return Run("rmtree", "rmtree " + Show(path),
             [&] { return real->RemoveTree(path); });
}

ResultCode FaultInjectingFileSystem::ExtractEntry(KitArchive* archive,
                                                  size_t index,
                                                  const TextString& path) {
  return Run("extract",
             "extract " + std::to_string(index) + " -> " + Show(path),
             [&] { return real->ExtractEntry(archive, index, path); });
}

ResultCode FaultInjectingFileSystem::OpenJournal(const TextString& path,
                                                 bool create,
                                                 FileHandle* handle) {
  // An injected fault leaves *handle as the caller had it.
  return Run("journal-open", "journal-open " + Show(path),
             [&] { return real->OpenJournal(path, create, handle); });
}

ResultCode FaultInjectingFileSystem::AppendJournal(FileHandle handle,
                                                   const NarrowString& bytes) {
  // Built with the length, since a record may contain NUL bytes and a plain C string would end at
  // the first.
  std::string shown(bytes.CStr(), bytes.Length());
  // Only the logged text is altered; the wrapped call gets the original bytes.
  std::replace(shown.begin(), shown.end(), '\0', ' ');
  return Run("journal", "journal " + shown,
             [&] { return real->AppendJournal(handle, bytes); });
}

ResultCode FaultInjectingFileSystem::SyncJournal(FileHandle handle) {
  // The line names no file, so once FailAt has hit one sync, later syncs of any journal fail too.
  return Run("journal-sync", "journal-sync",
             [&] { return real->SyncJournal(handle); });
}

ResultCode FaultInjectingFileSystem::TruncateJournal(FileHandle handle,
                                                     uint64_t length) {
  return Run("journal-cut", "journal-cut",
             [&] { return real->TruncateJournal(handle, length); });
}

void FaultInjectingFileSystem::CloseJournal(FileHandle handle) {
  real->CloseJournal(handle);
}

ResultCode FaultInjectingFileSystem::SyncFileSystem(const TextString& path) {
  return Run("syncfs", "syncfs " + Show(path),
             [&] { return real->SyncFileSystem(path); });
}

ResultCode FaultInjectingFileSystem::SyncDirectory(const TextString& path) {
  return Run("dirsync", "dirsync " + Show(path),
             [&] { return real->SyncDirectory(path); });
}
