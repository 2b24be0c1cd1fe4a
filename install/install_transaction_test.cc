#include "install/install_transaction.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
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

  struct Put {
    std::string relative;
    std::string content;
  };
  // Runs the first phase for `files` through the begun `transaction`: the
  // plan (new directories `dirs` first), the new directories, the kept
  // originals and the temporaries, synced; then, with `apply`, the renames.
  // Returns the first failure's code.
  ResultCode Write(InstallTransaction* transaction,
                   const std::vector<std::string>& dirs,
                   const std::vector<Put>& files, bool apply = true) {
    std::vector<JournalRecord> plan;
    for (const std::string& dir : dirs) {
      plan.push_back({JournalRecord::kNewDirectory, Text(dir)});
    }
    std::vector<TextString> temporaries;
    std::set<std::string> seen;
    std::vector<bool> keep;
    std::vector<bool> exists;
    for (const Put& put : files) {
      TextString relative = Text(put.relative);
      size_t slash = put.relative.rfind('/');
      std::string dir =
          slash == std::string::npos ? "" : put.relative.substr(0, slash);
      TextString temporary;
      Failure named = transaction->TemporaryName(Text(dir), &temporary);
      if (named.Failed()) return named.code;
      temporaries.push_back(temporary);
      plan.push_back({JournalRecord::kTemporary, temporaries.back()});
      bool first = seen.insert(put.relative).second;
      exists.push_back(PathExists(target + put.relative));
      keep.push_back(first && exists.back());
      if (first && !exists.back()) {
        plan.push_back({JournalRecord::kNewFile, relative});
      }
      if (keep.back()) plan.push_back({JournalRecord::kKeptOriginal, relative});
    }
    Failure failure = transaction->WritePlan(plan);
    for (const std::string& dir : dirs) {
      if (!failure.Failed()) failure = transaction->MakeDirectory(Text(dir));
    }
    for (size_t i = 0; i < files.size() && !failure.Failed(); ++i) {
      if (keep[i]) failure = transaction->KeepOriginal(Text(files[i].relative));
      if (failure.Failed()) break;
      const std::string content = files[i].content;
      failure = transaction->WriteTemporary(
          temporaries[i], Text(files[i].relative),
          [&content](const TextString& temporary) {
            WriteFileAt(Narrow(temporary), content, 0600, kSomeSeconds + 7);
            return RESULT_OK;
          },
          exists[i]);
    }
    if (!failure.Failed()) failure = transaction->SyncWritten();
    for (size_t i = 0; apply && i < files.size() && !failure.Failed(); ++i) {
      failure = transaction->Apply(temporaries[i], Text(files[i].relative));
    }
    lastFailure = failure;
    return failure.code;
  }

  std::string Difference() {
    return DescribeDifference(before, SnapshotTree(target));
  }
  bool Leftovers() { return !NamesStartingWith(target, ".k7stp").empty(); }
  ResultCode Recover() {
    return InstallTransaction::RecoverAbandoned(&real, Text(target)).code;
  }

  ScratchDirectory scratch;
  std::string target;
  RealInstallFileSystem real;
  FaultInjectingFileSystem faults;
  TreeSnapshot before;
  Failure lastFailure;
};

TEST_F(TransactionTest, BackupDirectoryTakesTheFirstFreeNamePrivately) {
  MakeDirAt(target + ".k7stp0", 0755);
  WriteFileAt(target + ".k7stp1", "", 0600, 0);
  ASSERT_EQ(symlink("/nonexistent", (target + ".k7stp2").c_str()), 0);
  InstallTransaction transaction(&real);
  ASSERT_EQ(transaction.Begin(Text(target), {u".k7stp3"}).code, RESULT_OK);
  EXPECT_EQ(Narrow(transaction.BackupDir()), target + ".k7stp4/");
  EXPECT_EQ(ModeOf(target + ".k7stp4"), 0700u);
  ASSERT_EQ(Write(&transaction, {}, {}), RESULT_OK);
  EXPECT_EQ(transaction.Commit().code, RESULT_OK);
  EXPECT_EQ(transaction.DiscardBackups().code, RESULT_OK);
  EXPECT_FALSE(PathExists(target + ".k7stp4"));
  EXPECT_TRUE(PathExists(target + ".k7stp0"));
}

