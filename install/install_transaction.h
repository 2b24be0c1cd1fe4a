// A transaction over the template directory that never loses a file.
//
// Every file is written under a temporary name in its own directory and
// renamed over its target, so a target always holds either its complete old
// or its complete new content. The original of a replaced file is kept in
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
#include "base/result_codes.h"
#include "base/text_string.h"

class InstallFileSystem;

// The backup directories inside the template directory are this prefix
// followed by the smallest free decimal number.
extern const char16_t kBackupDirPrefix[];

// One record of the journal: what was about to be created, relative to the
// template directory.
struct JournalRecord {
  enum Kind : char {
    kTemporary = 'T',
    kNewFile = 'F',
    kNewDirectory = 'D',
    kCommitted = 'C',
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

  // Writes the file `relativePath` atomically: `write` fills a temporary
  // file in the target's directory (given its full path); when a file
  // exists at the target it is first kept in the backup tree, once per
  // target however often it is written, and the new file gets its
  // permission bits; then the temporary file is renamed over the target.
  // The target's directory must exist and the target must not be a
  // directory. RESULT_OK or the failing step's code with *failedPath set.
  ResultCode WriteFile(const TextString& relativePath,
                       const std::function<ResultCode(const TextString&)>& write,
                       TextString* failedPath);

  // Makes the new files durable (one syncfs per file system written to),
  // marks the journal committed and deletes the backup directory. The point
  // of no return: afterwards only a crash's clean-up remains. RESULT_OK or
  // the sync's failure, in which case nothing was deleted and the caller
  // may still roll back.
  ResultCode Commit();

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
  TextString NextTemporary(const TextString& relativeDir);

  // Undoes `records` in `targetDir` with the backup directory `backupDir`;
  // temporaries made while copying originals home are appended through
  // `journal` (may be kNoFile). Shared by Rollback and RecoverAbandoned.
  static ResultCode Undo(InstallFileSystem* fileSystem,
                         const TextString& targetDir,
                         const TextString& backupDir,
                         const std::vector<JournalRecord>& records,
                         FileHandle journal);
  static ResultCode RestoreTree(InstallFileSystem* fileSystem,
                                const TextString& targetDir,
                                const TextString& backupRoot,
                                const TextString& relativeDir,
                                FileHandle journal);

  InstallFileSystem* fileSystem;
  TextString targetDir;
  TextString backupDir;
  TextString backupName;
  FileHandle journal = kNoFile;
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
