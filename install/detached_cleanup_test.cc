// The kept originals of an upgrade deleted by a detached process that holds
// the template directory's lock until it is done: the job returns while the
// deletion is still held, a following installation waits for it, and a
// deletion killed at any step is finished by the next run.
#include "install/install_job.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "base/fs_calls.h"
#include "i18n/message_catalog.h"
#include "install/fault_injecting_file_system.h"
#include "install/install_file_system.h"
#include "install/install_test_support.h"
#include "install/progress_channel.h"
#include "kit/kit_archive.h"

namespace {

// The tree an upgrade starts from: two older files the kit replaces (so two
// originals are kept) and a newer one it leaves alone.
void MakeOldTree(const std::string& target) {
  MakeDirAt(target, 0755);
  WriteFileAt(target + "keep.txt", "mine, newer", 0644, kSomeSeconds + 1000);
  WriteFileAt(target + "replace.txt", "old replace", 0644,
              kSomeSeconds - 1000);
  MakeDirAt(target + "sub", 0755);
  WriteFileAt(target + "sub/other.txt", "old other", 0640, kSomeSeconds - 5);
}

std::vector<TestKitEntry> UpgradeKit() {
  return {
      {u"keep.txt", FileTimeOf(kSomeSeconds), "kit keep"},
      {u"replace.txt", FileTimeOf(kSomeSeconds), "kit replace"},
      {u"sub\\other.txt", FileTimeOf(kSomeSeconds), "kit other"},
      {u"sub\\new.txt", FileTimeOf(kSomeSeconds), "kit new"},
  };
}

bool BackupsLeft(const std::string& target) {
  return !NamesStartingWith(target, ".k7stp").empty();
}

// The templates of `target`: its tree without the backup directories.
TreeSnapshot Templates(const std::string& target) {
  TreeSnapshot tree = SnapshotTree(target);
  tree.erase(tree.lower_bound(".k7stp"), tree.lower_bound(".k7stq"));
  return tree;
}

class DetachedCleanupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MessageCatalog::SetLanguage(MessageCatalog::kDefaultLanguage);
    UnpackTestKit(scratch.Path(), UpgradeKit(), &archive);
  }

  // A new old tree in the directory `name`; its path with a slash.
  std::string OldTree(const std::string& name) {
    const std::string target = scratch.Path(name) + "/";
    MakeOldTree(target);
    return target;
  }

  // One job over `target` through `fileSystem`, on the calling thread.
  ResultCode Run(InstallFileSystem* fileSystem, const std::string& target,
                 bool detached, std::vector<Failure>* leftovers = nullptr) {
    ProgressChannel channel;
    channel.SubmitJob(&archive, Text(target));
    InstallJob job(fileSystem, 0);
    job.SetDetachedCleanup(detached);
    const ResultCode result = job.Run(&channel);
    if (leftovers != nullptr) *leftovers = job.Leftovers();
    return result;
  }

  ScratchDirectory scratch;
  RealInstallFileSystem real;
  KitArchive archive;
};

// Notes each try of a job to lock the template directory: how many found
// it held by another, and whether backups were still there when it got it.
class LockWatcher : public RealInstallFileSystem {
 public:
  explicit LockWatcher(std::string watched) : target(std::move(watched)) {}
  ResultCode TryLockDirectory(const TextString& path, DirectoryLock* lock,
                              bool* busy) override {
    const ResultCode result =
        RealInstallFileSystem::TryLockDirectory(path, lock, busy);
    if (result == RESULT_OK && *busy) {
      busyTries.fetch_add(1);
    } else if (result == RESULT_OK) {
      backupsWhenLocked.store(BackupsLeft(target));
    }
    return result;
  }
  // Waits, at most about 30 seconds, for `count` tries that found the lock
  // held.
  bool WaitForBusyTries(int count) const {
    for (int tries = 0; tries < 3000 && busyTries.load() < count; ++tries) {
      usleep(10000);
    }
    return busyTries.load() >= count;
  }

  std::atomic<int> busyTries{0};
  std::atomic<bool> backupsWhenLocked{true};

 private:
  const std::string target;
};

