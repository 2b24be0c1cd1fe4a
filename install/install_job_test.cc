#include "install/install_job.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "i18n/message_catalog.h"
#include "install/fault_injecting_file_system.h"
#include "install/install_file_system.h"
#include "install/install_test_support.h"
#include "install/progress_channel.h"
#include "kit/kit_archive.h"

namespace {

const char kFinishText[] = "Copying complete...";
const char kErrorText[] = "Installation error";
const char kCancelText[] =
    "Installation canceled. Template directory has not been changed.";

// Everything one run of the job needs, in a scratch directory of its own:
// "tmp" as the temporary directory and "target/" as the template directory.
class JobRig {
 public:
  JobRig()
      : tmp(scratch.Path() + "/tmp"),
        target(scratch.Path() + "/target/"),
        fileSystem(&real),
        recorder(&channel) {
    MessageCatalog::SetLanguage(MessageCatalog::kDefaultLanguage);
    MakeDirAt(tmp, 0755);
    MakeDirAt(target, 0755);
    tempDirOverride =
        std::make_unique<ScopedEnvironment>("TMPDIR", tmp.c_str());
  }

  // Unpacks a kit of `entries` and runs one job over the target directory.
  ResultCode Run(const std::vector<TestKitEntry>& entries) {
    UnpackTestKit(scratch.Path(), entries, &archive);
    return RunAgain();
  }
  // Runs the job again over the kit unpacked last.
  ResultCode RunAgain() {
    channel.SubmitJob(&archive, Text(target));
    InstallJob job(fileSystemInUse, 0);
    return job.Run(&channel);
  }

  std::vector<int> Percents() const {
    std::vector<int> percents;
    for (const Status& status : recorder.Statuses()) {
      percents.push_back(status.percent);
    }
    return percents;
  }
  const Status& Last() const { return recorder.Statuses().back(); }
  bool BackupsLeft() const { return !NamesStartingWith(tmp, "k7stp").empty(); }

  ScratchDirectory scratch;
  std::string tmp;
  std::string target;
  std::unique_ptr<ScopedEnvironment> tempDirOverride;
  RealInstallFileSystem real;
  FaultInjectingFileSystem fileSystem;
  InstallFileSystem* fileSystemInUse = &fileSystem;
  KitArchive archive;
  ProgressChannel channel;
  StatusRecorder recorder;
};

TEST(InstallJobTest, TenEntriesPostTenPercentStepsThenFinish) {
  JobRig rig;
  std::vector<TestKitEntry> entries;
  for (int i = 0; i < 10; ++i) {
    entries.push_back({u"file" + std::u16string(1, u'0' + i) + u".txt",
                       FileTimeOf(kSomeSeconds + i), std::string(i, 'x')});
  }
  ASSERT_EQ(rig.Run(entries), RESULT_OK);

  const std::vector<Status>& statuses = rig.recorder.Statuses();
  ASSERT_EQ(statuses.size(), 11u);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(statuses[i].code, RESULT_OK);
    EXPECT_EQ(statuses[i].percent, i * 10);
    EXPECT_EQ(statuses[i].text,
              rig.target + "file" + std::to_string(i) + ".txt");
    std::string path = rig.target + "file" + std::to_string(i) + ".txt";
    EXPECT_EQ(ReadWholeFile(path), std::string(i, 'x'));
    EXPECT_EQ(ModificationSeconds(path), kSomeSeconds + i);
  }
  EXPECT_EQ(statuses[10].code, RESULT_OK);
  EXPECT_EQ(statuses[10].text, kFinishText);
  EXPECT_EQ(statuses[10].percent, 100);
  EXPECT_FALSE(rig.BackupsLeft());
}

TEST(InstallJobTest, EmptyKitCommitsAtOnce) {
  JobRig rig;
  TreeSnapshot before = SnapshotTree(rig.target);
  ASSERT_EQ(rig.Run({}), RESULT_OK);
  ASSERT_EQ(rig.recorder.Statuses().size(), 1u);
  EXPECT_EQ(rig.Last().code, RESULT_OK);
  EXPECT_EQ(rig.Last().text, kFinishText);
  EXPECT_EQ(rig.Last().percent, 100);
  EXPECT_EQ(DescribeDifference(before, SnapshotTree(rig.target)), "");
  EXPECT_FALSE(rig.BackupsLeft());
}

