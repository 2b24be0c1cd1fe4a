#include "install/install_transaction.h"

#include <stdint.h>

#include <algorithm>
#include <chrono>
#include <map>

#include "base/path.h"
#include "install/install_file_system.h"

const char16_t kBackupDirPrefix[] = u".k7stp";

namespace {

// The journal's first record tells that the file is ours.
const char kJournalMagic[] = "k7stp journal 1";
const char16_t kJournalName[] = u"journal";
// The backup tree inside the backup directory, and the name a fallback copy
// has until it is complete.
const char16_t kBackupTreeName[] = u"b/";
const char16_t kCopyingName[] = u"copying";

std::u16string Key(const TextString& text) {
  return std::u16string(text.CStr(), text.Length());
}

// The relative directory of a relative path ("" at the top).
TextString RelativeParent(const TextString& relativePath) {
  TextString parent;
  if (!ParentDirectory(relativePath, &parent)) return TextString();
  return parent;
}

// Whether `code` says that the path was not there, which every repeatable
// removal treats as done.
bool Gone(ResultCode code) {
  return code == RESULT_OK || code == RESULT_NOT_FOUND;
}

// Parses a journal; false when it is not one of ours (an empty file is ours:
// its owner died before writing the first record).
bool ParseJournal(const std::string& content,
                  std::vector<JournalRecord>* records) {
  records->clear();
  if (content.empty()) return true;
  size_t end = content.find('\0');
  if (end == std::string::npos || content.compare(0, end, kJournalMagic) != 0) {
    return false;
  }
  size_t start = end + 1;
  // A record without its terminator was cut by the crash while being
  // written, so its creation never began.
  while ((end = content.find('\0', start)) != std::string::npos) {
    if (end > start) {
      char kind = content[start];
      NarrowString narrow(content.data() + start + 1, end - start - 1);
      if (kind == JournalRecord::kTemporary || kind == JournalRecord::kNewFile ||
          kind == JournalRecord::kNewDirectory ||
          kind == JournalRecord::kCommitted) {
        records->push_back({static_cast<JournalRecord::Kind>(kind),
                            FromNarrow(narrow)});
      }
    }
    start = end + 1;
  }
  return true;
}

NarrowString EncodeRecord(JournalRecord::Kind kind, const TextString& path) {
  NarrowString record(reinterpret_cast<const char*>(&kind), 1);
  record.Append(ToNarrow(path));
  record.Append("\0", 1);
  return record;
}

}  // namespace

InstallTransaction::InstallTransaction(InstallFileSystem* fs)
    : fileSystem(fs) {}

InstallTransaction::~InstallTransaction() {
  if (journal != kNoFile) fileSystem->CloseJournal(journal);
}

ResultCode InstallTransaction::RecoverAbandoned(InstallFileSystem* fileSystem,
                                                const TextString& targetDir) {
  std::vector<DirectoryEntry> entries;
  fileSystem->ListDirectory(targetDir, &entries);
  const TextString prefix(kBackupDirPrefix);
  ResultCode first = RESULT_OK;
  for (const DirectoryEntry& entry : entries) {
    if (!entry.isDirectory || entry.name.Length() <= prefix.Length() ||
        !std::equal(prefix.CStr(), prefix.CStr() + prefix.Length(),
                    entry.name.CStr())) {
      continue;
    }
    TextString backup = targetDir + entry.name + u"/";
    std::string content;
    ResultCode read = fileSystem->ReadWholeFile(backup + kJournalName, &content);
    std::vector<JournalRecord> records;
    ResultCode result = RESULT_OK;
    if (read == RESULT_NOT_FOUND) {
      // Its owner died between creating the directory and the journal; only
      // an empty directory is surely that.
      std::vector<DirectoryEntry> inside;
      fileSystem->ListDirectory(backup, &inside);
      if (!inside.empty()) continue;
      result = fileSystem->RemoveDirectory(backup);
    } else if (read != RESULT_OK || !ParseJournal(content, &records)) {
      continue;  // not ours
    } else if (!records.empty() &&
               records.back().kind == JournalRecord::kCommitted) {
      result = fileSystem->RemoveTree(backup);
    } else {
      FileHandle journal = kNoFile;
      fileSystem->OpenJournal(backup + kJournalName, false, &journal);
      result = Undo(fileSystem, targetDir, backup, records, journal);
      if (journal != kNoFile) fileSystem->CloseJournal(journal);
      if (result == RESULT_OK) result = fileSystem->RemoveTree(backup);
    }
    if (result != RESULT_OK && first == RESULT_OK) first = result;
  }
  return first;
}

