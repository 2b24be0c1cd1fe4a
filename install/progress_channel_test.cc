#include "install/progress_channel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "base/scratch_test_util.h"
#include "i18n/message_catalog.h"
#include "install/fault_injecting_file_system.h"
#include "install/install_file_system.h"
#include "install/install_job.h"
#include "install/install_test_support.h"
#include "kit/kit_archive.h"

namespace {

struct TargetCase {
  std::string given;
  std::string stored;
};

TEST(ProgressChannelTest, SubmitJobEndsTheTargetDirectoryWithASeparator) {
  const TargetCase cases[] = {
      {"/home/u/templates", "/home/u/templates/"},
      {"/home/u/templates/", "/home/u/templates/"},
      {"c:\\templates\\", "c:\\templates\\"},
      {"", ""},
  };
  for (const TargetCase& c : cases) {
    ProgressChannel channel;
    KitArchive kit;
    KitArchive* archive = &kit;
    channel.SubmitJob(archive, Text(c.given));
    KitArchive* gotArchive = nullptr;
    TextString gotDir;
    channel.GetJob(&gotArchive, &gotDir);
    EXPECT_EQ(gotArchive, archive) << c.given;
    EXPECT_EQ(Narrow(gotDir), c.stored) << c.given;
  }
}

TEST(ProgressChannelTest, SubmitJobResetsCodePercentAndCancelButKeepsText) {
  ProgressChannel channel;
  channel.PostStatus(RESULT_OK, u"Preparing to copy...", 0);
  ResultCode code;
  TextString text;
  int percent;
  channel.ReadStatus(&code, &text, &percent);
  EXPECT_EQ(code, RESULT_OK);
  EXPECT_EQ(Narrow(text), "Preparing to copy...");
  EXPECT_EQ(percent, 0);

  channel.PostStatus(RESULT_BAD_DATA, u"Installation error", 40);
  channel.RequestCancel();
  EXPECT_TRUE(channel.IsCancelRequested());
  channel.SubmitJob(nullptr, u"/t");
  channel.ReadStatus(&code, &text, &percent);
  EXPECT_EQ(code, RESULT_OK);
  EXPECT_EQ(Narrow(text), "Installation error");
  EXPECT_EQ(percent, 0);
  EXPECT_FALSE(channel.IsCancelRequested());
}

TEST(ProgressChannelTest, TwoStatusesBetweenPollsShowOnlyTheLaterOne) {
  ProgressChannel channel;
  channel.PostStatus(RESULT_OK, u"/t/a", 10);
  channel.PostStatus(RESULT_OK, u"/t/b", 20);
  ResultCode code;
  TextString text;
  int percent;
  channel.ReadStatus(&code, &text, &percent);
  EXPECT_EQ(code, RESULT_OK);
  EXPECT_EQ(Narrow(text), "/t/b");
  EXPECT_EQ(percent, 20);
}

TEST(ProgressChannelTest, NotifierRunsAfterTheStatusIsStoredAndOutsideTheLock) {
  struct Seen {
    ProgressChannel* channel;
    int calls = 0;
    int percent = -1;
  } seen;
  ProgressChannel channel;
  seen.channel = &channel;
  // Reading the channel from the notifier would never return if the lock
  // were still held.
  channel.SetNotifier(
      [](void* context) {
        Seen* s = static_cast<Seen*>(context);
        ResultCode code;
        TextString text;
        s->channel->ReadStatus(&code, &text, &s->percent);
        ++s->calls;
      },
      &seen);
  channel.PostStatus(RESULT_OK, u"/t/a", 30);
  EXPECT_EQ(seen.calls, 1);
  EXPECT_EQ(seen.percent, 30);

  channel.SetNotifier(nullptr, nullptr);
  channel.PostStatus(RESULT_OK, u"/t/b", 40);
  EXPECT_EQ(seen.calls, 1);
}

// Statuses posted by one thread while another polls: every read gives a
// triple that was posted together, and percents never go back.
TEST(ProgressChannelTest, ConcurrentPostsAndReadsStayConsistent) {
  ProgressChannel channel;
  channel.SubmitJob(nullptr, u"/t");
  std::atomic<int> notified{0};
  channel.SetNotifier(
      [](void* context) { ++*static_cast<std::atomic<int>*>(context); },
      &notified);
  constexpr int kPosts = 2000;
  std::thread poster([&channel] {
    for (int i = 1; i <= kPosts; ++i) {
      // Long enough to live in a shared heap block.
      std::string text = "/templates/subdirectory/file" + std::to_string(i);
      channel.PostStatus(i == kPosts ? RESULT_BAD_DATA : RESULT_OK, Text(text),
                         i * 100 / kPosts);
    }
  });
  int lastPercent = 0;
  for (;;) {
    ResultCode code;
    TextString text;
    int percent;
    channel.ReadStatus(&code, &text, &percent);
    ASSERT_GE(percent, lastPercent);
    lastPercent = percent;
    std::string narrow = Narrow(text);
    if (!narrow.empty()) {
      int i = std::stoi(narrow.substr(narrow.rfind("file") + 4));
      ASSERT_EQ(percent, i * 100 / kPosts) << narrow;
      ASSERT_EQ(code, i == kPosts ? RESULT_BAD_DATA : RESULT_OK) << narrow;
    }
    if (code != RESULT_OK) break;
  }
  poster.join();
  EXPECT_EQ(notified.load(), kPosts);
}

TEST(ProgressChannelTest, CancelRequestCrossesThreads) {
  ProgressChannel channel;
  channel.SubmitJob(nullptr, u"/t");
  std::thread worker([&channel] {
    while (!channel.IsCancelRequested()) std::this_thread::yield();
    channel.PostStatus(RESULT_CANCELLED, u"cancelled", 0);
  });
  channel.RequestCancel();
  worker.join();
  ResultCode code;
  TextString text;
  int percent;
  channel.ReadStatus(&code, &text, &percent);
  EXPECT_EQ(code, RESULT_CANCELLED);
}

// A clock the test moves by hand; one at a time.
ProgressChannel::Clock::time_point g_fakeNow;
ProgressChannel::Clock::time_point FakeNow() { return g_fakeNow; }

// What the waiting side sees: the status read at each wake-up.
struct WakeUps {
  explicit WakeUps(ProgressChannel* watched) : channel(watched) {}
  ProgressChannel* channel;
  std::vector<Status> seen;
  bool cancelAtFirst = false;

