#include "install/install_job.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

#include "i18n/message_catalog.h"
#include "install/fault_injecting_file_system.h"
#include "base/fs_calls.h"
#include "base/termination_signals.h"
#include "install/install_file_system.h"
#include "install/install_transaction.h"
#include "install/install_test_support.h"
#include "install/progress_channel.h"
#include "kit/kit_archive.h"

namespace {

const char kFinishText[] = "Copying complete...";
const char kErrorText[] = "Installation error";
// The error text: the catalog's, the path that failed, the reason.
std::string ErrorText(const std::string& path, CatalogKey reasonKey) {
  return std::string(kErrorText) + "\n" + path + "\n" +
         Narrow(MessageCatalog::GetText(reasonKey));
}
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
    ResultCode result = job.Run(&channel);
    // As the caller does once the installation is recorded.
    TerminationSignalCatcher::ReleaseHold();
    return result;
  }

  std::vector<int> Percents() const {
    std::vector<int> percents;
    for (const Status& status : recorder.Statuses()) {
      percents.push_back(status.percent);
    }
    return percents;
  }
  const Status& Last() const { return recorder.Statuses().back(); }
  bool BackupsLeft() const {
    return !NamesStartingWith(target, ".k7stp").empty() ||
           !NamesStartingWith(tmp, "k7stp").empty();
  }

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

