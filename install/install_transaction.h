// A transaction over the template directory that never loses a file.
//
// Every file is written under a temporary name in its own directory and then
// takes its target's name (swapping names with the file it replaces, or by a
// rename), so a target always holds either its complete old or its complete
// new content. The original of a replaced file is kept in
// the transaction's backup directory ".k7stp<n>" inside the template
// directory: on the same file system as the target, so keeping it is a hard
// link (atomic, no space needed); where the link is refused (the target lies
// on another file system below a mount point or a linked directory, or the
// file system has no hard links) it is a complete copy, flushed to disk
// before the original is touched and only then given its name in the backup
// tree, so the tree never holds a partial original.
//
// The journal in the backup directory names, before each creation, every
// temporary file, new file and new directory; the backup tree names the
// originals. A rollback, in this process or in a later one that finds the
// transaction abandoned, reads the same records: it removes what was created
// (files and temporaries, then directories deepest first) and then renames
// the originals back, which needs no free space. Every step may be repeated,
// so a rollback cut short is finished by the next one.
#ifndef INSTALL_INSTALL_TRANSACTION_H_
#define INSTALL_INSTALL_TRANSACTION_H_

#include <stdint.h>

#include <functional>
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

// A name in the relative directory `relativeDir` of `targetDir` that is
// free (nothing there, not even a dangling link): `stem` followed by the
// next value of *counter, which is advanced past it. Returns the relative
// path.
TextString FreeTemporaryName(InstallFileSystem* fileSystem,
                             const TextString& targetDir,
                             const TextString& relativeDir,
                             const TextString& stem, uint64_t* counter);

// One record of the journal: what was about to be created, relative to the
// template directory.
struct JournalRecord {
  enum Kind : char {
    kTemporary = 'T',
    kNewFile = 'F',
    kNewDirectory = 'D',
    kCommitted = 'C',
    // A temporary journaled earlier whose name another process took before
    // it was created: the file there is not ours to remove.
    kNotCreated = 'N',
  };
  Kind kind;
  TextString relativePath;
};

// One transaction of one install job, used by one thread. The file system is
// not owned and must outlive the transaction. Begin must succeed before any
// other operation but Rollback.
class InstallTransaction {
 public:
  explicit InstallTransaction(InstallFileSystem* fileSystem);
  // Closes the journal. A transaction neither committed nor rolled back is
  // left as a crash would leave it, for RecoverAbandoned.
  ~InstallTransaction();
  InstallTransaction(const InstallTransaction&) = delete;
  InstallTransaction& operator=(const InstallTransaction&) = delete;

  // Rolls back every abandoned transaction found in the existing template
  // directory `targetDir` (ending with a slash): each backup directory that
  // holds a journal of this program, or that is empty. The caller holds the
  // template directory's lock, so no owner of such a transaction is alive.
  // A transaction that reached its commit is only cleaned up. Returns
  // RESULT_OK when nothing of them is left, else the first failure's code
  // (what could not be undone stays for the next attempt).
  static ResultCode RecoverAbandoned(InstallFileSystem* fileSystem,
                                     const TextString& targetDir);

  // Creates the backup directory (exclusively, permission bits 0700) and its
  // journal in the existing directory `targetDir` (ending with a slash),
  // skipping names in `reservedNames` (first components the kit writes).
  // RESULT_OK or the failing step's code; nothing is left on failure.
  ResultCode Begin(const TextString& targetDir,
                   const std::set<std::u16string>& reservedNames);

  // Creates the missing directories of the relative directory path
  // `relativeDir` (empty: the template directory), outermost first, each
  // journaled before its creation. RESULT_OK; RESULT_PATH_NOT_FOUND when a
  // level exists but is not a directory; otherwise the failing step's code.
  // *failedPath receives the full path concerned on failure.
  ResultCode MakeDirectories(const TextString& relativeDir,
                             TextString* failedPath);