ResultCode InstallTransaction::Begin(
    const TextString& target, const std::set<std::u16string>& reservedNames) {
  targetDir = target;
  for (int32_t n = 0; n < INT32_MAX; ++n) {
    TextString name = TextString(kBackupDirPrefix) + IntToText(n);
    if (reservedNames.count(Key(name)) != 0) continue;
    bool alreadyExists = false;
    ResultCode result =
        fileSystem->CreatePrivateDirectory(targetDir + name, &alreadyExists);
    if (result != RESULT_OK) {
      if (alreadyExists) continue;
      return result;
    }
    TextString dir = targetDir + name + u"/";
    result = fileSystem->OpenJournal(dir + kJournalName, true, &journal);
    if (result == RESULT_OK) {
      result = fileSystem->AppendJournal(
          journal, NarrowString(kJournalMagic, sizeof(kJournalMagic)));
    }
    if (result == RESULT_OK) {
      result = fileSystem->MakeDirectory(dir + kBackupTreeName);
    }
    if (result != RESULT_OK) {
      if (journal != kNoFile) fileSystem->CloseJournal(journal);
      journal = kNoFile;
      fileSystem->RemoveTree(dir);
      return result;
    }
    backupDir = dir;
    backupName = name;
    return RESULT_OK;
  }
  return RESULT_CANNOT_WRITE;
}

ResultCode InstallTransaction::Append(JournalRecord::Kind kind,
                                      const TextString& relative,
                                      JournalRecord::Kind secondKind,
                                      const TextString* secondRelative) {
  NarrowString bytes = EncodeRecord(kind, relative);
  if (secondRelative != nullptr) {
    bytes.Append(EncodeRecord(secondKind, *secondRelative));
  }
  ResultCode result = fileSystem->AppendJournal(journal, bytes);
  if (result != RESULT_OK) return result;
  records.push_back({kind, relative});
  if (secondRelative != nullptr) records.push_back({secondKind, *secondRelative});
  return RESULT_OK;
}

ResultCode InstallTransaction::MakeDirectories(const TextString& relativeDir,
                                               TextString* failedPath) {
  if (relativeDir.Empty() || knownDirs.count(Key(relativeDir)) != 0) {
    return RESULT_OK;
  }
  // The missing levels, deepest first.
  std::vector<TextString> missing;
  TextString level = relativeDir;
  for (;;) {
    if (knownDirs.count(Key(level)) != 0) break;
    PathInfo info;
    fileSystem->QueryPathInfo(targetDir + level, true, &info);
    if (info.kind == PathKind::kDirectory) break;
    if (info.kind != PathKind::kMissing) {
      *failedPath = targetDir + level;
      return RESULT_PATH_NOT_FOUND;
    }
    missing.push_back(level);
    TextString parent;
    if (!ParentDirectory(level, &parent)) break;
    level = parent;
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    ResultCode result = Append(JournalRecord::kNewDirectory, *it);
    if (result == RESULT_OK) result = fileSystem->MakeDirectory(targetDir + *it);
    if (result != RESULT_OK) {
      *failedPath = targetDir + *it;
      return result;
    }
    knownDirs.insert(Key(*it));
  }
  for (level = relativeDir;; level = RelativeParent(level)) {
    if (!knownDirs.insert(Key(level)).second || level.Empty()) break;
  }
  return RESULT_OK;
}

ResultCode InstallTransaction::EnsureBackupParent(
    const TextString& relativePath) {
  TextString parent = RelativeParent(relativePath);
  std::vector<TextString> missing;
  while (!parent.Empty() && backupDirs.count(Key(parent)) == 0) {
    missing.push_back(parent);
    parent = RelativeParent(parent);
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    ResultCode result =
        fileSystem->MakeDirectory(backupDir + kBackupTreeName + *it);
    if (result != RESULT_OK && result != RESULT_ALREADY_EXISTS) return result;
    backupDirs.insert(Key(*it));
  }
  return RESULT_OK;
}

