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
  SemaphoreLock hold(&lock);
  jobOptions = options;
  cancelRequested = false;
  statusCode = RESULT_OK;
  statusPercent = 0;
  kitArchive = archive;
  targetDir = WithTrailingSlash(dir);
  notifiedSince = false;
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
  SemaphoreLock hold(&lock);
  return cancelRequested;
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
    notifyNow = TakeNotification() ? notify : nullptr;
    contextNow = notifyContext;
  }
  if (notifyNow != nullptr) notifyNow(contextNow);
}

bool ProgressChannel::TakeNotification() {
  if (notify == nullptr) return false;
  if (notifyInterval.count() == 0) return true;
  const Clock::time_point now = clockNow();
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
  notifiedSince = false;
}