TEST_F(TransactionTest, FailedBeginLeavesNothing) {
  faults.FailVerb("journal", RESULT_DISK_FULL);
  InstallTransaction transaction(&faults);
  EXPECT_EQ(transaction.Begin(Text(target), {}).code, RESULT_DISK_FULL);
  EXPECT_EQ(transaction.Rollback().code, RESULT_OK);
  EXPECT_EQ(Difference(), "");
}

// Nothing the user can see changes before the plan is on disk, and no
// target changes before every temporary is.
TEST_F(TransactionTest, ThePlanAndTheTemporariesAreDurableBeforeAnyTarget) {
  InstallTransaction transaction(&faults);
  ASSERT_EQ(transaction.Begin(Text(target), {}).code, RESULT_OK);
  ASSERT_EQ(Write(&transaction, {"n1"}, {{"a.txt", "new a"}, {"n1/c.txt", "c"}}),
            RESULT_OK);
  ASSERT_EQ(transaction.Commit().code, RESULT_OK);
  std::vector<std::string> verbs;
  for (const std::string& line : faults.Changes()) {
    verbs.push_back(line.substr(0, line.find(' ')));
  }
  EXPECT_EQ(verbs, (std::vector<std::string>{
                       "private", "journal-open", "journal", "mkdir",
                       "journal", "journal-sync", "dirsync", "dirsync",
                       "mkdir", "link", "meta", "syncfs", "rename", "rename",
                       "syncfs", "journal", "journal-sync"}))
      << ::testing::PrintToString(faults.Changes());
}

TEST_F(TransactionTest, ReplacedFilesKeepTheirModeAndComeBackExactly) {
  struct stat original;
  ASSERT_EQ(stat((target + "a.txt").c_str(), &original), 0);
  InstallTransaction transaction(&real);
  ASSERT_EQ(transaction.Begin(Text(target), {}).code, RESULT_OK);
  ASSERT_EQ(Write(&transaction, {"n1", "n1/n2"},
                  {{"a.txt", "new a"}, {"sub/b.txt", "new b"},
                   {"sub/c.txt", "new c"}, {"n1/n2/d.txt", "new d"}}),
            RESULT_OK);
  EXPECT_EQ(ReadWholeFile(target + "a.txt"), "new a");
  EXPECT_EQ(ModeOf(target + "a.txt"), 0604u);
  EXPECT_EQ(ModeOf(target + "sub/b.txt"), 0640u);
  // The original is kept by its only other name, not by a copy, and no
  // temporary name is left over.
  struct stat kept;
  ASSERT_EQ(stat((Narrow(transaction.BackupDir()) + "b/a.txt").c_str(), &kept),
            0);
  EXPECT_EQ(kept.st_ino, original.st_ino);
  EXPECT_EQ(kept.st_nlink, 1u);
  EXPECT_EQ(NamesStartingWith(target, ".k7stp0-"), std::vector<std::string>{});
  EXPECT_EQ(NamesStartingWith(target + "sub/", ".k7stp0-"),
            std::vector<std::string>{});
  EXPECT_EQ(transaction.Rollback().code, RESULT_OK);
  EXPECT_EQ(Difference(), "");
  // The original went home by its own inode.
  struct stat restored;
  ASSERT_EQ(stat((target + "a.txt").c_str(), &restored), 0);
  EXPECT_EQ(restored.st_ino, original.st_ino);
  EXPECT_FALSE(Leftovers());
}

