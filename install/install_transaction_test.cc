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

// Writes `content` as the new file through the transaction.
ResultCode Put(InstallTransaction* transaction, const std::string& relative,
               const std::string& content) {
  TextString failed;
  return transaction->WriteFile(
      Text(relative),
      [&content](const TextString& temporary) {
        WriteFileAt(Narrow(temporary), content, 0600, kSomeSeconds + 7);
        return RESULT_OK;
      },
      &failed);
}

class TransactionTest : public ::testing::Test {
 protected:
  TransactionTest() : target(scratch.Path() + "/target/"), faults(&real) {
    MakeDirAt(target, 0755);
    WriteFileAt(target + "a.txt", "old a", 0604, kSomeSeconds - 10);
    MakeDirAt(target + "sub", 0750);
    WriteFileAt(target + "sub/b.txt", "old b", 0640, kSomeSeconds - 20);
    before = SnapshotTree(target);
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

TEST_F(TransactionTest, ReplacedFilesKeepTheirModeAndComeBackExactly) {
  InstallTransaction transaction(&real);
  ASSERT_EQ(transaction.Begin(Text(target), {}), RESULT_OK);
  TextString failed;
  ASSERT_EQ(transaction.MakeDirectories(u"n1/n2", &failed), RESULT_OK);
  ASSERT_EQ(Put(&transaction, "a.txt", "new a"), RESULT_OK);
  ASSERT_EQ(Put(&transaction, "sub/b.txt", "new b"), RESULT_OK);
  ASSERT_EQ(Put(&transaction, "sub/c.txt", "new c"), RESULT_OK);
  ASSERT_EQ(Put(&transaction, "n1/n2/d.txt", "new d"), RESULT_OK);
  EXPECT_EQ(ReadWholeFile(target + "a.txt"), "new a");
  EXPECT_EQ(ModeOf(target + "a.txt"), 0604u);
  EXPECT_EQ(ModeOf(target + "sub/b.txt"), 0640u);
  // The original is kept by a second name, not by a copy.
  struct stat kept;
  ASSERT_EQ(stat((Narrow(transaction.BackupDir()) + "b/a.txt").c_str(), &kept),
            0);
  EXPECT_EQ(ReadWholeFile(Narrow(transaction.BackupDir()) + "b/a.txt"),
            "old a");

  EXPECT_EQ(transaction.Rollback(), RESULT_OK);
  EXPECT_EQ(Difference(), "");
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
  EXPECT_EQ(transaction.WriteFile(
                u"a.txt",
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
  TreeSnapshot installed = SnapshotTree(target);

  EXPECT_EQ(InstallTransaction::RecoverAbandoned(&real, Text(target)),
            RESULT_OK);
  TreeSnapshot expected = before;
  expected.erase("sub/b.txt");
  for (const char* kept :
       {"sub/b.txt", ".k7stp7", ".k7stp7/journal"}) {
    expected[kept] = installed[kept];
  }
  EXPECT_EQ(DescribeDifference(expected, SnapshotTree(target)), "");
}

}  // namespace
