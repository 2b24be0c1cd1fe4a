// A transaction over the template directory that never loses a file, and
// that a power cut at any moment leaves with every target holding its
// complete old or its complete new content and time.
//
// It runs in two phases. First the whole plan (every temporary file, new
// file, new directory and kept original, relative to the template
// directory) is written to the journal in the backup directory ".k7stp<n>"
// and flushed, before anything the user can see changes. Then the new
// directories are made, every temporary is written beside its target and
// every original to be replaced is kept in the backup tree; all of that is
// made durable (one syncfs per file system written to) before the first
// temporary takes its target's name. Taking the names is a rename each,
// metadata only, followed by another sync and the commit record.
//
// An original is kept as a hard link in the backup tree, so it costs no
// space and the file at the target keeps its inode until it is replaced;
// where the link is refused (another file system below a mount point or a
// linked directory, or one without hard links) it is a complete copy carrying
// the original's metadata, flushed before it takes its name in the tree.
//
// A rollback, in this process or in a later one that finds the transaction
// abandoned, reads the same records: it removes the temporaries and new
// files, puts every kept original whose target no longer holds it back (by
// rename where it can, else by a flushed copy), removes the new directories,
// makes that durable and only then writes its "rolled back" record and
// deletes the backup directory. The clean-up after a commit writes its
// "discarding" record first, then deletes the backup tree, the journal last.
// So a backup directory is only deleted by a run that read a journal saying
// the transaction committed or was rolled back, and every step may be
// repeated: a rollback or clean-up cut short is finished by the next one.
#ifndef INSTALL_INSTALL_TRANSACTION_H_
#define INSTALL_INSTALL_TRANSACTION_H_

#include <stdint.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/file_io.h"
#include "base/fs_calls.h"
#include "base/result_codes.h"
#include "base/text_string.h"

class InstallFileSystem;

// The backup directories inside the template directory are this prefix
// followed by the smallest free decimal number.
extern const char16_t kBackupDirPrefix[];

// Whether `name` is one of those: the prefix followed by decimal digits
// only. Other names with the prefix are the user's.
bool IsBackupDirName(const TextString& name);

// `text` as a key of the sets of names and paths.
std::u16string PathKey(const TextString& text);

// A failure inside the engine: its code and the full path it concerns.
struct Failure {
  ResultCode code = RESULT_OK;
  TextString path;
  bool Failed() const { return code != RESULT_OK; }
};
inline Failure FailureAt(ResultCode code, const TextString& path) {
  return Failure{code, path};
}

// The missing directory levels of the full path `dir` (without a trailing
// slash), outermost first: walking up from `dir`, the walk stops at the
// first level that exists as a directory (a link to one counts) or that
// `known` says exists or is planned. RESULT_PATH_NOT_FOUND with the path
// when a level exists but is not a directory; otherwise no failure.
// The one helper for every chain of new directories: the template
// directory's, the planned ones and those inside the backup tree.
Failure MissingLevels(InstallFileSystem* fileSystem, const TextString& dir,
                      const std::function<bool(const TextString&)>& known,
                      std::vector<TextString>* missing);

// One record of the journal, relative to the template directory.
struct JournalRecord {
  enum Kind : char {
    // Planned, before anything is created.
    kTemporary = 'T',
    kNewFile = 'F',
    kNewDirectory = 'D',
    kKeptOriginal = 'K',
    // A temporary journaled earlier whose name another process took before
    // it was created: the file there is not ours to remove.
    kNotCreated = 'N',
    // Outcomes: after each, the backup directory only needs deleting.
    kCommitted = 'C',
    kDiscarding = 'X',
    kRolledBack = 'U',
  };
  Kind kind;
  TextString relativePath;
};

// The journal of one transaction: an append-only file of records, each
// written whole in one write. Owns its descriptor and closes it.
class InstallJournal {
 public:
  explicit InstallJournal(InstallFileSystem* fileSystem);
  ~InstallJournal();
  InstallJournal(const InstallJournal&) = delete;
  InstallJournal& operator=(const InstallJournal&) = delete;

