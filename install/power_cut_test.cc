// Power cuts on a real ext4 file system: an installation is cut after each
// of its changes by shutting the file system down the way a power cut
// leaves it (every metadata change so far committed to the file system's
// journal, no file data written that was not flushed), then the file system
// is mounted again, which replays its journal as a reboot does.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "base/scratch_test_util.h"
#include "i18n/message_catalog.h"
#include "install/fault_injecting_file_system.h"
#include "install/install_file_system.h"
#include "install/install_job.h"
#include "install/install_repair.h"
#include "install/install_test_support.h"
#include "install/progress_channel.h"
#include "kit/kit_archive.h"

namespace {

// EXT4_IOC_SHUTDOWN with EXT4_GOING_FLAGS_LOGFLUSH.
constexpr unsigned long kShutdown = 0x8004587D;
constexpr uint32_t kLogFlush = 1;

int Shell(const std::string& command) { return system(command.c_str()); }

// An ext4 file system in an image file, loop-mounted at "mnt" of `dir`.
// Needs root and loop devices.
class Ext4Image {
 public:
  explicit Ext4Image(const std::string& dir)
      : image(dir + "/ext4.img"), mountPoint(dir + "/mnt") {
    MakeDirAt(mountPoint, 0755);
    ready = Shell("truncate -s 16M " + image + " && mkfs.ext4 -q -F " + image +
                  " >/dev/null 2>&1") == 0 &&
            Mount(image);
  }
  ~Ext4Image() { Unmount(); }
  Ext4Image(const Ext4Image&) = delete;
  Ext4Image& operator=(const Ext4Image&) = delete;

  bool Ready() const { return ready; }
  bool Mount(const std::string& file) {
    mounted = Shell("mount -o loop " + file + " " + mountPoint +
                    " 2>/dev/null") == 0;
    return mounted;
  }
  // False when the file system stayed mounted: the image must then not be
  // replaced underneath it. A loaded machine can keep it busy for a while
  // after the job's process ended.
  bool Unmount() {
    if (!mounted) return true;
    for (int tries = 0; tries < 1000; ++tries) {
      if (umount2(mountPoint.c_str(), 0) == 0) {
        mounted = false;
        return true;
      }
      usleep(20000);
    }
    return false;
  }
  // Copies the (unmounted) image to `path`, or `path` over the image.
  void SaveTo(const std::string& path) const {
    ASSERT_EQ(Shell("cp --sparse=always " + image + " " + path), 0);
  }
  void LoadFrom(const std::string& path) const {
    ASSERT_EQ(Shell("cp --sparse=always " + path + " " + image), 0);
  }
  // The power cut, from inside the process that writes.
  static void ShutDown(const std::string& onFileSystem) {
    int fd = open(onFileSystem.c_str(), O_RDONLY | O_DIRECTORY);
    uint32_t flags = kLogFlush;
    if (fd < 0 || ioctl(fd, kShutdown, &flags) != 0) _exit(3);
    _exit(0);
  }

  const std::string image;
  const std::string mountPoint;