  static void Wake(void* context) {
    WakeUps* self = static_cast<WakeUps*>(context);
    Status status;
    TextString text;
    self->channel->ReadStatus(&status.code, &text, &status.percent);
    status.text = Narrow(text);
    self->seen.push_back(status);
    if (self->cancelAtFirst && self->seen.size() == 1) {
      self->channel->RequestCancel();
    }
  }
};

struct WakeCase {
  const char* name;
  int advanceMs;  // before the post
  ResultCode code;
  const char* text;
  int percent;
  bool wakes;
};

// The waiting side is woken by the first status, by a changed status once
// the interval has passed since the last wake-up, and by every final status
// at once; an unchanged status never wakes it.
TEST(ProgressChannelCoalescingTest, WakesOnlyForChangesAfterTheIntervalAndForFinals) {
  const WakeCase cases[] = {
      {"first status", 0, RESULT_OK, "/t/a", 0, true},
      {"next entry 10 ms later", 10, RESULT_OK, "/t/b", 1, false},
      {"another 19 ms later", 19, RESULT_OK, "/t/c", 1, false},
      {"a changed path 30 ms after the wake-up", 1, RESULT_OK, "/t/d", 1, true},
      {"the same status again, much later", 500, RESULT_OK, "/t/d", 1, false},
      {"same percent, new path", 0, RESULT_OK, "/t/e", 1, true},
      {"new percent at once", 1, RESULT_OK, "/t/e", 2, false},
      {"finish at once", 1, RESULT_OK, "Copying complete...", 100, true},
      {"finish again at once", 0, RESULT_OK, "Copying complete...", 100, true},
      {"a failure at once", 0, RESULT_BAD_DATA, "error", 40, true},
      {"a cancel at once", 0, RESULT_CANCELLED, "cancelled", 40, true},
  };
  ProgressChannel channel;
  WakeUps wakeUps(&channel);
  g_fakeNow = ProgressChannel::Clock::time_point();
  channel.SetNotifier(&WakeUps::Wake, &wakeUps,
                      ProgressChannel::kCoalescedInterval, &FakeNow);
  for (const WakeCase& c : cases) {
    g_fakeNow += std::chrono::milliseconds(c.advanceMs);
    size_t before = wakeUps.seen.size();
    channel.PostStatus(c.code, Text(c.text), c.percent);
    ASSERT_EQ(wakeUps.seen.size(), before + (c.wakes ? 1 : 0)) << c.name;
    if (c.wakes) {
      EXPECT_EQ(wakeUps.seen.back().code, c.code) << c.name;
      EXPECT_EQ(wakeUps.seen.back().text, c.text) << c.name;
      EXPECT_EQ(wakeUps.seen.back().percent, c.percent) << c.name;
    }
  }

  // A new job's first status wakes at once, and so does every status
  // without an interval.
  channel.SubmitJob(nullptr, u"/t");
  channel.PostStatus(RESULT_OK, u"/t/a", 0);
  EXPECT_EQ(wakeUps.seen.back().text, "/t/a");
  size_t before = wakeUps.seen.size();
  channel.SetNotifier(&WakeUps::Wake, &wakeUps);
  for (int i = 0; i < 3; ++i) channel.PostStatus(RESULT_OK, u"/t/a", 0);
  EXPECT_EQ(wakeUps.seen.size(), before + 3);
}

// Every change of a real job fails in turn (and one run is cancelled, one
// succeeds): whatever the clock does, the waiting side is woken by the
// job's final status, once, last, and reads exactly that status. With a
// clock that stands still it is woken only for the first status besides.
TEST(ProgressChannelCoalescingTest, EveryFinalStatusOfAJobArrivesAtOnce) {
  MessageCatalog::SetLanguage(MessageCatalog::kDefaultLanguage);
  ScratchDirectory scratch;
  const std::string tmp = scratch.Path() + "/tmp";
  MakeDirAt(tmp, 0755);
  ScopedEnvironment tempDir("TMPDIR", tmp.c_str());
  std::vector<TestKitEntry> kit;
  for (int i = 0; i < 12; ++i) {
    std::u16string name = i % 3 == 0 ? u"sub\\deeper\\f" : u"f";
    name += static_cast<char16_t>(u'a' + i);
    kit.push_back({name, FileTimeOf(kSomeSeconds), "kit " + std::to_string(i)});
  }
  KitArchive archive;
  UnpackTestKit(scratch.Path(), kit, &archive);

  struct Run {
    ResultCode result;
    std::vector<Status> seen;
    Status last;
    int changes;
  };
  int runNumber = 0;
  auto run = [&](int failAt, bool cancel, std::chrono::milliseconds step) {
    const std::string target =
        scratch.Path() + "/target" + std::to_string(++runNumber) + "/";
    MakeDirAt(target, 0755);
    // One original to replace, so the failures cover a rollback of both.
    WriteFileAt(target + "fb", "old", 0644, kSomeSeconds - 100);
    RealInstallFileSystem real;
    FaultInjectingFileSystem fileSystem(&real);
    if (failAt > 0) fileSystem.FailAt(failAt, RESULT_DISK_FULL);
    ProgressChannel channel;
    WakeUps wakeUps(&channel);
    wakeUps.cancelAtFirst = cancel;
    g_fakeNow = ProgressChannel::Clock::time_point();
    channel.SetNotifier(
        &WakeUps::Wake, &wakeUps, ProgressChannel::kCoalescedInterval,
        // A moving clock makes every changed status due.
        step.count() == 0 ? &FakeNow : +[] {
          return g_fakeNow += ProgressChannel::kCoalescedInterval;
        });
    channel.SubmitJob(&archive, Text(target));
    InstallJob job(&fileSystem, 0);
    Run outcome;
    outcome.result = job.Run(&channel);
    outcome.seen = wakeUps.seen;
    TextString text;
    channel.ReadStatus(&outcome.last.code, &text, &outcome.last.percent);
    outcome.last.text = Narrow(text);
    outcome.changes = fileSystem.ChangeCount();
    return outcome;
  };

  const int changes = run(0, false, std::chrono::milliseconds(0)).changes;
  ASSERT_GT(changes, 12);
  int failures = 0;
  for (std::chrono::milliseconds step :
       {std::chrono::milliseconds(0), ProgressChannel::kCoalescedInterval}) {
    for (int failAt = 0; failAt <= changes; ++failAt) {
      for (bool cancel : {false, true}) {
        if (cancel && failAt != 0) continue;
        SCOPED_TRACE("failing change " + std::to_string(failAt) +
                     (cancel ? ", cancelled" : "") +
                     (step.count() ? ", clock moving" : ", clock still"));
        Run r = run(failAt, cancel, step);
        ASSERT_FALSE(r.seen.empty());
        EXPECT_TRUE(ProgressChannel::IsFinal(r.last.code, r.last.percent));
        EXPECT_EQ(r.last.code, r.result);
        const Status& woken = r.seen.back();
        EXPECT_EQ(woken.code, r.last.code);
        EXPECT_EQ(woken.text, r.last.text);
        EXPECT_EQ(woken.percent, r.last.percent);
        for (size_t i = 0; i + 1 < r.seen.size(); ++i) {
          EXPECT_FALSE(ProgressChannel::IsFinal(r.seen[i].code,
                                                r.seen[i].percent));
          if (i > 0) {
            EXPECT_GE(r.seen[i].percent, r.seen[i - 1].percent);
          }
        }
        if (step.count() == 0) {
          EXPECT_LE(r.seen.size(), 2u);
        }
        if (cancel) {
          EXPECT_EQ(r.result, RESULT_CANCELLED);
        }
        if (r.result != RESULT_OK && !cancel) ++failures;
      }
    }
  }
  // Most changes are fatal; those of the clean-up after the commit are not.
  EXPECT_GT(failures, changes);
}

}  // namespace

