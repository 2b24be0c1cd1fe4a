#include "install/install_transaction.h"

#include <stdint.h>

#include <algorithm>
#include <chrono>

#include "base/detached_process.h"
#include "base/path.h"
#include "install/install_file_system.h"

const char16_t kBackupDirPrefix[] = u".k7stp";

namespace {

// The journal's first record tells that the file is ours and which records
// it holds.
const char kJournalMagic[] = "k7stp journal 2";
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

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start)
      .count();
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

bool HasPath(char kind) {
  return kind == JournalRecord::kTemporary || kind == JournalRecord::kNewFile ||
         kind == JournalRecord::kNewDirectory ||
         kind == JournalRecord::kKeptOriginal ||
         kind == JournalRecord::kNotCreated;
}

bool IsOutcome(char kind) {
  return kind == JournalRecord::kCommitted ||
         kind == JournalRecord::kDiscarding ||
         kind == JournalRecord::kRolledBack;
}

NarrowString EncodeRecord(const JournalRecord& record) {
  NarrowString bytes(reinterpret_cast<const char*>(&record.kind), 1);
  bytes.Append(ToNarrow(record.relativePath));
  bytes.Append("\0", 1);
  return bytes;
}

// `stem` and `number` in `relativeDir`.
TextString NumberedName(const TextString& relativeDir, const TextString& stem,
                        uint32_t number) {
  return JoinPath(relativeDir,
                  stem + IntToText(static_cast<int32_t>(number & 0x7FFFFFFF)));
}

// A free name in `relativeDir` of `targetDir`: `stem` and the next value of
// *counter, which is advanced past it; returns that value.
uint32_t FreeNumber(InstallFileSystem* fileSystem, const TextString& targetDir,
                    const TextString& relativeDir, const TextString& stem,
                    uint32_t* counter) {
  for (;;) {
    const uint32_t number = (*counter)++;
    PathInfo info;
    fileSystem->QueryPathInfo(
        targetDir + NumberedName(relativeDir, stem, number), false, &info);
    if (info.kind == PathKind::kMissing) return number;
  }
}

// Deletes a backup directory whose journal holds an outcome: the backup
// tree, then the journal, then the rest.
Failure DeleteBackupDir(InstallFileSystem* fileSystem,
                        const TextString& backupDir) {
  const TextString tree = WithoutTrailingSlashes(backupDir + kBackupTreeName);
  ResultCode result = fileSystem->RemoveTree(tree);
  if (result != RESULT_OK) return FailureAt(result, tree);
  const TextString journalPath = backupDir + kJournalName;
  result = fileSystem->RemoveFile(journalPath);
  if (!Gone(result)) return FailureAt(result, journalPath);
  // What is left is at most a fallback copy cut short.
  result = fileSystem->RemoveTree(backupDir);
  return result == RESULT_OK ? Failure() : FailureAt(result, backupDir);
}

// What a rollback shares between the running job and a recovery.
struct Undoer {
  InstallFileSystem* fileSystem;
  TextString targetDir;
  TextString backupName;
  InstallJournal* journal;
  uint32_t counter = 0;

  Failure Undo(const std::vector<JournalRecord>& records);
  Failure RestoreOriginal(const TextString& relative);
  Failure CopyHome(const TextString& kept, const TextString& relative);
};

Failure Undoer::Undo(const std::vector<JournalRecord>& records) {
  Failure first;
  auto note = [&first](const Failure& failure) {
    if (failure.Failed() && !first.Failed()) first = failure;
  };
  std::set<std::u16string> notCreated;
  for (const JournalRecord& record : records) {
    if (record.kind == JournalRecord::kNotCreated) {
      notCreated.insert(PathKey(record.relativePath));
    }
  }
  // Temporaries and new files first, so the new directories are empty.
  for (auto it = records.rbegin(); it != records.rend(); ++it) {
    if ((it->kind != JournalRecord::kTemporary &&
         it->kind != JournalRecord::kNewFile) ||
        notCreated.count(PathKey(it->relativePath)) != 0) {
      continue;
    }
    const TextString path = targetDir + it->relativePath;
    ResultCode result = fileSystem->RemoveFile(path);
    if (!Gone(result)) note(FailureAt(result, path));
  }
  for (const JournalRecord& record : records) {
    if (record.kind == JournalRecord::kKeptOriginal) {
      note(RestoreOriginal(record.relativePath));
    }
  }
  // Deepest (latest) first; one that something else was put into stays.
  for (auto it = records.rbegin(); it != records.rend(); ++it) {
    if (it->kind == JournalRecord::kNewDirectory) {
      fileSystem->RemoveDirectory(targetDir + it->relativePath);
    }
  }
  if (first.Failed()) return first;
  // The renames home are durable before the backups may go.
  ResultCode result = fileSystem->SyncFileSystem(targetDir);
  if (result != RESULT_OK) return FailureAt(result, targetDir);
  return Failure();
}