// A rollback before any target took its temporary's name: every original
// is still in place and is left as it is, not renamed over itself.
TEST_F(TransactionTest, AnOriginalStillInPlaceIsNotRestoredOverItself) {
  struct stat original;
  ASSERT_EQ(stat((target + "a.txt").c_str(), &original), 0);
  InstallTransaction transaction(&faults);
  ASSERT_EQ(transaction.Begin(Text(target), {}).code, RESULT_OK);
  ASSERT_EQ(Write(&transaction, {}, {{"a.txt", "new a"}}, false), RESULT_OK);
  EXPECT_EQ(transaction.Rollback().code, RESULT_OK);
  EXPECT_EQ(faults.CountOf("rename"), 0);
  struct stat after;
  ASSERT_EQ(stat((target + "a.txt").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, original.st_ino);
  EXPECT_EQ(Difference(), "");
  EXPECT_FALSE(Leftovers());
}

TEST_F(TransactionTest, TheSameTargetTwiceIsKeptOnce) {
  InstallTransaction transaction(&faults);
  ASSERT_EQ(transaction.Begin(Text(target), {}).code, RESULT_OK);
  ASSERT_EQ(Write(&transaction, {},
                  {{"a.txt", "first"}, {"a.txt", "second"},
                   {"new.txt", "first"}, {"new.txt", "second"}}),
            RESULT_OK);
  EXPECT_EQ(faults.CountOf("link"), 1);
  EXPECT_EQ(ReadWholeFile(target + "a.txt"), "second");
  EXPECT_EQ(transaction.Rollback().code, RESULT_OK);
  EXPECT_EQ(Difference(), "");
}

TEST_F(TransactionTest, CommitKeepsTheNewFilesAndLeavesNothing) {
  InstallTransaction transaction(&faults);
  ASSERT_EQ(transaction.Begin(Text(target), {}).code, RESULT_OK);
  ASSERT_EQ(Write(&transaction, {}, {{"a.txt", "new a"}, {"sub/c.txt", "new c"}}),
            RESULT_OK);
  EXPECT_EQ(transaction.Commit().code, RESULT_OK);
  // One sync of the temporaries, one of the renames.
  EXPECT_EQ(faults.CountOf("syncfs"), 2);
  EXPECT_EQ(ReadWholeFile(target + "a.txt"), "new a");
  EXPECT_EQ(ReadWholeFile(target + "sub/c.txt"), "new c");
  // The originals stay until they are discarded, and a rollback after the
  // commit keeps the new files.
  EXPECT_EQ(ReadWholeFile(target + ".k7stp0/b/a.txt"), "old a");
  EXPECT_EQ(transaction.Rollback().code, RESULT_OK);
  EXPECT_EQ(ReadWholeFile(target + "a.txt"), "new a");
  EXPECT_EQ(transaction.DiscardBackups().code, RESULT_OK);
  EXPECT_FALSE(Leftovers());
  EXPECT_EQ(transaction.Rollback().code, RESULT_OK);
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
  WriteFileAt(target + "sub/.k7stp0-r0", "theirs", 0644, kSomeSeconds);
  before = SnapshotTree(target);
  OtherDeviceFileSystem other(&real);
  InstallTransaction transaction(&other);
  ASSERT_EQ(transaction.Begin(Text(target), {}).code, RESULT_OK);
  ASSERT_EQ(Write(&transaction, {}, {{"a.txt", "new a"}, {"sub/b.txt", "new b"}}),
            RESULT_OK);
  EXPECT_EQ(other.CountOf("copy"), 2);
  EXPECT_EQ(transaction.Rollback().code, RESULT_OK);
  EXPECT_EQ(other.CountOf("copy"), 4);
  EXPECT_EQ(Difference(), "");
}

TEST_F(TransactionTest, AFailedCopyKeepsNothingPartialAndTheOriginalInPlace) {
  OtherDeviceFileSystem other(&real);
  other.FailVerb("copy", RESULT_DISK_FULL);
  InstallTransaction transaction(&other);
  ASSERT_EQ(transaction.Begin(Text(target), {}).code, RESULT_OK);
  EXPECT_EQ(Write(&transaction, {}, {{"a.txt", "new a"}}), RESULT_DISK_FULL);
  EXPECT_EQ(Narrow(lastFailure.path), target + "a.txt");
  EXPECT_EQ(other.CountOf("extract") + other.CountOf("rename"), 0);
  EXPECT_FALSE(PathExists(Narrow(transaction.BackupDir()) + "copying"));
  EXPECT_EQ(transaction.Rollback().code, RESULT_OK);
  EXPECT_EQ(Difference(), "");
}

TEST_F(TransactionTest, RestoreOnAFullDiskKeepsTheBackupForTheNextRun) {
  OtherDeviceFileSystem other(&real);
  InstallTransaction transaction(&other);
  ASSERT_EQ(transaction.Begin(Text(target), {}).code, RESULT_OK);
  ASSERT_EQ(Write(&transaction, {}, {{"a.txt", "new a"}, {"new.txt", "new"}}),
            RESULT_OK);
  // Copying the original home finds the disk full: it stays kept.
  other.FailVerb("copy", RESULT_DISK_FULL);
  Failure failure = transaction.Rollback();
  EXPECT_EQ(failure.code, RESULT_DISK_FULL);
  EXPECT_EQ(Narrow(failure.path), target + "a.txt");
  EXPECT_FALSE(PathExists(target + "new.txt"));
  EXPECT_EQ(ReadWholeFile(Narrow(transaction.BackupDir()) + "b/a.txt"),
            "old a");
  // The next run, with room again, finishes the rollback.
  EXPECT_EQ(Recover(), RESULT_OK);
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
  ASSERT_EQ(transaction.Begin(Text(target), {}).code, RESULT_OK);
  ASSERT_EQ(Write(&transaction, {}, {{"a.txt", "new a"}}), RESULT_OK);
  EXPECT_EQ(transaction.Rollback().code, RESULT_ALREADY_EXISTS);
  ASSERT_FALSE(racing.taken.empty());
  EXPECT_EQ(Recover(), RESULT_OK);
  EXPECT_EQ(ReadWholeFile(racing.taken), "theirs");
  ASSERT_EQ(unlink(racing.taken.c_str()), 0);
  EXPECT_EQ(Difference(), "");
}

// A commit record whose flush fails is no commit: it is cut off the journal
// again, durably, and the rollback puts everything back. Where even that
// cannot be made durable, nothing is rolled back (a rollback cut short with
// the record on disk would lose originals): the backups stay, the failure is
// reported, and the next run finishes the transaction by what the disk has.
TEST_F(TransactionTest, AFailedFlushOfTheCommitRecordIsNoCommit) {
  struct FlushFails : FaultInjectingFileSystem {
    using FaultInjectingFileSystem::FaultInjectingFileSystem;
    int failing = 0;
    ResultCode SyncJournal(FileHandle handle) override {
      if (failing > 0) {
        --failing;
        return RESULT_IO_ERROR;
      }
      return FaultInjectingFileSystem::SyncJournal(handle);
    }
  };
  auto withoutBackups = [this] {
    TreeSnapshot tree = SnapshotTree(target);
    tree.erase(tree.lower_bound(".k7stp"), tree.lower_bound(".k7stq"));
    return tree;
  };
  for (int failures : {1, 2}) {
    SCOPED_TRACE(failures);
    const TreeSnapshot original = SnapshotTree(target);
    FlushFails flush(&real);
    InstallTransaction transaction(&flush);
    ASSERT_EQ(transaction.Begin(Text(target), {}).code, RESULT_OK);
    ASSERT_EQ(
        Write(&transaction, {}, {{"a.txt", "new a"}, {"new.txt", "new"}}),
        RESULT_OK);
    const TreeSnapshot installed = withoutBackups();
    flush.failing = failures;
    Failure committed = transaction.Commit();
    EXPECT_EQ(committed.code, RESULT_IO_ERROR);
    EXPECT_EQ(Narrow(committed.path), target + ".k7stp0/journal");
    EXPECT_EQ(transaction.Rollback().code, RESULT_OK);
    if (failures == 1) {
      EXPECT_EQ(DescribeDifference(original, SnapshotTree(target)), "");
      continue;
    }
    EXPECT_EQ(DescribeDifference(installed, withoutBackups()), "");
    EXPECT_EQ(ReadWholeFile(target + ".k7stp0/b/a.txt"), "old a");
    // The record was cut off the file, though not known to be on disk: the
    // next run rolls back.
    EXPECT_EQ(Recover(), RESULT_OK);
    EXPECT_EQ(DescribeDifference(original, SnapshotTree(target)), "");
  }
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
      if (bytes.Length() == 10 && bytes.CStr()[0] == 'C') {
        OtherDeviceFileSystem::AppendJournal(handle, NarrowString("C", 1));
        return RESULT_DISK_FULL;
      }
      return OtherDeviceFileSystem::AppendJournal(handle, bytes);
    }
  } torn(&real);
  InstallTransaction transaction(&torn);
  ASSERT_EQ(transaction.Begin(Text(target), {}).code, RESULT_OK);
  ASSERT_EQ(Write(&transaction, {}, {{"a.txt", "new a"}, {"new.txt", "new"}}),
            RESULT_OK);
  EXPECT_EQ(transaction.Commit().code, RESULT_DISK_FULL);
  // Copying the original home fails after its temporary was journaled.
  torn.FailVerb("copy", RESULT_DISK_FULL);
  EXPECT_EQ(transaction.Rollback().code, RESULT_DISK_FULL);
  EXPECT_EQ(Recover(), RESULT_OK);
  EXPECT_EQ(Difference(), "");
}

