#include "install/install_transaction.h"

#include <stdint.h>

#include "base/temp_location.h"
#include "install/install_file_system.h"

const char16_t kBackupDirPrefix[] = u"k7stp";

namespace {

bool EndsWithSlash(const TextString& path) {
  return !path.Empty() && path[path.Length() - 1] == u'/';
}

// The directory above `path`: everything before its last slash, so a path
// ending with a slash first gives itself without it. False when there is no
// slash, or the slash ends a drive-letter root ("c:/").
bool ParentOf(const TextString& path, TextString* parent) {
  size_t slash = path.Length();
  while (slash > 0 && path[slash - 1] != u'/') --slash;
  if (slash == 0) return false;
  --slash;
  if (slash == 2 && path[1] == u':') return false;
  parent->Assign(path.CStr(), slash);
  return true;
}

// Whether `path` lies inside the directory `dir`.
bool IsInside(const TextString& path, const TextString& dir) {
  size_t length = dir.Length();
  if (length == 0 || path.Length() <= length) return false;
  for (size_t i = 0; i < length; ++i) {
    if (path[i] != dir[i]) return false;
  }
  return dir[length - 1] == u'/' || path[length] == u'/';
}

}  // namespace

TransactionStack::TransactionStack(InstallFileSystem* fs) : fileSystem(fs) {}

ResultCode TransactionStack::BeginTransaction(const TextString& targetDir) {
  stack.emplace_back();
  stack.back().targetDir = targetDir;
  if (targetDir.Empty()) return RESULT_OK;

  TextString tempDir;
  ResultCode result = GetTempDirectory(&tempDir);
  if (result != RESULT_OK) return result;
  result = CreateDirectoryRecorded(tempDir);
  if (result != RESULT_OK) return result;
  if (!EndsWithSlash(tempDir)) tempDir.Append(u"/");

  // The temporary directory is shared with other users: only a directory
  // this call created itself, which nobody else can enter, may hold the
  // user's replaced files. A name that is taken in any way is skipped.
  for (int32_t n = 0; n < INT32_MAX; ++n) {
    TextString candidate = tempDir + kBackupDirPrefix + IntToText(n);
    bool alreadyExists = false;
    result = fileSystem->CreatePrivateDirectory(candidate, &alreadyExists);
    if (result == RESULT_OK) {
      stack.back().backupDir = candidate + u"/";
      return RESULT_OK;
    }
    if (!alreadyExists) return result;
  }
  return RESULT_CANNOT_WRITE;
}

ResultCode TransactionStack::CommitTransaction() {
  return DeleteTree(stack.back().backupDir);
}

ResultCode TransactionStack::RollbackTransaction(ResultCode code) {
  const InstallTransaction& transaction = stack.back();
  bool keepBackup = false;
  if (!transaction.backupDir.Empty()) {
    // A file that could not be moved home has its only copy in the backup
    // tree, so the tree stays.
    keepBackup = !transaction.targetDir.Empty() &&
                 !RestoreTree(transaction.targetDir, transaction.backupDir);
    if (!keepBackup) DeleteTree(transaction.backupDir);
  }
  for (const TextString& dir : transaction.createdDirs) {
    if (keepBackup && IsInside(transaction.backupDir, dir)) continue;
    DeleteTree(dir);
  }
  for (const TextString& file : transaction.filesToDelete) {
    fileSystem->RemoveFile(file);
  }
  return code;
}

ResultCode TransactionStack::BackupFile(const TextString& path) {
  const InstallTransaction& transaction = stack.back();
  if (transaction.backupDir.Empty()) return RESULT_NOT_FOUND;
  TextString destination = transaction.backupDir;
  destination.Append(path, transaction.targetDir.Length());
  TextString destinationDir;
  if (ParentOf(destination, &destinationDir)) {
    ResultCode result = CreateDirectoryPlain(destinationDir);
    if (result != RESULT_OK) return result;
  }
  return fileSystem->MovePath(path, destination);
}

ResultCode TransactionStack::CreateDirectoryRecorded(const TextString& path) {
  return CreateDirectory(path, true);
}

ResultCode TransactionStack::CreateDirectoryPlain(const TextString& path) {
  return CreateDirectory(path, false);
}

ResultCode TransactionStack::CreateDirectory(const TextString& path,
                                             bool record) {
  if (path.IsRootPath() || fileSystem->IsDirectory(path)) return RESULT_OK;

  // The levels that do not exist yet, deepest first: these are what a
  // successful creation makes.
  std::vector<TextString> missing;
  if (record) {
    missing.push_back(path);
    TextString level = path;
    TextString parent;
    while (ParentOf(level, &parent) && !parent.Empty()) {
      bool sameDirectory = EndsWithSlash(level);
      if (!sameDirectory) {
        if (fileSystem->IsDirectory(parent)) break;
        missing.push_back(parent);
      }
      level = parent;
    }
  }

  std::vector<TextString>& created = stack.back().createdDirs;
  if (fileSystem->MakeDirectories(path) == RESULT_OK) {
    created.insert(created.end(), missing.rbegin(), missing.rend());
    return RESULT_OK;
  }
  TextString parent;
  if (path.Empty() || !ParentOf(path, &parent)) return RESULT_PATH_NOT_FOUND;
  ResultCode result = CreateDirectory(parent, record);
  if (result != RESULT_OK) return result;
  result = fileSystem->MakeDirectories(path);
  if (result != RESULT_OK) return result;
  // The levels above were recorded by the call for the parent.
  if (record) stack.back().createdDirs.push_back(path);
  return RESULT_OK;
}

bool TransactionStack::IsCreatedDirectory(const TextString& path) const {
  const std::vector<TextString>& created = stack.back().createdDirs;
  // The directory of the entry just written is normally the newest one.
  for (auto it = created.rbegin(); it != created.rend(); ++it) {
    if (*it == path) return true;
  }
  return false;
}

void TransactionStack::RecordFileToDelete(const TextString& path) {
  stack.back().filesToDelete.push_back(path);
}

bool TransactionStack::RestoreTree(const TextString& targetDir,
                                   const TextString& backupDir) {
  std::vector<DirectoryEntry> entries;
  fileSystem->ListDirectory(backupDir, &entries);
  bool allRestored = true;
  for (const DirectoryEntry& entry : entries) {
    if (entry.isDirectory) {
      if (!RestoreTree(targetDir + entry.name + u"/",
                       backupDir + entry.name + u"/")) {
        allRestored = false;
      }
    } else if (fileSystem->MovePath(backupDir + entry.name,
                                    targetDir + entry.name) != RESULT_OK) {
      allRestored = false;
    }
  }
  return allRestored;
}

ResultCode TransactionStack::DeleteTree(const TextString& path) {
  // One recursive removal of the whole tree gives the same result as
  // removing its files one by one first, at one utility start instead of one
  // per file; a missing tree needs no start at all.
  if (path.Empty() || fileSystem->QueryPathKind(path) == PathKind::kMissing) {
    return RESULT_OK;
  }
  fileSystem->RemoveTree(path);
  return RESULT_OK;
}