  // Creates the journal at `path` (which must not exist) with its header.
  ResultCode Create(const TextString& path);
  // Opens the existing journal at `path` for appending; `mayBeTorn` tells
  // that its last record may have been cut short by a crash.
  ResultCode Open(const TextString& path, bool mayBeTorn);
  // Appends `records` in one write (not yet durable).
  ResultCode Append(const std::vector<JournalRecord>& records);
  // Makes everything appended so far durable.
  ResultCode Flush();
  // Cuts the journal back to before the last Append and makes that durable;
  // nothing to do when that Append wrote nothing.
  ResultCode TakeBackLast();
  // Append and Flush.
  ResultCode Write(const std::vector<JournalRecord>& records);
  void Close();
  bool IsOpen() const { return handle != kNoFile; }

  // Parses the content of the journal of the backup directory `backupName`;
  // false when it is not one to obey: not one of ours, or a record that is
  // not whole (its checksum), of an unknown kind, or that names anything but
  // a relative path of valid components beneath the template directory (no
  // "..", no absolute path, no empty component, none of the engine's own
  // names but this transaction's temporaries). An empty file is ours: its
  // owner died before writing the header. Records cut short by a crash or
  // a failed append are dropped.
  static bool Parse(const std::string& content, const TextString& backupName,
                    std::vector<JournalRecord>* records);

  // The journal's first bytes, and one record as Append writes it (with its
  // checksum and terminator).
  static std::string Header();
  static std::string Encode(const JournalRecord& record);

 private:
  InstallFileSystem* fileSystem;
  FileHandle handle = kNoFile;
  // Whether the file may end in a record an append cut short.
  bool torn = false;
  // The journal's length before the last Append, and whether that Append
  // wrote anything.
  uint64_t lengthBefore = 0;
  bool lastAppendWritten = false;
};

// One transaction of one install job, used by one thread. The file system is
// not owned and must outlive the transaction. Every operation but Rollback
// needs a successful Begin; every failure carries the path it concerns.
class InstallTransaction {
 public:
  explicit InstallTransaction(InstallFileSystem* fileSystem);
  // A transaction neither committed nor rolled back is left as a crash
  // would leave it, for RecoverAbandoned.
  ~InstallTransaction();
  InstallTransaction(const InstallTransaction&) = delete;
  InstallTransaction& operator=(const InstallTransaction&) = delete;

  // Finishes every abandoned transaction in the existing template directory
  // `targetDir` (ending with a slash): one without an outcome is rolled
  // back, one with an outcome is deleted, an empty backup directory is
  // removed. The caller holds the template directory's lock. Returns the
  // first failure that leaves a transaction undone (the journal is kept and
  // nothing is deleted that is not restored); a backup directory that is
  // undone but cannot be deleted (an immutable file in it, say) is added to
  // *leftovers (may be null) with the failure, and blocks nothing.
  static Failure RecoverAbandoned(InstallFileSystem* fileSystem,
                                  const TextString& targetDir,
                                  std::vector<Failure>* leftovers = nullptr);

  // Creates the backup directory (exclusively, permission bits 0700), its
  // journal and its backup tree in the existing directory `targetDir`
  // (ending with a slash), skipping names in `reservedNames` (first
  // components the kit writes). Nothing is left on failure.
  Failure Begin(const TextString& targetDir,
                const std::set<std::u16string>& reservedNames);

  // A name for a temporary file in the relative directory `relativeDir`
  // that is free now (nothing there, not even a dangling link), or in a
  // directory the plan will create: its relative path. A look-up that fails
  // otherwise than on a missing name is the failure.
  Failure TemporaryName(const TextString& relativeDir,
                        TextString* relativePath);
  // The same as a number for TemporaryPath; with `inNewDirectory` (the
  // plan creates `relativeDir`, so nothing can be in it) nothing is looked
  // at.
  Failure TemporaryNumber(const TextString& relativeDir, bool inNewDirectory,
                          uint32_t* number);
  // The relative path of temporary number `number` in `relativeDir`.
  TextString TemporaryPath(const TextString& relativeDir,
                           uint32_t number) const;

  // Appends part of the plan to the journal, not yet durable; the records
  // are as for WritePlan.
  Failure AppendPlan(const std::vector<JournalRecord>& records);
  // Journals the rest of the plan and makes all of it durable with the
  // backup directory's name: after this, and only after it, the template
  // directory may change. `records` holds kTemporary, kNewFile,
  // kNewDirectory (outer levels first) and kKeptOriginal records.
  Failure WritePlan(const std::vector<JournalRecord>& records);

