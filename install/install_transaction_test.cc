#include "install/install_transaction.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/fs_calls.h"
#include "install/fault_injecting_file_system.h"
#include "install/install_file_system.h"
#include "install/install_test_support.h"

namespace {

using namespace std::string_literals;

class TransactionTest : public ::testing::Test {
 protected:
  TransactionTest() : target(scratch.Path() + "/target/"), faults(&real) {
    MakeDirAt(target, 0755);
    WriteFileAt(target + "a.txt", "old a", 0604, kSomeSeconds - 10);
    MakeDirAt(target + "sub", 0750);
    WriteFileAt(target + "sub/b.txt", "old b", 0640, kSomeSeconds - 20);
    before = SnapshotTree(target);
  }

  // Writes `content` as the new file through the transaction.
  ResultCode Put(InstallTransaction* transaction, const std::string& relative,
                 const std::string& content) {
    TextString failed;
    PathInfo current;
    QueryPathInfo(Text(target + relative), false, &current);
    return transaction->WriteFile(
        Text(relative), current,
        [&content](const TextString& temporary) {
          WriteFileAt(Narrow(temporary), content, 0600, kSomeSeconds + 7);
          return RESULT_OK;
        },
        &failed);
  }

  std::string Difference() {
    return DescribeDifference(before, SnapshotTree(target));
  }
  bool Leftovers() { return !NamesStartingWith(target, ".k7stp").empty(); }

