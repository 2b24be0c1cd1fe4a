/*
 * Tests path resolution as pure text first, then the directory check against scratch trees on
 * disk, a read-only mount and directories given to another owner. A disk test builds its tree,
 * runs the check and compares the problem together with the level where the answer was found.
 * Tests that mount or change owners skip themselves unless the effective user is root. The
 * permission case needs the opposite, an unprivileged process, so it runs in a forked child that
 * reports by exit status.
 */
#include "base/target_dir.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/wait.h>

#include "base/scratch_test_util.h"
#include "base/testing/scoped_tmpfs.h"

namespace {

TEST(ResolveTargetDirTest, MakesWhatWasTypedAbsolute) {
  struct Case {
    const char* typed;
    const char* resolved;
  };
  // A tilde stands for the home only when it is alone or followed by a separator, so "~x" is an
  // ordinary relative name. In "~\x\y" the rest after the tilde is put behind "/home/u/", and
  // tidying then turns the backslashes into single slashes. Only empty and "." components are
  // dropped, which is why "../up" keeps its "..".
  const Case cases[] = {
      {"/srv/t", "/srv/t/"},
      {"  /srv/t/ \t", "/srv/t/"},
      {"templates", "/work/kit/templates/"},
      {"./a/./b", "/work/kit/a/b/"},
      {"../up", "/work/kit/../up/"},
      {"~", "/home/u/"},
      {"~/x", "/home/u/x/"},
      {"~\\x\\y", "/home/u/x/y/"},
      {"~x", "/work/kit/~x/"},
      {"//srv//t", "/srv/t/"},
      {"\\srv\\t", "/srv/t/"},
      {"/", "/"},
      {"   ", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(Narrow(ResolveTargetDir(Text(c.typed), u"/work/kit", u"/home/u")),
              c.resolved);
  }
  // Each input lacks the one base it needs while the other is present: a missing home is not
  // replaced by the current directory, nor the reverse.
  EXPECT_EQ(Narrow(ResolveTargetDir(u"~/x", u"/work/kit", u"")), "");
  EXPECT_EQ(Narrow(ResolveTargetDir(u"x", u"", u"/home/u")), "");
}

// Making and removing a named file would move both times of its directory. The change time is kept
// too because a program cannot set it back as it can the modification time.
struct Times {
  struct timespec modified;
  struct timespec changed;
};

Times TimesOf(const std::string& path) {
  struct stat status;
  stat(path.c_str(), &status);
  return {status.st_mtim, status.st_ctim};
}

TEST(CheckTargetDirTest, UsableDirectoriesChangeNothing) {
  ScratchDirectory scratch;
  ASSERT_EQ(mkdir(scratch.Path("t").c_str(), 0755), 0);
  // Read after the mkdir, so that any later difference comes from the checks.
  const Times before = TimesOf(scratch.Path("t"));

  // The slash goes in but does not come back: it is stripped before the first stat, and that
  // stripped path is reported.
  const TargetCheck existing = CheckTargetDir(Text(scratch.Path("t/")), 1);
  EXPECT_EQ(existing.problem, TargetProblem::kNone);
  EXPECT_EQ(Narrow(existing.path), scratch.Path("t"));
  EXPECT_EQ(existing.ownerUid, geteuid());

  // A missing directory is judged by its nearest existing parent.
  const TargetCheck missing = CheckTargetDir(Text(scratch.Path("t/a/b/")), 1);
  // The search tries t/a/b, then t/a, and stops at t, the first level that stat finds.
  EXPECT_EQ(missing.problem, TargetProblem::kNone);
  EXPECT_EQ(Narrow(missing.path), scratch.Path("t"));

  const Times after = TimesOf(scratch.Path("t"));
  EXPECT_EQ(after.modified.tv_nsec, before.modified.tv_nsec);
  EXPECT_EQ(after.modified.tv_sec, before.modified.tv_sec);
  EXPECT_EQ(after.changed.tv_nsec, before.changed.tv_nsec);
  EXPECT_FALSE(PathExists(scratch.Path("t/a")));
}

TEST(CheckTargetDirTest, RefusesWhatCannotBeADirectory) {
  ScratchDirectory scratch;
  ASSERT_TRUE(WriteWholeFile(scratch.Path("file"), "x"));
  // "file/" finds the file at the first stat. "file/sub/deeper/" gets ENOTDIR twice while going up
  // and ends at the same file, so both report it as the level that is no directory.
  for (const char* below : {"file/", "file/sub/deeper/"}) {
    SCOPED_TRACE(below);
    const TargetCheck check = CheckTargetDir(Text(scratch.Path(below)), 1);
    EXPECT_EQ(check.problem, TargetProblem::kNotDirectory);
    EXPECT_EQ(Narrow(check.path), scratch.Path("file"));
  }
  EXPECT_EQ(CheckTargetDir(u"  ", 1).problem, TargetProblem::kBlank);
}

TEST(CheckTargetDirTest, NamesTheSpaceItLacks) {
  ScratchDirectory scratch;
  // No free byte count can be above UINT64_MAX, so the request fails on any disk, however empty,
  // unless the directory is refused earlier.
  const TargetCheck check =
      CheckTargetDir(Text(scratch.Path("new/")), UINT64_MAX);
  EXPECT_EQ(check.problem, TargetProblem::kNoSpace);
  EXPECT_EQ(check.code, RESULT_DISK_FULL);
  EXPECT_EQ(check.neededBytes, UINT64_MAX);
  EXPECT_LT(check.freeBytes, UINT64_MAX);
  EXPECT_EQ(Narrow(check.path), scratch.Path());
}

TEST(CheckTargetDirTest, ReadOnlyFileSystem) {
  ScopedTmpfs tmpfs(1 << 20);
  if (!tmpfs.Mounted()) GTEST_SKIP() << "needs root to mount";
  // A remount takes neither source nor type, hence the null pointers; it only turns the mounted
  // file system read-only.
  ASSERT_EQ(mount(nullptr, tmpfs.Path().c_str(), nullptr,
                  MS_REMOUNT | MS_RDONLY, nullptr),
            0);
  // Root passes permission bits, so the refusal has to come from the mount itself. The missing "t"
  // moves the probe up to the mount point, and the check returns before it looks at free space.
  const TargetCheck check = CheckTargetDir(Text(tmpfs.Path() + "/t/"), 1);
  EXPECT_EQ(check.problem, TargetProblem::kReadOnly);
  EXPECT_EQ(check.code, RESULT_WRITE_PROTECTED);
  EXPECT_EQ(Narrow(check.path), tmpfs.Path());
}

// Root may write anywhere; the checks that only bite for other users run
// in a child that gives up root.
TEST(CheckTargetDirTest, OwnershipAndPermission) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to change owners";
  ScratchDirectory scratch;
  // The child below must be able to search this directory. If it could not, its stat would already
  // be denied and the test would pass without reaching the writability probe.
  ASSERT_EQ(chmod(scratch.Path().c_str(), 0755), 0);
  ASSERT_EQ(mkdir(scratch.Path("users").c_str(), 0755), 0);
  ASSERT_EQ(chown(scratch.Path("users").c_str(), 1234, 1234), 0);

  // Ownership is judged before writability; root could write here, so the probe alone would let
  // this directory through.
  const TargetCheck other =
      CheckTargetDir(Text(scratch.Path("users/tmplts/")), 1);
  EXPECT_EQ(other.problem, TargetProblem::kOtherUser);
  EXPECT_EQ(other.ownerUid, 1234u);
  EXPECT_EQ(Narrow(other.path), scratch.Path("users"));

  ASSERT_EQ(mkdir(scratch.Path("roots").c_str(), 0755), 0);
  const pid_t child = fork();
  if (child == 0) {
    // With all three ids changed the child no longer counts as root, so the ownership walk is
    // skipped and the permission bits of "roots" decide. Exit status 2 tells a failed switch from
    // a wrong answer, which gives 1.
    if (setresuid(65534, 65534, 65534) != 0) _exit(2);
    const TargetCheck denied =
        CheckTargetDir(Text(scratch.Path("roots/t/")), 1);
    // A failed expectation in the child would not reach the parent's test result, so the verdict
    // travels as the exit status. _exit also leaves without running destructors or exit handlers
    // that belong to the parent's copy.
    _exit(denied.problem == TargetProblem::kNotWritable &&
                  denied.code == RESULT_ACCESS_DENIED
              ? 0
              : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// As root, a level another user owns is refused whether it is the
// directory, a directory above it or a link of theirs that leads into
// root's own tree; root's own link is looked through.
TEST(CheckTargetDirTest, RootObeysNoLinkOrLevelOfAnotherUser) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to change owners";
  ScratchDirectory scratch;
  ASSERT_EQ(chmod(scratch.Path().c_str(), 0755), 0);
  ASSERT_EQ(mkdir(scratch.Path("roots").c_str(), 0700), 0);
  ASSERT_EQ(mkdir(scratch.Path("home").c_str(), 0755), 0);
  ASSERT_EQ(chown(scratch.Path("home").c_str(), 1234, 1234), 0);
  // Made by root inside the user's directory: the last level is root's, and only the one above it
  // is not.
  ASSERT_EQ(mkdir(scratch.Path("home/own").c_str(), 0755), 0);
  ASSERT_EQ(symlink(scratch.Path("roots").c_str(),
                    scratch.Path("users-link").c_str()),
            0);
  // lchown changes the link itself; chown would follow it and give "roots" away instead.
  ASSERT_EQ(lchown(scratch.Path("users-link").c_str(), 1234, 1234), 0);
  ASSERT_EQ(symlink(scratch.Path("roots").c_str(),
                    scratch.Path("roots-link").c_str()),
            0);
  ASSERT_EQ(symlink(scratch.Path("home").c_str(),
                    scratch.Path("root-link-to-user").c_str()),
            0);
  // Root's link whose target passes, inside root's own directory, through
  // a link the user put there that leads back to a directory of root's.
  ASSERT_EQ(mkdir(scratch.Path("roots/www").c_str(), 0755), 0);
  ASSERT_EQ(symlink(scratch.Path("roots/www").c_str(),
                    scratch.Path("roots/inner").c_str()),
            0);
  ASSERT_EQ(lchown(scratch.Path("roots/inner").c_str(), 1234, 1234), 0);
  // A relative target, so the walk has to join it to the directory that holds the link before
  // judging it.
  ASSERT_EQ(symlink("roots/inner/x", scratch.Path("root-link-via-user").c_str()),
            0);
  // The whole chain now ends in an existing directory of root's, so looking at the final target
  // alone would find nothing wrong.
  ASSERT_EQ(mkdir(scratch.Path("roots/www/x").c_str(), 0755), 0);

  // The expected path is the first foreign level, which may lie inside a link's target:
  // "root-link-via-user" is read as roots/inner/x below the scratch directory, and the inner walk
  // stops at roots/inner. When nothing is foreign, the link's own name is kept, as in
  // "roots-link", and not the place it leads to.
  const struct {
    std::string dir;
    TargetProblem problem;
    std::string path;
  } cases[] = {
      {scratch.Path("users-link/.Ozr/orvelkin"), TargetProblem::kOtherUser,
       scratch.Path("users-link")},
      {scratch.Path("home/own/tmplts/"), TargetProblem::kOtherUser,
       scratch.Path("home")},
      {scratch.Path("root-link-to-user/t/"), TargetProblem::kOtherUser,
       scratch.Path("home")},
      {scratch.Path("root-link-via-user/t/"), TargetProblem::kOtherUser,
       scratch.Path("roots/inner")},
      {scratch.Path("roots-link/t/"), TargetProblem::kNone,
       scratch.Path("roots-link")},
      {scratch.Path("roots/t/"), TargetProblem::kNone, scratch.Path("roots")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dir);
    const TargetCheck owned = CheckRootOwnedPath(Text(c.dir));
    EXPECT_EQ(owned.problem, c.problem);
    EXPECT_EQ(Narrow(owned.path), c.path);
    if (c.problem == TargetProblem::kOtherUser) {
      EXPECT_EQ(owned.ownerUid, 1234u);
      // The full check must pass the walk's refusal on, even where stat, which follows links, sees
      // a directory of root's.
      EXPECT_EQ(CheckTargetDir(Text(c.dir), 1).problem, c.problem);
    }
  }
}

}  // namespace
