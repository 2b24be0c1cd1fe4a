#include "install/progress_channel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "i18n/message_catalog.h"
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

}  // namespace

namespace {

// Opens the question while the job writes its last entry: holds the channel
// from inside the write, as the user interface would from a Cancel click.
class HoldingFileSystem : public RealInstallFileSystem {
 public:
  HoldingFileSystem(ProgressChannel* channel, size_t holdAt)
      : channel(channel), holdAt(holdAt) {}
  ResultCode ExtractEntry(KitArchive* archive, size_t index,
                          const TextString& path) override {
    if (index == holdAt) channel->Hold();
    return RealInstallFileSystem::ExtractEntry(archive, index, path);
  }

 private:
  ProgressChannel* channel;
  size_t holdAt;
};

struct HeldAnswer {
  const char* name;
  bool cancel;           // the question's answer: Yes cancels
  ResultCode outcome;    // the job's result after the release
  size_t filesAfterwards;
};

// The question opens while the last file is written, so without the hold the
// job would commit while the user reads it. Held, the job stands after that
// file with nothing committed and no final status, and the answer decides.
TEST(ProgressChannelTest, AHeldJobWaitsAfterTheLastFileForTheAnswer) {
  MessageCatalog::SetLanguage(MessageCatalog::kDefaultLanguage);
  const HeldAnswer answers[] = {
      {"yes", true, RESULT_CANCELLED, 0},
      {"no", false, RESULT_OK, 2},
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
    HoldingFileSystem fileSystem(&channel, 1);
    channel.SubmitJob(&archive, Text(target));
    ResultCode result = RESULT_OK;
    std::thread worker([&] {
      InstallJob job(&fileSystem, 0);
      result = job.Run(&channel);
    });
    channel.WaitForHeldThread();
    // Both files are written, the job has not committed or ended.
    const size_t posted = recorder.Statuses().size();
    ASSERT_GT(posted, 0u);
    EXPECT_EQ(recorder.Statuses().back().percent, 50);
    EXPECT_EQ(recorder.Statuses().back().code, RESULT_OK);
    if (answer.cancel) channel.RequestCancel();
    channel.Release();
    worker.join();
    EXPECT_EQ(result, answer.outcome);
    EXPECT_EQ(recorder.Statuses().back().code, answer.outcome);
    EXPECT_EQ(NamesStartingWith(target, "a.tpl").size() +
                  NamesStartingWith(target, "b.tpl").size(),
              answer.filesAfterwards);
  }
}

TEST(ProgressChannelTest, WithoutAHoldTheCancelQuestionDoesNotWait) {
  ProgressChannel channel;
  channel.Hold();
  channel.Release();
  EXPECT_FALSE(channel.IsCancelRequested());
  channel.RequestCancel();
  EXPECT_TRUE(channel.IsCancelRequested());
}

}  // namespace