  ScratchDirectory scratch;
  std::string target;
  RealInstallFileSystem real;
  FaultInjectingFileSystem faults;
  TreeSnapshot before;
};

TEST_F(TransactionTest, BackupDirectoryTakesTheFirstFreeNamePrivately) {
  MakeDirAt(target + ".k7stp0", 0755);
  WriteFileAt(target + ".k7stp1", "", 0600, 0);
  ASSERT_EQ(symlink("/nonexistent", (target + ".k7stp2").c_str()), 0);
  InstallTransaction transaction(&real);
  ASSERT_EQ(transaction.Begin(Text(target), {u".k7stp3"}), RESULT_OK);
  EXPECT_EQ(Narrow(transaction.BackupDir()), target + ".k7stp4/");
  EXPECT_EQ(ModeOf(target + ".k7stp4"), 0700u);
  EXPECT_EQ(transaction.Commit(), RESULT_OK);
  transaction.DiscardBackups();
  EXPECT_FALSE(PathExists(target + ".k7stp4"));
  EXPECT_TRUE(PathExists(target + ".k7stp0"));
}

TEST_F(TransactionTest, FailedBeginLeavesNothing) {
  faults.FailVerb("journal", RESULT_DISK_FULL);
  InstallTransaction transaction(&faults);
  EXPECT_EQ(transaction.Begin(Text(target), {}), RESULT_DISK_FULL);
  EXPECT_EQ(transaction.Rollback(), RESULT_OK);
  EXPECT_EQ(Difference(), "");
}

// Also where the file system cannot swap two names, which the replacement
// then does by a rename.
TEST_F(TransactionTest, ReplacedFilesKeepTheirModeAndComeBackExactly) {
  struct stat original;
  ASSERT_EQ(stat((target + "a.txt").c_str(), &original), 0);
  for (bool exchange : {true, false}) {
    SCOPED_TRACE(exchange ? "names swapped" : "renamed over");
    FaultInjectingFileSystem fileSystem(&real);
    if (!exchange) fileSystem.FailVerb("exchange", RESULT_BAD_PARAMETER);
    InstallTransaction transaction(&fileSystem);
    ASSERT_EQ(transaction.Begin(Text(target), {}), RESULT_OK);
    TextString failed;
    ASSERT_EQ(transaction.MakeDirectories(u"n1/n2", &failed), RESULT_OK);
    ASSERT_EQ(Put(&transaction, "a.txt", "new a"), RESULT_OK);
    ASSERT_EQ(Put(&transaction, "sub/b.txt", "new b"), RESULT_OK);
    ASSERT_EQ(Put(&transaction, "sub/c.txt", "new c"), RESULT_OK);
    ASSERT_EQ(Put(&transaction, "n1/n2/d.txt", "new d"), RESULT_OK);
    EXPECT_EQ(fileSystem.CountOf("exchange"), 2);
    EXPECT_EQ(ReadWholeFile(target + "a.txt"), "new a");
    EXPECT_EQ(ModeOf(target + "a.txt"), 0604u);
    EXPECT_EQ(ModeOf(target + "sub/b.txt"), 0640u);
    // The original is kept by its only other name, not by a copy, and no
    // temporary name is left over.
    struct stat kept;
    ASSERT_EQ(
        stat((Narrow(transaction.BackupDir()) + "b/a.txt").c_str(), &kept), 0);
    EXPECT_EQ(kept.st_ino, original.st_ino);
    EXPECT_EQ(kept.st_nlink, 1u);
    EXPECT_EQ(ReadWholeFile(Narrow(transaction.BackupDir()) + "b/a.txt"),
              "old a");
    EXPECT_EQ(NamesStartingWith(target, ".k7stp0-"),
              std::vector<std::string>{});
    EXPECT_EQ(NamesStartingWith(target + "sub/", ".k7stp0-"),
              std::vector<std::string>{});

    EXPECT_EQ(transaction.Rollback(), RESULT_OK);
    EXPECT_EQ(Difference(), "");
  }
}

TEST_F(TransactionTest, TheSameTargetTwiceIsKeptOnce) {
  InstallTransaction transaction(&real);
  ASSERT_EQ(transaction.Begin(Text(target), {}), RESULT_OK);
  ASSERT_EQ(Put(&transaction, "a.txt", "first"), RESULT_OK);
  ASSERT_EQ(Put(&transaction, "a.txt", "second"), RESULT_OK);
  ASSERT_EQ(Put(&transaction, "new.txt", "first"), RESULT_OK);
  ASSERT_EQ(Put(&transaction, "new.txt", "second"), RESULT_OK);
  EXPECT_EQ(ReadWholeFile(target + "a.txt"), "second");
  EXPECT_EQ(transaction.Rollback(), RESULT_OK);
  EXPECT_EQ(Difference(), "");
}

TEST_F(TransactionTest, CommitKeepsTheNewFilesAndLeavesNothing) {
  InstallTransaction transaction(&faults);
  ASSERT_EQ(transaction.Begin(Text(target), {}), RESULT_OK);
  ASSERT_EQ(Put(&transaction, "a.txt", "new a"), RESULT_OK);
  ASSERT_EQ(Put(&transaction, "sub/c.txt", "new c"), RESULT_OK);
  EXPECT_EQ(transaction.Commit(), RESULT_OK);
  EXPECT_EQ(faults.CountOf("syncfs"), 1);
  EXPECT_EQ(ReadWholeFile(target + "a.txt"), "new a");
  EXPECT_EQ(ReadWholeFile(target + "sub/c.txt"), "new c");
  // The originals stay until they are discarded, and a rollback after the
  // commit keeps the new files.
  EXPECT_EQ(ReadWholeFile(target + ".k7stp0/b/a.txt"), "old a");
  EXPECT_EQ(transaction.Rollback(), RESULT_OK);
  EXPECT_EQ(ReadWholeFile(target + "a.txt"), "new a");
  transaction.DiscardBackups();
  EXPECT_FALSE(Leftovers());
  EXPECT_EQ(transaction.Rollback(), RESULT_OK);
  EXPECT_EQ(ReadWholeFile(target + "a.txt"), "new a");
}

// A file system whose backup tree lies on another device: links into it and
// renames out of it are refused as between file systems.
class OtherDeviceFileSystem : public FaultInjectingFileSystem {
 public:
  using FaultInjectingFileSystem::FaultInjectingFileSystem;
  ResultCode LinkPath(const TextString& existing, const TextString&) override {
    FaultInjectingFileSystem::LinkPath(existing, TextString(u"/nonexistent/x"));
    return RESULT_NOT_SAME_DEVICE;
  }
  ResultCode RenamePath(const TextString& source,
                        const TextString& destination) override {
    if (Narrow(source).find("/b/") != std::string::npos) {
      return RESULT_NOT_SAME_DEVICE;
    }
    return FaultInjectingFileSystem::RenamePath(source, destination);
  }
};

TEST_F(TransactionTest, AcrossFileSystemsOriginalsAreCopiedAndCopiedBack) {
  // Files of the user's under the names of a restore's temporaries.
  WriteFileAt(target + "a.txt.k7stp-restore", "theirs", 0644, kSomeSeconds);
  WriteFileAt(target + "sub/.k7stp0-r0", "theirs", 0644, kSomeSeconds);
  before = SnapshotTree(target);
  OtherDeviceFileSystem other(&real);
  InstallTransaction transaction(&other);
  ASSERT_EQ(transaction.Begin(Text(target), {}), RESULT_OK);
  ASSERT_EQ(Put(&transaction, "a.txt", "new a"), RESULT_OK);
  ASSERT_EQ(Put(&transaction, "sub/b.txt", "new b"), RESULT_OK);
  EXPECT_EQ(other.CountOf("copy"), 2);
  EXPECT_EQ(transaction.Rollback(), RESULT_OK);
  EXPECT_EQ(other.CountOf("copy"), 4);
  EXPECT_EQ(Difference(), "");
}

TEST_F(TransactionTest, AFailedCopyKeepsNothingPartialAndTheOriginalInPlace) {
  OtherDeviceFileSystem other(&real);
  other.FailVerb("copy", RESULT_DISK_FULL);
  InstallTransaction transaction(&other);
  ASSERT_EQ(transaction.Begin(Text(target), {}), RESULT_OK);
  TextString failed;
  PathInfo current;
  QueryPathInfo(Text(target + "a.txt"), false, &current);
  EXPECT_EQ(transaction.WriteFile(
                u"a.txt", current,
                [](const TextString&) {
                  ADD_FAILURE() << "written before the original was kept";
                  return RESULT_OK;
                },
                &failed),
            RESULT_DISK_FULL);
  EXPECT_EQ(Narrow(failed), target + "a.txt");
  EXPECT_FALSE(PathExists(Narrow(transaction.BackupDir()) + "copying"));
  EXPECT_EQ(transaction.Rollback(), RESULT_OK);
  EXPECT_EQ(Difference(), "");
}

TEST_F(TransactionTest, RestoreOnAFullDiskKeepsTheBackupForTheNextRun) {
  OtherDeviceFileSystem other(&real);
  InstallTransaction transaction(&other);
  ASSERT_EQ(transaction.Begin(Text(target), {}), RESULT_OK);
  ASSERT_EQ(Put(&transaction, "a.txt", "new a"), RESULT_OK);
  ASSERT_EQ(Put(&transaction, "new.txt", "new"), RESULT_OK);
  // Copying the original home finds the disk full: it stays kept.
  other.FailVerb("copy", RESULT_DISK_FULL);
  EXPECT_EQ(transaction.Rollback(), RESULT_DISK_FULL);
  EXPECT_FALSE(PathExists(target + "new.txt"));
  EXPECT_EQ(ReadWholeFile(Narrow(transaction.BackupDir()) + "b/a.txt"),
            "old a");
  // The next run, with room again, finishes the rollback.
  EXPECT_EQ(InstallTransaction::RecoverAbandoned(&real, Text(target)),
            RESULT_OK);
  EXPECT_EQ(Difference(), "");
}

// Another process takes the name of a restore's temporary between the check
// and the copy: the copy fails, and neither this rollback nor the next run's
// recovery may delete that process's file.
TEST_F(TransactionTest, ARestoreTemporaryNameTakenMeanwhileIsNotRemoved) {
  struct Racing : OtherDeviceFileSystem {
    using OtherDeviceFileSystem::OtherDeviceFileSystem;
    ResultCode CopyFile(const TextString& source,
                        const TextString& destination) override {
      if (taken.empty() && Narrow(destination).find("-r") != std::string::npos) {
        taken = Narrow(destination);
        WriteFileAt(taken, "theirs", 0644, kSomeSeconds);
      }
      return OtherDeviceFileSystem::CopyFile(source, destination);
    }
    std::string taken;
  } racing(&real);
  InstallTransaction transaction(&racing);
  ASSERT_EQ(transaction.Begin(Text(target), {}), RESULT_OK);
  ASSERT_EQ(Put(&transaction, "a.txt", "new a"), RESULT_OK);
  EXPECT_EQ(transaction.Rollback(), RESULT_ALREADY_EXISTS);
  ASSERT_FALSE(racing.taken.empty());
  EXPECT_EQ(InstallTransaction::RecoverAbandoned(&real, Text(target)),
            RESULT_OK);
  EXPECT_EQ(ReadWholeFile(racing.taken), "theirs");
  ASSERT_EQ(unlink(racing.taken.c_str()), 0);
  EXPECT_EQ(Difference(), "");
}

// Writing the commit record commits: a journal flush that fails afterwards
// leaves the installation (the backups stay for the next run), never a
// rollback that could be cut short with the commit record on disk.
TEST_F(TransactionTest, AFailedFlushOfTheCommitRecordStillCommits) {
  faults.FailVerb("journal-sync", RESULT_WRITE_PROTECTED);
  InstallTransaction transaction(&faults);
  ASSERT_EQ(transaction.Begin(Text(target), {}), RESULT_OK);
  ASSERT_EQ(Put(&transaction, "a.txt", "new a"), RESULT_OK);
  ASSERT_EQ(Put(&transaction, "new.txt", "new"), RESULT_OK);
  // The tree without the backup directory.
  auto withoutBackups = [this] {
    TreeSnapshot tree = SnapshotTree(target);
    tree.erase(tree.lower_bound(".k7stp"), tree.lower_bound(".k7stq"));
    return tree;
  };
  const TreeSnapshot installed = withoutBackups();
  EXPECT_EQ(transaction.Commit(), RESULT_OK);
  EXPECT_EQ(transaction.Rollback(), RESULT_OK);
  transaction.DiscardBackups();
  EXPECT_EQ(DescribeDifference(installed, withoutBackups()), "");
  EXPECT_EQ(ReadWholeFile(target + ".k7stp0/b/a.txt"), "old a");
  EXPECT_EQ(InstallTransaction::RecoverAbandoned(&real, Text(target)),
            RESULT_OK);
  EXPECT_EQ(DescribeDifference(installed, SnapshotTree(target)), "");
}

// Writing the commit record fails after its kind byte reached the file.
// The rollback that follows appends records of its own; neither they nor a
// later recovery may read the piece as a commit, which would delete the
// originals the rollback could not yet put back.
TEST_F(TransactionTest, ACommitRecordCutShortIsNeverReadAsACommit) {
  struct TornCommit : OtherDeviceFileSystem {
    using OtherDeviceFileSystem::OtherDeviceFileSystem;
    ResultCode AppendJournal(FileHandle handle,
                             const NarrowString& bytes) override {
      if (bytes.Length() == 2 && bytes.CStr()[0] == 'C') {
        OtherDeviceFileSystem::AppendJournal(handle, NarrowString("C", 1));
        return RESULT_DISK_FULL;
      }
      return OtherDeviceFileSystem::AppendJournal(handle, bytes);
    }
  } torn(&real);
  InstallTransaction transaction(&torn);
  ASSERT_EQ(transaction.Begin(Text(target), {}), RESULT_OK);
  ASSERT_EQ(Put(&transaction, "a.txt", "new a"), RESULT_OK);
  ASSERT_EQ(Put(&transaction, "new.txt", "new"), RESULT_OK);
  EXPECT_EQ(transaction.Commit(), RESULT_DISK_FULL);
  // Copying the original home fails after its temporary was journaled.
  torn.FailVerb("copy", RESULT_DISK_FULL);
  EXPECT_EQ(transaction.Rollback(), RESULT_DISK_FULL);
  EXPECT_EQ(InstallTransaction::RecoverAbandoned(&real, Text(target)),
            RESULT_OK);
  EXPECT_EQ(Difference(), "");
}

// Journals as a crash or a failed append leaves them: each is undone, with
// a record cut short ignored however the next records were appended to it.
TEST_F(TransactionTest, RecoveryReadsEveryJournalEndingAsNotCommitted) {
  const std::string head = "k7stp journal 1\0Fnew.txt\0"s;
  for (const std::string& tail :
       {"C"s, "C/\0"s, "C/\0Tsub/.k7stp0-r0\0"s, "Tsub/x"s}) {
    SCOPED_TRACE(tail);
    MakeDirAt(target + ".k7stp0", 0700);
    MakeDirAt(target + ".k7stp0/b", 0700);
    WriteFileAt(target + ".k7stp0/journal", head + tail, 0600, 0);
    ASSERT_EQ(rename((target + "a.txt").c_str(),
                     (target + ".k7stp0/b/a.txt").c_str()),
              0);
    WriteFileAt(target + "a.txt", "new a", 0604, kSomeSeconds);
    WriteFileAt(target + "new.txt", "new", 0600, kSomeSeconds);
    EXPECT_EQ(InstallTransaction::RecoverAbandoned(&real, Text(target)),
              RESULT_OK);
    EXPECT_EQ(Difference(), "");
  }
}

TEST_F(TransactionTest, RecoveryUndoesAnAbandonedTransactionOnly) {
  {
    InstallTransaction abandoned(&real);
    ASSERT_EQ(abandoned.Begin(Text(target), {}), RESULT_OK);
    TextString failed;
    ASSERT_EQ(abandoned.MakeDirectories(u"n1/n2", &failed), RESULT_OK);
    ASSERT_EQ(Put(&abandoned, "n1/n2/d.txt", "new d"), RESULT_OK);
    ASSERT_EQ(Put(&abandoned, "a.txt", "new a"), RESULT_OK);
  }
  {
    InstallTransaction committed(&real);
    ASSERT_EQ(committed.Begin(Text(target), {}), RESULT_OK);
    ASSERT_EQ(Put(&committed, "sub/b.txt", "new b"), RESULT_OK);
    ASSERT_EQ(committed.Commit(), RESULT_OK);
  }
  // A committed transaction whose clean-up was cut short, an empty backup
  // directory and a directory of someone else's under a matching name.
  MakeDirAt(target + ".k7stp5", 0700);
  WriteFileAt(target + ".k7stp5/journal",
              std::string("k7stp journal 1\0Fsub/b.txt\0C\0", 29), 0600, 0);
  WriteFileAt(target + ".k7stp5/b", "stale", 0600, 0);
  MakeDirAt(target + ".k7stp6", 0700);
  MakeDirAt(target + ".k7stp7", 0755);
  WriteFileAt(target + ".k7stp7/journal", "theirs", 0644, 0);
  // Empty directories of the user's that merely begin like ours.
  MakeDirAt(target + ".k7stpcache", 0755);
  MakeDirAt(target + ".k7stp", 0755);
  MakeDirAt(target + ".k7stp8x", 0755);
  TreeSnapshot installed = SnapshotTree(target);

  EXPECT_EQ(InstallTransaction::RecoverAbandoned(&real, Text(target)),
            RESULT_OK);
  TreeSnapshot expected = before;
  expected.erase("sub/b.txt");
  for (const char* kept :
       {"sub/b.txt", ".k7stp7", ".k7stp7/journal", ".k7stpcache", ".k7stp",
        ".k7stp8x"}) {
    expected[kept] = installed[kept];
  }
  EXPECT_EQ(DescribeDifference(expected, SnapshotTree(target)), "");
}

}  // namespace