TEST(InstallJobTest, SecondRunRewritesOnlyEntriesWithSubSecondTimes) {
  JobRig rig;
  std::vector<TestKitEntry> entries = {
      {u"a.txt", FileTimeOf(kSomeSeconds), "a"},
      {u"d\\b.txt", FileTimeOf(kSomeSeconds + 1), "b"},
      {u"c.txt", FileTimeOf(kSomeSeconds, 5), "c"},
  };
  ASSERT_EQ(rig.Run(entries), RESULT_OK);
  EXPECT_EQ(rig.fileSystem.ExtractCount(), 3);

  FaultInjectingFileSystem second(&rig.real);
  rig.fileSystemInUse = &second;
  ASSERT_EQ(rig.RunAgain(), RESULT_OK);
  EXPECT_EQ(second.ExtractCount(), 1);
  ASSERT_EQ(second.Changes().size(), 3u);  // backup tree, backup, extract
  EXPECT_EQ(second.Changes()[2], "extract 2 -> " + rig.target + "c.txt");
  EXPECT_EQ(rig.Percents(), (std::vector<int>{0, 33, 66, 100, 0, 33, 66, 100}));
  EXPECT_EQ(ReadWholeFile(rig.target + "c.txt"), "c");
}

TEST(InstallJobTest, NewerAndEquallyOldTargetsAreLeftAlone) {
  JobRig rig;
  WriteFileAt(rig.target + "newer.txt", "mine", 0600, kSomeSeconds + 1);
  WriteFileAt(rig.target + "equal.txt", "mine too", 0640, kSomeSeconds);
  TreeSnapshot before = SnapshotTree(rig.target);
  ASSERT_EQ(rig.Run({{u"newer.txt", FileTimeOf(kSomeSeconds, 9999999), "kit"},
                     {u"equal.txt", FileTimeOf(kSomeSeconds), "kit"}}),
            RESULT_OK);
  EXPECT_EQ(rig.fileSystem.MoveCount(), 0);
  EXPECT_EQ(rig.fileSystem.ExtractCount(), 0);
  EXPECT_EQ(DescribeDifference(before, SnapshotTree(rig.target)), "");
  EXPECT_EQ(rig.Percents(), (std::vector<int>{0, 50, 100}));
}

TEST(InstallJobTest, OlderTargetIsReplacedAndItsBackupDropped) {
  JobRig rig;
  WriteFileAt(rig.target + "old.txt", "old content", 0604, kSomeSeconds - 1);
  ASSERT_EQ(rig.Run({{u"old.txt", FileTimeOf(kSomeSeconds), "new"}}),
            RESULT_OK);
  EXPECT_EQ(ReadWholeFile(rig.target + "old.txt"), "new");
  EXPECT_EQ(ModificationSeconds(rig.target + "old.txt"), kSomeSeconds);
  EXPECT_FALSE(rig.BackupsLeft());
}

TEST(InstallJobTest, BackslashNamesLandInSubdirectories) {
  JobRig rig;
  ASSERT_EQ(rig.Run({{u"a\\b\\c.txt", FileTimeOf(kSomeSeconds), "deep"},
                     {u"a\\top.txt", FileTimeOf(kSomeSeconds), "top"}}),
            RESULT_OK);
  EXPECT_EQ(ReadWholeFile(rig.target + "a/b/c.txt"), "deep");
  EXPECT_EQ(ReadWholeFile(rig.target + "a/top.txt"), "top");
}

