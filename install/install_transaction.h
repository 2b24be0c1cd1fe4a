// A transaction over the template directory: every file that an installation
// replaces is first moved into a private backup tree, and every directory,
// and every file added where none existed, is recorded, so that a failure can
// put the directory back exactly as it was.
#ifndef INSTALL_INSTALL_TRANSACTION_H_
#define INSTALL_INSTALL_TRANSACTION_H_

#include <vector>

#include "base/result_codes.h"
#include "base/text_string.h"

class InstallFileSystem;

// The backup directories are the temporary directory followed by this prefix
// and the smallest free decimal number.
extern const char16_t kBackupDirPrefix[];

struct InstallTransaction {
  // Where the job installs; ends with a slash unless empty.
  TextString targetDir;
  // The private backup tree, ending with a slash; empty when the target
  // directory is empty or before the tree exists.
  TextString backupDir;
  // Directories this transaction created, in the order of creation (an outer
  // directory before the ones inside it).
  std::vector<TextString> createdDirs;
  // Files a rollback removes: the files added where nothing existed, inside
  // directories that existed before.
  std::vector<TextString> filesToDelete;
};

// The stack of transactions of one install job. BeginTransaction pushes one;
// every other operation works on the innermost one and must not be called
// before a BeginTransaction. Used by the install worker thread only. The file
// system is not owned and must outlive the stack.
class TransactionStack {
 public:
  explicit TransactionStack(InstallFileSystem* fileSystem);
  TransactionStack(const TransactionStack&) = delete;
  TransactionStack& operator=(const TransactionStack&) = delete;

  // Pushes a transaction for `targetDir` (ending with a slash, or empty) and,
  // unless the directory is empty, creates its backup tree: the temporary
  // directory (created and recorded when missing), then the first name
  // "k7stp" + n, n = 0, 1, ..., under which nothing exists and which can be
  // created exclusively with the permission bits 0700. Returns RESULT_OK or
  // the first failing step's code; the caller then rolls back. The backup
  // directory is set only once it has been created, so a rollback never
  // deletes a directory that belongs to someone else.
  ResultCode BeginTransaction(const TextString& targetDir);

  // Deletes the backup tree. The created directories stay. Returns RESULT_OK.
  ResultCode CommitTransaction();

  // Moves every backed-up file home, deletes the backup tree, the created
  // directories (in the order of creation) and the files to delete, and
  // returns `code` unchanged. When any file could not be moved home, the
  // backup tree is kept (it then holds exactly the files that were not
  // restored) together with any created directory that contains it.
  ResultCode RollbackTransaction(ResultCode code);

  // Moves the file at `path` (which begins with the target directory) to the
  // same relative path inside the backup tree, creating the directories it
  // needs there (not recorded). RESULT_OK when moved; RESULT_NOT_FOUND when
  // there was nothing to move or the move failed; RESULT_PATH_NOT_FOUND or a
  // creation failure of the backup directories; RESULT_BAD_PARAMETER when a
  // utility could not be started.
  ResultCode BackupFile(const TextString& path);

  // Creates the directory `path` with its missing parents and records every
  // level it created, outermost first, the last one being `path` as written.
  // An existing directory (or "/") records nothing. RESULT_OK;
  // RESULT_PATH_NOT_FOUND when no parent can be derived from the path;
  // otherwise the failing creation's code.
  ResultCode CreateDirectoryRecorded(const TextString& path);
  // The same without recording.
  ResultCode CreateDirectoryPlain(const TextString& path);

  // Whether the innermost transaction recorded `path`, spelled exactly so, as
  // a directory it created.
  bool IsCreatedDirectory(const TextString& path) const;

  // Adds `path` to the innermost transaction's files to delete.
  void RecordFileToDelete(const TextString& path);

  // Moves every file of the tree `backupDir` to the same relative path under
  // `targetDir` (both end with a slash), descending into directories; a
  // symbolic link is moved as a link. Target directories are not created.
  // Returns true when every file was moved, false when any move failed; the
  // rest are still moved.
  bool RestoreTree(const TextString& targetDir, const TextString& backupDir);

  // Removes the tree at `path` (a symbolic link as a link); an empty or
  // missing path changes nothing. Returns RESULT_OK.
  ResultCode DeleteTree(const TextString& path);

  // The innermost transaction, for inspection.
  const InstallTransaction& Innermost() const { return stack.back(); }

 private:
  ResultCode CreateDirectory(const TextString& path, bool record);

  InstallFileSystem* fileSystem;
  std::vector<InstallTransaction> stack;
};

#endif  // INSTALL_INSTALL_TRANSACTION_H_
