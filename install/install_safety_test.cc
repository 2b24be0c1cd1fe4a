// The install job's watchers and dry runs, the user's metadata on replaced
// and restored files, an immutable original, recovery with few file
// descriptors, and what the engine refuses to trust on disk.
#include <gtest/gtest.h>
#include <fcntl.h>
// Before linux/fs.h: the sys/mount.h of glibc before 2.36 declares as
// enumerators the names that linux/fs.h defines as macros.
#include <sys/mount.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <functional>
#include <utility>
#include <vector>

#include "base/path.h"
#include "base/scratch_test_util.h"
#include "base/termination_signals.h"
#include "i18n/message_catalog.h"
#include "install/fault_injecting_file_system.h"
#include "install/install_file_system.h"
#include "install/install_job.h"
#include "install/install_observer.h"
#include "install/install_test_support.h"
#include "install/install_transaction.h"
#include "install/progress_channel.h"
#include "kit/kit_archive.h"

namespace {

// A scratch template directory, a kit and one job at a time over them.
struct Rig {
  Rig()
      : tmp(scratch.Path() + "/tmp"),
        target(scratch.Path() + "/target/"),
        fileSystem(&real),
        recorder(&channel) {
    MessageCatalog::SetLanguage(MessageCatalog::kDefaultLanguage);
    MakeDirAt(tmp, 0755);
    MakeDirAt(target, 0755);
    tempDir = std::make_unique<ScopedEnvironment>("TMPDIR", tmp.c_str());
  }
  ResultCode Run(const std::vector<TestKitEntry>& kit,
                 const JobOptions& options = JobOptions()) {
    UnpackTestKit(scratch.Path(), kit, &archive);
    channel.SubmitJob(&archive, Text(target), options);
    InstallJob job(fileSystemInUse, 0);
    ResultCode result = job.Run(&channel);
    leftovers = job.Leftovers();
    TerminationSignalCatcher::ReleaseHold();
    return result;
  }
  bool BackupsLeft() const {
    return !NamesStartingWith(target, ".k7stp").empty();
  }