namespace {

// Long enough for a loaded machine; a wait that reaches it fails the test.
constexpr std::chrono::seconds kGateTimeout{30};

// Runs `body` on a thread of its own. However the test ends, the channel
// is released and the thread joined, so a failed check never leaves a
// worker standing at the gate (or a joinable thread behind).
class GatedThread {
 public:
  GatedThread(ProgressChannel* gated, std::function<void()> body)
      : channel(gated), thread(std::move(body)) {}
  ~GatedThread() { Join(); }
  GatedThread(const GatedThread&) = delete;
  GatedThread& operator=(const GatedThread&) = delete;
  void Join() {
    if (!thread.joinable()) return;
    channel->Release();
    thread.join();
  }

 private:
  ProgressChannel* channel;
  std::thread thread;
};

// The commit's handshake on its own: a hold that comes first makes the
// commit wait for the answer, which counts; once the job is committing a
// hold is refused until the next job.
TEST(ProgressChannelTest, AHoldBeforeTheCommitIsAnsweredAndOneAfterIsRefused) {
  for (bool yes : {true, false}) {
    SCOPED_TRACE(yes ? "yes" : "no");
    ProgressChannel channel;
    channel.SubmitJob(nullptr, u"/t");
    std::atomic<int> arrivals{0};
    channel.SetGateWatcher(
        [](void* count) { ++*static_cast<std::atomic<int>*>(count); },
        &arrivals);
    ASSERT_TRUE(channel.Hold());
    std::atomic<int> entered{-1};
    GatedThread worker(&channel,
                       [&] { entered = channel.EnterCommit() ? 1 : 0; });
    ASSERT_TRUE(channel.WaitForHeldThread(kGateTimeout));
    EXPECT_EQ(entered.load(), -1);
    if (yes) channel.RequestCancel();
    channel.Release();
    worker.Join();
    EXPECT_EQ(entered.load(), yes ? 0 : 1);
    EXPECT_EQ(arrivals.load(), 1);
    // A job that did not commit can still be held; one that did cannot.
    EXPECT_EQ(channel.Hold(), yes);
    channel.Release();
    channel.SubmitJob(nullptr, u"/t");
    EXPECT_TRUE(channel.Hold());
    channel.Release();
  }

  ProgressChannel channel;
  channel.SubmitJob(nullptr, u"/t");
  EXPECT_TRUE(channel.EnterCommit());
  EXPECT_FALSE(channel.Hold());
  // Nothing holds it, so the job is never stopped at the gate.
  EXPECT_FALSE(channel.IsCancelRequested());
}

// The user interface asks while the worker enters its commit, in every
// interleaving the two threads happen to take: an accepted hold always
// decides the commit (Yes stops it, No lets it go), and a refused one
// always comes after it.
TEST(ProgressChannelTest, HoldAndCommitNeverBothSucceedWithAYesInBetween) {
  constexpr int kRounds = 2000;
  for (int round = 0; round < kRounds; ++round) {
    const bool yes = round % 2 == 0;
    ProgressChannel channel;
    channel.SubmitJob(nullptr, u"/t");
    std::atomic<bool> committed{false};
    bool held = false;
    {
      GatedThread worker(&channel, [&] { committed = channel.EnterCommit(); });
      held = channel.Hold();
      if (held && yes) channel.RequestCancel();
      channel.Release();
    }
    if (held) {
      ASSERT_EQ(committed.load(), !yes) << "round " << round;
    } else {
      ASSERT_TRUE(committed.load()) << "round " << round;
    }
  }
}

// Opens the question from inside the job, as the user interface would from
// a Cancel click: while entry `holdAt` is extracted, or (with `atCommit`)
// while the written entries are renamed into place, after the job's last
// look at the cancel request before its commit. At the next sync after
// that (the commit's, or the rollback's) it asks to hold again and records
// the answer.
class HoldingFileSystem : public RealInstallFileSystem {
 public:
  HoldingFileSystem(ProgressChannel* asking, size_t holdAtEntry,
                    bool holdAtCommit)
      : channel(asking), holdAt(holdAtEntry), atCommit(holdAtCommit) {}
  ResultCode ExtractEntry(KitArchive* archive, size_t index,
                          const TextString& path) override {
    if (!atCommit && index == holdAt) channel->Hold();
    return RealInstallFileSystem::ExtractEntry(archive, index, path);
  }
  ResultCode RenamePath(const TextString& source,
                        const TextString& target) override {
    if (atCommit && !applying) {
      applying = true;
      channel->Hold();
    }
    return RealInstallFileSystem::RenamePath(source, target);
  }
  ResultCode SyncFileSystem(const TextString& path) override {
    if (applying && !askedInCommit) {
      askedInCommit = true;
      heldInCommit = channel->Hold();
      if (heldInCommit) channel->Release();
    }
    return RealInstallFileSystem::SyncFileSystem(path);
  }
  // Whether the job synced after renaming, and whether a hold asked for
  // then was accepted.
  bool askedInCommit = false;
  bool heldInCommit = false;