// Journals as a crash or a failed append leaves them: each is undone, with
// a record cut short ignored however the next records were appended to it.
TEST_F(TransactionTest, RecoveryReadsEveryJournalEndingAsNotCommitted) {
  const std::string head = JournalText({{'F', "new.txt"}, {'K', "a.txt"}});
  const std::string cut = JournalRecordText('C', "", false);
  for (const std::string& tail :
       {cut, cut + "/\0"s,
        cut + "/\0"s + JournalRecordText('T', "sub/.k7stp0-r0"),
        JournalRecordText('T', "sub/x", false),
        JournalRecordText('U', "", false)}) {
    SCOPED_TRACE(tail);
    MakeDirAt(target + ".k7stp0", 0700);
    MakeDirAt(target + ".k7stp0/b", 0700);
    WriteFileAt(target + ".k7stp0/journal", head + tail, 0600, 0);
    ASSERT_EQ(rename((target + "a.txt").c_str(),
                     (target + ".k7stp0/b/a.txt").c_str()),
              0);
    WriteFileAt(target + "a.txt", "new a", 0604, kSomeSeconds);
    WriteFileAt(target + "new.txt", "new", 0600, kSomeSeconds);
    EXPECT_EQ(Recover(), RESULT_OK);
    EXPECT_EQ(Difference(), "");
    EXPECT_FALSE(Leftovers());
  }
}

