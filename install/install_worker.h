// The install worker thread: runs one InstallJob on the job that the
// progress channel holds.
#ifndef INSTALL_INSTALL_WORKER_H_
#define INSTALL_INSTALL_WORKER_H_

#include <atomic>

#include "base/thread.h"
#include "install/install_job.h"

class InstallFileSystem;
class ProgressChannel;

// Owned and driven by the user-interface thread; only the stop flag is shared
// with the worker thread, and it is atomic.
class InstallWorker {
 public:
  // Starts `thread` running body(context) and returns the result that
  // Thread::Start documents. `context` is the InstallWorker being started.
  typedef int (*StartFunction)(Thread* thread, ThreadBody body, void* context);

  // Stop not requested, start result -1, real threads, the job's default
  // pause, the kept originals deleted by a detached process. Jobs reach the disk through `fileSystem`, which the owner keeps
  // (not owned; it must outlive every job started).
  explicit InstallWorker(InstallFileSystem* fileSystem);
  // The same with the job's pause and the way threads are started chosen by
  // the caller (tests).
  InstallWorker(InstallFileSystem* fileSystem, int pauseMilliseconds,
                StartFunction startThread);
  // Waits for a running worker thread to end.
  ~InstallWorker();
  InstallWorker(const InstallWorker&) = delete;
  InstallWorker& operator=(const InstallWorker&) = delete;

  // Stores the channel (not owned; it must outlive the thread), clears the
  // stop request, sets the start result to -1 and starts the thread, storing
  // the outcome in the start result. The thread runs one InstallJob over the
  // worker's file system unless a stop was requested before it began. When the
  // thread cannot be started, posts the final status (code, text of
  // IDS_INSTALL_ERROR, 0): the code is RESULT_BAD_PARAMETER when thread
  // attributes could not be prepared, otherwise the creation's error mapped
  // by PosixError. Call after SubmitJob, and not while an earlier job is
  // still running (Start first waits for the earlier thread to end).
  void Start(ProgressChannel* channel);

  // Sets the stop flag. A worker whose body has not begun yet ends without
  // running the job; it changes no status unless the channel's cancel was
  // requested too, when it posts (RESULT_CANCELLED, text of
  // IDS_CANCEL_FINISH, 0). A running job is not interrupted
  // (ProgressChannel::RequestCancel does that).
  void RequestStop();

  // -1 until a thread was started, then the creation's result: 0 on success,
  // else -1 (attributes) or the platform's error number.
  int StartResult() const { return startResult; }

  // Waits until the worker thread has ended; returns at once when none runs.
  void Wait();

  // The pause the next job waits after its commit (tests set 0 so that they
  // do not wait it). Not while a job runs.
  void SetPauseMilliseconds(int pause) { pauseMilliseconds = pause; }

  // InstallJob::SetDetachedCleanup for the next job; on unless set off.
  // Not while a job runs.
  void SetDetachedCleanup(bool detached) { detachedCleanup = detached; }

 private:
  static void Body(void* self);

  InstallFileSystem* fileSystem;
  ProgressChannel* channel;
  std::atomic<bool> stopRequested;
  Thread thread;
  int startResult;
  int pauseMilliseconds;
  bool detachedCleanup = true;
  StartFunction startThread;
};

#endif  // INSTALL_INSTALL_WORKER_H_
