#include "install/install_transaction.h"

#include <stdint.h>

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <chrono>

#include "base/detached_process.h"
#include "base/path.h"
#include "kit/kit_crc.h"
#include "kit/kit_reader.h"
#include "install/install_file_system.h"

const char16_t kBackupDirPrefix[] = u".k7stp";

namespace {

// The journal's first record tells that the file is ours and which records
// it holds.
const char kJournalMagic[] = "k7stp journal 3";
// Names the engine keeps to itself: its backup directories and temporaries,
// and the launcher configuration's temporaries.
const char* const kReservedPrefixes[] = {".k7stp", ".stp-"};
// Hex digits of a record's checksum, after its kind.
constexpr size_t kChecksumDigits = 8;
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
// The file systems' limit on one name, in bytes.
constexpr size_t kNameLimit = 255;

// Whether `code`, from removing `path`, says that nothing is left there.
// A last name too long for any file system never existed either: a refused
// name must not keep a rollback from finishing. (A shorter one said to be
// too long is a fault like any other.)
bool Gone(ResultCode code, const TextString& path) {
  if (code == RESULT_OK || IsAbsent(code)) return true;
  if (code != RESULT_NAME_TOO_LONG) return false;
  const TextString name = WithoutTrailingSlashes(path);
  size_t start = name.Length();
  while (start > 0 && name[start - 1] != u'/') --start;
  return ToNarrow(TextString(name.CStr() + start, name.Length() - start))
             .Length() > kNameLimit;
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

uint32_t RecordChecksum(char kind, const char* path, size_t length) {
  return KitCrc32(KitCrc32(0, &kind, 1), path, length);
}

NarrowString EncodeRecord(const JournalRecord& record) {
  const NarrowString path = ToNarrow(record.relativePath);
  char head[1 + kChecksumDigits + 1];
  snprintf(head, sizeof(head), "%c%08x", record.kind,
           static_cast<unsigned>(
               RecordChecksum(record.kind, path.CStr(), path.Length())));
  NarrowString bytes(head, 1 + kChecksumDigits);
  bytes.Append(path);
  bytes.Append("\0", 1);
  return bytes;
}

bool HasReservedPrefix(const std::string& component) {
  for (const char* prefix : kReservedPrefixes) {
    if (component.compare(0, strlen(prefix), prefix) == 0) return true;
  }
  return false;
}

// Whether `name` is `backupName` followed by "-" or "-r" and digits: a
// temporary of that backup directory's transaction.
bool IsOwnTemporary(const std::string& name, const std::string& backupName) {
  if (name.compare(0, backupName.size(), backupName) != 0) return false;
  size_t at = backupName.size();
  if (at >= name.size() || name[at] != '-') return false;
  ++at;
  if (at < name.size() && name[at] == 'r') ++at;
  if (at >= name.size()) return false;
  for (; at < name.size(); ++at) {
    if (name[at] < '0' || name[at] > '9') return false;
  }
  return true;
}

// Whether a record of `kind` may name `path`: a relative path of valid
// components beneath the template directory, none of them one of the
// engine's names, but for a temporary's last component, which must be one
// of this transaction's.
bool SafeRecordPath(char kind, const std::string& path,
                    const std::string& backupName) {
  if (path.empty()) return false;
  const bool temporary =
      kind == JournalRecord::kTemporary || kind == JournalRecord::kNotCreated;
  size_t start = 0;
  for (;;) {
    size_t end = path.find('/', start);
    const bool last = end == std::string::npos;
    if (last) end = path.size();
    const std::string component = path.substr(start, end - start);
    if (component.empty() || component == "." || component == "..") {
      return false;
    }
    if (last && temporary) return IsOwnTemporary(component, backupName);
    if (HasReservedPrefix(component)) return false;
    if (last) return true;
    start = end + 1;
  }
}

// The largest journal a plan of a kit at the entry limit makes: up to four
// records an entry with their kinds, checksums, terminators and temporary
// names, and every unit of the names, at most three bytes each, written out
// as a temporary's directory, a target and a new directory.
constexpr uint64_t kMaxJournalBytes =
    64 + uint64_t{kMaxEntries} * 64 + uint64_t{kMaxNameUnitsTotal} * 3 * 3;

// `stem` and `number` in `relativeDir`.
TextString NumberedName(const TextString& relativeDir, const TextString& stem,
                        uint32_t number) {
  return JoinPath(relativeDir,
                  stem + IntToText(static_cast<int32_t>(number & 0x7FFFFFFF)));
}

// A free name in `relativeDir` of `targetDir`: `stem` and the next value of
// *counter, which is advanced past it, into *number. A look-up that fails
// for another reason than a missing name is the failure.
Failure FreeNumber(InstallFileSystem* fileSystem, const TextString& targetDir,
                   const TextString& relativeDir, const TextString& stem,
                   uint32_t* counter, uint32_t* number) {
  for (;;) {
    *number = (*counter)++;
    const TextString path =
        targetDir + NumberedName(relativeDir, stem, *number);
    PathInfo info;
    ResultCode result = fileSystem->QueryPathInfo(path, false, &info);
    if (IsAbsent(result)) return Failure();
    if (result != RESULT_OK) return FailureAt(result, path);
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
  if (!Gone(result, journalPath)) return FailureAt(result, journalPath);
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
    if (!Gone(result, path)) note(FailureAt(result, path));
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
  if (IsAbsent(result)) return Failure();
  if (result != RESULT_OK) return FailureAt(result, kept);
  PathInfo homeInfo;
  result = fileSystem->QueryPathInfo(home, false, &homeInfo);
  if (result != RESULT_OK && !IsAbsent(result)) {
    return FailureAt(result, home);
  }
  // The original never left its name: the kept link only goes.
  if (homeInfo.kind != PathKind::kMissing &&
      homeInfo.device == keptInfo.device && homeInfo.inode == keptInfo.inode) {
    result = fileSystem->RemoveFile(kept);
    return Gone(result, kept) ? Failure() : FailureAt(result, kept);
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
      return Gone(result, kept) ? Failure() : FailureAt(result, kept);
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
  uint32_t number = 0;
  Failure free =
      FreeNumber(fileSystem, targetDir, relativeDir, stem, &counter, &number);
  if (free.Failed()) return free;
  const TextString temporaryRelative = NumberedName(relativeDir, stem, number);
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
  return Gone(result, kept) ? Failure() : FailureAt(result, kept);
}

// Whether the backup directory `backupDir` is one this run may obey: a
// directory itself (not a link), the running user's, private to them.
Failure CheckBackupDir(InstallFileSystem* fileSystem,
                       const TextString& backupDir) {
  PathInfo info;
  const TextString path = WithoutTrailingSlashes(backupDir);
  ResultCode result = fileSystem->QueryPathInfo(path, false, &info);
  if (result != RESULT_OK) return FailureAt(result, path);
  if (info.kind != PathKind::kDirectory || info.owner != EffectiveUserId() ||
      (info.mode & 077) != 0) {
    return FailureAt(RESULT_NOT_OWNED, path);
  }
  return Failure();
}

// Whether a failure to read a journal says that it is not one to obey
// (reported, left alone) rather than that the disk failed.
bool Untrusted(ResultCode code) {
  return code == RESULT_NOT_OWNED || code == RESULT_BAD_FILE_TYPE ||
         code == RESULT_FILE_TOO_LARGE || code == RESULT_LINK_LOOP ||
         code == RESULT_BAD_DATA || code == RESULT_FOREIGN_LINK;
}

// Finishes the abandoned transaction in the backup directory `name`.
Failure RecoverOne(InstallFileSystem* fileSystem, const TextString& targetDir,
                   const TextString& name, std::vector<Failure>* leftovers) {
  const TextString backupDir = targetDir + name + u"/";
  const TextString journalPath = backupDir + kJournalName;
  Failure checked = CheckBackupDir(fileSystem, backupDir);
  if (checked.Failed()) {
    if (IsAbsent(checked.code)) return Failure();
    if (!Untrusted(checked.code)) return checked;
    leftovers->push_back(checked);
    return Failure();
  }
  std::string content;
  ResultCode read =
      fileSystem->ReadWholeFile(journalPath, kMaxJournalBytes, &content);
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
    if (!Gone(result, backupDir)) {
      leftovers->push_back(FailureAt(result, backupDir));
    }
    return Failure();
  }
  if (read == RESULT_OK && !InstallJournal::Parse(content, name, &records)) {
    read = RESULT_BAD_DATA;
  }
  if (Untrusted(read)) {
    leftovers->push_back(FailureAt(read, journalPath));
    return Failure();
  }
  if (read != RESULT_OK) return FailureAt(read, journalPath);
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
    ResultCode result = fileSystem->QueryPathInfo(level, true, &info);
    if (result != RESULT_OK && !IsAbsent(result)) {
      return FailureAt(result, level);
    }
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
  lastAppendWritten = false;
  // Nothing is written without knowing where TakeBackLast would cut.
  ResultCode result = fileSystem->JournalLength(handle, &lengthBefore);
  if (result != RESULT_OK) return result;
  lastAppendWritten = true;
  result = fileSystem->AppendJournal(handle, bytes);
  torn = result != RESULT_OK;
  return result;
}

ResultCode InstallJournal::TakeBackLast() {
  if (handle == kNoFile) return RESULT_BAD_HANDLE;
  if (!lastAppendWritten) return RESULT_OK;
  ResultCode result = fileSystem->TruncateJournal(handle, lengthBefore);
  if (result == RESULT_OK) result = fileSystem->SyncJournal(handle);
  if (result == RESULT_OK) torn = false;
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
                           const TextString& backupName,
                           std::vector<JournalRecord>* records) {
  records->clear();
  if (content.empty()) return true;
  size_t end = content.find('\0');
  if (end == std::string::npos || content.compare(0, end, kJournalMagic) != 0) {
    return false;
  }
  const NarrowString ownName = ToNarrow(backupName);
  const std::string own(ownName.CStr(), ownName.Length());
  size_t start = end + 1;
  // A record without its terminator was cut by the crash while being
  // written, so what it announced never began; one ended by the closer was
  // cut short by a failed append. Any other record that is not whole and
  // safe makes the journal one not to obey.
  while ((end = content.find('\0', start)) != std::string::npos) {
    const size_t length = end - start;
    const char* record = content.data() + start;
    start = end + 1;
    if (length == 0 || record[length - 1] == kRecordCloser[0]) continue;
    if (length < 1 + kChecksumDigits) return false;
    const char kind = record[0];
    char digits[kChecksumDigits + 1] = {};
    memcpy(digits, record + 1, kChecksumDigits);
    char* parsedEnd = nullptr;
    const unsigned long checksum = strtoul(digits, &parsedEnd, 16);
    const char* path = record + 1 + kChecksumDigits;
    const size_t pathLength = length - 1 - kChecksumDigits;
    if (parsedEnd != digits + kChecksumDigits ||
        checksum != RecordChecksum(kind, path, pathLength)) {
      return false;
    }
    const std::string relative(path, pathLength);
    if (IsOutcome(kind) ? pathLength != 0
                        : !HasPath(kind) || !SafeRecordPath(kind, relative, own)) {
      return false;
    }
    records->push_back({static_cast<JournalRecord::Kind>(kind),
                        FromNarrow(NarrowString(path, pathLength))});
  }
  return true;
}

std::string InstallJournal::Header() {
  return std::string(kJournalMagic, sizeof(kJournalMagic));
}

std::string InstallJournal::Encode(const JournalRecord& record) {
  const NarrowString bytes = EncodeRecord(record);
  return std::string(bytes.CStr(), bytes.Length());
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
    if (!IsBackupDirName(entry.name)) continue;
    // A link or file under a backup directory's name is nobody's to obey
    // or to delete.
    if (!entry.isDirectory) {
      leftovers->push_back(FailureAt(RESULT_NOT_OWNED, targetDir + entry.name));
      continue;
    }
    Failure failure = RecoverOne(fileSystem, targetDir, entry.name, leftovers);
    if (failure.Failed() && !first.Failed()) first = failure;
  }
  return first;
}

Failure InstallTransaction::Begin(const TextString& target,
                                  const std::set<std::u16string>& reserved) {
  targetDir = target;
  Failure noted = NoteFileSystem(targetDir);
  if (noted.Failed()) return noted;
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
    return Failure();
  }
  return FailureAt(RESULT_CANNOT_WRITE, targetDir);
}

Failure InstallTransaction::TemporaryName(const TextString& relativeDir,
                                          TextString* relativePath) {
  uint32_t number = 0;
  Failure failure = TemporaryNumber(relativeDir, false, &number);
  if (!failure.Failed()) *relativePath = TemporaryPath(relativeDir, number);
  return failure;
}

Failure InstallTransaction::TemporaryNumber(const TextString& relativeDir,
                                            bool inNewDirectory,
                                            uint32_t* number) {
  if (inNewDirectory) {
    *number = temporaryCounter++;
    return Failure();
  }
  return FreeNumber(fileSystem, targetDir, relativeDir, backupName + u"-",
                    &temporaryCounter, number);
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
  Failure noted = NoteFileSystem(WithoutTrailingSlashes(
      targetDir + RelativeParent(relativeTemporary)));
  if (noted.Failed()) return noted;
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
  const TextString journalPath = backupDir + kJournalName;
  ResultCode result = journal.Append({{JournalRecord::kCommitted, {}}});
  if (result == RESULT_OK) result = journal.Flush();
  times.commit = MillisecondsSince(start);
  if (result == RESULT_OK) {
    committed = true;
    discardable = true;
    return Failure();
  }
  // The record may be on disk or not. Only once it is durably taken back
  // may the caller roll back: a rollback cut short with the record on disk
  // would let the next run delete the rest of the originals.
  if (journal.TakeBackLast() != RESULT_OK) {
    // Undecidable here: the next run finishes the transaction by what the
    // disk holds, and until then the backups stay.
    committed = true;
  }
  return FailureAt(result, journalPath);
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
        auto* transaction = static_cast<InstallTransaction*>(self);
        transaction->fileSystem->AfterDetach();
        transaction->DiscardBackups();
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
  ResultCode read =
      fileSystem->ReadWholeFile(journalPath, kMaxJournalBytes, &content);
  if (read == RESULT_OK &&
      !InstallJournal::Parse(content, backupName, &records)) {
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

Failure InstallTransaction::NoteFileSystem(const TextString& fullDir) {
  if (fullDir == lastNotedDir) return Failure();
  PathInfo info;
  ResultCode result = fileSystem->QueryPathInfo(fullDir, true, &info);
  // A planned directory that does not exist yet lies on its parent's file
  // system, which is noted already. Any other failure would leave a file
  // system unsynced.
  if (result != RESULT_OK && !IsAbsent(result)) {
    return FailureAt(result, fullDir);
  }
  lastNotedDir = fullDir;
  if (!notedDirs.insert(PathKey(fullDir)).second) return Failure();
  if (result == RESULT_OK) fileSystems.emplace(info.device, fullDir);
  return Failure();
}

Failure InstallTransaction::SyncFileSystems() {
  for (const auto& device : fileSystems) {
    ResultCode result = fileSystem->SyncFileSystem(device.second);
    if (result != RESULT_OK) return FailureAt(result, device.second);
  }
  return Failure();
}