ResultCode InstallTransaction::KeepOriginal(const TextString& relativePath,
                                            TextString* failedPath) {
  const TextString target = targetDir + relativePath;
  const TextString kept = backupDir + kBackupTreeName + relativePath;
  ResultCode result = EnsureBackupParent(relativePath);
  if (result != RESULT_OK) {
    *failedPath = kept;
    return result;
  }
  result = fileSystem->LinkPath(target, kept);
  // A second name for the same target (an alias the name rule could not
  // see, as on a file system that ignores case) was kept first.
  if (result == RESULT_OK || result == RESULT_ALREADY_EXISTS) return RESULT_OK;
  // Another file system below a mount point or a linked directory, or one
  // without hard links: keep a complete copy instead, named in the tree
  // only once it is whole and on disk.
  if (result != RESULT_NOT_SAME_DEVICE && result != RESULT_ACCESS_DENIED &&
      result != RESULT_BAD_PARAMETER) {
    *failedPath = target;
    return result;
  }
  const TextString copying = backupDir + kCopyingName;
  result = fileSystem->CopyFile(target, copying);
  if (result == RESULT_OK) result = fileSystem->RenamePath(copying, kept);
  if (result != RESULT_OK) {
    fileSystem->RemoveFile(copying);
    *failedPath = target;
  }
  return result;
}

TextString InstallTransaction::NextTemporary(const TextString& relativeDir) {
  for (;;) {
    TextString name = backupName + u"-" +
                      IntToText(static_cast<int32_t>(temporaryCounter++ &
                                                     0x7FFFFFFF));
    TextString relative = relativeDir.Empty() ? name
                                              : relativeDir + u"/" + name;
    PathInfo info;
    fileSystem->QueryPathInfo(targetDir + relative, false, &info);
    if (info.kind == PathKind::kMissing) return relative;
  }
}

ResultCode InstallTransaction::WriteFile(
    const TextString& relativePath,
    const std::function<ResultCode(const TextString&)>& write,
    TextString* failedPath) {
  const TextString target = targetDir + relativePath;
  const std::u16string key = Key(relativePath);
  PathInfo original;
  fileSystem->QueryPathInfo(target, false, &original);
  bool isNew = original.kind == PathKind::kMissing;
  bool ours = createdTargets.count(key) != 0;
  ResultCode result = RESULT_OK;
  if (!isNew && !ours && keptTargets.count(key) == 0) {
    result = KeepOriginal(relativePath, failedPath);
    if (result != RESULT_OK) return result;
    keptTargets.insert(key);
  }
  const TextString temporary = NextTemporary(RelativeParent(relativePath));
  if (isNew && !ours) {
    result = Append(JournalRecord::kTemporary, temporary,
                    JournalRecord::kNewFile, &relativePath);
    if (result == RESULT_OK) createdTargets.insert(key);
  } else {
    result = Append(JournalRecord::kTemporary, temporary);
  }
  const TextString temporaryPath = targetDir + temporary;
  if (result != RESULT_OK) {
    *failedPath = temporaryPath;
    return result;
  }
  result = write(temporaryPath);
  if (result != RESULT_OK) {
    *failedPath = target;
    return result;
  }
  if (!isNew && original.isRegularFile) {
    result = fileSystem->ChangeMode(temporaryPath, original.mode);
    if (result != RESULT_OK) {
      *failedPath = target;
      return result;
    }
  }
  result = fileSystem->RenamePath(temporaryPath, target);
  if (result != RESULT_OK) *failedPath = target;
  return result;
}

ResultCode InstallTransaction::Commit() {
  auto start = std::chrono::steady_clock::now();
  // One sync per file system written to: the template directory's, and any
  // other mounted below it.
  std::map<uint64_t, TextString> devices;
  for (const std::u16string& dir : knownDirs) {
    TextString path = targetDir + TextString(dir.c_str());
    PathInfo info;
    if (fileSystem->QueryPathInfo(path, true, &info) == RESULT_OK) {
      devices.emplace(info.device, path);
    }
  }
  PathInfo top;
  if (fileSystem->QueryPathInfo(targetDir, true, &top) == RESULT_OK) {
    devices.emplace(top.device, targetDir);
  }
  ResultCode result = RESULT_OK;
  for (const auto& device : devices) {
    result = fileSystem->SyncFileSystem(device.second);
    if (result != RESULT_OK) break;
  }
  syncMilliseconds = std::chrono::duration<double, std::milli>(
                         std::chrono::steady_clock::now() - start)
                         .count();
  if (result != RESULT_OK) return result;
  // From here a crash only leaves the backups to delete, never to restore.
  result = Append(JournalRecord::kCommitted, TextString());
  if (result == RESULT_OK) result = fileSystem->SyncJournal(journal);
  if (result != RESULT_OK) return result;
  fileSystem->CloseJournal(journal);
  journal = kNoFile;
  fileSystem->RemoveTree(backupDir);
  backupDir = TextString();
  return RESULT_OK;
}