// The time an entry gets is the time it is compared by: one with a part
// below a second is written with whole seconds and is as new as its file
// from then on.
TEST(InstallJobTest, SecondRunOfTheSameKitWritesNothing) {
  JobRig rig;
  std::vector<TestKitEntry> entries = {
      {u"a.txt", FileTimeOf(kSomeSeconds), "a"},
      {u"d\\b.txt", FileTimeOf(kSomeSeconds + 1), "b"},
      {u"c.txt", FileTimeOf(kSomeSeconds, 5), "c"},
  };
  ASSERT_EQ(rig.Run(entries), RESULT_OK);
  EXPECT_EQ(rig.fileSystem.CountOf("extract"), 3);

  FaultInjectingFileSystem second(&rig.real);
  rig.fileSystemInUse = &second;
  ASSERT_EQ(rig.RunAgain(), RESULT_OK);
  EXPECT_EQ(second.CountOf("extract"), 0);
  EXPECT_EQ(second.CountOf("link"), 0);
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
  EXPECT_EQ(rig.fileSystem.CountOf("link"), 0);
  EXPECT_EQ(rig.fileSystem.CountOf("extract"), 0);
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
    const char* shown;
    CatalogKey reasonKey;
  };
  const Case cases[] = {
      {u"..\\escaped.txt", RESULT_BAD_DATA, "../escaped.txt",
       IDS_ERROR_REASON_BADNAME},
      {u"a\\..\\..\\escaped.txt", RESULT_BAD_DATA, "a/../../escaped.txt",
       IDS_ERROR_REASON_BADNAME},
      {u"..", RESULT_BAD_DATA, "..", IDS_ERROR_REASON_BADNAME},
      // A lone surrogate, an escape unit for an undecodable byte included,
      // is not a name: it must not turn into "first.txt" or "dir" on its way
      // to the disk.
      {u"first.txt\xD800", RESULT_BAD_DATA, nullptr, IDS_ERROR_REASON_BADNAME},
      {u"dir\\\xDCE9", RESULT_BAD_DATA, nullptr, IDS_ERROR_REASON_BADNAME},
      {u"dir\\", RESULT_BAD_DATA, "dir/", IDS_ERROR_REASON_BADNAME},
      {u"", RESULT_BAD_DATA, "", IDS_ERROR_REASON_BADNAME},
      // Something of the other kind stands in the entry's way: the reason
      // says so, and what to do.
      {u"dir", RESULT_BAD_PARAMETER, "dir", IDS_ERROR_REASON_DIRINWAY},
      {u".\\dir", RESULT_BAD_PARAMETER, "dir", IDS_ERROR_REASON_DIRINWAY},
      {u"dir\\inside.txt\\new.txt", RESULT_PATH_NOT_FOUND,
       "dir/inside.txt", IDS_ERROR_REASON_FILEINWAY},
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
    if (c.shown != nullptr) {
      EXPECT_EQ(rig.Last().text, ErrorText(rig.target + c.shown, c.reasonKey));
    } else {
      EXPECT_EQ(rig.Last().text.rfind(std::string(kErrorText) + "\n" +
                                          rig.target, 0),
                0u);
    }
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

// Makes the mixed tree, runs `kit` (the mixed kit, perhaps with more) over
// it and returns the tree a complete installation leaves; *changes, when
// asked for, receives the number of changes that run made.
TreeSnapshot InstalledMixedTree(const std::vector<TestKitEntry>& kit,
                                int* changes = nullptr) {
  JobRig rig;
  MakeMixedTree(rig.target);
  if (rig.Run(kit) != RESULT_OK) ADD_FAILURE() << "clean run failed";
  if (changes != nullptr) *changes = rig.fileSystem.ChangeCount();
  EXPECT_EQ(ReadWholeFile(rig.target + "keep.txt"), "mine, newer");
  EXPECT_EQ(ReadWholeFile(rig.target + "replace.txt"), "kit replace");
  EXPECT_EQ(ModeOf(rig.target + "replace.txt"), 0604u);
  EXPECT_EQ(ReadWholeFile(rig.target + "old/new.txt"), "kit new");
  EXPECT_EQ(ReadWholeFile(rig.target + "n1/n2/deep.txt"), "kit deep");
  EXPECT_FALSE(rig.BackupsLeft());
  return SnapshotTree(rig.target);
}

std::string ChangeLog(const FaultInjectingFileSystem& fileSystem) {
  std::string log;
  for (const std::string& line : fileSystem.Changes()) log += "  " + line + "\n";
  return log;
}

// Every change of the job fails in turn, as a full disk, a refusal or any
// other fault would make it fail, and also with the kept originals on
// another file system (every link refused, so they are copied). A failure
// before the commit leaves the tree exactly as it was; one in the commit's
// clean-up leaves the installation complete. Where the rollback itself was
// cut short, what it kept is undone by the next run's recovery.
TEST(InstallJobTest, AFailureAtAnyChangeRestoresTheTreeExactly) {
  int changes = 0;
  const TreeSnapshot installed = InstalledMixedTree(MixedKit(), &changes);
  for (bool crossDevice : {false, true}) {
    for (ResultCode code :
         {RESULT_DISK_FULL, RESULT_ACCESS_DENIED, RESULT_BAD_PARAMETER}) {
      for (int position = 1; position <= changes + 2; ++position) {
        JobRig rig;
        MakeMixedTree(rig.target);
        TreeSnapshot before = SnapshotTree(rig.target);
        if (crossDevice) rig.fileSystem.FailVerb("link", RESULT_NOT_SAME_DEVICE);
        rig.fileSystem.FailAt(position, code);
        ResultCode result = rig.Run(MixedKit());
        SCOPED_TRACE("failing change " + std::to_string(position) + " with " +
                     std::to_string(code) +
                     (crossDevice ? ", across devices" : "") + ":\n" +
                     ChangeLog(rig.fileSystem));
        const std::vector<Status>& statuses = rig.recorder.Statuses();
        ASSERT_FALSE(statuses.empty());
        EXPECT_EQ(rig.Last().code, result);
        if (result == RESULT_OK) {
          EXPECT_EQ(rig.Last().percent, 100);
          InstallTransaction::RecoverAbandoned(&rig.real, Text(rig.target)).code;
          EXPECT_EQ(DescribeDifference(installed, SnapshotTree(rig.target)),
                    "");
          continue;
        }
        EXPECT_EQ(result, code);
        int expectedPercent =
            statuses.size() >= 2 ? statuses[statuses.size() - 2].percent : 0;
        EXPECT_EQ(rig.Last().percent, expectedPercent);
        EXPECT_EQ(rig.Last().text.rfind(std::string(kErrorText) + "\n", 0), 0u);
        for (const Status& status : statuses) EXPECT_NE(status.percent, 100);
        // A rollback whose removals or syncs were refused keeps its journal
        // and backups; the next run finishes it.
        bool removalFailed = false;
        for (const std::string& line : rig.fileSystem.Changes()) {
          // A change the rollback repeats (its sync, the journal's flush)
          // fails again.
          removalFailed = removalFailed ||
                          line.find("[failed again]") != std::string::npos ||
                          (line.find("[failed") != std::string::npos &&
                           (line.rfind("unlink", 0) == 0 ||
                            line.rfind("rmtree", 0) == 0 ||
                            line.rfind("rename", 0) == 0));
        }
        if (!removalFailed) {
          EXPECT_EQ(DescribeDifference(before, SnapshotTree(rig.target)), "");
          EXPECT_FALSE(rig.BackupsLeft());
        }
        EXPECT_EQ(InstallTransaction::RecoverAbandoned(&rig.real,
                                                       Text(rig.target)).code,
                  RESULT_OK);
        EXPECT_EQ(DescribeDifference(before, SnapshotTree(rig.target)), "");
        EXPECT_FALSE(rig.BackupsLeft());
      }
    }
  }
}

// A file already under the first temporary name (only a program choosing
// names like ours could have put it there) is neither overwritten nor
// removed by the rollback.
TEST(InstallJobTest, ATakenTemporaryNameIsLeftAlone) {
  for (bool fail : {false, true}) {
    SCOPED_TRACE(fail ? "rolled back" : "committed");
    JobRig rig;
    WriteFileAt(rig.target + "a.txt", "old a", 0644, kSomeSeconds - 1);
    WriteFileAt(rig.target + ".k7stp0-0", "theirs", 0600, kSomeSeconds);
    if (fail) rig.fileSystem.FailVerb("rename", RESULT_DISK_FULL);
    ResultCode result = rig.Run({{u"a.txt", FileTimeOf(kSomeSeconds), "new a"},
                                 {u"b.txt", FileTimeOf(kSomeSeconds), "new b"}});
    EXPECT_EQ(result, fail ? RESULT_DISK_FULL : RESULT_OK);
    EXPECT_EQ(ReadWholeFile(rig.target + "a.txt"), fail ? "old a" : "new a");
    EXPECT_EQ(PathExists(rig.target + "b.txt"), !fail);
    EXPECT_EQ(ReadWholeFile(rig.target + ".k7stp0-0"), "theirs");
    EXPECT_EQ(NamesStartingWith(rig.target, ".k7stp"),
              std::vector<std::string>{".k7stp0-0"});
  }
}

TEST(InstallJobTest, ErrorTextNamesThePathAndTheReason) {
  // Each kind of failure with the words the user reads, in English and in
  // German, so that a reason mapped to the wrong key or a table that lost
  // its text shows.
  struct Case {
    ResultCode code;
    bool folderInTheWay;  // else the kit's file fails to be written
    const char* en;
    const char* de;
  };
  const Case cases[] = {
      {RESULT_DISK_FULL, false,
       "There is not enough free space on the disk. Free some space or "
       "choose a folder on another disk, then try again.",
       "Auf dem Datenträger ist nicht genügend Speicherplatz frei. Geben Sie "
       "Speicherplatz frei oder wählen Sie einen Ordner auf einem anderen "
       "Datenträger und versuchen Sie es erneut."},
      {RESULT_ACCESS_DENIED, false,
       "You have no permission to write there. Choose a folder of your own "
       "or ask its owner for write permission, then try again.",
       "Sie haben keine Berechtigung, dort zu schreiben. Wählen Sie einen "
       "eigenen Ordner oder bitten Sie den Besitzer um Schreibrechte und "
       "versuchen Sie es erneut."},
      {RESULT_WRITE_PROTECTED, false,
       "The file system is read-only. Choose a folder on a disk you can "
       "write to, then try again.",
       "Das Dateisystem ist schreibgeschützt. Wählen Sie einen Ordner auf "
       "einem beschreibbaren Datenträger und versuchen Sie es erneut."},
      {RESULT_NAME_TOO_LONG, false,
       "A name is too long for this file system. Choose a folder with a "
       "shorter path or on another disk, then try again.",
       "Ein Name ist für dieses Dateisystem zu lang. Wählen Sie einen Ordner "
       "mit kürzerem Pfad oder auf einem anderen Datenträger und versuchen "
       "Sie es erneut."},
      {RESULT_IO_ERROR, false,
       "The disk reported an error. Check the disk or choose a folder on "
       "another disk, then try again.",
       "Der Datenträger hat einen Fehler gemeldet. Prüfen Sie den Datenträger "
       "oder wählen Sie einen Ordner auf einem anderen Datenträger und "
       "versuchen Sie es erneut."},
      {RESULT_FOREIGN_LINK, false,
       "A symbolic link there belongs to another user and is not followed. "
       "Ask that user to remove it or choose another folder, then try again.",
       "Eine symbolische Verknüpfung dort gehört einem anderen Benutzer und "
       "wird nicht verfolgt. Bitten Sie diesen Benutzer, sie zu entfernen, "
       "oder wählen Sie einen anderen Ordner und versuchen Sie es erneut."},
      {RESULT_BAD_PARAMETER, true,
       "A folder has the name of a file to be installed. Rename or move the "
       "folder, then try again.",
       "Ein Ordner trägt den Namen einer zu installierenden Datei. Benennen "
       "Sie den Ordner um oder verschieben Sie ihn und versuchen Sie es "
       "erneut."},
      {RESULT_BAD_DATA, false, "The distribution kit data is damaged.",
       "Die Daten des Distributionspakets sind beschädigt."},
      // Nothing stands in the way: nothing the user could be told to do.
      {RESULT_BAD_PARAMETER, false, "The file could not be written.",
       "Die Datei konnte nicht geschrieben werden."},
  };
  for (const Case& c : cases) {
    for (const char* language : {"en", "de"}) {
      SCOPED_TRACE(std::to_string(c.code) + " " + language);
      JobRig rig;
      MessageCatalog::SetLanguage(MessageCatalog::FindLanguage(language));
      if (c.folderInTheWay) {
        MakeDirAt(rig.target + "d", 0755);
        MakeDirAt(rig.target + "d/a.txt", 0755);
      } else {
        rig.fileSystem.FailVerb("extract", c.code);
      }
      EXPECT_EQ(rig.Run({{u"d\\a.txt", FileTimeOf(kSomeSeconds), "a"}}),
                c.code);
      EXPECT_EQ(rig.Last().text,
                Narrow(MessageCatalog::GetText(IDS_INSTALL_ERROR)) + "\n" +
                    rig.target + "d/a.txt\n" +
                    (language == std::string("en") ? c.en : c.de));
    }
  }
  MessageCatalog::SetLanguage(MessageCatalog::kDefaultLanguage);
}

TEST(InstallJobTest, TooLittleSpaceFailsBeforeAnyChange) {
  // The mixed kit writes three entries of at most one 4096-byte block each;
  // keep.txt is current and needs no room.
  struct Case {
    bool missingTarget;
    uint64_t available;
    ResultCode expected;
  };
  const Case cases[] = {
      {false, 3 * 4096, RESULT_OK},
      {false, 3 * 4096 - 1, RESULT_DISK_FULL},
      {true, 4 * 4096 - 1, RESULT_DISK_FULL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.available));
    JobRig rig;
    std::string dir = rig.target;
    if (c.missingTarget) {
      rig.target += "new/";
    } else {
      MakeMixedTree(rig.target);
    }
    TreeSnapshot before = SnapshotTree(dir);
    rig.fileSystem.SetAvailableBytes(c.available);
    EXPECT_EQ(rig.Run(MixedKit()), c.expected);
    if (c.expected == RESULT_OK) continue;
    EXPECT_EQ(rig.fileSystem.ChangeCount(), 0) << ChangeLog(rig.fileSystem);
    ASSERT_EQ(rig.recorder.Statuses().size(), 1u);
    EXPECT_EQ(rig.Last().percent, 0);
    EXPECT_EQ(rig.Last().text,
              ErrorText(rig.target, IDS_ERROR_REASON_NOSPACE));
    EXPECT_EQ(DescribeDifference(before, SnapshotTree(dir)), "");
  }
}

