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
// Written before the next record when the journal may end in a record cut
// short (an append that failed or a crash while appending): it ends that
// piece with a path ending in a slash, which no record of ours has, so the
// parser drops it instead of reading it joined with the next record (a lone
// "C" would otherwise turn a rollback's first record into a commit).
const char kRecordCloser[] = "/";

// The relative directory of a relative path ("" at the top).
TextString RelativeParent(const TextString& relativePath) {
  TextString parent;
  if (!ParentDirectory(relativePath, &parent)) return TextString();
  return parent;
}

// The relative path of the next temporary name in `relativeDir`: `stem`
// followed by *counter's value, which is advanced.
TextString NextTemporaryName(const TextString& relativeDir,
                             const TextString& stem, uint64_t* counter) {
  return JoinPath(
      relativeDir,
      stem + IntToText(static_cast<int32_t>((*counter)++ & 0x7FFFFFFF)));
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
      bool closed = content[end - 1] == kRecordCloser[0];
      bool known = kind == JournalRecord::kTemporary ||
                   kind == JournalRecord::kNewFile ||
                   kind == JournalRecord::kNewDirectory ||
                   kind == JournalRecord::kNotCreated ||
                   (kind == JournalRecord::kCommitted && end == start + 1);
      if (known && !closed) {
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

// Appends `bytes` to `journal`, first closing a record cut short when
// *torn; *torn then tells whether the journal may end in one.
ResultCode AppendRecords(InstallFileSystem* fileSystem, FileHandle journal,
                         bool* torn, const NarrowString& bytes) {
  NarrowString all;
  if (*torn) all.Append(NarrowString(kRecordCloser, sizeof(kRecordCloser)));
  all.Append(bytes);
  ResultCode result = fileSystem->AppendJournal(journal, all);
  *torn = result != RESULT_OK;
  return result;
}

}  // namespace

std::u16string PathKey(const TextString& text) {
  return std::u16string(text.CStr(), text.Length());
}

bool IsBackupDirName(const TextString& name) {
  const TextString prefix(kBackupDirPrefix);
  if (name.Length() <= prefix.Length() ||
      !std::equal(prefix.CStr(), prefix.CStr() + prefix.Length(),
                  name.CStr())) {
    return false;
  }
  for (size_t i = prefix.Length(); i < name.Length(); ++i) {
    if (name[i] < u'0' || name[i] > u'9') return false;
  }
  return true;
}

TextString FreeTemporaryName(InstallFileSystem* fileSystem,
                             const TextString& targetDir,
                             const TextString& relativeDir,
                             const TextString& stem, uint64_t* counter) {
  for (;;) {
    TextString relative = NextTemporaryName(relativeDir, stem, counter);
    PathInfo info;
    fileSystem->QueryPathInfo(targetDir + relative, false, &info);
    if (info.kind == PathKind::kMissing) return relative;
  }
}

InstallTransaction::InstallTransaction(InstallFileSystem* fs)
    : fileSystem(fs) {}

InstallTransaction::~InstallTransaction() {
  if (journal != kNoFile) fileSystem->CloseJournal(journal);
}

ResultCode InstallTransaction::RecoverAbandoned(InstallFileSystem* fileSystem,
                                                const TextString& targetDir) {
  std::vector<DirectoryEntry> entries;
  fileSystem->ListDirectory(targetDir, &entries);
  ResultCode first = RESULT_OK;
  for (const DirectoryEntry& entry : entries) {
    if (!entry.isDirectory || !IsBackupDirName(entry.name)) continue;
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
      // The owner may have died while appending a record.
      bool torn = !content.empty() && content.back() != '\0';
      result = Undo(fileSystem, targetDir, entry.name, records, journal, &torn);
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
    if (reservedNames.count(PathKey(name)) != 0) continue;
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
  ResultCode result = AppendRecords(fileSystem, journal, &journalTorn, bytes);
  if (result != RESULT_OK) return result;
  records.push_back({kind, relative});
  if (secondRelative != nullptr) records.push_back({secondKind, *secondRelative});
  return RESULT_OK;
}

ResultCode InstallTransaction::MakeDirectories(const TextString& relativeDir,
                                               TextString* failedPath) {
  if (relativeDir.Empty() || knownDirs.count(PathKey(relativeDir)) != 0) {
    return RESULT_OK;
  }
  // The missing levels, deepest first.
  std::vector<TextString> missing;
  TextString level = relativeDir;
  for (;;) {
    if (knownDirs.count(PathKey(level)) != 0) break;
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
    knownDirs.insert(PathKey(*it));
  }
  for (level = relativeDir;; level = RelativeParent(level)) {
    if (!knownDirs.insert(PathKey(level)).second || level.Empty()) break;
  }
  return RESULT_OK;
}

ResultCode InstallTransaction::EnsureBackupParent(
    const TextString& relativePath) {
  TextString parent = RelativeParent(relativePath);
  std::vector<TextString> missing;
  while (!parent.Empty() && backupDirs.count(PathKey(parent)) == 0) {
    missing.push_back(parent);
    parent = RelativeParent(parent);
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    ResultCode result =
        fileSystem->MakeDirectory(backupDir + kBackupTreeName + *it);
    if (result != RESULT_OK && result != RESULT_ALREADY_EXISTS) return result;
    backupDirs.insert(PathKey(*it));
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

ResultCode InstallTransaction::WriteFile(
    const TextString& relativePath, const PathInfo& original,
    const std::function<ResultCode(const TextString&)>& write,
    TextString* failedPath) {
  const TextString target = targetDir + relativePath;
  const std::u16string key = PathKey(relativePath);
  bool isNew = original.kind == PathKind::kMissing;
  bool ours = createdTargets.count(key) != 0;
  ResultCode result = RESULT_OK;
  if (!isNew && !ours && keptTargets.count(key) == 0) {
    result = KeepOriginal(relativePath, failedPath);
    if (result != RESULT_OK) return result;
    keptTargets.insert(key);
  }
  const TextString relativeDir = RelativeParent(relativePath);
  TextString temporaryPath;
  size_t temporaryRecord = 0;
  for (;;) {
    const TextString temporary =
        NextTemporaryName(relativeDir, backupName + u"-", &temporaryCounter);
    temporaryPath = targetDir + temporary;
    temporaryRecord = records.size();
    if (isNew && createdTargets.count(key) == 0) {
      result = Append(JournalRecord::kTemporary, temporary,
                      JournalRecord::kNewFile, &relativePath);
      if (result == RESULT_OK) createdTargets.insert(key);
    } else {
      result = Append(JournalRecord::kTemporary, temporary);
    }
    if (result != RESULT_OK) {
      *failedPath = temporaryPath;
      return result;
    }
    // The file is created exclusively: a name that is taken (by nobody but
    // another program picking names like ours) is left alone, and the
    // journal says so before the next one is tried.
    result = write(temporaryPath);
    if (result != RESULT_ALREADY_EXISTS) break;
    result = Append(JournalRecord::kNotCreated, temporary);
    if (result != RESULT_OK) {
      *failedPath = temporaryPath;
      return result;
    }
  }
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
  if (!isNew) {
    // Swapping the names leaves the replaced file under the temporary name,
    // from where it goes without freeing anything (the backup tree holds
    // it). A rename over it would make some file systems start writing the
    // new file out at once, which costs more than everything else here.
    result = fileSystem->ExchangePaths(temporaryPath, target);
    if (result == RESULT_OK) {
      result = fileSystem->RemoveFile(temporaryPath);
    } else if (result == RESULT_BAD_PARAMETER || result == RESULT_NOT_FOUND) {
      // A file system that cannot swap names, or a target gone meanwhile,
      // still takes the rename.
      result = fileSystem->RenamePath(temporaryPath, target);
    }
  } else {
    result = fileSystem->RenamePath(temporaryPath, target);
  }
  if (result != RESULT_OK) {
    *failedPath = target;
    return result;
  }
  // The temporary name is gone: a rollback by this process need not look
  // for it (the journal keeps it for a recovery).
  records.erase(records.begin() + temporaryRecord);
  return RESULT_OK;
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
  // Once the commit record is written the transaction is committed, even
  // if making the record durable fails: a rollback now could be cut short
  // with the record on disk, and the next run's recovery would then delete
  // the rest of the originals. Without a durable record the backups stay
  // instead, so whatever a crash leaves of the journal, the recovery finds
  // either the commit and cleans up, or no commit and every original.
  result = Append(JournalRecord::kCommitted, TextString());
  if (result != RESULT_OK) return result;
  bool durable = fileSystem->SyncJournal(journal) == RESULT_OK;
  fileSystem->CloseJournal(journal);
  journal = kNoFile;
  if (durable) discardableDir = backupDir;
  backupDir = TextString();
  return RESULT_OK;
}

void InstallTransaction::DiscardBackups() {
  if (discardableDir.Empty()) return;
  fileSystem->RemoveTree(discardableDir);
  discardableDir = TextString();
}

ResultCode InstallTransaction::Rollback() {
  if (backupDir.Empty()) return RESULT_OK;
  ResultCode result =
      Undo(fileSystem, targetDir, backupName, records, journal, &journalTorn);
  if (journal != kNoFile) fileSystem->CloseJournal(journal);
  journal = kNoFile;
  if (result == RESULT_OK) result = fileSystem->RemoveTree(backupDir);
  if (result == RESULT_OK) backupDir = TextString();
  return result;
}

ResultCode InstallTransaction::Undo(InstallFileSystem* fileSystem,
                                    const TextString& targetDir,
                                    const TextString& backupName,
                                    const std::vector<JournalRecord>& records,
                                    FileHandle journal, bool* torn) {
  const TextString backupDir = targetDir + backupName + u"/";
  ResultCode first = RESULT_OK;
  auto note = [&first](ResultCode result) {
    if (result != RESULT_OK && first == RESULT_OK) first = result;
  };
  std::set<std::u16string> notCreated;
  for (const JournalRecord& record : records) {
    if (record.kind == JournalRecord::kNotCreated) {
      notCreated.insert(PathKey(record.relativePath));
    }
  }
  // Files and temporaries first, so the directories they were in are empty.
  for (auto it = records.rbegin(); it != records.rend(); ++it) {
    if ((it->kind != JournalRecord::kTemporary &&
         it->kind != JournalRecord::kNewFile) ||
        notCreated.count(PathKey(it->relativePath)) != 0) {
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
  uint64_t counter = 0;
  note(RestoreTree(fileSystem, targetDir, backupDir + kBackupTreeName,
                   TextString(), backupName + u"-r", &counter, journal, torn));
  return first;
}

ResultCode InstallTransaction::RestoreTree(InstallFileSystem* fileSystem,
                                           const TextString& targetDir,
                                           const TextString& backupRoot,
                                           const TextString& relativeDir,
                                           const TextString& stem,
                                           uint64_t* counter,
                                           FileHandle journal, bool* torn) {
  std::vector<DirectoryEntry> entries;
  fileSystem->ListDirectory(
      WithTrailingSlash(JoinPath(backupRoot, relativeDir)), &entries);
  ResultCode first = RESULT_OK;
  for (const DirectoryEntry& entry : entries) {
    TextString relative = JoinPath(relativeDir, entry.name);
    ResultCode result;
    if (entry.isDirectory) {
      result = RestoreTree(fileSystem, targetDir, backupRoot, relative, stem,
                           counter, journal, torn);
    } else {
      TextString kept = backupRoot + relative;
      TextString home = targetDir + relative;
      result = fileSystem->RenamePath(kept, home);
      if (result == RESULT_NOT_SAME_DEVICE) {
        // A copy kept across file systems goes home as a copy: whole under
        // a temporary name first, then renamed over the target. The name is
        // checked free first: a record naming someone else's file would
        // have the next rollback delete it.
        TextString temporaryRelative = FreeTemporaryName(
            fileSystem, targetDir, relativeDir, stem, counter);
        TextString temporary = targetDir + temporaryRelative;
        result = journal == kNoFile
                     ? RESULT_BAD_HANDLE
                     : AppendRecords(fileSystem, journal, torn,
                                     EncodeRecord(JournalRecord::kTemporary,
                                                  temporaryRelative));
        if (result == RESULT_OK) result = fileSystem->CopyFile(kept, temporary);
        if (result == RESULT_ALREADY_EXISTS) {
          // Taken since it was checked: the record must not stay the only
          // word on it. Should this append fail as well, the record stays;
          // the name is one of ours, so only a process that picks such a
          // name between the check and the copy can be hit by that.
          AppendRecords(fileSystem, journal, torn,
                        EncodeRecord(JournalRecord::kNotCreated,
                                     temporaryRelative));
        }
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