ResultCode InstallTransaction::Rollback() {
  if (backupDir.Empty()) return RESULT_OK;
  ResultCode result = Undo(fileSystem, targetDir, backupDir, records, journal);
  if (journal != kNoFile) fileSystem->CloseJournal(journal);
  journal = kNoFile;
  if (result == RESULT_OK) result = fileSystem->RemoveTree(backupDir);
  if (result == RESULT_OK) backupDir = TextString();
  return result;
}

ResultCode InstallTransaction::Undo(InstallFileSystem* fileSystem,
                                    const TextString& targetDir,
                                    const TextString& backupDir,
                                    const std::vector<JournalRecord>& records,
                                    FileHandle journal) {
  ResultCode first = RESULT_OK;
  auto note = [&first](ResultCode result) {
    if (result != RESULT_OK && first == RESULT_OK) first = result;
  };
  // Files and temporaries first, so the directories they were in are empty.
  for (auto it = records.rbegin(); it != records.rend(); ++it) {
    if (it->kind != JournalRecord::kTemporary &&
        it->kind != JournalRecord::kNewFile) {
      continue;
    }
    ResultCode result = fileSystem->RemoveFile(targetDir + it->relativePath);
    if (!Gone(result)) note(result);
  }
  // Then the new directories, deepest (latest) first. One that something
  // else was put into meanwhile stays, with what it holds.
  for (auto it = records.rbegin(); it != records.rend(); ++it) {
    if (it->kind != JournalRecord::kNewDirectory) continue;
    fileSystem->RemoveDirectory(targetDir + it->relativePath);
  }
  // Then the originals go home by rename; every one lived in a directory
  // that existed before the transaction.
  note(RestoreTree(fileSystem, targetDir, backupDir + kBackupTreeName,
                   TextString(), journal));
  return first;
}

ResultCode InstallTransaction::RestoreTree(InstallFileSystem* fileSystem,
                                           const TextString& targetDir,
                                           const TextString& backupRoot,
                                           const TextString& relativeDir,
                                           FileHandle journal) {
  std::vector<DirectoryEntry> entries;
  fileSystem->ListDirectory(
      relativeDir.Empty() ? backupRoot : backupRoot + relativeDir + u"/",
      &entries);
  ResultCode first = RESULT_OK;
  for (const DirectoryEntry& entry : entries) {
    TextString relative =
        relativeDir.Empty() ? entry.name : relativeDir + u"/" + entry.name;
    ResultCode result;
    if (entry.isDirectory) {
      result = RestoreTree(fileSystem, targetDir, backupRoot, relative, journal);
    } else {
      TextString kept = backupRoot + relative;
      TextString home = targetDir + relative;
      result = fileSystem->RenamePath(kept, home);
      if (result == RESULT_NOT_SAME_DEVICE) {
        // A copy kept across file systems goes home as a copy: whole under
        // a temporary name first, then renamed over the target.
        TextString temporary = home + u".k7stp-restore";
        result = journal == kNoFile
                     ? RESULT_BAD_HANDLE
                     : fileSystem->AppendJournal(
                           journal, EncodeRecord(JournalRecord::kTemporary,
                                                 relative + u".k7stp-restore"));
        if (result == RESULT_OK) result = fileSystem->CopyFile(kept, temporary);
        if (result == RESULT_OK) {
          result = fileSystem->RenamePath(temporary, home);
          if (result != RESULT_OK) fileSystem->RemoveFile(temporary);
        }
        if (result == RESULT_OK) result = fileSystem->RemoveFile(kept);
      }
    }
    if (result != RESULT_OK && first == RESULT_OK) first = result;
  }
  return first;
}