 private:
  bool ready = false;
  bool mounted = false;
};

// The tree an upgrade starts from: a newer file the kit leaves alone, two
// older files it replaces (one of several blocks) and an old directory.
void MakeOldTree(const std::string& target) {
  WriteFileAt(target + "keep.txt", "mine, newer", 0644, kSomeSeconds + 1000);
  WriteFileAt(target + "replace.txt", "old replace", 0604, kSomeSeconds - 1000);
  MakeDirAt(target + "old", 0750);
  WriteFileAt(target + "old/other.txt", std::string(9000, 'o'), 0640,
              kSomeSeconds - 5);
}

// New files (in the top, in an old and in two new directories), replaced
// files, and files larger than one block, which delayed allocation would
// leave short or empty.
std::vector<TestKitEntry> CutKit() {
  return {
      {u"keep.txt", FileTimeOf(kSomeSeconds), "kit keep"},
      {u"replace.txt", FileTimeOf(kSomeSeconds), std::string(6000, 'r')},
      {u"old\\other.txt", FileTimeOf(kSomeSeconds), std::string(7000, 'n')},
      {u"old\\new.txt", FileTimeOf(kSomeSeconds), "kit new"},
      {u"n1\\n2\\deep.txt", FileTimeOf(kSomeSeconds), std::string(6000, 'd')},
      {u"d.txt", FileTimeOf(kSomeSeconds + 1), std::string(5000, 'x')},
  };
}

// Runs one job over `target` through `fileSystem`; returns its outcome.
ResultCode RunJob(InstallFileSystem* fileSystem, KitArchive* archive,
                  const std::string& target) {
  ProgressChannel channel;
  channel.SubmitJob(archive, Text(target));
  InstallJob job(fileSystem, 0);
  return job.Run(&channel);
}

bool BackupsLeft(const std::string& target) {
  return !NamesStartingWith(target, ".k7stp").empty();
}

// Every file of the complete installation is, at the path, either wholly
// the new one or wholly what was there before (or still missing).
std::string TornFiles(const TreeSnapshot& original,
                      const TreeSnapshot& installed, const TreeSnapshot& now) {
  std::string torn;
  for (const auto& [path, node] : installed) {
    if (node.type != 'f') continue;
    auto found = now.find(path);
    auto old = original.find(path);
    bool absent = found == now.end();
    bool whole = (!absent && found->second == node) ||
                 (old != original.end() && !absent &&
                  found->second == old->second) ||
                 (old == original.end() && absent);
    if (!whole) {
      torn += path + (absent ? " (missing)" : " (" + std::to_string(
                                                  found->second.content.size()) +
                                              " bytes)") + "\n";
    }
  }
  return torn;
}

struct CutCounts {
  int cuts = 0;
  int backToOriginal = 0;
  int toInstalled = 0;
};

// Cuts the power after each change of an installation over `oldTree` (or an
// empty directory) and checks the three promises described above.
void CutAtEveryChange(bool upgrade, CutCounts* counts) {
  ScratchDirectory scratch;
  Ext4Image disk(scratch.Path());
  if (!disk.Ready()) GTEST_SKIP() << "no loop-mounted ext4 here";
  const std::string tmp = scratch.Path() + "/tmp";
  MakeDirAt(tmp, 0755);
  ScopedEnvironment tempDir("TMPDIR", tmp.c_str());
  const std::string target = disk.mountPoint + "/t/";
  MakeDirAt(target, 0755);
  if (upgrade) MakeOldTree(target);
  sync();
  const TreeSnapshot original = SnapshotTree(target);
  ASSERT_TRUE(disk.Unmount());
  const std::string base = scratch.Path() + "/base.img";
  const std::string cut = scratch.Path() + "/cut.img";
  disk.SaveTo(base);
  KitArchive archive;
  UnpackTestKit(scratch.Path(), CutKit(), &archive);

  RealInstallFileSystem real;
  ASSERT_TRUE(disk.Mount(disk.image));
  FaultInjectingFileSystem counting(&real);
  ASSERT_EQ(RunJob(&counting, &archive, target), RESULT_OK);
  const TreeSnapshot installed = SnapshotTree(target);
  const int changes = counting.ChangeCount();
  ASSERT_TRUE(disk.Unmount());

  for (int n = 1; n <= changes; ++n) {
    SCOPED_TRACE("power cut after change " + std::to_string(n) + ": " +
                 counting.Changes()[n - 1]);
    disk.LoadFrom(base);
    ASSERT_TRUE(disk.Mount(disk.image));
    fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
      FaultInjectingFileSystem cutting(&real);
      const std::string mountPoint = disk.mountPoint;
      cutting.CallAfter(n, [mountPoint] { Ext4Image::ShutDown(mountPoint); });
      RunJob(&cutting, &archive, target);
      _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ASSERT_TRUE(disk.Unmount());
    ASSERT_TRUE(disk.Mount(disk.image));
    ++counts->cuts;
    // (i) Before any rerun.
    EXPECT_EQ(TornFiles(original, installed, SnapshotTree(target)), "");
    ASSERT_TRUE(disk.Unmount());
    disk.SaveTo(cut);

    // (ii) A rerun with the kit completes the installation exactly.
    ASSERT_TRUE(disk.Mount(disk.image));
    EXPECT_EQ(RunJob(&real, &archive, target), RESULT_OK);
    EXPECT_EQ(DescribeDifference(installed, SnapshotTree(target)), "");
    EXPECT_FALSE(BackupsLeft(target));
    ASSERT_TRUE(disk.Unmount());

    // (iii) A run without the kit gives back the original tree or
    // completes the installation.
    ASSERT_TRUE(disk.Mount(cut));
    EXPECT_TRUE(RepairAbandonedInstallations(&real, {Text(target)}).empty());
    TreeSnapshot repaired = SnapshotTree(target);
    if (DescribeDifference(original, repaired).empty()) {
      ++counts->backToOriginal;
    } else {
      EXPECT_EQ(DescribeDifference(installed, repaired), "");
      ++counts->toInstalled;
    }
    EXPECT_FALSE(BackupsLeft(target));
    ASSERT_TRUE(disk.Unmount());
  }
}

TEST(PowerCutTest, EveryTargetWholeOldOrNewAndEveryRunFinishesIt) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting needs root";
  MessageCatalog::SetLanguage(MessageCatalog::kDefaultLanguage);
  for (bool upgrade : {false, true}) {
    SCOPED_TRACE(upgrade ? "upgrade" : "fresh");
    CutCounts counts;
    CutAtEveryChange(upgrade, &counts);
    if (::testing::Test::IsSkipped()) return;
    const std::string kind = upgrade ? "upgrade" : "fresh";
    ::testing::Test::RecordProperty(kind + "Cuts", counts.cuts);
    ::testing::Test::RecordProperty(kind + "BackToOriginal",
                                    counts.backToOriginal);
    ::testing::Test::RecordProperty(kind + "ToInstalled", counts.toInstalled);
    printf("%s: %d cut points, repaired without the kit to the original "
           "tree %d times, to the installation %d times\n",
           kind.c_str(), counts.cuts, counts.backToOriginal,
           counts.toInstalled);
    // Cuts before the commit and during its clean-up both occur.
    EXPECT_GT(counts.backToOriginal, 0);
    EXPECT_GT(counts.toInstalled, 0);
  }
}

}  // namespace