TEST_F(TransactionTest, RecoveryUndoesAnAbandonedTransactionOnly) {
  {
    InstallTransaction abandoned(&real);
    ASSERT_EQ(abandoned.Begin(Text(target), {}).code, RESULT_OK);
    ASSERT_EQ(Write(&abandoned, {"n1", "n1/n2"},
                    {{"n1/n2/d.txt", "new d"}, {"a.txt", "new a"}}),
              RESULT_OK);
  }
  {
    InstallTransaction committed(&real);
    ASSERT_EQ(committed.Begin(Text(target), {}).code, RESULT_OK);
    ASSERT_EQ(Write(&committed, {}, {{"sub/b.txt", "new b"}}), RESULT_OK);
    ASSERT_EQ(committed.Commit().code, RESULT_OK);
  }
  // A committed transaction whose clean-up was cut short, one rolled back
  // whose clean-up was cut short (its new file is the user's now), an empty
  // backup directory and a directory of someone else's under a matching
  // name.
  MakeDirAt(target + ".k7stp5", 0700);
  WriteFileAt(target + ".k7stp5/journal",
              JournalText({{'F', "sub/b.txt"}, {'C', ""}, {'X', ""}}), 0600, 0);
  WriteFileAt(target + ".k7stp5/b", "stale", 0600, 0);
  MakeDirAt(target + ".k7stp9", 0700);
  WriteFileAt(target + ".k7stp9/journal",
              JournalText({{'F', "sub/b.txt"}, {'U', ""}}), 0600, 0);
  MakeDirAt(target + ".k7stp6", 0700);
  MakeDirAt(target + ".k7stp7", 0755);
  WriteFileAt(target + ".k7stp7/journal", "theirs", 0644, 0);
  // Empty directories of the user's that merely begin like ours.
  MakeDirAt(target + ".k7stpcache", 0755);
  MakeDirAt(target + ".k7stp", 0755);
  MakeDirAt(target + ".k7stp8x", 0755);
  TreeSnapshot installed = SnapshotTree(target);

  std::vector<Failure> leftovers;
  EXPECT_EQ(
      InstallTransaction::RecoverAbandoned(&real, Text(target), &leftovers).code,
      RESULT_OK);
  TreeSnapshot expected = before;
  expected.erase("sub/b.txt");
  for (const char* kept :
       {"sub/b.txt", ".k7stp7", ".k7stp7/journal", ".k7stpcache", ".k7stp",
        ".k7stp8x"}) {
    expected[kept] = installed[kept];
  }
  EXPECT_EQ(DescribeDifference(expected, SnapshotTree(target)), "");
  // The journal that is not ours is reported, not touched.
  ASSERT_EQ(leftovers.size(), 1u);
  EXPECT_EQ(Narrow(leftovers[0].path), target + ".k7stp7");
  EXPECT_EQ(leftovers[0].code, RESULT_NOT_OWNED);
}