  // One level of a planned new directory.
  Failure MakeDirectory(const TextString& relativeDir);

  // Keeps the original at the relative target in the backup tree: a hard
  // link, or a flushed copy where the link is refused.
  Failure KeepOriginal(const TextString& relativeTarget);

  // `write` creates and fills the planned temporary for the relative target
  // (given the temporary's full path), exclusively: RESULT_ALREADY_EXISTS
  // without touching anything when the name is taken, which the journal
  // then records, and the transaction fails. With `takeMetadata` (the
  // target holds a regular file) the temporary then takes that file's owner,
  // mode, ACL and attributes. A failure names the target.
  Failure WriteTemporary(const TextString& relativeTemporary,
                         const TextString& relativeTarget,
                         const std::function<ResultCode(const TextString&)>& write,
                         bool takeMetadata);

  // Makes every temporary and kept original durable: one syncfs per file
  // system written to.
  Failure SyncWritten();

  // The temporary takes its target's name (a rename, replacing a file there).
  Failure Apply(const TextString& relativeTemporary,
                const TextString& relativeTarget);

  // Makes the renames durable, then writes and flushes the commit record:
  // the point of no return; a commit is reported only once its record is
  // durable. A record that was written but could not be flushed is cut off
  // the journal again durably, and the failure returned for the caller to
  // roll back; where even that fails, the transaction stays as the disk has
  // it (Rollback does nothing, the backups stay) for the next run's
  // recovery, and the failure is returned all the same.
  Failure Commit();

  // After a commit whose record is durable: writes the durable "discarding"
  // record, then deletes the backup tree, the journal and the backup
  // directory. A failure leaves the rest for the next run and is returned
  // for a report; without a durable commit it does nothing.
  Failure DiscardBackups();

  // DiscardBackups in a detached process (base/detached_process.h) that
  // keeps the descriptor `kept` (the template directory's lock, so that no
  // other installation starts there before the deletion is done) and opens
  // the journal again. RESULT_OK once that process exists, or when there is
  // nothing to discard; its own failures are nobody's to report but the
  // next run's recovery, which finishes what it left. Otherwise the failure
  // to start it, and the transaction is as before: the caller may still
  // DiscardBackups here.
  ResultCode DiscardBackupsDetached(int kept);

  // Whether the plan kept at least one original, i.e. whether discarding
  // deletes more than the journal and empty directories.
  bool KeptOriginals() const;

  // Undoes the transaction as described above and deletes the backup
  // directory. Safe without a Begin; does nothing after a commit. The
  // records are read back from the journal, so the plan is never held in
  // memory. Returns the first failure (a journal that cannot be read back
  // is one); what is not undone stays with its journal.
  Failure Rollback();

  // Full path of the backup directory, ending with a slash; empty before
  // Begin succeeded.
  const TextString& BackupDir() const { return backupDir; }

  // Milliseconds spent at each sync point of the last run.
  struct SyncTimes {
    double plan = 0;
    double written = 0;
    double applied = 0;
    double commit = 0;
    double discard = 0;
  };
  const SyncTimes& Times() const { return times; }

 private:
  // Adds the file system holding `fullDir` to those synced.
  Failure NoteFileSystem(const TextString& fullDir);
  void NoteKeptOriginals(const std::vector<JournalRecord>& plan);
  Failure SyncFileSystems();

  InstallFileSystem* fileSystem;
  InstallJournal journal;
  TextString targetDir;
  TextString backupDir;
  TextString backupName;
  // Full paths of the directories made inside the backup tree, and of those
  // whose file system is noted (the last one apart, as entries come
  // grouped by directory).
  std::set<std::u16string> backupDirs;
  std::set<std::u16string> notedDirs;
  TextString lastNotedDir;
  // Device -> a directory on it, for the syncs.
  std::map<uint64_t, TextString> fileSystems;
  uint32_t temporaryCounter = 0;
  bool committed = false;
  bool discardable = false;
  // The plan holds a kKeptOriginal record.
  bool keptOriginals = false;
  SyncTimes times;
};

#endif  // INSTALL_INSTALL_TRANSACTION_H_
