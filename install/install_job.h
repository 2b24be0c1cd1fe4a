// One installation: copies the kit's entries into the target directory inside
// one transaction, reporting progress and the outcome through the channel.
#ifndef INSTALL_INSTALL_JOB_H_
#define INSTALL_INSTALL_JOB_H_

#include <vector>

#include "base/file_io.h"
#include "base/result_codes.h"
#include "base/text_string.h"

class DirectoryLock;
struct PathInfo;
class InstallFileSystem;
class InstallTransaction;
class KitArchive;
class ProgressChannel;

class InstallJob {
 public:
  // How long the job waits after posting its finish status, so the user sees
  // the full progress bar.
  static constexpr int kDefaultPauseMilliseconds = 1000;
  // How often a job that waits for another installation into the same
  // template directory looks again (and at a cancel request).
  static constexpr int kLockRetryMilliseconds = 50;

  // The file system is not owned and must outlive the job.
  explicit InstallJob(InstallFileSystem* fileSystem,
                      int pauseMilliseconds = kDefaultPauseMilliseconds);
  InstallJob(const InstallJob&) = delete;
  InstallJob& operator=(const InstallJob&) = delete;

  // Runs one installation of the job that `channel` holds (GetJob), on the
  // calling thread.
  //
  // Before changing anything it creates a missing template directory, takes
  // the template directory's lock (waiting, without posting, while another
  // installation holds it), rolls back any abandoned installation found
  // there, and adds up the bytes of the entries to be written: more than
  // the file system has available fails with RESULT_DISK_FULL at once.
  // Then for entry i of n it posts (0, target path, i*100/n) and writes the
  // entry when NeedsInstall says so, atomically, keeping the file it
  // replaces (see install_transaction.h).
  //
  // Success: makes the files durable, commits, posts (0, text of
  // IDS_INSTALL_FINISH, 100), then deletes the kept originals, releases the
  // lock, waits what is left of the pause and returns RESULT_OK.
  // Failure: rolls back, releases the lock, posts (code, text, the entry's
  // percent, 0 before the first entry) and returns the code; the text is
  // that of IDS_INSTALL_ERROR, a line with the path that failed and a line
  // with the reason (IDS_ERROR_REASON_*). A cancel request, seen while
  // waiting for the lock, before an entry or after a written one, rolls
  // back and posts (RESULT_CANCELLED, text of IDS_CANCEL_FINISH, percent).
  // After a final status of failure the job does no more file-system work.
  //
  // SIGTERM, SIGINT and SIGHUP arriving while the job runs (up to the
  // deletion of the kept originals) cancel it like a request; once the
  // rollback (or a commit already under way, with its kept originals
  // deleted) is complete and the lock released, the process ends by that
  // signal's default action and this call does not return. A signal that
  // came before the finish status was posted leaves it unposted.
  //
  // Failures of an entry: a name the entry-name rule refuses gives
  // RESULT_BAD_DATA; a target that is an existing directory gives
  // RESULT_BAD_PARAMETER, before anything of it is touched; otherwise the
  // code of the failing step. A job submitted without an archive fails with
  // RESULT_BAD_PARAMETER at percent 0.
  ResultCode Run(ProgressChannel* channel);

  // Whether an entry with time `entryTime` is to be written to `path`: true
  // when the file cannot be opened for reading or its modification time
  // cannot be read, when it is a named pipe, socket or device (or a link to
  // one), or when the entry's time is later than the file's.
  bool NeedsInstall(const TextString& path, FileTime entryTime);

  // How long the last successful run spent making its files durable.
  double SyncMilliseconds() const { return syncMilliseconds; }
  // How long the last successful run spent deleting the kept originals
  // after its final status (part of the pause).
  double CleanupMilliseconds() const { return cleanupMilliseconds; }

 private:
  struct Outcome {
    ResultCode code = RESULT_OK;
    TextString text;
    int percent = 0;
  };

  // Everything between the parameters and the final status, under the
  // signal catcher.
  // `lock` receives the template directory's lock and `transaction` (not
  // begun) is the one it runs; both are left to the caller for the commit's
  // cleanup.
  Outcome Install(KitArchive* archive, const TextString& targetDir,
                  DirectoryLock* lock, InstallTransaction* transaction);
  bool StopRequested();
  // NeedsInstall given what the caller found at `path` (links not
  // followed).
  bool NeedsInstall(const TextString& path, const PathInfo& found,
                    FileTime entryTime);

  InstallFileSystem* fileSystem;
  int pauseMilliseconds;
  ProgressChannel* channel;
  double syncMilliseconds = 0;
  double cleanupMilliseconds = 0;
};

#endif  // INSTALL_INSTALL_JOB_H_
