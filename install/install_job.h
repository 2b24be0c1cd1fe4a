// One installation: copies the kit's entries into the target directory inside
// one transaction, reporting progress and the outcome through the channel.
#ifndef INSTALL_INSTALL_JOB_H_
#define INSTALL_INSTALL_JOB_H_

#include "base/file_io.h"
#include "base/result_codes.h"
#include "base/text_string.h"
#include "install/install_transaction.h"

class InstallFileSystem;
class ProgressChannel;

class InstallJob {
 public:
  // How long the job waits after posting its finish status, so the user sees
  // the full progress bar.
  static constexpr int kDefaultPauseMilliseconds = 1000;

  // The file system is not owned and must outlive the job.
  explicit InstallJob(InstallFileSystem* fileSystem,
                      int pauseMilliseconds = kDefaultPauseMilliseconds);
  InstallJob(const InstallJob&) = delete;
  InstallJob& operator=(const InstallJob&) = delete;

  // Runs one installation of the job that `channel` holds (GetJob), on the
  // calling thread. For entry i of n it posts (0, target path, i*100/n), then
  // writes the entry when NeedsInstall says so, backing up the file it
  // replaces. Success: commits, posts (0, text of IDS_INSTALL_FINISH, 100),
  // waits the pause and returns RESULT_OK. Failure: rolls back, then posts
  // (code, text of IDS_INSTALL_ERROR, the entry's percent, 0 before the
  // first entry) and returns the code. A cancel request, seen before an entry
  // or after a written one, rolls back and posts (RESULT_CANCELLED, text of
  // IDS_CANCEL_FINISH, the entry's percent). After the final status the job
  // does no more file-system work.
  //
  // Failures of an entry: a name with a ".." component gives RESULT_BAD_DATA;
  // a target that is a directory (also an empty name, or one ending in a
  // separator) gives RESULT_BAD_PARAMETER, before anything is touched;
  // otherwise the code of the failing backup, directory creation or
  // extraction. A job submitted without an archive fails with
  // RESULT_BAD_PARAMETER at percent 0.
  ResultCode Run(ProgressChannel* channel);

  // Whether an entry with time `entryTime` is to be written to `path`: true
  // when the file cannot be opened for reading or its modification time
  // cannot be read, or when the entry's time is later than the file's.
  bool NeedsInstall(const TextString& path, FileTime entryTime);

 private:
  // Rolls back with `code`, posts the failure and returns `code`.
  ResultCode Fail(ResultCode code, int percent);

  InstallFileSystem* fileSystem;
  int pauseMilliseconds;
  TransactionStack transactions;
  ProgressChannel* channel;
};

#endif  // INSTALL_INSTALL_JOB_H_