  ScratchDirectory scratch;
  std::string tmp;
  std::string target;
  std::unique_ptr<ScopedEnvironment> tempDir;
  RealInstallFileSystem real;
  FaultInjectingFileSystem fileSystem;
  InstallFileSystem* fileSystemInUse = &fileSystem;
  KitArchive archive;
  ProgressChannel channel;
  StatusRecorder recorder;
  std::vector<Failure> leftovers;
};

// Records the decisions, and how many changes had been made at each.
struct DecisionRecorder : InstallObserver {
  explicit DecisionRecorder(FaultInjectingFileSystem* counting)
      : watched(counting) {}
  void OnEntryPlanned(const TextString& path, EntryDecision decision) override {
    decisions.emplace_back(Narrow(path), decision);
    changesBefore.push_back(watched->ChangeCount());
  }
  FaultInjectingFileSystem* watched;
  std::vector<std::pair<std::string, EntryDecision>> decisions;
  std::vector<int> changesBefore;
};

std::vector<TestKitEntry> DecisionKit() {
  return {
      {u"newer.txt", FileTimeOf(kSomeSeconds), "kit"},
      {u"equal.txt", FileTimeOf(kSomeSeconds), "kit"},
      {u"older.txt", FileTimeOf(kSomeSeconds), "kit"},
      {u"n\\new.txt", FileTimeOf(kSomeSeconds), "kit"},
  };
}

void MakeDecisionTree(const std::string& target) {
  WriteFileAt(target + "newer.txt", "mine", 0644, kSomeSeconds + 1);
  WriteFileAt(target + "equal.txt", "mine", 0644, kSomeSeconds);
  WriteFileAt(target + "older.txt", "mine", 0644, kSomeSeconds - 1);
}

TEST(InstallOptionsTest, EveryDecisionIsHeardInKitOrderBeforeAnyChange) {
  for (bool dryRun : {false, true}) {
    SCOPED_TRACE(dryRun ? "dry run" : "installation");
    Rig rig;
    MakeDecisionTree(rig.target);
    const TreeSnapshot before = SnapshotTree(rig.target);
    DecisionRecorder recorder(&rig.fileSystem);
    ASSERT_EQ(rig.Run(DecisionKit(), {dryRun, &recorder}), RESULT_OK);
    const std::vector<std::pair<std::string, EntryDecision>> expected = {
        {rig.target + "newer.txt", EntryDecision::kKeepNewer},
        {rig.target + "equal.txt", EntryDecision::kUnchanged},
        {rig.target + "older.txt", EntryDecision::kWrite},
        {rig.target + "n/new.txt", EntryDecision::kWrite},
    };
    EXPECT_EQ(recorder.decisions, expected);
    EXPECT_EQ(recorder.changesBefore, (std::vector<int>{0, 0, 0, 0}));
    const Status& last = rig.recorder.Statuses().back();
    EXPECT_EQ(last.code, RESULT_OK);
    EXPECT_EQ(last.text, Narrow(MessageCatalog::GetText(IDS_INSTALL_FINISH)));
    EXPECT_EQ(last.percent, 100);
    if (dryRun) {
      EXPECT_EQ(rig.recorder.Statuses().size(), 1u);
      EXPECT_EQ(rig.fileSystem.ChangeCount(), 0);
      EXPECT_EQ(DescribeDifference(before, SnapshotTree(rig.target)), "");
    } else {
      EXPECT_EQ(ReadWholeFile(rig.target + "older.txt"), "kit");
    }
  }
}

// A dry run into a template directory that does not exist creates nothing,
// and one over an abandoned installation leaves it for a real run.
TEST(InstallOptionsTest, ADryRunCreatesAndRecoversNothing) {
  Rig rig;
  rig.target += "missing/deeper/";
  DecisionRecorder recorder(&rig.fileSystem);
  ASSERT_EQ(rig.Run(DecisionKit(), {true, &recorder}), RESULT_OK);
  EXPECT_FALSE(PathExists(rig.scratch.Path() + "/target/missing"));
  EXPECT_EQ(recorder.decisions.size(), 4u);
  EXPECT_EQ(rig.fileSystem.ChangeCount(), 0);

  Rig abandoned;
  MakeDirAt(abandoned.target + ".k7stp0", 0700);
  WriteFileAt(abandoned.target + ".k7stp0/journal",
              JournalText({{'F', "x.txt"}}), 0600, 0);
  WriteFileAt(abandoned.target + "x.txt", "half", 0644, kSomeSeconds);
  const TreeSnapshot before = SnapshotTree(abandoned.target);
  ASSERT_EQ(abandoned.Run(DecisionKit(), {true, nullptr}), RESULT_OK);
  EXPECT_EQ(DescribeDifference(before, SnapshotTree(abandoned.target)), "");
}

// A POSIX access ACL (xattr form, version 2) granting user 4321 reading.
std::string AccessAcl() {
  struct Entry {
    uint16_t tag;
    uint16_t perm;
    uint32_t id;
  };
  const Entry entries[] = {{0x01, 6, 0xFFFFFFFFu},
                           {0x02, 4, 4321},
                           {0x04, 4, 0xFFFFFFFFu},
                           {0x10, 4, 0xFFFFFFFFu},
                           {0x20, 0, 0xFFFFFFFFu}};
  std::string acl(4, '\0');
  acl[0] = 2;
  acl.append(reinterpret_cast<const char*>(entries), sizeof(entries));
  return acl;
}

const char kAclName[] = "system.posix_acl_access";
const char kNoteName[] = "user.note";

std::string Attribute(const std::string& path, const char* name) {
  char value[256];
  ssize_t length = lgetxattr(path.c_str(), name, value, sizeof(value));
  return length < 0 ? "(none)" : std::string(value, length);
}

// What the user set on a file, as the metadata table compares it.
struct Metadata {
  uid_t owner;
  gid_t group;
  mode_t mode;
  std::string acl;
  std::string note;
  bool operator==(const Metadata& other) const {
    return owner == other.owner && group == other.group &&
           mode == other.mode && acl == other.acl && note == other.note;
  }
};
std::ostream& operator<<(std::ostream& out, const Metadata& m) {
  return out << "owner " << m.owner << " group " << m.group << " mode 0"
             << std::oct << m.mode << std::dec << " acl "
             << (m.acl == "(none)" ? "none" : std::to_string(m.acl.size()) + " bytes")
             << " note " << m.note;
}
Metadata MetadataOf(const std::string& path) {
  struct stat status;
  EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
  return {status.st_uid, status.st_gid, status.st_mode & 07777,
          Attribute(path, kAclName), Attribute(path, kNoteName)};
}

// Gives `path` an owner, group, mode, ACL and user attribute of its own;
// false where the file system takes no ACL or user attributes.
bool Decorate(const std::string& path) {
  const std::string acl = AccessAcl();
  if (chown(path.c_str(), 1234, 2345) != 0 || chmod(path.c_str(), 0640) != 0 ||
      setxattr(path.c_str(), kAclName, acl.data(), acl.size(), 0) != 0 ||
      setxattr(path.c_str(), kNoteName, "mine", 4, 0) != 0) {
    return false;
  }
  return true;
}

// Fails the rename that gives "z.txt" its new content, so the job rolls
// back after the other targets took theirs.
struct LastRenameFails : FaultInjectingFileSystem {
  using FaultInjectingFileSystem::FaultInjectingFileSystem;
  ResultCode RenamePath(const TextString& source,
                        const TextString& destination) override {
    if (Narrow(destination).find("z.txt") != std::string::npos) {
      return RESULT_DISK_FULL;
    }
    return FaultInjectingFileSystem::RenamePath(source, destination);
  }
};

// Owner, group, mode, ACL and a user attribute of a replaced file: carried
// by the new file of an upgrade, and back on the original after a rollback,
// by rename or, from a sub-directory on another file system, by copy.
TEST(InstallMetadataTest, TheUsersMetadataSurvivesUpgradeAndRollback) {
  if (geteuid() != 0) GTEST_SKIP() << "changing owners and mounting needs root";
  struct Case {
    const char* name;
    const char* relative;
    bool failing;
  };
  const Case cases[] = {{"upgrade", "f.txt", false},
                        {"rollback by rename", "f.txt", true},
                        {"upgrade across file systems", "sub/f.txt", false},
                        {"rollback by copy", "sub/f.txt", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    SmallFileSystem sub(rig.target + "sub", "4m");
    ASSERT_TRUE(sub.Mounted());
    const std::string path = rig.target + c.relative;
    WriteFileAt(path, "old", 0644, kSomeSeconds - 1);
    if (!Decorate(path)) GTEST_SKIP() << "no ACL or user attributes here";
    const Metadata original = MetadataOf(path);
    const TreeSnapshot before = SnapshotTree(rig.target);
    LastRenameFails failing(&rig.real);
    if (c.failing) rig.fileSystemInUse = &failing;
    std::u16string name = c.relative[0] == 's' ? u"sub\\f.txt" : u"f.txt";
    ResultCode result = rig.Run({{name, FileTimeOf(kSomeSeconds), "new"},
                                 {u"z.txt", FileTimeOf(kSomeSeconds), "z"}});
    EXPECT_EQ(result, c.failing ? RESULT_DISK_FULL : RESULT_OK);
    EXPECT_EQ(ReadWholeFile(path), c.failing ? "old" : "new");
    EXPECT_EQ(MetadataOf(path), original);
    if (c.failing) {
      EXPECT_EQ(DescribeDifference(before, SnapshotTree(rig.target)), "");
    }
    EXPECT_FALSE(rig.BackupsLeft());
  }
}

// Sets or clears the immutable flag; false where the file system has none.
bool SetImmutable(const std::string& path, bool on) {
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK);
  if (fd < 0) return false;
  int flags = 0;
  bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (done) {
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    done = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  close(fd);
  return done;
}

// An immutable original is refused with its path and the reason, the rest
// rolled back; the copy kept of it is not put back over it. A kept backup
// that cannot be deleted (immutable) is reported and blocks no later run.
TEST(InstallImmutableTest, AnImmutableFileFailsCleanlyAndBlocksNothing) {
  if (geteuid() != 0) GTEST_SKIP() << "the immutable flag needs root";
  Rig rig;
  WriteFileAt(rig.target + "a.txt", "old a", 0644, kSomeSeconds - 1);
  if (!SetImmutable(rig.target + "a.txt", true)) {
    GTEST_SKIP() << "no immutable flag on this file system";
  }
  struct stat original;
  ASSERT_EQ(stat((rig.target + "a.txt").c_str(), &original), 0);
  const TreeSnapshot before = SnapshotTree(rig.target);
  const std::vector<TestKitEntry> kit = {
      {u"a.txt", FileTimeOf(kSomeSeconds), "new a"},
      {u"b.txt", FileTimeOf(kSomeSeconds), "new b"}};
  EXPECT_EQ(rig.Run(kit), RESULT_ACCESS_DENIED);
  EXPECT_EQ(rig.recorder.Statuses().back().text,
            "Installation error\n" + rig.target + "a.txt\n" +
                Narrow(MessageCatalog::GetText(IDS_ERROR_REASON_ACCESS)));
  EXPECT_EQ(DescribeDifference(before, SnapshotTree(rig.target)), "");
  struct stat after;
  ASSERT_EQ(stat((rig.target + "a.txt").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, original.st_ino);
  EXPECT_FALSE(rig.BackupsLeft());
  ASSERT_TRUE(SetImmutable(rig.target + "a.txt", false));

  // A committed installation whose clean-up met an immutable kept file.
  MakeDirAt(rig.target + ".k7stp0", 0700);
  MakeDirAt(rig.target + ".k7stp0/b", 0700);
  WriteFileAt(rig.target + ".k7stp0/b/a.txt", "kept", 0644, 0);
  WriteFileAt(rig.target + ".k7stp0/journal",
              JournalText({{'K', "a.txt"}, {'C', ""}}), 0600, 0);
  ASSERT_TRUE(SetImmutable(rig.target + ".k7stp0/b/a.txt", true));
  EXPECT_EQ(rig.Run(kit), RESULT_OK);
  EXPECT_EQ(ReadWholeFile(rig.target + "a.txt"), "new a");
  ASSERT_EQ(rig.leftovers.size(), 1u);
  EXPECT_EQ(rig.leftovers[0].code, RESULT_ACCESS_DENIED);
  EXPECT_EQ(Narrow(rig.leftovers[0].path), rig.target + ".k7stp0/b");
  EXPECT_EQ(NamesStartingWith(rig.target, ".k7stp"),
            std::vector<std::string>{".k7stp0"});
  // Once the flag is gone, the next run deletes it.
  ASSERT_TRUE(SetImmutable(rig.target + ".k7stp0/b/a.txt", false));
  EXPECT_EQ(rig.Run(kit), RESULT_OK);
  EXPECT_TRUE(rig.leftovers.empty());
  EXPECT_FALSE(rig.BackupsLeft());
}

// An installation killed half-way through its renames is recovered with
// only a few file descriptors to spare: a recovery that runs out of them
// reports the path, deletes nothing it has not restored and keeps the
// journal, so a later recovery gives back the original tree exactly.
TEST(InstallRecoveryTest, TooFewFileDescriptorsNeverLoseTheJournal) {
  std::vector<TestKitEntry> kit;
  for (int i = 0; i < 12; ++i) {
    kit.push_back({u"d" + std::u16string(1, u'0' + i % 3) + u"\\f" +
                       std::u16string(1, u'a' + i) + u".txt",
                   FileTimeOf(kSomeSeconds), "new " + std::to_string(i)});
  }
  int failedRuns = 0;
  int completeRuns = 0;
  for (int spare = 0; spare <= 8; ++spare) {
    SCOPED_TRACE("spare descriptors: " + std::to_string(spare));
    Rig rig;
    for (int d = 0; d < 3; ++d) MakeDirAt(rig.target + "d" + std::to_string(d), 0755);
    for (int i = 0; i < 12; i += 2) {
      WriteFileAt(rig.target + "d" + std::to_string(i % 3) + "/f" +
                      std::string(1, 'a' + i) + ".txt",
                  "old " + std::to_string(i), 0644, kSomeSeconds - 10);
    }
    const TreeSnapshot original = SnapshotTree(rig.target);
    UnpackTestKit(rig.scratch.Path(), kit, &rig.archive);
    // Killed after the third rename.
    struct KillAtRename : FaultInjectingFileSystem {
      using FaultInjectingFileSystem::FaultInjectingFileSystem;
      int renames = 0;
      ResultCode RenamePath(const TextString& from,
                            const TextString& to) override {
        ResultCode result = FaultInjectingFileSystem::RenamePath(from, to);
        if (++renames == 3) raise(SIGKILL);
        return result;
      }
    };
    fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
      KillAtRename killing(&rig.real);
      rig.channel.SubmitJob(&rig.archive, Text(rig.target));
      InstallJob job(&killing, 0);
      job.Run(&rig.channel);
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    ASSERT_TRUE(rig.BackupsLeft());

    child = fork();
    if (child == 0) {
      // New descriptors take the lowest free numbers.
      int lowestFree = 0;
      while (fcntl(lowestFree, F_GETFD) >= 0) ++lowestFree;
      struct rlimit limit = {static_cast<rlim_t>(lowestFree + spare),
                             static_cast<rlim_t>(lowestFree + spare)};
      setrlimit(RLIMIT_NOFILE, &limit);
      Failure failure = InstallTransaction::RecoverAbandoned(
          &rig.real, Text(rig.target));
      // A failure names a path; the journal then stays.
      bool sound = failure.Failed()
                       ? !failure.path.Empty() &&
                             PathExists(rig.target + ".k7stp0/journal")
                       : NamesStartingWith(rig.target, ".k7stp").empty();
      _exit(!sound ? 3 : failure.Failed() ? 1 : 0);
    }
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    ASSERT_NE(WEXITSTATUS(status), 3);
    (WEXITSTATUS(status) == 1 ? failedRuns : completeRuns)++;

    EXPECT_EQ(InstallTransaction::RecoverAbandoned(&rig.real, Text(rig.target))
                  .code,
              RESULT_OK);
    EXPECT_EQ(DescribeDifference(original, SnapshotTree(rig.target)), "");
    EXPECT_FALSE(rig.BackupsLeft());
  }
  // The smallest limits make the recovery fail, the larger ones let it
  // complete.
  EXPECT_GT(failedRuns, 0);
  EXPECT_GT(completeRuns, 0);
}


// What a kit or another user may plant where the engine keeps its journal:
// each is reported with its path and left alone, never obeyed, and the
// installation goes on. A journal that would be obeyed deletes the file
// outside the template directory that its record names.
TEST(InstallTrustTest, PlantedJournalsAreReportedAndNeverObeyed) {
  struct Case {
    const char* name;
    // Plants the journal (or what stands in its place) in `dir`, the backup
    // directory, which is made 0700 first; `victim` is the outside file.
    std::function<void(const std::string& dir, const std::string& victim)>
        plant;
    // Where the report points, relative to the backup directory ("" for
    // the directory itself).
    const char* reported;
  };
  auto journal = [](const std::string& dir, const std::string& text) {
    WriteFileAt(dir + "/journal", text, 0600, 0);
  };
  const std::vector<Case> cases = {
      {"older journal without checksums",
       [&](const std::string& dir, const std::string&) {
         journal(dir, std::string("k7stp journal 2\0F../victim.txt\0", 31));
       },
       "journal"},
      {"path leading outside",
       [&](const std::string& dir, const std::string&) {
         journal(dir, JournalText({{'F', "../victim.txt"}}));
       },
       "journal"},
      {"absolute path",
       [&](const std::string& dir, const std::string& victim) {
         journal(dir, JournalText({{'F', victim}}));
       },
       "journal"},
      {"empty component",
       [&](const std::string& dir, const std::string&) {
         journal(dir, JournalText({{'F', "a//b"}}));
       },
       "journal"},
      {"a record whose checksum is wrong",
       [&](const std::string& dir, const std::string&) {
         std::string text = JournalText({{'F', "x.txt"}});
         text[text.size() - 3] = 'y';
         journal(dir, text);
       },
       "journal"},
      {"another transaction's temporary",
       [&](const std::string& dir, const std::string&) {
         journal(dir, JournalText({{'T', ".k7stp3-0"}}));
       },
       "journal"},
      {"a link to a journal",
       [&](const std::string& dir, const std::string& victim) {
         WriteFileAt(victim + ".journal", JournalText({{'F', "x.txt"}}), 0600,
                     0);
         ASSERT_EQ(symlink((victim + ".journal").c_str(),
                           (dir + "/journal").c_str()),
                   0);
       },
       "journal"},
      {"a named pipe",
       [&](const std::string& dir, const std::string&) {
         ASSERT_EQ(mkfifo((dir + "/journal").c_str(), 0600), 0);
       },
       "journal"},
      {"a link to an endless device",
       [&](const std::string& dir, const std::string&) {
         ASSERT_EQ(symlink("/dev/zero", (dir + "/journal").c_str()), 0);
       },
       "journal"},
      {"larger than any plan",
       [&](const std::string& dir, const std::string&) {
         journal(dir, JournalText({{'F', "x.txt"}}));
         ASSERT_EQ(truncate((dir + "/journal").c_str(), 300 << 20), 0);
       },
       "journal"},
      {"readable by others",
       [&](const std::string& dir, const std::string&) {
         journal(dir, JournalText({{'F', "x.txt"}}));
         ASSERT_EQ(chmod((dir + "/journal").c_str(), 0644), 0);
       },
       "journal"},
      {"a backup directory open to others",
       [&](const std::string& dir, const std::string&) {
         journal(dir, JournalText({{'F', "x.txt"}}));
         ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
       },
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    const std::string victim = rig.scratch.Path() + "/victim.txt";
    WriteFileAt(victim, "mine", 0644, kSomeSeconds);
    WriteFileAt(rig.target + "x.txt", "mine too", 0644, kSomeSeconds);
    const std::string dir = rig.target + ".k7stp7";
    MakeDirAt(dir, 0700);
    c.plant(dir, victim);
    // What was planted, looked at without opening it (a pipe would block).
    auto planted = [&dir] {
      struct stat status;
      std::string description;
      for (const std::string& name : NamesStartingWith(dir, "")) {
        if (lstat((dir + "/" + name).c_str(), &status) != 0) continue;
        description += name + " " + std::to_string(status.st_mode) + " " +
                       std::to_string(status.st_size) + "\n";
      }
      return description;
    };
    const std::string plantedBefore = planted();
    EXPECT_EQ(rig.Run({{u"new.txt", FileTimeOf(kSomeSeconds), "new"}}),
              RESULT_OK);
    EXPECT_EQ(ReadWholeFile(victim), "mine");
    EXPECT_EQ(ReadWholeFile(rig.target + "x.txt"), "mine too");
    EXPECT_EQ(ReadWholeFile(rig.target + "new.txt"), "new");
    EXPECT_EQ(planted(), plantedBefore);
    ASSERT_EQ(rig.leftovers.size(), 1u);
    const std::string reported = c.reported;
    EXPECT_EQ(Narrow(rig.leftovers[0].path),
              reported.empty() ? dir : dir + "/" + reported);
  }
}

// Another user's backup directory, however well formed, is not obeyed.
TEST(InstallTrustTest, AnotherUsersBackupDirectoryIsNotObeyed) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a directory away needs root";
  Rig rig;
  WriteFileAt(rig.target + "x.txt", "mine", 0644, kSomeSeconds);
  const std::string dir = rig.target + ".k7stp0";
  MakeDirAt(dir, 0700);
  WriteFileAt(dir + "/journal", JournalText({{'F', "x.txt"}}), 0600, 0);
  ASSERT_EQ(chown(dir.c_str(), 65534, 65534), 0);
  ASSERT_EQ(chown((dir + "/journal").c_str(), 65534, 65534), 0);
  EXPECT_EQ(rig.Run({{u"new.txt", FileTimeOf(kSomeSeconds), "new"}}),
            RESULT_OK);
  EXPECT_EQ(ReadWholeFile(rig.target + "x.txt"), "mine");
  ASSERT_EQ(rig.leftovers.size(), 1u);
  EXPECT_EQ(rig.leftovers[0].code, RESULT_NOT_OWNED);
  EXPECT_EQ(Narrow(rig.leftovers[0].path), dir);
}

// A link below the template directory is followed only when it is the
// running user's own; another user's is refused before anything changes.
TEST(InstallTrustTest, OnlyTheUsersOwnLinksAreFollowed) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a link away needs root";
  for (bool foreign : {false, true}) {
    SCOPED_TRACE(foreign ? "another user's link" : "the user's own link");
    Rig rig;
    const std::string outside = rig.scratch.Path() + "/outside";
    MakeDirAt(outside, 0777);
    const std::string link = rig.target + "docs";
    ASSERT_EQ(symlink(outside.c_str(), link.c_str()), 0);
    if (foreign) {
      ASSERT_EQ(lchown(link.c_str(), 65534, 65534), 0);
    }
    const TreeSnapshot before = SnapshotTree(rig.target);
    ResultCode result =
        rig.Run({{u"a.txt", FileTimeOf(kSomeSeconds), "a"},
                 {u"docs\\b.txt", FileTimeOf(kSomeSeconds), "b"}});
    if (!foreign) {
      EXPECT_EQ(result, RESULT_OK);
      EXPECT_EQ(ReadWholeFile(outside + "/b.txt"), "b");
      continue;
    }
    EXPECT_EQ(result, RESULT_FOREIGN_LINK);
    EXPECT_EQ(NamesStartingWith(outside, "").size(), 2u);  // "." and ".."
    EXPECT_EQ(DescribeDifference(before, SnapshotTree(rig.target)), "");
    EXPECT_EQ(rig.recorder.Statuses().back().text.find(rig.target + "docs"),
              std::string("Installation error\n").size());
  }
}

// A look-up that fails for a reason of the disk's is no "absent": the run
// stops before changing anything, with the path, on a directory and on a
// file alike.
TEST(InstallTrustTest, AFailedLookUpStopsTheRunUnchanged) {
  struct FailingLookUp : FaultInjectingFileSystem {
    using FaultInjectingFileSystem::FaultInjectingFileSystem;
    std::string failing;
    ResultCode QueryPathInfo(const TextString& path, bool followLinks,
                             PathInfo* info) override {
      if (!unreadable && WithoutTrailingSlashes(path) == Text(failing)) {
        *info = PathInfo();
        return RESULT_IO_ERROR;
      }
      return FaultInjectingFileSystem::QueryPathInfo(path, followLinks, info);
    }
    // The newer file's time cannot be read: it may be newer than the kit's
    // copy, which must then not replace it.
    ResultCode ReadModificationTime(const TextString& path,
                                    FileTime* time) override {
      if (path == Text(failing) && unreadable) return RESULT_ACCESS_DENIED;
      return FaultInjectingFileSystem::ReadModificationTime(path, time);
    }
    bool unreadable = false;
  };
  for (const char* failing :
       {"sub", "sub/old.txt", "old.txt", "unreadable old.txt"}) {
    SCOPED_TRACE(failing);
    Rig rig;
    MakeDirAt(rig.target + "sub", 0755);
    WriteFileAt(rig.target + "sub/old.txt", "mine", 0600, kSomeSeconds - 1);
    WriteFileAt(rig.target + "old.txt", "mine", 0600, kSomeSeconds + 1);
    const TreeSnapshot before = SnapshotTree(rig.target);
    FailingLookUp lookUp(&rig.real);
    const std::string name = failing;
    lookUp.unreadable = name.compare(0, 11, "unreadable ") == 0;
    lookUp.failing =
        rig.target + (lookUp.unreadable ? name.substr(11) : name);
    rig.fileSystemInUse = &lookUp;
    EXPECT_EQ(rig.Run({{u"sub\\old.txt", FileTimeOf(kSomeSeconds), "kit"},
                       {u"sub\\new.txt", FileTimeOf(kSomeSeconds), "kit"},
                       {u"old.txt", FileTimeOf(kSomeSeconds), "kit"}}),
              lookUp.unreadable ? RESULT_ACCESS_DENIED : RESULT_IO_ERROR);
    EXPECT_EQ(lookUp.ChangeCount(), 0);
    EXPECT_EQ(DescribeDifference(before, SnapshotTree(rig.target)), "");
  }
}

// Kit content never takes a privilege from the file it replaces: no
// set-user-ID, set-group-ID or sticky bit, no security or trusted
// attribute; the user's own attributes stay. New files and directories get
// no group or other write the template directory lacks, whatever the umask.
TEST(InstallTrustTest, ReplacingFilesCarryNoPrivilege) {
  if (geteuid() != 0) GTEST_SKIP() << "trusted attributes need root";
  Rig rig;
  const std::string path = rig.target + "tool";
  WriteFileAt(path, "old", 0644, kSomeSeconds - 1);
  ASSERT_EQ(chmod(path.c_str(), 07755), 0);
  if (setxattr(path.c_str(), "trusted.flag", "1", 1, 0) != 0 ||
      setxattr(path.c_str(), "user.note", "mine", 4, 0) != 0) {
    GTEST_SKIP() << "no extended attributes here";
  }
  const mode_t oldMask = umask(0);
  const ResultCode result =
      rig.Run({{u"tool", FileTimeOf(kSomeSeconds), "new"},
               {u"new\\file", FileTimeOf(kSomeSeconds), "new"}});
  umask(oldMask);
  ASSERT_EQ(result, RESULT_OK);
  EXPECT_EQ(ModeOf(path) & 07777, 0755u);
  char value[16];
  EXPECT_LT(getxattr(path.c_str(), "trusted.flag", value, sizeof(value)), 0);
  EXPECT_EQ(getxattr(path.c_str(), "user.note", value, sizeof(value)), 4);
  EXPECT_EQ(ModeOf(rig.target + "new") & 07777, 0755u);
  EXPECT_EQ(ModeOf(rig.target + "new/file") & 07777, 0640u);
}

}  // namespace