TEST(InstallJobTest, DuplicateAndAliasedNamesKeepTheFirstOriginal) {
  JobRig rig;
  MakeMixedTree(rig.target);
  TreeSnapshot before = SnapshotTree(rig.target);
  std::vector<TestKitEntry> kit = {
      {u"replace.txt", FileTimeOf(kSomeSeconds), "kit 1"},
      {u".\\replace.txt", FileTimeOf(kSomeSeconds + 1), "kit 2"},
      {u"old\\\\other.txt", FileTimeOf(kSomeSeconds), "kit 3"},
      {u"old\\.\\other.txt", FileTimeOf(kSomeSeconds + 2), "kit 4"},
      {u"new.txt", FileTimeOf(kSomeSeconds), "kit 5"},
      {u"new.txt", FileTimeOf(kSomeSeconds + 3), "kit 6"},
      {u"last.txt", FileTimeOf(kSomeSeconds), "kit 7"},
  };
  ASSERT_EQ(rig.Run(kit), RESULT_OK);
  EXPECT_EQ(ReadWholeFile(rig.target + "replace.txt"), "kit 2");
  EXPECT_EQ(ReadWholeFile(rig.target + "old/other.txt"), "kit 4");
  EXPECT_EQ(ReadWholeFile(rig.target + "new.txt"), "kit 6");
  EXPECT_EQ(rig.fileSystem.CountOf("link"), 2);

  // The same kit failing at its last entry puts the originals back, not the
  // kit's first copies.
  JobRig failing;
  MakeMixedTree(failing.target);
  UnpackTestKit(failing.scratch.Path(), kit, &failing.archive);
  // Only the last extraction fails.
  struct LastFails : FaultInjectingFileSystem {
    using FaultInjectingFileSystem::FaultInjectingFileSystem;
    int left = 0;
    ResultCode ExtractEntry(KitArchive* archive, size_t index,
                            const TextString& path) override {
      if (--left < 0) return RESULT_DISK_FULL;
      return FaultInjectingFileSystem::ExtractEntry(archive, index, path);
    }
  } lastFails(&failing.real);
  lastFails.left = 6;
  failing.fileSystemInUse = &lastFails;
  EXPECT_EQ(failing.RunAgain(), RESULT_DISK_FULL);
  EXPECT_EQ(DescribeDifference(before, SnapshotTree(failing.target)), "");
  EXPECT_FALSE(failing.BackupsLeft());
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
  CancellingFileSystem(InstallFileSystem* inner, ProgressChannel* job)
      : FaultInjectingFileSystem(inner), channel(job) {}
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
  EXPECT_EQ(cancelling.CountOf("extract"), 1);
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
  // The part below a second is not kept by the file, so not compared.
  EXPECT_FALSE(job.NeedsInstall(Text(path), FileTimeOf(kSomeSeconds, 1)));
  EXPECT_TRUE(job.NeedsInstall(Text(path), FileTimeOf(kSomeSeconds + 1)));
  // Times that differ only in the high half.
  EXPECT_TRUE(job.NeedsInstall(Text(path),
                               FileTimeOf(kSomeSeconds) + (uint64_t{1} << 32)));

  // A newer named pipe, reached directly or by a link, is replaced without
  // being opened: an open to read it would wait for a writer for ever (the
  // alarm ends the test program then).
  std::string pipe = rig.target + "pipe";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
  ASSERT_EQ(symlink(pipe.c_str(), (rig.target + "link").c_str()), 0);
  const struct timespec newer[2] = {{kSomeSeconds + 100, 0},
                                    {kSomeSeconds + 100, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, pipe.c_str(), newer, 0), 0);
  alarm(20);
  EXPECT_TRUE(job.NeedsInstall(Text(pipe), FileTimeOf(kSomeSeconds)));
  EXPECT_TRUE(job.NeedsInstall(Text(rig.target + "link"),
                               FileTimeOf(kSomeSeconds)));
  alarm(0);
}

