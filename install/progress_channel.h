// The one object that the user-interface thread and the install worker share:
// the job's parameters going in, its status (code, text, percent) coming out.
#ifndef INSTALL_PROGRESS_CHANNEL_H_
#define INSTALL_PROGRESS_CHANNEL_H_

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "base/result_codes.h"
#include "base/semaphore.h"
#include "base/text_string.h"
#include "install/install_observer.h"

class KitArchive;

// Every operation takes the lock on entry and releases it on every way out,
// exceptions included; none calls another while holding it, and the lock is
// held only while the fields of one operation are copied. Strings are copied
// in and out under the lock; their shared blocks carry atomic reference
// counts, so the copies stay valid after the lock is released. The hold
// gate has a mutex of its own; EnterCommit takes the lock inside it, and
// nothing takes the two the other way round.
//
// A status is final when its code is not RESULT_OK (the job failed or was
// cancelled) or its percent is 100 (the job finished).
class ProgressChannel {
 public:
  // Called after a PostStatus, on the posting thread (see SetNotifier).
  typedef void (*Notifier)(void* context);
  using Clock = std::chrono::steady_clock;
  typedef Clock::time_point (*ClockReader)();

  // The interval for a waiting side that shows progress: a wake-up per
  // entry would cost more than the entry, and nobody sees changes faster.
  static constexpr std::chrono::milliseconds kCoalescedInterval{30};

  // Both strings empty, no job, no cancel request, status (0, "", 0), no
  // notifier; the lock starts at 1.
  ProgressChannel();
  ProgressChannel(const ProgressChannel&) = delete;
  ProgressChannel& operator=(const ProgressChannel&) = delete;

  // User-interface thread, before starting a worker. Clears the cancel
  // request and the commit mark (EnterCommit), sets the status code and percent to 0 (the text stays), stores
  // the archive pointer (not owned; it must outlive the job) and the target
  // directory, with "/" appended when it is not empty and ends in neither a
  // slash nor a backslash.
  void SubmitJob(KitArchive* kitArchive, const TextString& targetDir);
  // The same with how the job runs (a dry run, a watcher of its decisions);
  // the plain form submits default options.
  void SubmitJob(KitArchive* kitArchive, const TextString& targetDir,
                 const JobOptions& options);

  // Worker thread: the archive pointer and a copy of the target directory of
  // the last SubmitJob. Both outputs are required.
  void GetJob(KitArchive** kitArchive, TextString* targetDir);
  // The same with the options of the last SubmitJob (all outputs required).
  void GetJob(KitArchive** kitArchive, TextString* targetDir,
              JobOptions* options);

  // User-interface thread: asks the running job to stop. The job rolls back
  // and posts (RESULT_CANCELLED, text, percent) as its final status.
  void RequestCancel();

  // Worker thread: whether RequestCancel was called since the last SubmitJob.
  // While the channel is held (Hold) this first waits for Release, so a job
  // that asks between two files stands still there; the answer is the one
  // given after the release.
  bool IsCancelRequested();

  // Worker thread, just before the step that cannot be undone: waits, as
  // IsCancelRequested does, while the channel is held, then returns false
  // when RequestCancel was called since the last SubmitJob. Otherwise the job
  // is committing from now on: Hold refuses until the next SubmitJob, so no
  // question about cancelling can open any more, and true is returned. The
  // wait, the check and the mark are one step against Hold: a hold either
  // comes first and its answer counts, or it is refused.
  bool EnterCommit();

  // User-interface thread: holds the job at its next IsCancelRequested or
  // EnterCommit (a question to the user is open and its answer decides
  // whether the job goes on) and returns true. Returns false, holding
  // nothing, once the job is committing (EnterCommit returned true): it can
  // no longer be cancelled. Nothing else of the channel waits for the hold.
  bool Hold();
  // User-interface thread: ends the hold and lets a waiting job go on.
  void Release();
  // Blocks until a thread waits at the hold, or `timeout` has passed;
  // returns whether one waits. For tests that must know the job stands at
  // the gate before they look at what it has done.
  bool WaitForHeldThread(std::chrono::milliseconds timeout);
  // Called on the worker thread each time it begins waiting at the hold,
  // with no lock of the channel held; null removes it. Set before the job
  // starts.
  typedef void (*GateWatcher)(void* context);
  void SetGateWatcher(GateWatcher watcher, void* context);

  // Either thread: stores the three values together, replacing the previous
  // status, then calls the notifier (if one is set and the status is to
  // wake the waiting side, see SetNotifier) outside the lock.
  void PostStatus(ResultCode code, const TextString& text, int percent);

  // User-interface thread: copies of the three values of the last status,
  // read together. All outputs are required.
  void ReadStatus(ResultCode* code, TextString* text, int* percent);

  // Whether a status with `code` and `percent` is final: the job failed, was
  // cancelled or finished.
  static bool IsFinal(ResultCode code, int percent) {
    return code != RESULT_OK || percent > 99;
  }

  // Sets the function that PostStatus calls after storing a status, so that a
  // waiting user interface wakes up; null removes it. The notifier runs on
  // the posting thread (normally the worker) after the lock has been
  // released, so it may call any operation of the channel; it must return
  // quickly and must not touch the user interface directly.
  //
  // With a zero `interval` every status calls it. Otherwise statuses are
  // coalesced: a final status calls it at once, every time; a status in
  // progress calls it only when its text or percent differs from the last
  // status that called it and at least `interval` has passed since that
  // call, as `now` tells (a test passes a fake clock). A status held back
  // this way is seen with the next one that calls the notifier (or by any
  // ReadStatus); the first status after SetNotifier or SubmitJob always
  // calls it.
  void SetNotifier(Notifier notify, void* context,
                   std::chrono::milliseconds interval =
                       std::chrono::milliseconds::zero(),
                   ClockReader now = &Clock::now);

 private:
  Semaphore lock;
  KitArchive* kitArchive;
  TextString targetDir;
  JobOptions jobOptions;
  bool cancelRequested;
  ResultCode statusCode;
  TextString statusText;
  int statusPercent;
  // Under the lock: whether the status just stored is to call the notifier;
  // remembers it when it is.
  bool TakeNotification();

  Notifier notify;
  void* notifyContext;
  // Coalescing (SetNotifier); lastNotifiedAt is meaningless until a status
  // has called the notifier.
  std::chrono::milliseconds notifyInterval;
  ClockReader clockNow;
  bool notifiedSince;
  Clock::time_point lastNotifiedAt;
  TextString lastNotifiedText;
  int lastNotifiedPercent;
  // The hold gate, apart from `lock`, which is never held while waiting.
  std::mutex gateMutex;
  std::condition_variable gateChanged;
  bool held = false;
  bool committing = false;
  int threadsAtGate = 0;
  GateWatcher gateWatcher = nullptr;
  void* gateWatcherContext = nullptr;
  // With `gate` locked: waits until nothing holds the channel.
  void WaitWhileHeld(std::unique_lock<std::mutex>* gate);
};

#endif  // INSTALL_PROGRESS_CHANNEL_H_