 private:
  ProgressChannel* channel;
  size_t holdAt;
  bool atCommit;
  bool applying = false;
};

struct HeldAnswer {
  const char* name;
  bool atCommit;       // the question opens just before the commit
  bool cancel;         // the question's answer: Yes cancels
  ResultCode outcome;  // the job's result after the release
  size_t filesAfterwards;
  int percentWhileHeld;  // the last status posted before the gate
};

// The question opens while the last file is written, or after the job's
// last look at the cancel request and just before its commit, so without
// the hold the job would commit while the user reads it. Held, the job
// stands with nothing committed and no final status, and the answer
// decides. Once it commits no question can open any more.
TEST(ProgressChannelTest, AHeldJobWaitsForTheAnswerUpToItsCommit) {
  MessageCatalog::SetLanguage(MessageCatalog::kDefaultLanguage);
  const HeldAnswer answers[] = {
      {"last file, yes", false, true, RESULT_CANCELLED, 0, 50},
      {"last file, no", false, false, RESULT_OK, 2, 50},
      {"before the commit, yes", true, true, RESULT_CANCELLED, 0, 50},
      {"before the commit, no", true, false, RESULT_OK, 2, 50},
  };
  for (const HeldAnswer& answer : answers) {
    SCOPED_TRACE(answer.name);
    ScratchDirectory scratch;
    const std::string target = scratch.Path("target/");
    MakeDirAt(scratch.Path("tmp"), 0755);
    MakeDirAt(target, 0755);
    ScopedEnvironment tmp("TMPDIR", scratch.Path("tmp").c_str());
    KitArchive archive;
    UnpackTestKit(scratch.Path(),
                  {{u"a.tpl", FileTimeOf(kSomeSeconds), "a"},
                   {u"b.tpl", FileTimeOf(kSomeSeconds), "b"}},
                  &archive);
    ProgressChannel channel;
    StatusRecorder recorder(&channel);
    HoldingFileSystem fileSystem(&channel, 1, answer.atCommit);
    channel.SubmitJob(&archive, Text(target));
    ResultCode result = RESULT_OK;
    {
      GatedThread worker(&channel, [&] {
        InstallJob job(&fileSystem, 0);
        result = job.Run(&channel);
      });
      ASSERT_TRUE(channel.WaitForHeldThread(kGateTimeout));
      // Both files are written, the job has not committed or ended.
      ASSERT_FALSE(recorder.Statuses().empty());
      EXPECT_EQ(recorder.Statuses().back().percent, answer.percentWhileHeld);
      EXPECT_EQ(recorder.Statuses().back().code, RESULT_OK);
      EXPECT_FALSE(fileSystem.askedInCommit);
      if (answer.cancel) channel.RequestCancel();
      channel.Release();
    }
    EXPECT_EQ(result, answer.outcome);
    EXPECT_EQ(recorder.Statuses().back().code, answer.outcome);
    EXPECT_EQ(NamesStartingWith(target, "a.tpl").size() +
                  NamesStartingWith(target, "b.tpl").size(),
              answer.filesAfterwards);
    // A job that goes on from there commits, and a hold is refused.
    if (answer.atCommit && !answer.cancel) {
      EXPECT_TRUE(fileSystem.askedInCommit);
      EXPECT_FALSE(fileSystem.heldInCommit);
    }
  }
}

TEST(ProgressChannelTest, WithoutAHoldTheCancelQuestionDoesNotWait) {
  ProgressChannel channel;
  EXPECT_TRUE(channel.Hold());
  channel.Release();
  EXPECT_FALSE(channel.IsCancelRequested());
  EXPECT_FALSE(channel.WaitForHeldThread(std::chrono::milliseconds(1)));
  channel.RequestCancel();
  EXPECT_TRUE(channel.IsCancelRequested());
}

}  // namespace