// Runs `body` in a child process and returns its wait status.
template <typename Body>
int InChild(Body body) {
  fflush(nullptr);
  pid_t child = fork();
  if (child == 0) {
    body();
    _exit(0);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
  }
  return status;
}

// Runs the job over the kit unpacked last in a child, through a
// BackupDeletionWatcher calling `before`; returns the child's status.
int RunAgainInChild(JobRig* rig,
                    const std::function<void(const std::string&)>& before) {
  return InChild([rig, &before] {
    BackupDeletionWatcher watcher(&rig->real, before);
    rig->fileSystemInUse = &watcher;
    rig->RunAgain();
  });
}

// The mixed kit with one more replaced file of several blocks.
std::vector<TestKitEntry> CrashKit() {
  std::vector<TestKitEntry> kit = MixedKit();
  kit.push_back({u"old\\other.txt", FileTimeOf(kSomeSeconds),
                 std::string(100000, 'n')});
  return kit;
}

// A child runs the job and is killed right after its N-th change, for every
// N of the whole run. At that moment every target holds its complete old or
// new content; the next run's recovery gives back the original tree or the
// complete installation (the commit's clean-up was reached), and a new job
// then installs completely, leaving nothing of the installer behind.
TEST(InstallCrashTest, KilledAfterAnyChangeTheNextRunRecoversAndInstalls) {
  int changes = 0;
  const TreeSnapshot installed = InstalledMixedTree(CrashKit(), &changes);
  int recoveredToOriginal = 0;
  int recoveredToInstalled = 0;
  for (int n = 1; n <= changes; ++n) {
    for (bool recoveryAlone : {true, false}) {
      JobRig rig;
      MakeMixedTree(rig.target);
      TreeSnapshot original = SnapshotTree(rig.target);
      UnpackTestKit(rig.scratch.Path(), CrashKit(), &rig.archive);
      int status = InChild([&rig, n] {
        rig.fileSystem.RaiseAfter(n, SIGKILL);
        rig.RunAgain();
      });
      SCOPED_TRACE("killed after change " + std::to_string(n));
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

      TreeSnapshot crashed = SnapshotTree(rig.target);
      for (const auto& [path, node] : installed) {
        if (node.type != 'f') continue;
        auto now = crashed.find(path);
        auto old = original.find(path);
        bool absent = now == crashed.end();
        bool whole = (!absent && now->second == node) ||
                     (old != original.end() && !absent &&
                      now->second == old->second) ||
                     (old == original.end() && absent);
        EXPECT_TRUE(whole) << path;
      }

      if (recoveryAlone) {
        EXPECT_EQ(
            InstallTransaction::RecoverAbandoned(&rig.real, Text(rig.target)).code,
            RESULT_OK);
        TreeSnapshot recovered = SnapshotTree(rig.target);
        if (DescribeDifference(original, recovered).empty()) {
          ++recoveredToOriginal;
        } else {
          EXPECT_EQ(DescribeDifference(installed, recovered), "");
          ++recoveredToInstalled;
        }
      } else {
        FaultInjectingFileSystem next(&rig.real);
        rig.fileSystemInUse = &next;
        EXPECT_EQ(rig.RunAgain(), RESULT_OK);
        EXPECT_EQ(DescribeDifference(installed, SnapshotTree(rig.target)), "");
      }
      EXPECT_FALSE(rig.BackupsLeft());
    }
  }
  // Both outcomes occur: kills before the commit and during its clean-up.
  ::testing::Test::RecordProperty("killPoints", changes);
  ::testing::Test::RecordProperty("recoveredToOriginal", recoveredToOriginal);
  ::testing::Test::RecordProperty("recoveredToInstalled", recoveredToInstalled);
  EXPECT_GT(recoveredToOriginal, 0);
  EXPECT_GT(recoveredToInstalled, 0);
}

