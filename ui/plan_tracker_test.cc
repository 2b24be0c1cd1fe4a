#include "ui/plan_tracker.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "kit/kit_archive.h"
#include "ui/plan_test_support.h"

namespace {

TextString Text(const std::string& text) {
  return FromNarrow(NarrowString(text.c_str()));
}

// Remembers what it was told, to show that the tracker passes it on.
class Recorder : public InstallObserver {
 public:
  void OnEntryPlanned(const TextString& path, EntryDecision decision) override {
    heard.emplace_back(std::string(ToNarrow(path).CStr()), decision);
  }
  std::vector<std::pair<std::string, EntryDecision>> heard;
};

TEST(PlanTrackerTest, CountsForwardsAndFindsEntriesInOrder) {
  WizardHome home;
  ScratchDirectory work;
  // Sizes 1, 20, 300 and 4000 bytes.
  WriteSimpleKit(work.Path("qrn5.pkz"), "P", "V", "",
                 {{"a", std::string(1, 'a')},
                  {"b", std::string(20, 'b')},
                  {"c", std::string(300, 'c')},
                  {"d", std::string(4000, 'd')}});
  KitArchive kit;
  ASSERT_EQ(RESULT_OK, kit.Unpack(Text(work.Path("qrn5.pkz"))));
  // Only "c" exists in the target: writing it replaces a file.
  const std::string target = work.Path("t") + "/";
  WriteFileCreatingDirs(target + "c", "old");

  Recorder forward;
  PlanTracker tracker;
  tracker.Reset(&kit, &forward);
  EXPECT_FALSE(tracker.Complete());
  const std::pair<const char*, EntryDecision> plan[] = {
      {"a", EntryDecision::kWrite},
      {"b", EntryDecision::kKeepNewer},
      {"c", EntryDecision::kWrite},
      {"d", EntryDecision::kUnchanged}};
  for (const auto& entry : plan) {
    tracker.OnEntryPlanned(Text(target + entry.first), entry.second);
  }
  ASSERT_TRUE(tracker.Complete());
  EXPECT_EQ(4u, forward.heard.size());
  EXPECT_EQ(target + "c", forward.heard[2].first);
  const PlanCounts& counts = tracker.Counts();
  EXPECT_EQ(2u, counts.written);
  EXPECT_EQ(1u, counts.replaced);
  EXPECT_EQ(1u, counts.kept);
  EXPECT_EQ(1u, counts.unchanged);
  EXPECT_EQ(301u, counts.bytes);  // a and c; the others stay
  EXPECT_EQ(4u, tracker.EntryCount());

  // The job's statuses name the entries in order; only written entries
  // count towards the bytes before one.
  size_t index = 9;
  uint64_t before = 9;
  ASSERT_TRUE(tracker.Locate(Text(target + "b"), &index, &before));
  EXPECT_EQ(1u, index);
  EXPECT_EQ(1u, before);
  ASSERT_TRUE(tracker.Locate(Text(target + "d"), &index, &before));
  EXPECT_EQ(3u, index);
  EXPECT_EQ(301u, before);
  // Not found again behind the last one found, nor a path of no entry.
  EXPECT_FALSE(tracker.Locate(Text(target + "a"), &index, &before));
  EXPECT_FALSE(tracker.Locate(Text(target + "x"), &index, &before));
  EXPECT_EQ(3u, index);

  // A new job starts from nothing.
  tracker.Reset(&kit, nullptr);
  EXPECT_FALSE(tracker.Complete());
  EXPECT_EQ(0u, tracker.Counts().written);
}

}  // namespace