Failure Undoer::RestoreOriginal(const TextString& relative) {
  const TextString kept =
      targetDir + backupName + u"/" + kBackupTreeName + relative;
  const TextString home = targetDir + relative;
  PathInfo keptInfo;
  ResultCode result = fileSystem->QueryPathInfo(kept, false, &keptInfo);
  // Never kept, or already home.
  if (result == RESULT_NOT_FOUND) return Failure();
  if (result != RESULT_OK) return FailureAt(result, kept);
  PathInfo homeInfo;
  result = fileSystem->QueryPathInfo(home, false, &homeInfo);
  if (result != RESULT_OK && result != RESULT_NOT_FOUND) {
    return FailureAt(result, home);
  }
  // The original never left its name: the kept link only goes.
  if (homeInfo.kind != PathKind::kMissing &&
      homeInfo.device == keptInfo.device && homeInfo.inode == keptInfo.inode) {
    result = fileSystem->RemoveFile(kept);
    return Gone(result) ? Failure() : FailureAt(result, kept);
  }
  // A copy (kept where the link was refused) of a target that still holds
  // the original's content and time: the target keeps its inode and what
  // else it carries.
  if (homeInfo.isRegularFile && keptInfo.isRegularFile &&
      homeInfo.size == keptInfo.size &&
      homeInfo.modified == keptInfo.modified) {
    bool same = false;
    result = fileSystem->CompareContent(kept, home, &same);
    if (result != RESULT_OK) return FailureAt(result, home);
    if (same) {
      result = fileSystem->RemoveFile(kept);
      return Gone(result) ? Failure() : FailureAt(result, kept);
    }
  }
  result = fileSystem->RenamePath(kept, home);
  if (result == RESULT_OK) return Failure();
  if (result != RESULT_NOT_SAME_DEVICE) return FailureAt(result, home);
  // Kept as a copy on another file system: it goes home as a copy.
  return CopyHome(kept, relative);
}

// A copy goes home whole under a journaled temporary name first, then is
// renamed over the target; the kept copy goes only once that is on disk.
Failure Undoer::CopyHome(const TextString& kept, const TextString& relative) {
  const TextString home = targetDir + relative;
  if (journal == nullptr || !journal->IsOpen()) {
    return FailureAt(RESULT_BAD_HANDLE, home);
  }
  const TextString relativeDir = RelativeParent(relative);
  const TextString stem = backupName + u"-r";
  const TextString temporaryRelative = NumberedName(
      relativeDir, stem,
      FreeNumber(fileSystem, targetDir, relativeDir, stem, &counter));
  const TextString temporary = targetDir + temporaryRelative;
  ResultCode result =
      journal->Write({{JournalRecord::kTemporary, temporaryRelative}});
  if (result == RESULT_OK) result = fileSystem->CopyFile(kept, temporary);
  if (result == RESULT_ALREADY_EXISTS) {
    // Taken since it was checked: the record must not stay the only word
    // on it.
    journal->Write({{JournalRecord::kNotCreated, temporaryRelative}});
  }
  if (result == RESULT_OK) {
    result = fileSystem->RenamePath(temporary, home);
    if (result != RESULT_OK) fileSystem->RemoveFile(temporary);
  }
  if (result == RESULT_OK) result = fileSystem->SyncFileSystem(home);
  if (result != RESULT_OK) return FailureAt(result, home);
  result = fileSystem->RemoveFile(kept);
  return Gone(result) ? Failure() : FailureAt(result, kept);
}

