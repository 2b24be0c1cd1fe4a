// One installation: copies the kit's entries into the target directory inside
// one transaction, reporting progress and the outcome through the channel.
#ifndef INSTALL_INSTALL_JOB_H_
#define INSTALL_INSTALL_JOB_H_

#include <stdint.h>

#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "base/file_io.h"
#include "base/fs_calls.h"
#include "base/result_codes.h"
#include "base/text_string.h"
#include "install/install_observer.h"
#include "install/install_transaction.h"

class KitArchive;
class KitEntryTable;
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

  // Runs one installation of the job that `channel` holds (GetJob with its
  // options), on the calling thread.
  //
  // Before changing anything it creates a missing template directory, takes
  // the template directory's lock (waiting, without posting, while another
  // installation holds it) and finishes any abandoned installation found
  // there (a backup directory that is undone but cannot be deleted is
  // reported on the standard error and blocks nothing). Then it plans every
  // entry: whether NeedsInstall says to write it, what directories it needs,
  // and the space all of that takes (more than the file system has
  // available fails with RESULT_DISK_FULL). The observer of the options
  // hears every entry's decision, in the kit's order, before anything else
  // changes. A dry run stops there, having created, recovered and changed
  // nothing (it locks only an existing template directory), and posts the
  // finish status. When no entry is to be written, it posts each entry's
  // progress and the finish status and changes nothing either (no backup
  // directory is made, so the template directory keeps its time).
  // Otherwise the plan is journaled and written in the two
  // phases of install_transaction.h: for entry i of n it posts (0, target
  // path, i*100/n) and writes the entry's temporary when it is to be
  // written; a replacing file takes the replaced file's owner, mode, ACL and
  // extended attributes.
  //
  // Success: commits, posts (0, text of IDS_INSTALL_FINISH, 100), then
  // deletes the kept originals (see SetDetachedCleanup), releases the lock,
  // waits what is left of the pause (not after a dry run) and returns
  // RESULT_OK.
  // Failure: rolls back, releases the lock, posts (code, text, the percent
  // last posted, 0 before the first entry; for an entry refused while
  // planning, that entry's percent) and returns the code; the text is that
  // of IDS_INSTALL_ERROR, a line with the path that failed and a line with
  // the reason (IDS_ERROR_REASON_*). A cancel request, seen while waiting for
  // the lock, after an entry's status, after a written temporary or just
  // before the commit (or the finish, when nothing is written), rolls back
  // and posts (RESULT_CANCELLED, text of IDS_CANCEL_FINISH, percent). At
  // that last check the job waits while the channel is held and then enters
  // its commit (ProgressChannel::EnterCommit), after which it can no longer
  // be held or cancelled.
  // After a final status of failure the job does no more file-system work.
  //
  // SIGTERM, SIGINT and SIGHUP arriving while the job runs cancel it like a
  // request; once the rollback is complete and the lock released, the
  // process ends by that signal's default action and this call does not
  // return. One that arrives after the commit leaves the installation
  // complete: the finish status is posted, the kept originals are deleted
  // (or their deletion is started) and the signal is held
  // (TerminationSignalCatcher::HoldForCaller) until the caller has recorded
  // the installation (RecordTemplateDir).
  //
  // Failures of an entry: a name the entry-name rule refuses gives
  // RESULT_BAD_DATA; a target that is an existing or planned directory gives
  // RESULT_BAD_PARAMETER, before anything is touched; otherwise the code of
  // the failing step. A job submitted without an archive fails with
  // RESULT_BAD_PARAMETER at percent 0.
  ResultCode Run(ProgressChannel* channel);

  // How the kept originals of an installation that kept any are deleted
  // after its commit. Off (the default): on the calling thread, before Run
  // returns, failures in Leftovers. On: by a detached process
  // (InstallTransaction::DiscardBackupsDetached) that holds the template
  // directory's lock until it is done, so that Run returns at once and a
  // following installation into the same directory waits for it; a process
  // killed half-way leaves a committed journal that the next run's recovery
  // finishes, and that recovery, not this run, reports what cannot be
  // deleted. When the process cannot be started the job deletes here after
  // all. Not while Run runs.
  void SetDetachedCleanup(bool detached) { detachedCleanup = detached; }

  // Whether an entry with time `entryTime` is to be written to `path`: true
  // when the file cannot be opened for reading or its modification time
  // cannot be read, when it is a named pipe, socket or device (or a link to
  // one), or when the entry's time (whole seconds) is later than the
  // file's. (An installation stops instead where a look-up fails, or where
  // a regular file cannot be read: it may be newer than the kit's copy.)
  bool NeedsInstall(const TextString& path, FileTime entryTime);

  // How long the last successful run spent at each sync point, and at all
  // of them before its finish status.
  const InstallTransaction::SyncTimes& SyncTimes() const { return syncTimes; }
  double SyncMilliseconds() const {
    return syncTimes.plan + syncTimes.written + syncTimes.applied +
           syncTimes.commit;
  }
  // How long the last successful run spent on the kept originals after its
  // final status (part of the pause): deleting them, or starting the
  // process that deletes them.
  double CleanupMilliseconds() const { return cleanupMilliseconds; }
  // The backup directories (or parts of them) the last run found or left
  // that could not be deleted, each with its failure; also reported on the
  // standard error.
  const std::vector<Failure>& Leftovers() const { return leftovers; }

 private:
  // The one record of each kit entry, filled by the planning steps: a few
  // bytes, so that a kit at the format's entry limit stays small. Paths are
  // derived from the kit's own entry table when needed (Relative).
  struct Entry {
    // Hash of the relative path, for the index of planned targets.
    uint32_t hash = 0;
    // The number of its temporary's name (InstallTransaction), when written.
    uint32_t temporary = 0;
    // How many of the innermost levels of its directory it makes first.
    uint16_t newDirs = 0;
    EntryDecision decision = EntryDecision::kWrite;
    uint8_t flags = 0;
    bool Is(uint8_t flag) const { return (flags & flag) != 0; }
    bool Written() const { return decision == EntryDecision::kWrite; }
  };
  // A kit at the entry limit holds a million of these.
  static_assert(sizeof(Entry) == 12, "an entry's record stays 12 bytes");
  // Entry::flags.
  // The name passed the entry-name rule.
  static constexpr uint8_t kValid = 1;
  // The first write over an existing file keeps it.
  static constexpr uint8_t kKeepOriginal = 2;
  // The target holds a regular file whose metadata the new file takes.
  static constexpr uint8_t kTakeMetadata = 4;
  // The first write of a target that is missing: a new file.
  static constexpr uint8_t kNewFile = 8;
  // Its directory is made by this run, so nothing can be in it yet.
  static constexpr uint8_t kInNewDir = 16;
  struct Outcome {
    ResultCode code = RESULT_OK;
    TextString text;
    int percent = 0;
  };
  class CreatedLevels;

  // After the commit, as SetDetachedCleanup says; `lock` is the template
  // directory's.
  void DiscardBackups(InstallTransaction* transaction,
                      const DirectoryLock& lock);
  Outcome Install(KitArchive* archive, const TextString& targetDir,
                  const JobOptions& options, DirectoryLock* lock,
                  InstallTransaction* transaction);
  // Whether the plan writes no entry at all.
  bool NothingToWrite() const;
  // Posts each entry's progress, as WriteEntries does, writing nothing;
  // RESULT_CANCELLED on a stop request.
  Failure WalkEntries(KitArchive* archive);
  void CheckNames(KitArchive* archive);
  Failure PrepareTarget(KitArchive* archive, bool dryRun,
                        CreatedLevels* created, DirectoryLock* lock);
  Failure LockTarget(DirectoryLock* lock);
  Failure PlanEntries(KitArchive* archive);
  Failure PlanEntry(KitArchive* archive, size_t index);
  Failure PlanDirectories(Entry* entry, const TextString& relative);
  // The relative path entry `index` is written to; empty for a refused name.
  TextString Relative(size_t index) const;
  // The entry last planned to write `relative` (hashed to `hash`), or
  // kNone.
  size_t FindPlanned(const TextString& relative, uint32_t hash) const;
  void AddPlanned(size_t index);
  static constexpr size_t kNone = static_cast<size_t>(-1);
  bool SpaceFails(KitArchive* archive, const TextString& probeDir,
                  bool onlyWritten);
  void Report(const JobOptions& options);
  Failure Journal(InstallTransaction* transaction);
  Failure WriteEntries(KitArchive* archive, InstallTransaction* transaction);
  Failure WriteEntry(KitArchive* archive, size_t index,
                     InstallTransaction* transaction);
  Failure ApplyAndCommit(InstallTransaction* transaction);
  Outcome Fail(const Failure& failure, int percent);
  Outcome RollBack(InstallTransaction* transaction, CreatedLevels* created,
                   const Failure& failure);
  TextString ShownPath(KitArchive* archive, size_t index) const;
  bool StopRequested();
  // NeedsInstall given what the caller found at `path` (links not
  // followed) into *needed, and what the path leads to (a link followed)
  // into *target; a look-up that fails otherwise than on a missing name, or
  // a regular file whose time cannot be read, is the failure.
  Failure Judge(const TextString& path, const PathInfo& found,
                FileTime entryTime, bool* needed, PathInfo* target);
  Failure Decide(const TextString& path, const PathInfo& found,
                 FileTime entryTime, EntryDecision* decision);

  InstallFileSystem* fileSystem;
  int pauseMilliseconds;
  bool detachedCleanup = false;
  ProgressChannel* channel;
  // The run's target as given and as used (never empty).
  TextString targetDir;
  TextString workDir;
  std::vector<Entry> entries;
  // The kit's entry table while a run plans and writes.
  const KitEntryTable* table = nullptr;
  // Open addressing over the written entries by relative path: slot value
  // index + 1 of the latest entry written to that target, 0 when free.
  std::vector<uint32_t> targetSlots;
  // Full paths of the directories the plan creates and of those known to
  // exist.
  std::unordered_set<std::u16string> plannedDirs;
  std::unordered_set<std::u16string> existingDirs;
  // The planning failure concerns a refused name.
  bool failedOnName = false;
  // The percent of the last status posted.
  int percent = 0;
  // Index of the entry a planning failure concerns.
  size_t failedEntry = 0;
  std::vector<Failure> leftovers;
  InstallTransaction::SyncTimes syncTimes;
  double cleanupMilliseconds = 0;
  // Told while the run waits for the template directory's lock; not owned.
  InstallObserver* lockObserver = nullptr;
};

#endif  // INSTALL_INSTALL_JOB_H_
