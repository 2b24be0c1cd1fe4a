/*
 * Runs InstallWorker against a real file system in a scratch directory and reads the outcome from
 * the progress channel, as the user interface does. The fixture prepares a small kit, an opening
 * status and a submitted job; a test then builds a worker, calls Start and reads the final status.
 * Most tests pass their own start function, which runs on the calling thread inside Start, to fail
 * the start or to slip a stop request in before the body begins. A pause of 0 spares them the
 * job's wait after its commit.
 */
#include "install/install_worker.h"

#include <errno.h>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "i18n/message_catalog.h"
#include "install/install_file_system.h"
#include "install/install_test_support.h"
#include "install/progress_channel.h"
#include "kit/kit_archive.h"

namespace {

// Must equal the default language's IDS_PREPARECOPY text, which the fixture posts; finding it
// again later shows that the worker posted nothing.
const char kPrepareText[] = "Preparing to copy...";

class WorkerTest : public ::testing::Test {
 protected:
  WorkerTest() : tmp(scratch.Path() + "/tmp"), target(scratch.Path() + "/t/") {
    MessageCatalog::SetLanguage(MessageCatalog::kDefaultLanguage);
    MakeDirAt(tmp, 0755);
    MakeDirAt(target, 0755);
    // Built here rather than in the initializer list because the directory must exist first, and
    // before the kit is unpacked so that the unpacking already sees the new TMPDIR.
    tempDirOverride =
        std::make_unique<ScopedEnvironment>("TMPDIR", tmp.c_str());
    // Kit names separate directories with a backslash: s\c.txt is installed as s/c.txt under the
    // target.
    UnpackTestKit(scratch.Path(),
                  {{u"a.txt", FileTimeOf(kSomeSeconds), "a"},
                   {u"s\\b.txt", FileTimeOf(kSomeSeconds), "b"},
                   {u"s\\c.txt", FileTimeOf(kSomeSeconds), "c"}},
                  &archive);
    // What the dialog posts when it is built.
    channel.PostStatus(RESULT_OK, MessageCatalog::GetText(IDS_PREPARECOPY), 0);
    channel.SubmitJob(&archive, Text(target));
  }

  // Polls like the user interface until a final status arrives.
  Status PollUntilFinal() {
    // The percentage may repeat but not fall, so a final status at 0 passes only if no higher
    // value was read before it.
    int lastPercent = 0;
    for (;;) {
      ResultCode code;
      TextString text;
      int percent;
      channel.ReadStatus(&code, &text, &percent);
      EXPECT_GE(percent, lastPercent);
      lastPercent = percent;
      if (ProgressChannel::IsFinal(code, percent))
        return {code, Narrow(text), percent};
      std::this_thread::yield();
    }
  }

  // Reads once without waiting, so the result is settled only after Wait, or when Start itself
  // posted the status.
  Status Current() {
    ResultCode code;
    TextString text;
    int percent;
    channel.ReadStatus(&code, &text, &percent);
    return {code, Narrow(text), percent};
  }

