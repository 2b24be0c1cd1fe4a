#include "install/install_worker.h"

#include "base/file_io.h"
#include "i18n/message_catalog.h"
#include "install/progress_channel.h"

namespace {

int StartRealThread(Thread* thread, ThreadBody body, void* context) {
  return thread->Start(body, context);
}

}  // namespace

InstallWorker::InstallWorker(InstallFileSystem* fs)
    : InstallWorker(fs, InstallJob::kDefaultPauseMilliseconds,
                    &StartRealThread) {}

InstallWorker::InstallWorker(InstallFileSystem* fs, int pause,
                             StartFunction start)
    : fileSystem(fs),
      channel(nullptr),
      stopRequested(false),
      startResult(-1),
      pauseMilliseconds(pause),
      startThread(start) {}

InstallWorker::~InstallWorker() { Wait(); }

void InstallWorker::Start(ProgressChannel* progressChannel) {
  thread.Join();
  channel = progressChannel;
  stopRequested.store(false);
  startResult = startThread(&thread, &InstallWorker::Body, this);
  if (startResult == 0) return;
  // Without a thread no job will ever post a final status; post one here so
  // the user interface does not wait for ever.
  ResultCode code =
      startResult == -1 ? RESULT_BAD_PARAMETER : PosixError(startResult);
  channel->PostStatus(code, MessageCatalog::GetText(IDS_INSTALL_ERROR), 0);
}

void InstallWorker::RequestStop() { stopRequested.store(true); }

void InstallWorker::Wait() { thread.Join(); }

void InstallWorker::Body(void* self) {
  InstallWorker* worker = static_cast<InstallWorker*>(self);
  if (worker->stopRequested.load()) {
    // A cancel that the user confirmed before the job began still needs its
    // final status, or the user interface would wait for one for ever.
    if (worker->channel->IsCancelRequested()) {
      worker->channel->PostStatus(
          RESULT_CANCELLED, MessageCatalog::GetText(IDS_CANCEL_FINISH), 0);
    }
    return;
  }
  InstallJob job(worker->fileSystem, worker->pauseMilliseconds);
  job.SetDetachedCleanup(worker->detachedCleanup);
  job.Run(worker->channel);
}