TEST(InstallJobTest, BadEntriesFailAtTheirPercentTouchingNothing) {
  struct Case {
    std::u16string name;
    ResultCode code;
  };
  const Case cases[] = {
      {u"..\\escaped.txt", RESULT_BAD_DATA},
      {u"a\\..\\..\\escaped.txt", RESULT_BAD_DATA},
      {u"..", RESULT_BAD_DATA},
      // A lone surrogate has no multibyte form: the name must not turn into
      // "first.txt" or "dir" on its way to the disk.
      {u"first.txt\xD800", RESULT_BAD_DATA},
      {u"dir\\\xDC00", RESULT_BAD_DATA},
      {u"dir", RESULT_BAD_PARAMETER},
      {u"dir\\", RESULT_BAD_PARAMETER},
      {u"", RESULT_BAD_PARAMETER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
    JobRig rig;
    MakeDirAt(rig.target + "dir", 0755);
    WriteFileAt(rig.target + "dir/inside.txt", "precious", 0644, kSomeSeconds);
    TreeSnapshot before = SnapshotTree(rig.target);
    ResultCode result = rig.Run({{u"first.txt", FileTimeOf(kSomeSeconds), "1"},
                                 {c.name, FileTimeOf(kSomeSeconds + 5), "bad"},
                                 {u"last.txt", FileTimeOf(kSomeSeconds), "3"}});
    EXPECT_EQ(result, c.code);
    EXPECT_EQ(rig.Last().code, c.code);
    EXPECT_EQ(rig.Last().text, kErrorText);
    EXPECT_EQ(rig.Last().percent, 33);
    EXPECT_EQ(DescribeDifference(before, SnapshotTree(rig.target)), "");
    EXPECT_FALSE(PathExists(rig.scratch.Path() + "/escaped.txt"));
    EXPECT_FALSE(rig.BackupsLeft());
  }
}

// Builds the tree that the rollback table starts from in `target`.
void MakeMixedTree(const std::string& target) {
  WriteFileAt(target + "keep.txt", "mine, newer", 0644, kSomeSeconds + 1000);
  WriteFileAt(target + "replace.txt", "old replace", 0604, kSomeSeconds - 1000);
  MakeDirAt(target + "old", 0750);
  WriteFileAt(target + "old/other.txt", "other", 0640, kSomeSeconds - 5);
}

// A kit mixing a newer file kept, a replaced file, a new file in an old
// directory and a new file two levels deep in new directories.
std::vector<TestKitEntry> MixedKit() {
  return {
      {u"keep.txt", FileTimeOf(kSomeSeconds), "kit keep"},
      {u"replace.txt", FileTimeOf(kSomeSeconds), "kit replace"},
      {u"old\\new.txt", FileTimeOf(kSomeSeconds), "kit new"},
      {u"n1\\n2\\deep.txt", FileTimeOf(kSomeSeconds), "kit deep"},
  };
}

TEST(InstallJobTest, AFailureAtAnyChangeRestoresTheTreeExactly) {
  int changes;
  {
    JobRig rig;
    MakeMixedTree(rig.target);
    ASSERT_EQ(rig.Run(MixedKit()), RESULT_OK);
    EXPECT_EQ(ReadWholeFile(rig.target + "keep.txt"), "mine, newer");
    EXPECT_EQ(ReadWholeFile(rig.target + "replace.txt"), "kit replace");
    EXPECT_EQ(ReadWholeFile(rig.target + "old/new.txt"), "kit new");
    EXPECT_EQ(ReadWholeFile(rig.target + "n1/n2/deep.txt"), "kit deep");
    changes = rig.fileSystem.ChangeCount();
  }
  // The backup tree, the replaced file's backup, the new directories in one
  // creation and three extractions.
  ASSERT_EQ(changes, 6);

  // A utility that runs and fails gives 2; one that cannot start gives 87.
  for (ResultCode code : {RESULT_NOT_FOUND, RESULT_BAD_PARAMETER}) {
    for (int position = 1; position <= changes; ++position) {
      JobRig rig;
      MakeMixedTree(rig.target);
      TreeSnapshot before = SnapshotTree(rig.target);
      rig.fileSystem.FailAt(position, code);
      ResultCode result = rig.Run(MixedKit());

      std::string changeLog;
      for (const std::string& line : rig.fileSystem.Changes()) {
        changeLog += "  " + line + "\n";
      }
      SCOPED_TRACE("failing change " + std::to_string(position) + " with " +
                   std::to_string(code) + ":\n" + changeLog);
      EXPECT_EQ(result, code);
      const std::vector<Status>& statuses = rig.recorder.Statuses();
      ASSERT_FALSE(statuses.empty());
      int expectedPercent =
          statuses.size() >= 2 ? statuses[statuses.size() - 2].percent : 0;
      EXPECT_EQ(rig.Last().code, code);
      EXPECT_EQ(rig.Last().text, kErrorText);
      EXPECT_EQ(rig.Last().percent, expectedPercent);
      for (const Status& status : statuses) EXPECT_NE(status.percent, 100);
      EXPECT_EQ(DescribeDifference(before, SnapshotTree(rig.target)), "");
      EXPECT_FALSE(rig.BackupsLeft());
    }
  }
}

TEST(InstallJobTest, FailedRestoreKeepsTheBackupOfTheUnrestoredFile) {
  JobRig rig;
  WriteFileAt(rig.target + "a.txt", "old a", 0604, kSomeSeconds - 1);
  // Changes: backup tree 1; a: backup 2, extract 3; b (new, nothing to back
  // up): extract 4; then the rollback's move of a back home, 5.
  rig.fileSystem.FailAt(4, RESULT_BAD_PARAMETER);
  rig.fileSystem.FailAt(5, RESULT_NOT_FOUND);
  ASSERT_EQ(rig.Run({{u"a.txt", FileTimeOf(kSomeSeconds), "new a"},
                     {u"b.txt", FileTimeOf(kSomeSeconds), "new b"}}),
            RESULT_BAD_PARAMETER);
  EXPECT_EQ(rig.Last().code, RESULT_BAD_PARAMETER);
  EXPECT_EQ(rig.Last().percent, 50);

  std::vector<std::string> backups = NamesStartingWith(rig.tmp, "k7stp");
  ASSERT_EQ(backups.size(), 1u);
  std::string backup = rig.tmp + "/" + backups[0] + "/";
  EXPECT_EQ(ReadWholeFile(backup + "a.txt"), "old a");
  EXPECT_EQ(ModificationSeconds(backup + "a.txt"), kSomeSeconds - 1);
  EXPECT_EQ(ModeOf(backup + "a.txt"), 0604u);
  EXPECT_FALSE(PathExists(rig.target + "b.txt"));
}

TEST(InstallJobTest, CancelBeforeAnEntryRollsBackAndPostsCancelled) {
  JobRig rig;
  MakeMixedTree(rig.target);
  TreeSnapshot before = SnapshotTree(rig.target);
  rig.recorder.SetHook(
      [](const Status& status, void* channel) {
        if (status.percent == 50) {
          static_cast<ProgressChannel*>(channel)->RequestCancel();
        }
      },
      &rig.channel);
  EXPECT_EQ(rig.Run(MixedKit()), RESULT_CANCELLED);
  EXPECT_EQ(rig.Last().code, RESULT_CANCELLED);
  EXPECT_EQ(rig.Last().text, kCancelText);
  EXPECT_EQ(rig.Last().percent, 50);
  EXPECT_EQ(rig.Percents(), (std::vector<int>{0, 25, 50, 50}));
  EXPECT_EQ(DescribeDifference(before, SnapshotTree(rig.target)), "");
  EXPECT_FALSE(rig.BackupsLeft());
}

// Asks the channel to cancel while an entry is being written.
class CancellingFileSystem : public FaultInjectingFileSystem {
 public:
  CancellingFileSystem(InstallFileSystem* real, ProgressChannel* channel)
      : FaultInjectingFileSystem(real), channel(channel) {}
  ResultCode ExtractEntry(KitArchive* archive, size_t index,
                          const TextString& path) override {
    channel->RequestCancel();
    return FaultInjectingFileSystem::ExtractEntry(archive, index, path);
  }

 private:
  ProgressChannel* channel;
};

TEST(InstallJobTest, CancelDuringTheLastEntryRollsBackInsteadOfCommitting) {
  JobRig rig;
  MakeMixedTree(rig.target);
  TreeSnapshot before = SnapshotTree(rig.target);
  CancellingFileSystem cancelling(&rig.real, &rig.channel);
  rig.fileSystemInUse = &cancelling;
  EXPECT_EQ(rig.Run({{u"n1\\n2\\deep.txt", FileTimeOf(kSomeSeconds), "x"}}),
            RESULT_CANCELLED);
  EXPECT_EQ(cancelling.ExtractCount(), 1);
  EXPECT_EQ(rig.Last().code, RESULT_CANCELLED);
  EXPECT_EQ(rig.Last().text, kCancelText);
  EXPECT_EQ(rig.Percents(), (std::vector<int>{0, 0}));
  EXPECT_EQ(DescribeDifference(before, SnapshotTree(rig.target)), "");
  EXPECT_FALSE(rig.BackupsLeft());
}

TEST(InstallJobTest, NeedsInstallComparesWithTheFileTime) {
  JobRig rig;
  InstallJob job(&rig.real, 0);
  std::string path = rig.target + "f.txt";
  EXPECT_TRUE(job.NeedsInstall(Text(path), FileTimeOf(kSomeSeconds)));
  WriteFileAt(path, "x", 0644, kSomeSeconds);
  EXPECT_FALSE(job.NeedsInstall(Text(path), FileTimeOf(kSomeSeconds)));
  EXPECT_FALSE(job.NeedsInstall(Text(path), FileTimeOf(kSomeSeconds - 1, 9)));
  EXPECT_TRUE(job.NeedsInstall(Text(path), FileTimeOf(kSomeSeconds, 1)));
  // Times that differ only in the high half.
  EXPECT_TRUE(job.NeedsInstall(Text(path),
                               FileTimeOf(kSomeSeconds) + (uint64_t{1} << 32)));
}

}  // namespace