// A journal or backup tree that cannot be read stops the recovery with the
// path and the reason, and nothing is deleted.
TEST_F(TransactionTest, AnUnreadableJournalIsReportedAndKept) {
  struct Unreadable : FaultInjectingFileSystem {
    using FaultInjectingFileSystem::FaultInjectingFileSystem;
    ResultCode ReadWholeFile(const TextString&, uint64_t,
                             std::string*) override {
      return RESULT_IO_ERROR;
    }
  } unreadable(&real);
  {
    InstallTransaction abandoned(&real);
    ASSERT_EQ(abandoned.Begin(Text(target), {}).code, RESULT_OK);
    ASSERT_EQ(Write(&abandoned, {}, {{"a.txt", "new a"}}), RESULT_OK);
  }
  const TreeSnapshot abandonedTree = SnapshotTree(target);
  Failure failure = InstallTransaction::RecoverAbandoned(&unreadable, Text(target));
  EXPECT_EQ(failure.code, RESULT_IO_ERROR);
  EXPECT_EQ(Narrow(failure.path), target + ".k7stp0/journal");
  EXPECT_EQ(unreadable.ChangeCount(), 0);
  EXPECT_EQ(DescribeDifference(abandonedTree, SnapshotTree(target)), "");
  EXPECT_EQ(Recover(), RESULT_OK);
  EXPECT_EQ(Difference(), "");
}

// A name the file system cannot take never existed: undoing it is nothing
// to do, so it never keeps a recovery (or a rollback) from finishing.
TEST_F(TransactionTest, AnOverlongNameNeverWedgesTheDirectory) {
  MakeDirAt(target + ".k7stp0", 0700);
  WriteFileAt(target + ".k7stp0/journal",
              JournalText({{'D', "new"},
                           {'T', "new/.k7stp0-0"},
                           {'F', "new/" + std::string(300, 'n')}}),
              0600, 0);
  MakeDirAt(target + "new", 0755);
  EXPECT_EQ(Recover(), RESULT_OK);
  EXPECT_EQ(Difference(), "");
  EXPECT_FALSE(Leftovers());
}

}  // namespace