// Killed half-way through deleting the kept originals after the commit:
// the next run must finish the clean-up, never put back the originals that
// are left, which would mix old and new files.
TEST(InstallCrashTest, KilledWhileDeletingTheKeptOriginalsTheInstallationStays) {
  const TreeSnapshot installed = InstalledMixedTree(CrashKit());
  JobRig rig;
  MakeMixedTree(rig.target);
  UnpackTestKit(rig.scratch.Path(), CrashKit(), &rig.archive);
  // Deletes one of the kept originals, then dies.
  int status = RunAgainInChild(&rig, [](const std::string& backup) {
    unlink((backup + "b/replace.txt").c_str());
    raise(SIGKILL);
  });
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  ASSERT_TRUE(rig.BackupsLeft());
  EXPECT_EQ(InstallTransaction::RecoverAbandoned(&rig.real, Text(rig.target)).code,
            RESULT_OK);
  EXPECT_EQ(DescribeDifference(installed, SnapshotTree(rig.target)), "");
  EXPECT_FALSE(rig.BackupsLeft());
}

// SIGTERM, SIGINT or SIGHUP arriving during the job, at any change: the job
// rolls back (or completes a commit already under way), and the process then
// ends by that signal, leaving nothing of the installer behind.
TEST(InstallSignalTest, ATerminationSignalRollsBackThenEndsTheProcess) {
  int changes = 0;
  const TreeSnapshot installed = InstalledMixedTree(MixedKit(), &changes);
  const int signals[] = {SIGTERM, SIGINT, SIGHUP};
  for (int n = 1; n <= changes; ++n) {
    int signalNumber = signals[n % 3];
    JobRig rig;
    MakeMixedTree(rig.target);
    TreeSnapshot original = SnapshotTree(rig.target);
    UnpackTestKit(rig.scratch.Path(), MixedKit(), &rig.archive);
    int status = InChild([&rig, n, signalNumber] {
      rig.fileSystem.RaiseAfter(n, signalNumber);
      rig.RunAgain();
    });
    SCOPED_TRACE("signal " + std::to_string(signalNumber) + " after change " +
                 std::to_string(n));
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), signalNumber);
    TreeSnapshot after = SnapshotTree(rig.target);
    if (!DescribeDifference(original, after).empty()) {
      EXPECT_EQ(DescribeDifference(installed, after), "");
    }
    EXPECT_FALSE(rig.BackupsLeft());
  }

  // A signal that comes as the kept originals are being deleted, after the
  // finish status: the deletion completes first.
  JobRig rig;
  MakeMixedTree(rig.target);
  UnpackTestKit(rig.scratch.Path(), MixedKit(), &rig.archive);
  int status =
      RunAgainInChild(&rig, [](const std::string&) { raise(SIGTERM); });
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_EQ(DescribeDifference(installed, SnapshotTree(rig.target)), "");
  EXPECT_FALSE(rig.BackupsLeft());
}