TEST_F(DetachedCleanupTest, TheJobEndsWhileItDeletesAndTheNextJobWaitsForIt) {
  const std::string target = OldTree("t");
  HeldProcess cleanup(scratch.Path("cleanup.pid"));
  BackupDeletionWatcher gate(
      &real, [&cleanup](const std::string&) { cleanup.StopHere(); });
  // The job returns while the deletion stands at its gate, after the
  // durable "discarding" record and before the backup tree.
  ASSERT_EQ(Run(&gate, target, true), RESULT_OK);
  ASSERT_TRUE(cleanup.WaitUntilHeld());
  EXPECT_EQ(ReadWholeFile(target + "replace.txt"), "kit replace");
  EXPECT_TRUE(BackupsLeft(target));

  LockWatcher following(target);
  std::atomic<bool> finished{false};
  ResultCode followingResult = RESULT_BAD_PARAMETER;
  std::thread other([&] {
    followingResult = Run(&following, target, false);
    finished.store(true);
  });
  // Two tries, one retry interval apart, found the directory locked.
  EXPECT_TRUE(following.WaitForBusyTries(2));
  EXPECT_FALSE(finished.load());
  cleanup.Release();
  for (int tries = 0; tries < 3000 && !finished.load(); ++tries) usleep(10000);
  // A deletion that does not end is killed, which lets the thread end.
  if (!finished.load()) ADD_FAILURE() << "the deletion did not end";
  cleanup.Kill();
  other.join();
  EXPECT_EQ(followingResult, RESULT_OK);
  EXPECT_FALSE(following.backupsWhenLocked.load());
  EXPECT_FALSE(BackupsLeft(target));
}

// Without a kept original (a fresh installation) and in a dry run, the job
// starts no process: the few names of its backup directory go before it
// returns, deleted by this process.
TEST_F(DetachedCleanupTest, NothingKeptIsDeletedHere) {
  for (bool dryRun : {false, true}) {
    SCOPED_TRACE(dryRun ? "dry run" : "fresh");
    const std::string target = scratch.Path(dryRun ? "dry" : "fresh") + "/";
    MakeDirAt(target, 0755);
    pid_t deleter = 0;
    BackupDeletionWatcher watcher(
        &real, [&deleter](const std::string&) { deleter = getpid(); });
    ProgressChannel channel;
    channel.SubmitJob(&archive, Text(target), JobOptions{dryRun, nullptr});
    InstallJob job(&watcher, 0);
    job.SetDetachedCleanup(true);
    ASSERT_EQ(job.Run(&channel), RESULT_OK);
    EXPECT_EQ(deleter, dryRun ? 0 : getpid());
    EXPECT_FALSE(BackupsLeft(target));
    EXPECT_EQ(NamesStartingWith(target, "sub").size(), dryRun ? 0u : 1u);
  }
}

// The detached deletion is killed right after each of its changes in turn:
// the templates are installed whatever step it reached, and the next run,
// which waits for nothing once the process is gone, finishes the deletion
// (the committed journal with or without its "discarding" record), reports
// nothing left over and leaves nothing behind.
TEST_F(DetachedCleanupTest, AKillAtEveryStepIsFinishedByTheNextRun) {
  const std::string reference = OldTree("reference");
  ASSERT_EQ(Run(&real, reference, false), RESULT_OK);
  const TreeSnapshot installed = Templates(reference);

  // The changes this process makes; those after them are the detached
  // process's own, counted on in its copy of the file system.
  const std::string counted = OldTree("counted");
  FaultInjectingFileSystem counting(&real);
  ASSERT_EQ(Run(&counting, counted, true), RESULT_OK);
  const int committed = counting.ChangeCount();
  ASSERT_TRUE(WaitUntilUnlocked(counted));
  EXPECT_FALSE(BackupsLeft(counted));
  EXPECT_EQ(DescribeDifference(installed, SnapshotTree(counted)), "");

  int killed = 0;
  for (int n = committed + 1; n < committed + 50; ++n) {
    SCOPED_TRACE("killed after change " + std::to_string(n));
    const std::string target = OldTree("k" + std::to_string(n));
    FaultInjectingFileSystem killing(&real);
    killing.RaiseAfter(n, SIGKILL);
    ASSERT_EQ(Run(&killing, target, true), RESULT_OK);
    ASSERT_TRUE(WaitUntilUnlocked(target));
    EXPECT_EQ(DescribeDifference(installed, Templates(target)), "");
    // Killed after its last change, or never reached the n-th: done.
    if (!BackupsLeft(target)) break;
    ++killed;
    std::vector<Failure> leftovers;
    EXPECT_EQ(Run(&real, target, false, &leftovers), RESULT_OK);
    EXPECT_TRUE(leftovers.empty());
    EXPECT_EQ(DescribeDifference(installed, SnapshotTree(target)), "");
  }
  // Before the record, after it, after the backup tree, after the journal.
  EXPECT_GE(killed, 4);
}

}  // namespace