// Finishes the abandoned transaction in the backup directory `name`.
Failure RecoverOne(InstallFileSystem* fileSystem, const TextString& targetDir,
                   const TextString& name, std::vector<Failure>* leftovers) {
  const TextString backupDir = targetDir + name + u"/";
  const TextString journalPath = backupDir + kJournalName;
  std::string content;
  ResultCode read = fileSystem->ReadWholeFile(journalPath, &content);
  std::vector<JournalRecord> records;
  if (read == RESULT_NOT_FOUND) {
    // Its owner died before creating the journal, or a clean-up was cut
    // short after deleting it: only an empty directory is surely that.
    std::vector<DirectoryEntry> inside;
    ResultCode listed = fileSystem->ListDirectory(backupDir, &inside);
    if (listed != RESULT_OK) return FailureAt(listed, backupDir);
    if (!inside.empty()) {
      leftovers->push_back(FailureAt(RESULT_NOT_FOUND, journalPath));
      return Failure();
    }
    ResultCode result = fileSystem->RemoveDirectory(backupDir);
    if (!Gone(result)) leftovers->push_back(FailureAt(result, backupDir));
    return Failure();
  }
  if (read != RESULT_OK) return FailureAt(read, journalPath);
  if (!InstallJournal::Parse(content, &records)) {
    leftovers->push_back(FailureAt(RESULT_BAD_DATA, journalPath));
    return Failure();
  }
  bool done = std::any_of(records.begin(), records.end(),
                          [](const JournalRecord& r) { return IsOutcome(r.kind); });
  if (!done) {
    InstallJournal journal(fileSystem);
    ResultCode opened =
        journal.Open(journalPath, !content.empty() && content.back() != '\0');
    if (opened != RESULT_OK) return FailureAt(opened, journalPath);
    Undoer undoer{fileSystem, targetDir, name, &journal};
    Failure undone = undoer.Undo(records);
    if (undone.Failed()) return undone;
    ResultCode written = journal.Write({{JournalRecord::kRolledBack, {}}});
    if (written != RESULT_OK) return FailureAt(written, journalPath);
  }
  Failure deleted = DeleteBackupDir(fileSystem, backupDir);
  if (deleted.Failed()) leftovers->push_back(deleted);
  return Failure();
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

Failure MissingLevels(InstallFileSystem* fileSystem, const TextString& dir,
                      const std::function<bool(const TextString&)>& known,
                      std::vector<TextString>* missing) {
  missing->clear();
  TextString level = dir;
  while (!level.Empty() && !(known && known(level))) {
    PathInfo info;
    fileSystem->QueryPathInfo(level, true, &info);
    if (info.kind == PathKind::kDirectory) break;
    if (info.kind != PathKind::kMissing) {
      return FailureAt(RESULT_PATH_NOT_FOUND, level);
    }
    missing->push_back(level);
    TextString parent;
    if (!ParentDirectory(level, &parent)) break;
    level = parent;
  }
  std::reverse(missing->begin(), missing->end());
  return Failure();
}

InstallJournal::InstallJournal(InstallFileSystem* fs) : fileSystem(fs) {}

InstallJournal::~InstallJournal() { Close(); }

ResultCode InstallJournal::Create(const TextString& path) {
  Close();
  ResultCode result = fileSystem->OpenJournal(path, true, &handle);
  if (result != RESULT_OK) return result;
  result = fileSystem->AppendJournal(
      handle, NarrowString(kJournalMagic, sizeof(kJournalMagic)));
  torn = result != RESULT_OK;
  return result;
}

ResultCode InstallJournal::Open(const TextString& path, bool mayBeTorn) {
  Close();
  torn = mayBeTorn;
  return fileSystem->OpenJournal(path, false, &handle);
}

ResultCode InstallJournal::Append(const std::vector<JournalRecord>& records) {
  if (handle == kNoFile) return RESULT_BAD_HANDLE;
  NarrowString bytes;
  if (torn) bytes.Append(NarrowString(kRecordCloser, sizeof(kRecordCloser)));
  for (const JournalRecord& record : records) bytes.Append(EncodeRecord(record));
  ResultCode result = fileSystem->AppendJournal(handle, bytes);
  torn = result != RESULT_OK;
  return result;
}

ResultCode InstallJournal::Flush() {
  if (handle == kNoFile) return RESULT_BAD_HANDLE;
  return fileSystem->SyncJournal(handle);
}

ResultCode InstallJournal::Write(const std::vector<JournalRecord>& records) {
  ResultCode result = Append(records);
  return result == RESULT_OK ? Flush() : result;
}

void InstallJournal::Close() {
  if (handle != kNoFile) fileSystem->CloseJournal(handle);
  handle = kNoFile;
}

bool InstallJournal::Parse(const std::string& content,
                           std::vector<JournalRecord>* records) {
  records->clear();
  if (content.empty()) return true;
  size_t end = content.find('\0');
  if (end == std::string::npos || content.compare(0, end, kJournalMagic) != 0) {
    return false;
  }
  size_t start = end + 1;
  // A record without its terminator was cut by the crash while being
  // written, so what it announced never began.
  while ((end = content.find('\0', start)) != std::string::npos) {
    if (end > start) {
      char kind = content[start];
      NarrowString narrow(content.data() + start + 1, end - start - 1);
      bool closed = content[end - 1] == kRecordCloser[0];
      bool known = HasPath(kind) || (IsOutcome(kind) && end == start + 1);
      if (known && !closed) {
        records->push_back({static_cast<JournalRecord::Kind>(kind),
                            FromNarrow(narrow)});
      }
    }
    start = end + 1;
  }
  return true;
}

InstallTransaction::InstallTransaction(InstallFileSystem* fs)
    : fileSystem(fs), journal(fs) {}

InstallTransaction::~InstallTransaction() = default;

Failure InstallTransaction::RecoverAbandoned(InstallFileSystem* fileSystem,
                                             const TextString& targetDir,
                                             std::vector<Failure>* leftovers) {
  std::vector<Failure> ignored;
  if (leftovers == nullptr) leftovers = &ignored;
  std::vector<DirectoryEntry> entries;
  ResultCode listed = fileSystem->ListDirectory(targetDir, &entries);
  if (listed != RESULT_OK) return FailureAt(listed, targetDir);
  Failure first;
  for (const DirectoryEntry& entry : entries) {
    if (!entry.isDirectory || !IsBackupDirName(entry.name)) continue;
    Failure failure = RecoverOne(fileSystem, targetDir, entry.name, leftovers);
    if (failure.Failed() && !first.Failed()) first = failure;
  }
  return first;
}

Failure InstallTransaction::Begin(const TextString& target,
                                  const std::set<std::u16string>& reserved) {
  targetDir = target;
  for (int32_t n = 0; n < INT32_MAX; ++n) {
    TextString name = TextString(kBackupDirPrefix) + IntToText(n);
    if (reserved.count(PathKey(name)) != 0) continue;
    bool alreadyExists = false;
    ResultCode result =
        fileSystem->CreatePrivateDirectory(targetDir + name, &alreadyExists);
    if (result != RESULT_OK) {
      if (alreadyExists) continue;
      return FailureAt(result, targetDir + name);
    }
    TextString dir = targetDir + name + u"/";
    result = journal.Create(dir + kJournalName);
    if (result == RESULT_OK) {
      result = fileSystem->MakeDirectory(dir + kBackupTreeName);
    }
    if (result != RESULT_OK) {
      journal.Close();
      fileSystem->RemoveTree(dir);
      return FailureAt(result, dir);
    }
    backupDir = dir;
    backupName = name;
    backupDirs.insert(PathKey(WithoutTrailingSlashes(dir + kBackupTreeName)));
    NoteFileSystem(targetDir);
    return Failure();
  }
  return FailureAt(RESULT_CANNOT_WRITE, targetDir);
}

TextString InstallTransaction::TemporaryName(const TextString& relativeDir) {
  return TemporaryPath(relativeDir, TemporaryNumber(relativeDir, false));
}

uint32_t InstallTransaction::TemporaryNumber(const TextString& relativeDir,
                                             bool inNewDirectory) {
  if (inNewDirectory) return temporaryCounter++;
  return FreeNumber(fileSystem, targetDir, relativeDir, backupName + u"-",
                    &temporaryCounter);
}

TextString InstallTransaction::TemporaryPath(const TextString& relativeDir,
                                             uint32_t number) const {
  return NumberedName(relativeDir, backupName + u"-", number);
}

void InstallTransaction::NoteKeptOriginals(
    const std::vector<JournalRecord>& plan) {
  keptOriginals = keptOriginals ||
                  std::any_of(plan.begin(), plan.end(),
                              [](const JournalRecord& record) {
                                return record.kind ==
                                       JournalRecord::kKeptOriginal;
                              });
}

Failure InstallTransaction::AppendPlan(
    const std::vector<JournalRecord>& plan) {
  NoteKeptOriginals(plan);
  ResultCode result = journal.Append(plan);
  if (result != RESULT_OK) return FailureAt(result, backupDir + kJournalName);
  return Failure();
}

Failure InstallTransaction::WritePlan(
    const std::vector<JournalRecord>& plan) {
  auto start = Clock::now();
  NoteKeptOriginals(plan);
  const TextString journalPath = backupDir + kJournalName;
  ResultCode result = journal.Write(plan);
  if (result != RESULT_OK) return FailureAt(result, journalPath);
  // The journal's name and the backup directory's are durable too.
  for (const TextString& dir : {backupDir, targetDir}) {
    result = fileSystem->SyncDirectory(dir);
    if (result != RESULT_OK) return FailureAt(result, dir);
  }
  times.plan = MillisecondsSince(start);
  return Failure();
}

Failure InstallTransaction::MakeDirectory(const TextString& relativeDir) {
  const TextString path = targetDir + relativeDir;
  ResultCode result = fileSystem->MakeDirectory(path);
  return result == RESULT_OK ? Failure() : FailureAt(result, path);
}

Failure InstallTransaction::KeepOriginal(const TextString& relativeTarget) {
  const TextString target = targetDir + relativeTarget;
  const TextString tree = backupDir + kBackupTreeName;
  const TextString kept = tree + relativeTarget;
  std::vector<TextString> levels;
  Failure failure = MissingLevels(
      fileSystem, WithoutTrailingSlashes(tree + RelativeParent(relativeTarget)),
      [this](const TextString& level) {
        return backupDirs.count(PathKey(level)) != 0;
      },
      &levels);
  if (failure.Failed()) return failure;
  for (const TextString& level : levels) {
    ResultCode result = fileSystem->MakeDirectory(level);
    if (result != RESULT_OK) return FailureAt(result, level);
    backupDirs.insert(PathKey(level));
  }
  ResultCode result = fileSystem->LinkPath(target, kept);
  // A second name for the same target (an alias the name rule could not
  // see, as on a file system that ignores case) was kept first.
  if (result == RESULT_OK || result == RESULT_ALREADY_EXISTS) return Failure();
  // Another file system below a mount point or a linked directory, or one
  // without hard links: a complete copy instead, named in the tree only
  // once it is whole and on disk.
  if (result != RESULT_NOT_SAME_DEVICE && result != RESULT_ACCESS_DENIED) {
    return FailureAt(result, target);
  }
  const TextString copying = backupDir + kCopyingName;
  result = fileSystem->CopyFile(target, copying);
  if (result == RESULT_OK) result = fileSystem->RenamePath(copying, kept);
  if (result != RESULT_OK) {
    fileSystem->RemoveFile(copying);
    return FailureAt(result, target);
  }
  return Failure();
}

Failure InstallTransaction::WriteTemporary(
    const TextString& relativeTemporary, const TextString& relativeTarget,
    const std::function<ResultCode(const TextString&)>& write,
    bool takeMetadata) {
  const TextString temporary = targetDir + relativeTemporary;
  const TextString target = targetDir + relativeTarget;
  NoteFileSystem(WithoutTrailingSlashes(
      targetDir + RelativeParent(relativeTemporary)));
  ResultCode result = write(temporary);
  if (result == RESULT_ALREADY_EXISTS) {
    // Taken since the plan was made, by nobody but a program choosing names
    // like ours: the rollback must leave that file alone.
    journal.Write({{JournalRecord::kNotCreated, relativeTemporary}});
    return FailureAt(result, temporary);
  }
  if (result == RESULT_OK && takeMetadata) {
    result = fileSystem->CopyMetadata(target, temporary);
  }
  return result == RESULT_OK ? Failure() : FailureAt(result, target);
}

Failure InstallTransaction::SyncWritten() {
  auto start = Clock::now();
  Failure failure = SyncFileSystems();
  times.written = MillisecondsSince(start);
  return failure;
}

Failure InstallTransaction::Apply(const TextString& relativeTemporary,
                                  const TextString& relativeTarget) {
  const TextString target = targetDir + relativeTarget;
  ResultCode result =
      fileSystem->RenamePath(targetDir + relativeTemporary, target);
  return result == RESULT_OK ? Failure() : FailureAt(result, target);
}

Failure InstallTransaction::Commit() {
  auto start = Clock::now();
  Failure failure = SyncFileSystems();
  times.applied = MillisecondsSince(start);
  if (failure.Failed()) return failure;
  start = Clock::now();
  // Once the commit record is written the transaction is committed, even if
  // making it durable fails: a rollback now could be cut short with the
  // record on disk, and the next run's recovery would then delete the rest
  // of the originals. Without a durable record the backups stay instead.
  ResultCode result = journal.Append({{JournalRecord::kCommitted, {}}});
  if (result != RESULT_OK) return FailureAt(result, backupDir + kJournalName);
  committed = true;
  discardable = journal.Flush() == RESULT_OK;
  times.commit = MillisecondsSince(start);
  return Failure();
}

Failure InstallTransaction::DiscardBackups() {
  if (!discardable) return Failure();
  discardable = false;
  auto start = Clock::now();
  const TextString journalPath = backupDir + kJournalName;
  // Closed by DiscardBackupsDetached; its last record, the commit, is whole.
  ResultCode result =
      journal.IsOpen() ? RESULT_OK : journal.Open(journalPath, false);
  if (result == RESULT_OK) {
    result = journal.Write({{JournalRecord::kDiscarding, {}}});
  }
  times.discard = MillisecondsSince(start);
  journal.Close();
  if (result != RESULT_OK) return FailureAt(result, journalPath);
  Failure failure = DeleteBackupDir(fileSystem, backupDir);
  if (!failure.Failed()) backupDir = TextString();
  return failure;
}

ResultCode InstallTransaction::DiscardBackupsDetached(int kept) {
  if (!discardable) return RESULT_OK;
  // The new process has no descriptor of this one but `kept`.
  journal.Close();
  ResultCode started = StartDetached(
      [](void* self) {
        static_cast<InstallTransaction*>(self)->DiscardBackups();
      },
      this, kept);
  if (started == RESULT_OK) discardable = false;
  return started;
}

bool InstallTransaction::KeptOriginals() const { return keptOriginals; }

Failure InstallTransaction::Rollback() {
  if (backupDir.Empty() || committed) return Failure();
  const TextString journalPath = backupDir + kJournalName;
  std::string content;
  std::vector<JournalRecord> records;
  ResultCode read = fileSystem->ReadWholeFile(journalPath, &content);
  if (read == RESULT_OK && !InstallJournal::Parse(content, &records)) {
    read = RESULT_BAD_DATA;
  }
  if (read != RESULT_OK) {
    journal.Close();
    return FailureAt(read, journalPath);
  }
  content = std::string();
  Undoer undoer{fileSystem, targetDir, backupName, &journal};
  Failure failure = undoer.Undo(records);
  if (failure.Failed()) {
    journal.Close();
    return failure;
  }
  ResultCode result = journal.Write({{JournalRecord::kRolledBack, {}}});
  journal.Close();
  if (result != RESULT_OK) return FailureAt(result, backupDir + kJournalName);
  failure = DeleteBackupDir(fileSystem, backupDir);
  if (!failure.Failed()) backupDir = TextString();
  return failure;
}

void InstallTransaction::NoteFileSystem(const TextString& fullDir) {
  if (fullDir == lastNotedDir) return;
  lastNotedDir = fullDir;
  if (!notedDirs.insert(PathKey(fullDir)).second) return;
  PathInfo info;
  // A planned directory that does not exist yet lies on its parent's file
  // system, which is noted already.
  if (fileSystem->QueryPathInfo(fullDir, true, &info) == RESULT_OK) {
    fileSystems.emplace(info.device, fullDir);
  }
}

Failure InstallTransaction::SyncFileSystems() {
  for (const auto& device : fileSystems) {
    ResultCode result = fileSystem->SyncFileSystem(device.second);
    if (result != RESULT_OK) return FailureAt(result, device.second);
  }
  return Failure();
}