TEST(InstallSignalTest, OutsideTheJobTheSignalActionsStayAsTheyWere) {
  struct sigaction before;
  ASSERT_EQ(sigaction(SIGTERM, nullptr, &before), 0);
  JobRig rig;
  ASSERT_EQ(rig.Run(MixedKit()), RESULT_OK);
  struct sigaction after;
  ASSERT_EQ(sigaction(SIGTERM, nullptr, &after), 0);
  EXPECT_EQ(before.sa_handler, after.sa_handler);
}

// Two processes install the same kit over the same old tree at once: one
// waits for the other, then finds the files current; no original is lost,
// both succeed, the end state is the complete installation.
TEST(InstallLockTest, TwoProcessesAtOnceEndComplete) {
  std::vector<TestKitEntry> kit;
  for (int i = 0; i < 200; ++i) {
    kit.push_back({u"d" + std::u16string(1, u'0' + i % 10) + u"\\f" +
                       std::u16string(1, u'a' + i / 10) + u".txt",
                   FileTimeOf(kSomeSeconds), "new " + std::to_string(i)});
  }
  TreeSnapshot installed;
  {
    JobRig rig;
    ASSERT_EQ(rig.Run(kit), RESULT_OK);
    installed = SnapshotTree(rig.target);
  }
  JobRig rig;
  for (int d = 0; d < 10; ++d) {
    MakeDirAt(rig.target + "d" + std::to_string(d), 0755);
  }
  for (int i = 0; i < 200; i += 2) {
    WriteFileAt(rig.target + "d" + std::to_string(i % 10) + "/f" +
                    std::string(1, 'a' + i / 10) + ".txt",
                "old " + std::to_string(i), installed["d0/fa.txt"].mode,
                kSomeSeconds - 100);
  }
  UnpackTestKit(rig.scratch.Path(), kit, &rig.archive);
  fflush(nullptr);
  pid_t children[2];
  for (pid_t& child : children) {
    child = fork();
    if (child == 0) {
      FaultInjectingFileSystem own(&rig.real);
      rig.fileSystemInUse = &own;
      _exit(rig.RunAgain() == RESULT_OK ? 0 : 1);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  EXPECT_EQ(DescribeDifference(installed, SnapshotTree(rig.target)), "");
  EXPECT_FALSE(rig.BackupsLeft());
}

// Reports, through a gate, that the job found the lock taken. Each attempt
// at the lock runs under the gate's mutex, so what the test does under it
// happens before the job's next attempt.
class LockWatchingFileSystem : public FaultInjectingFileSystem {
 public:
  using FaultInjectingFileSystem::FaultInjectingFileSystem;
  ResultCode TryLockDirectory(const TextString& path, DirectoryLock* lock,
                              bool* busy) override {
    std::lock_guard<std::mutex> hold(mutex);
    ResultCode result =
        FaultInjectingFileSystem::TryLockDirectory(path, lock, busy);
    if (*busy) {
      waiting = true;
      changed.notify_all();
    }
    return result;
  }
  // Waits, at most `timeout`, until the job found the lock taken, then runs
  // `act` while the job cannot try again; false when the job never did.
  template <typename Act>
  bool WhenWaiting(std::chrono::seconds timeout, Act act) {
    std::unique_lock<std::mutex> hold(mutex);
    if (!changed.wait_for(hold, timeout, [this] { return waiting; })) {
      return false;
    }
    act();
    return true;
  }

 private:
  std::mutex mutex;
  std::condition_variable changed;
  bool waiting = false;
};

TEST(InstallLockTest, ASecondJobWaitsWithoutPostingUntilTheLockIsFree) {
  for (bool cancel : {false, true}) {
    SCOPED_TRACE(cancel ? "cancelled while waiting" : "lock released");
    JobRig rig;
    MakeMixedTree(rig.target);
    TreeSnapshot before = SnapshotTree(rig.target);
    UnpackTestKit(rig.scratch.Path(), MixedKit(), &rig.archive);
    DirectoryLock held;
    bool busy = true;
    ASSERT_EQ(held.TryLock(Text(rig.target), &busy), RESULT_OK);
    ASSERT_FALSE(busy);
    LockWatchingFileSystem watching(&rig.real);
    rig.fileSystemInUse = &watching;
    ResultCode result = RESULT_OK;
    std::thread job([&rig, &result] { result = rig.RunAgain(); });
    const bool waited =
        watching.WhenWaiting(std::chrono::seconds(30), [&] {
          EXPECT_TRUE(rig.recorder.Statuses().empty());
          EXPECT_EQ(watching.ChangeCount(), 0);
          if (cancel) {
            rig.channel.RequestCancel();
          } else {
            held.Unlock();
          }
        });
    if (!waited) {
      // The job is let go, so that the test ends with its failure.
      ADD_FAILURE() << "the job never found the directory locked";
      rig.channel.RequestCancel();
      held.Unlock();
    }
    job.join();
    if (cancel) {
      EXPECT_EQ(result, RESULT_CANCELLED);
      EXPECT_EQ(rig.Last().text, kCancelText);
      EXPECT_EQ(DescribeDifference(before, SnapshotTree(rig.target)), "");
    } else {
      EXPECT_EQ(result, RESULT_OK);
      EXPECT_EQ(ReadWholeFile(rig.target + "replace.txt"), "kit replace");
    }
    EXPECT_FALSE(rig.BackupsLeft());
  }
}

// The kept originals are deleted after the finish status has been posted,
// with the lock still held, so a job waiting for the directory never finds
// the committed transaction half deleted.
TEST(InstallLockTest, TheKeptOriginalsGoAfterTheFinishUnderTheLock) {
  JobRig rig;
  MakeMixedTree(rig.target);
  UnpackTestKit(rig.scratch.Path(), MixedKit(), &rig.archive);
  int discards = 0;
  size_t statusesBefore = 0;
  bool lockedMeanwhile = false;
  BackupDeletionWatcher discarding(&rig.real, [&](const std::string&) {
    ++discards;
    statusesBefore = rig.recorder.Statuses().size();
    bool busy = false;
    DirectoryLock other;
    EXPECT_EQ(other.TryLock(Text(rig.target), &busy), RESULT_OK);
    lockedMeanwhile = busy;
  });
  rig.fileSystemInUse = &discarding;
  ASSERT_EQ(rig.RunAgain(), RESULT_OK);
  ASSERT_EQ(discards, 1);
  EXPECT_EQ(statusesBefore, rig.recorder.Statuses().size());
  EXPECT_EQ(rig.Last().text, kFinishText);
  EXPECT_TRUE(lockedMeanwhile);
  EXPECT_FALSE(rig.BackupsLeft());
  bool busy = true;
  DirectoryLock after;
  EXPECT_EQ(after.TryLock(Text(rig.target), &busy), RESULT_OK);
  EXPECT_FALSE(busy);
}

// A real full disk while an original is kept: the template directory lies
// on a 1 MiB file system, and a linked sub-directory on another one holds a
// 2 MB original, so keeping it needs a copy that does not fit.
TEST(InstallFullDiskTest, AKeptCopyThatDoesNotFitFailsWithTheOriginalInPlace) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting needs root";
  JobRig rig;
  SmallFileSystem small(rig.scratch.Path() + "/small", "1m");
  ASSERT_TRUE(small.Mounted());
  std::string target = rig.scratch.Path() + "/small/t/";
  std::string other = rig.scratch.Path() + "/other";
  MakeDirAt(target, 0755);
  MakeDirAt(other, 0755);
  WriteFileAt(other + "/big.bin", std::string(2000000, 'o'), 0644,
              kSomeSeconds - 1);
  ASSERT_EQ(symlink(other.c_str(), (target + "big").c_str()), 0);
  TreeSnapshot before = SnapshotTree(target);
  TreeSnapshot otherBefore = SnapshotTree(other);
  rig.target = target;
  EXPECT_EQ(rig.Run({{u"a.txt", FileTimeOf(kSomeSeconds), "a"},
                     {u"big\\big.bin", FileTimeOf(kSomeSeconds), "new"}}),
            RESULT_DISK_FULL);
  EXPECT_EQ(rig.Last().text,
            ErrorText(target + "big/big.bin", IDS_ERROR_REASON_NOSPACE));
  EXPECT_EQ(DescribeDifference(before, SnapshotTree(target)), "");
  EXPECT_EQ(DescribeDifference(otherBefore, SnapshotTree(other)), "");
}

// A real full disk while originals go home: a replaced original kept by copy
// on another file system cannot be copied back because the disk filled up
// meanwhile; it stays kept, and the next run puts it back.
TEST(InstallFullDiskTest, ARestoreOnAFullDiskIsFinishedByTheNextRun) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting needs root";
  JobRig rig;
  SmallFileSystem small(rig.scratch.Path() + "/small", "1m");
  ASSERT_TRUE(small.Mounted());
  std::string smallDir = rig.scratch.Path() + "/small/s";
  MakeDirAt(smallDir, 0755);
  WriteFileAt(smallDir + "/a.bin", std::string(400000, 'o'), 0644,
              kSomeSeconds - 1);
  ASSERT_EQ(symlink(smallDir.c_str(), (rig.target + "s").c_str()), 0);
  TreeSnapshot before = SnapshotTree(rig.target);
  TreeSnapshot smallBefore = SnapshotTree(smallDir);

  // The second entry's rename fails after a.bin took its new content and
  // the small file system filled up.
  struct FillingFileSystem : FaultInjectingFileSystem {
    using FaultInjectingFileSystem::FaultInjectingFileSystem;
    std::string filler;
    ResultCode RenamePath(const TextString& source,
                          const TextString& destination) override {
      if (Narrow(destination).find("z.txt") == std::string::npos) {
        return FaultInjectingFileSystem::RenamePath(source, destination);
      }
      FILE* file = fopen(filler.c_str(), "wb");
      std::string block(4096, 'f');
      while (file != nullptr && fwrite(block.data(), 1, block.size(), file) ==
                                    block.size() &&
             fflush(file) == 0) {
      }
      if (file != nullptr) fclose(file);
      return RESULT_BAD_PARAMETER;
    }
  } filling(&rig.real);
  filling.filler = rig.scratch.Path() + "/small/filler";
  rig.fileSystemInUse = &filling;
  EXPECT_EQ(rig.Run({{u"s\\a.bin", FileTimeOf(kSomeSeconds),
                      std::string(400000, 'n')},
                     {u"z.txt", FileTimeOf(kSomeSeconds), "z"}}),
            RESULT_BAD_PARAMETER);
  EXPECT_EQ(filling.CountOf("copy"), 2);
  // The new content stays whole until the original can go home.
  EXPECT_EQ(ReadWholeFile(smallDir + "/a.bin"), std::string(400000, 'n'));
  EXPECT_TRUE(rig.BackupsLeft());

  ASSERT_EQ(unlink(filling.filler.c_str()), 0);
  EXPECT_EQ(InstallTransaction::RecoverAbandoned(&rig.real, Text(rig.target)).code,
            RESULT_OK);
  EXPECT_EQ(DescribeDifference(before, SnapshotTree(rig.target)), "");
  EXPECT_EQ(DescribeDifference(smallBefore, SnapshotTree(smallDir)), "");
  EXPECT_FALSE(rig.BackupsLeft());
}

}  // namespace