  // Writes the file `relativePath` atomically: `write` creates and fills a
  // temporary file in the target's directory (given its full path),
  // returning RESULT_ALREADY_EXISTS without touching anything when the name
  // is taken, whereupon the next name is tried. When a file exists at the
  // target it is first kept in the backup tree, once per target however
  // often it is written, and the new file gets its permission bits; then
  // the temporary file takes the target's name (swapped with the file there,
  // whose temporary name is then removed, or renamed over it).
  // `original` is what the caller found at the target just before (links
  // not followed). The target's directory must exist and the target must
  // not be a directory. RESULT_OK or the failing step's code with
  // *failedPath set.
  ResultCode WriteFile(const TextString& relativePath, const PathInfo& original,
                       const std::function<ResultCode(const TextString&)>& write,
                       TextString* failedPath);

  // Makes the new files durable (one syncfs per file system written to),
  // then writes the commit record: the point of no return. Once it is
  // written the transaction is committed and Rollback does nothing; the
  // record is then flushed. RESULT_OK then; otherwise the failure of the
  // sync or of writing the record, with nothing deleted, and the caller
  // rolls back. The kept originals stay until DiscardBackups.
  ResultCode Commit();

  // Deletes the backup directory of a transaction whose commit record was
  // flushed. Where the flush failed, or without a commit, it does nothing:
  // the backup directory stays for the next run's recovery (which finds the
  // commit and only cleans up, or, if a crash lost the record, undoes
  // everything). Deleting the kept originals frees their blocks, which on
  // some disks costs as much as the whole installation, so a job does it
  // after its final status.
  void DiscardBackups();

  // Undoes the transaction as described above and deletes the backup
  // directory. Safe without a Begin, and after a failed Commit. Returns
  // RESULT_OK when everything was undone; otherwise the first failure's code,
  // and the backup directory with its journal stays for a later recovery.
  ResultCode Rollback();

  // Full path of the backup directory, ending with a slash; empty before
  // Begin succeeded.
  const TextString& BackupDir() const { return backupDir; }

  // Time spent in Commit's sync, in milliseconds.
  double SyncMilliseconds() const { return syncMilliseconds; }

 private:
  ResultCode Append(JournalRecord::Kind kind, const TextString& relative,
                    JournalRecord::Kind secondKind = JournalRecord::kCommitted,
                    const TextString* secondRelative = nullptr);
  ResultCode KeepOriginal(const TextString& relativePath, TextString* failedPath);
  ResultCode EnsureBackupParent(const TextString& relativePath);

  // Undoes `records` in `targetDir` with the backup directory `backupName`;
  // temporaries made while copying originals home are appended through
  // `journal` (may be kNoFile; *torn as for RestoreTree). Shared by Rollback
  // and RecoverAbandoned.
  static ResultCode Undo(InstallFileSystem* fileSystem,
                         const TextString& targetDir,
                         const TextString& backupName,
                         const std::vector<JournalRecord>& records,
                         FileHandle journal, bool* torn);
  // Renames (or copies) the kept originals under `relativeDir` of the
  // backup tree `backupRoot` home; copies go through temporaries named
  // `stem` and *counter's next value. *torn: whether the journal may end in
  // a record cut short.
  static ResultCode RestoreTree(InstallFileSystem* fileSystem,
                                const TextString& targetDir,
                                const TextString& backupRoot,
                                const TextString& relativeDir,
                                const TextString& stem, uint64_t* counter,
                                FileHandle journal, bool* torn);

  InstallFileSystem* fileSystem;
  TextString targetDir;
  TextString backupDir;
  TextString backupName;
  FileHandle journal = kNoFile;
  // The backup directory of a commit whose record is on disk.
  TextString discardableDir;
  // Whether the journal may end in a record an append cut short.
  bool journalTorn = false;
  std::vector<JournalRecord> records;
  // Relative targets already kept in the backup tree or created here.
  std::set<std::u16string> keptTargets;
  std::set<std::u16string> createdTargets;
  // Relative directories known to exist (checked or created), and those
  // made inside the backup tree.
  std::set<std::u16string> knownDirs;
  std::set<std::u16string> backupDirs;
  uint64_t temporaryCounter = 0;
  double syncMilliseconds = 0;
};

#endif  // INSTALL_INSTALL_TRANSACTION_H_
