#include "install/progress_channel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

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
