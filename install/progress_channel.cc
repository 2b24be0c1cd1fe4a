/*
 * Passes a job to a worker, keeps its latest status for readers, and lets an open question stop
 * the worker before it commits. SubmitJob resets the state, GetJob hands the job over, and
 * PostStatus overwrites a single status slot that ReadStatus copies, so a slow reader sees just
 * the newest. `lock` guards the job, status, cancel and notifier fields, `gateMutex` the hold, the
 * commit mark and the watcher. IsCancelRequested and EnterCommit both pass through WaitWhileHeld
 * before they read the cancel flag, so a cancel made during a hold counts.
 */
#include "install/progress_channel.h"

#include "base/path.h"

ProgressChannel::ProgressChannel()
    : lock(1),
      kitArchive(nullptr),
      cancelRequested(false),
      statusCode(RESULT_OK),
      statusPercent(0),
      notify(nullptr),
      notifyContext(nullptr),
      notifyInterval(std::chrono::milliseconds::zero()),
      clockNow(&Clock::now),
      notifiedSince(false),
      lastNotifiedPercent(0) {}

void ProgressChannel::SubmitJob(KitArchive* archive, const TextString& dir) {
  SubmitJob(archive, dir, JobOptions());
}

void ProgressChannel::SubmitJob(KitArchive* archive, const TextString& dir,
                                const JobOptions& options) {
  {
    SemaphoreLock hold(&lock);
    jobOptions = options;
    cancelRequested = false;
    statusCode = RESULT_OK;
    statusPercent = 0;
    kitArchive = archive;
    targetDir = WithTrailingSlash(dir);
    notifiedSince = false;
  }
  // Apart from `lock`: EnterCommit takes the two the other way round.
  std::lock_guard<std::mutex> gate(gateMutex);
  // `held` is not reset here, so a hold placed before SubmitJob also stops the new job.
  committing = false;
}

void ProgressChannel::GetJob(KitArchive** archive, TextString* dir) {
  JobOptions ignored;
  GetJob(archive, dir, &ignored);
}

void ProgressChannel::GetJob(KitArchive** archive, TextString* dir,
                             JobOptions* options) {
  SemaphoreLock hold(&lock);
  *archive = kitArchive;
  *dir = targetDir;
  *options = jobOptions;
}

void ProgressChannel::RequestCancel() {
  SemaphoreLock hold(&lock);
  cancelRequested = true;
}

bool ProgressChannel::IsCancelRequested() {
  {
    std::unique_lock<std::mutex> gate(gateMutex);
    WaitWhileHeld(&gate);
  }
  SemaphoreLock hold(&lock);
  return cancelRequested;
}

bool ProgressChannel::EnterCommit() {
  // The gate's mutex stays locked from the end of the wait to the mark, so
  // a Hold cannot slip in between and open a question that comes too late.
  std::unique_lock<std::mutex> gate(gateMutex);
  WaitWhileHeld(&gate);
  {
    SemaphoreLock hold(&lock);
    // Leaves `committing` false, so Hold still succeeds after a refused commit.
    if (cancelRequested) return false;
  }
  committing = true;
  return true;
}

void ProgressChannel::WaitWhileHeld(std::unique_lock<std::mutex>* gate) {
  if (!held) return;
  ++threadsAtGate;
  gateChanged.notify_all();
  if (gateWatcher != nullptr) {
    // Copied because SetGateWatcher may replace the pair once the mutex is unlocked for the call.
    GateWatcher watcher = gateWatcher;
    void* context = gateWatcherContext;
    gate->unlock();
    watcher(context);
    gate->lock();
  }
  // Release may already have run during the watcher; `held` is tested before sleeping, so that
  // wake-up is not missed.
  gateChanged.wait(*gate, [this] { return !held; });
  --threadsAtGate;
}

bool ProgressChannel::Hold() {
  std::lock_guard<std::mutex> gate(gateMutex);
  if (committing) return false;
  // A flag, not a count: one Release ends however many holds came before it.
  held = true;
  return true;
}

void ProgressChannel::Release() {
  {
    std::lock_guard<std::mutex> gate(gateMutex);
    held = false;
  }
  gateChanged.notify_all();
}

bool ProgressChannel::WaitForHeldThread(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> gate(gateMutex);
  // Shares `gateChanged` with the worker waiting for Release, hence notify_all on both sides:
  // waking a single thread could pick the wrong waiter.
  return gateChanged.wait_for(gate, timeout,
                              [this] { return threadsAtGate > 0; });
}

void ProgressChannel::SetGateWatcher(GateWatcher watcher, void* context) {
  std::lock_guard<std::mutex> gate(gateMutex);
  gateWatcher = watcher;
  gateWatcherContext = context;
}

void ProgressChannel::PostStatus(ResultCode code, const TextString& text,
                                 int percent) {
  Notifier notifyNow;
  void* contextNow;
  {
    SemaphoreLock hold(&lock);
    statusCode = code;
    statusText = text;
    statusPercent = percent;
    // Must follow the three stores, since TakeNotification judges the stored fields. The call
    // happens after unlocking, so it can still run just after SetNotifier has replaced the pair;
    // the old context must live that long.
    notifyNow = TakeNotification() ? notify : nullptr;
    contextNow = notifyContext;
  }
  if (notifyNow != nullptr) notifyNow(contextNow);
}

bool ProgressChannel::TakeNotification() {
  if (notify == nullptr) return false;
  if (notifyInterval.count() == 0) return true;
  const Clock::time_point now = clockNow();
  // With a 30 ms interval and a call at 0 ms, a new path at 29 ms is held back (29 < 30) and one
  // at 30 ms passes.
  if (notifiedSince && !IsFinal(statusCode, statusPercent)) {
    // Nearly every status of a fast job ends at the first test.
    if (now - lastNotifiedAt < notifyInterval) return false;
    if (statusPercent == lastNotifiedPercent && statusText == lastNotifiedText) {
      return false;
    }
  }
  notifiedSince = true;
  lastNotifiedAt = now;
  lastNotifiedText = statusText;
  lastNotifiedPercent = statusPercent;
  return true;
}

void ProgressChannel::ReadStatus(ResultCode* code, TextString* text,
                                 int* percent) {
  SemaphoreLock hold(&lock);
  *code = statusCode;
  *text = statusText;
  *percent = statusPercent;
}

void ProgressChannel::SetNotifier(Notifier notifier, void* context,
                                  std::chrono::milliseconds interval,
                                  ClockReader now) {
  SemaphoreLock hold(&lock);
  notify = notifier;
  notifyContext = context;
  notifyInterval = interval;
  clockNow = now;
  // Drops the time taken from the previous clock, which may not compare with the new one.
  notifiedSince = false;
}