  // Declared first: the two paths below are built from it, and it is destroyed last, after the
  // members that use its directory.
  ScratchDirectory scratch;
  std::string tmp;
  std::string target;
  std::unique_ptr<ScopedEnvironment> tempDirOverride;
  KitArchive archive;
  ProgressChannel channel;
  RealInstallFileSystem fileSystem;
};

TEST_F(WorkerTest, WorkerRunsTheJobToItsFinalStatus) {
  InstallWorker worker(&fileSystem, 0,
                       [](Thread* thread, ThreadBody body, void* context) {
                         return thread->Start(body, context);
                       });
  EXPECT_EQ(worker.StartResult(), -1);
  worker.Start(&channel);
  EXPECT_EQ(worker.StartResult(), 0);
  Status final = PollUntilFinal();
  EXPECT_EQ(final.code, RESULT_OK);
  EXPECT_EQ(final.text, "Copying complete...");
  EXPECT_EQ(final.percent, 100);
  worker.Wait();
  // Nothing is posted after the final status.
  Status after = Current();
  EXPECT_EQ(after.code, RESULT_OK);
  EXPECT_EQ(after.percent, 100);
  EXPECT_EQ(ReadWholeFile(target + "s/c.txt"), "c");
  EXPECT_TRUE(NamesStartingWith(target, ".k7stp").empty());
}

TEST_F(WorkerTest, DefaultWorkerStartsARealThread) {
  InstallWorker worker(&fileSystem);
  worker.Start(&channel);
  EXPECT_EQ(worker.StartResult(), 0);
  EXPECT_EQ(PollUntilFinal().percent, 100);
}

TEST_F(WorkerTest, ThreadThatCannotStartPostsAFinalFailure) {
  struct Case {
    InstallWorker::StartFunction start;
    int startResult;
  };
  // The two failures take different routes to the same code: EAGAIN goes through PosixError, while
  // -1 is turned into RESULT_BAD_PARAMETER directly.
  const Case cases[] = {
      {[](Thread*, ThreadBody, void*) { return EAGAIN; }, EAGAIN},
      {[](Thread*, ThreadBody, void*) { return -1; }, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.startResult);
    channel.SubmitJob(&archive, Text(target));
    InstallWorker worker(&fileSystem, 0, c.start);
    worker.Start(&channel);
    EXPECT_EQ(worker.StartResult(), c.startResult);
    // No polling is needed, as Start posts this status on the calling thread before it returns.
    Status final = Current();
    EXPECT_EQ(final.code, RESULT_BAD_PARAMETER);
    EXPECT_EQ(final.text, "Installation error");
    EXPECT_EQ(final.percent, 0);
    EXPECT_FALSE(PathExists(target + "a.txt"));
  }
}

TEST_F(WorkerTest, StopRequestedBeforeTheBodyBeginsRunsNoJob) {
  InstallWorker worker(&fileSystem, 0,
                       [](Thread* thread, ThreadBody body, void* context) {
                         // Start clears the stop flag just before it calls this function, so a
                         // request made before Start would be lost.
                         static_cast<InstallWorker*>(context)->RequestStop();
                         return thread->Start(body, context);
                       });
  worker.Start(&channel);
  EXPECT_EQ(worker.StartResult(), 0);
  worker.Wait();
  Status status = Current();
  EXPECT_EQ(status.code, RESULT_OK);
  EXPECT_EQ(status.text, kPrepareText);
  EXPECT_EQ(status.percent, 0);
  EXPECT_FALSE(PathExists(target + "a.txt"));
  EXPECT_TRUE(NamesStartingWith(target, ".k7stp").empty());
}

TEST_F(WorkerTest, CancelConfirmedBeforeTheBodyBeginsPostsCancelled) {
  InstallWorker worker(
      &fileSystem, 0, [](Thread* thread, ThreadBody body, void* context) {
        InstallWorker* self = static_cast<InstallWorker*>(context);
        self->RequestStop();
        return thread->Start(body, context);
      });
  // Unlike the stop flag, the channel's cancel request is not cleared by Start, so the body finds
  // both set and posts.
  channel.RequestCancel();
  worker.Start(&channel);
  worker.Wait();
  Status status = Current();
  EXPECT_EQ(status.code, RESULT_CANCELLED);
  EXPECT_EQ(status.text, Narrow(MessageCatalog::GetText(IDS_CANCEL_FINISH)));
  EXPECT_EQ(status.percent, 0);
  EXPECT_FALSE(PathExists(target + "a.txt"));
  EXPECT_TRUE(NamesStartingWith(target, ".k7stp").empty());
}

// The worker waits inside its first status until the user-interface thread
// has asked for the cancel, so the cancel always lands in the running job.
TEST_F(WorkerTest, CancelFromTheUserInterfaceRollsTheRunningJobBack) {
  struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool posted = false;
    bool cancelled = false;
  } gate;
  // Set after the fixture's own post, which would otherwise count as the first status and block
  // the test's thread.
  channel.SetNotifier(
      [](void* context) {
        Gate* g = static_cast<Gate*>(context);
        std::unique_lock<std::mutex> hold(g->mutex);
        if (g->posted) return;
        g->posted = true;
        g->changed.notify_all();
        g->changed.wait(hold, [g] { return g->cancelled; });
      },
      &gate);
  TreeSnapshot before = SnapshotTree(target);

  InstallWorker worker(&fileSystem, 0,
                       [](Thread* thread, ThreadBody body, void* context) {
                         return thread->Start(body, context);
                       });
  worker.Start(&channel);
  {
    std::unique_lock<std::mutex> hold(gate.mutex);
    gate.changed.wait(hold, [&gate] { return gate.posted; });
    // Requested before the gate opens, so the worker cannot resume without the cancel in place.
    channel.RequestCancel();
    gate.cancelled = true;
    gate.changed.notify_all();
  }
  Status final = PollUntilFinal();
  worker.Wait();
  EXPECT_EQ(final.code, RESULT_CANCELLED);
  EXPECT_EQ(final.text,
            "Installation canceled. Template directory has not been changed.");
  EXPECT_EQ(final.percent, 0);
  EXPECT_EQ(DescribeDifference(before, SnapshotTree(target)), "");
  EXPECT_TRUE(NamesStartingWith(target, ".k7stp").empty());
}

}  // namespace
