#include "install/install_transaction.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "install/fault_injecting_file_system.h"
#include "install/install_file_system.h"
#include "install/install_test_support.h"

namespace {

class TransactionTest : public ::testing::Test {
 protected:
  TransactionTest()
      : tmp(scratch.Path() + "/tmp"),
        target(scratch.Path() + "/target/"),
        fileSystem(&real),
        transactions(&fileSystem) {
    MakeDirAt(tmp, 0755);
    MakeDirAt(target, 0755);
    tempDirOverride =
        std::make_unique<ScopedEnvironment>("TMPDIR", tmp.c_str());
  }

  std::vector<std::string> Recorded() const {
    std::vector<std::string> dirs;
    for (const TextString& dir : transactions.Innermost().createdDirs) {
      dirs.push_back(Narrow(dir));
    }
    return dirs;
  }
  std::string BackupDir() const {
    return Narrow(transactions.Innermost().backupDir);
  }

  ScratchDirectory scratch;
  std::string tmp;
  std::string target;
  std::unique_ptr<ScopedEnvironment> tempDirOverride;
  RealInstallFileSystem real;
  FaultInjectingFileSystem fileSystem;
  TransactionStack transactions;
};

TEST_F(TransactionTest, BackupDirectoryTakesTheFirstFreeNamePrivately) {
  struct Case {
    const char* what;
    void (*prepare)(const std::string& tmp);
    const char* expected;
  };
  const Case cases[] = {
      {"nothing taken", [](const std::string&) {}, "k7stp0"},
      {"file k7stp0",
       [](const std::string& t) { WriteFileAt(t + "/k7stp0", "x", 0644, 0); },
       "k7stp1"},
      {"directory k7stp0",
       [](const std::string& t) { MakeDirAt(t + "/k7stp0", 0777); }, "k7stp1"},
      {"dangling link k7stp0",
       [](const std::string& t) {
         ASSERT_EQ(symlink("/nonexistent/x", (t + "/k7stp0").c_str()), 0);
       },
       "k7stp1"},
      {"k7stp0 and k7stp1",
       [](const std::string& t) {
         MakeDirAt(t + "/k7stp0", 0700);
         WriteFileAt(t + "/k7stp1", "", 0600, 0);
       },
       "k7stp2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDirectory tmpDir;
    ScopedEnvironment override("TMPDIR", tmpDir.Path().c_str());
    c.prepare(tmpDir.Path());
    TransactionStack stack(&real);
    ASSERT_EQ(stack.BeginTransaction(Text(target)), RESULT_OK);
    std::string expected = tmpDir.Path() + "/" + c.expected + "/";
    EXPECT_EQ(Narrow(stack.Innermost().backupDir), expected);
    EXPECT_EQ(ModeOf(expected), 0700u);
    EXPECT_TRUE(stack.Innermost().createdDirs.empty());
    stack.CommitTransaction();
    EXPECT_FALSE(PathExists(expected));
  }
}

TEST_F(TransactionTest, EmptyTargetHasNoBackupTree) {
  ASSERT_EQ(transactions.BeginTransaction(u""), RESULT_OK);
  EXPECT_TRUE(transactions.Innermost().backupDir.Empty());
  EXPECT_TRUE(NamesStartingWith(tmp, "k7stp").empty());
  EXPECT_EQ(transactions.RollbackTransaction(RESULT_BAD_DATA), RESULT_BAD_DATA);
}

TEST_F(TransactionTest, FailedBackupDirectoryCreationLeavesNoBackupToDelete) {
  // A name that exists but is not ours must never be deleted by a rollback.
  MakeDirAt(tmp + "/k7stp0", 0755);
  WriteFileAt(tmp + "/k7stp0/theirs", "x", 0644, kSomeSeconds);
  fileSystem.FailAt(2, RESULT_BAD_PARAMETER);
  EXPECT_EQ(transactions.BeginTransaction(Text(target)), RESULT_BAD_PARAMETER);
  EXPECT_TRUE(transactions.Innermost().backupDir.Empty());
  transactions.RollbackTransaction(RESULT_BAD_PARAMETER);
  EXPECT_TRUE(PathExists(tmp + "/k7stp0/theirs"));
}

TEST_F(TransactionTest, CreatingDirectoriesRecordsNewLevelsOuterFirst) {
  ASSERT_EQ(transactions.BeginTransaction(Text(target)), RESULT_OK);
  MakeDirAt(target + "old", 0750);
  WriteFileAt(target + "old/keep.txt", "keep", 0640, kSomeSeconds);

  EXPECT_EQ(transactions.CreateDirectoryRecorded(Text(target + "old")),
            RESULT_OK);
  EXPECT_EQ(transactions.CreateDirectoryRecorded(u"/"), RESULT_OK);
  EXPECT_TRUE(Recorded().empty());

  EXPECT_EQ(transactions.CreateDirectoryRecorded(Text(target + "old/a/b")),
            RESULT_OK);
  EXPECT_EQ(Recorded(),
            (std::vector<std::string>{target + "old/a", target + "old/a/b"}));
  EXPECT_TRUE(transactions.IsCreatedDirectory(Text(target + "old/a/b")));
  EXPECT_FALSE(transactions.IsCreatedDirectory(Text(target + "old")));

  EXPECT_EQ(transactions.CreateDirectoryRecorded(Text(target + "new/")),
            RESULT_OK);
  EXPECT_EQ(Recorded().back(), target + "new/");

  EXPECT_EQ(transactions.CreateDirectoryPlain(Text(target + "plain/x")),
            RESULT_OK);
  EXPECT_TRUE(PathExists(target + "plain/x"));
  EXPECT_EQ(Recorded().size(), 3u);

  transactions.RollbackTransaction(RESULT_BAD_DATA);
  EXPECT_FALSE(PathExists(target + "old/a"));
  EXPECT_FALSE(PathExists(target + "new"));
  EXPECT_EQ(ReadWholeFile(target + "old/keep.txt"), "keep");
  EXPECT_EQ(ModeOf(target + "old"), 0750u);
}

TEST_F(TransactionTest, DirectoryWithoutDerivableParentGivesPathNotFound) {
  ASSERT_EQ(transactions.BeginTransaction(Text(target)), RESULT_OK);
  const char* paths[] = {"nodir", "c:/x", ""};
  for (const char* path : paths) {
    SCOPED_TRACE(path);
    fileSystem.FailAt(fileSystem.ChangeCount() + 1, RESULT_NOT_FOUND);
    EXPECT_EQ(transactions.CreateDirectoryRecorded(Text(path)),
              RESULT_PATH_NOT_FOUND);
  }
  EXPECT_TRUE(Recorded().empty());
}

TEST_F(TransactionTest, FailedCreationIsRetriedAfterItsParentAndReported) {
  ASSERT_EQ(transactions.BeginTransaction(Text(target)), RESULT_OK);
  fileSystem.FailAt(fileSystem.ChangeCount() + 1, RESULT_NOT_FOUND);
  EXPECT_EQ(transactions.CreateDirectoryRecorded(Text(target + "a/b")),
            RESULT_NOT_FOUND);
  // The parent was created on the way and is recorded, so a rollback
  // removes it.
  EXPECT_EQ(Recorded(), std::vector<std::string>{target + "a"});
  transactions.RollbackTransaction(RESULT_NOT_FOUND);
  EXPECT_FALSE(PathExists(target + "a"));
}

TEST_F(TransactionTest, BackupKeepsTheRelativePath) {
  ASSERT_EQ(transactions.BeginTransaction(Text(target)), RESULT_OK);
  MakeDirAt(target + "x", 0755);
  MakeDirAt(target + "x/y", 0755);
  WriteFileAt(target + "x/y/f.txt", "old", 0604, kSomeSeconds);

  EXPECT_EQ(transactions.BackupFile(Text(target + "x/y/f.txt")), RESULT_OK);
  EXPECT_FALSE(PathExists(target + "x/y/f.txt"));
  EXPECT_EQ(ReadWholeFile(BackupDir() + "x/y/f.txt"), "old");
  EXPECT_EQ(ModificationSeconds(BackupDir() + "x/y/f.txt"), kSomeSeconds);
  EXPECT_TRUE(Recorded().empty());

  int moves = fileSystem.MoveCount();
  EXPECT_EQ(transactions.BackupFile(Text(target + "m/n/missing.txt")),
            RESULT_NOT_FOUND);
  EXPECT_EQ(fileSystem.MoveCount(), moves + 1);
  EXPECT_TRUE(PathExists(BackupDir() + "m/n"));
  EXPECT_FALSE(PathExists(BackupDir() + "m/n/missing.txt"));
  EXPECT_TRUE(Recorded().empty());
}

TEST_F(TransactionTest, RollbackPutsReplacedFilesBackExactly) {
  MakeDirAt(target + "sub", 0711);
  WriteFileAt(target + "a.txt", "old a", 0604, kSomeSeconds);
  WriteFileAt(target + "sub/b.txt", "old b", 0640, kSomeSeconds + 7);
  WriteFileAt(target + "untouched.txt", "same", 0644, kSomeSeconds + 9);
  ASSERT_EQ(symlink("../elsewhere", (target + "link").c_str()), 0);
  TreeSnapshot before = SnapshotTree(target);

  ASSERT_EQ(transactions.BeginTransaction(Text(target)), RESULT_OK);
  for (const char* name : {"a.txt", "sub/b.txt", "link"}) {
    ASSERT_EQ(transactions.BackupFile(Text(target + name)), RESULT_OK) << name;
    WriteFileAt(target + name, "new", 0600, kSomeSeconds + 100);
  }
  EXPECT_EQ(transactions.RollbackTransaction(RESULT_BAD_DATA), RESULT_BAD_DATA);

  EXPECT_EQ(DescribeDifference(before, SnapshotTree(target)), "");
  EXPECT_TRUE(NamesStartingWith(tmp, "k7stp").empty());
}

TEST_F(TransactionTest, CommitDeletesTheBackupTreeAndKeepsInstalledFiles) {
  WriteFileAt(target + "a.txt", "old", 0644, kSomeSeconds);
  ASSERT_EQ(transactions.BeginTransaction(Text(target)), RESULT_OK);
  ASSERT_EQ(transactions.BackupFile(Text(target + "a.txt")), RESULT_OK);
  ASSERT_EQ(transactions.CreateDirectoryRecorded(Text(target + "n")),
            RESULT_OK);
  WriteFileAt(target + "a.txt", "new", 0644, kSomeSeconds);
  EXPECT_EQ(transactions.CommitTransaction(), RESULT_OK);
  EXPECT_TRUE(NamesStartingWith(tmp, "k7stp").empty());
  EXPECT_EQ(ReadWholeFile(target + "a.txt"), "new");
  EXPECT_TRUE(PathExists(target + "n"));
}

TEST_F(TransactionTest, FailedRestoreKeepsTheBackupOfThatFile) {
  WriteFileAt(target + "a.txt", "old a", 0644, kSomeSeconds);
  WriteFileAt(target + "b.txt", "old b", 0644, kSomeSeconds);
  ASSERT_EQ(transactions.BeginTransaction(Text(target)), RESULT_OK);
  ASSERT_EQ(transactions.BackupFile(Text(target + "a.txt")), RESULT_OK);
  ASSERT_EQ(transactions.BackupFile(Text(target + "b.txt")), RESULT_OK);
  WriteFileAt(target + "a.txt", "new", 0644, kSomeSeconds);
  WriteFileAt(target + "b.txt", "new", 0644, kSomeSeconds);
  std::string backup = BackupDir();

  // The first move home fails, whichever file the listing gives first.
  fileSystem.FailAt(fileSystem.ChangeCount() + 1, RESULT_NOT_FOUND);
  transactions.RollbackTransaction(RESULT_BAD_DATA);

  ASSERT_TRUE(PathExists(backup));
  std::vector<std::string> kept = NamesStartingWith(backup, "");
  std::vector<std::string> keptFiles;
  for (const std::string& name : kept) {
    if (name != "." && name != "..") keptFiles.push_back(name);
  }
  ASSERT_EQ(keptFiles.size(), 1u);
  std::string lost = keptFiles[0];
  std::string restored = lost == "a.txt" ? "b.txt" : "a.txt";
  EXPECT_EQ(ReadWholeFile(backup + lost), "old " + lost.substr(0, 1));
  EXPECT_EQ(ReadWholeFile(target + restored), "old " + restored.substr(0, 1));
}

TEST_F(TransactionTest, DeleteTreeRemovesLinksNotWhatTheyPointTo) {
  MakeDirAt(target + "outside", 0755);
  WriteFileAt(target + "outside/precious", "p", 0644, kSomeSeconds);
  MakeDirAt(target + "doomed", 0755);
  MakeDirAt(target + "doomed/inner", 0755);
  WriteFileAt(target + "doomed/inner/f", "f", 0644, kSomeSeconds);
  ASSERT_EQ(symlink("../outside", (target + "doomed/inner/link").c_str()), 0);

  EXPECT_EQ(transactions.DeleteTree(Text(target + "doomed")), RESULT_OK);
  EXPECT_FALSE(PathExists(target + "doomed"));
  EXPECT_EQ(ReadWholeFile(target + "outside/precious"), "p");

  TreeSnapshot before = SnapshotTree(target);
  EXPECT_EQ(transactions.DeleteTree(Text(target + "nothing/here")), RESULT_OK);
  EXPECT_EQ(transactions.DeleteTree(u""), RESULT_OK);
  EXPECT_EQ(DescribeDifference(before, SnapshotTree(target)), "");
}

}  // namespace
