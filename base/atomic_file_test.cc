/*
 * Exercises the cleanup of temporaries that dead writers leave, on real files in a scratch
 * directory. A forked child begins, writes and flushes, then exits before Commit, which leaves a
 * temporary nobody holds; the tests compare the directory listing after RemoveAbandonedTemporaries
 * or a new writer's Begin has run. They also check what must survive: a live writer's temporary,
 * names that merely resemble the form, and the target itself.
 */
#include "base/atomic_file.h"

#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/scratch_test_util.h"
#include "gtest/gtest.h"

namespace {

// Sorted, because readdir promises no order and the tests compare whole listings. A directory that
// cannot be opened gives an empty list.
std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  DIR* listing = opendir(dir.c_str());
  if (listing == nullptr) return names;
  while (const dirent* entry = readdir(listing)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(listing);
  std::sort(names.begin(), names.end());
  return names;
}

// A writer of `target` in a child process that dies after writing, as a
// crash or a kill leaves it: its temporary stays, held by nobody.
void WriterDiesBeforeCommit(const std::string& target) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  // A failed ASSERT would just return and let the child run on as a second test process, so the
  // child reports failure through its exit status instead.
  if (child == 0) {
    AtomicFileWriter writer;
    if (writer.Begin(Text(target)) != RESULT_OK) _exit(1);
    if (writer.Write("partial", 7) != RESULT_OK) _exit(1);
    if (writer.Flush() != RESULT_OK) _exit(1);
    // _exit runs no destructors: destroying `writer` would remove the very temporary that has to
    // stay behind. The lock goes when the process ends.
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(child, waitpid(child, &status, 0));
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

class AbandonedTemporaryTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(WriteWholeFile(target, "old\n")); }

  // Declared first, because `dir` and `target` are initialised from it.
  ScratchDirectory scratch;
  const std::string dir = scratch.Path();
  const std::string target = scratch.Path("app.cfg");
};

TEST_F(AbandonedTemporaryTest, ADeadWritersTemporaryGoesAndTheTargetStays) {
  WriterDiesBeforeCommit(target);
  ASSERT_EQ(2u, Names(dir).size());
  // '.' sorts before 'a', so the temporary comes first; 13 is the length of ".stp-app.cfg." (5 + 7
  // + 1).
  EXPECT_EQ(".stp-app.cfg.", Names(dir)[0].substr(0, 13));

  EXPECT_EQ(1, RemoveAbandonedTemporaries(Text(target)));
  EXPECT_EQ(std::vector<std::string>({"app.cfg"}), Names(dir));
  EXPECT_EQ("old\n", ReadWholeFile(target));
}

TEST_F(AbandonedTemporaryTest, TheNextWriterRemovesWhatTheLastOneLeft) {
  WriterDiesBeforeCommit(target);
  WriterDiesBeforeCommit(target);
  AtomicFileWriter writer;
  ASSERT_EQ(RESULT_OK, writer.Begin(Text(target)));
  ASSERT_EQ(RESULT_OK, writer.Write("new\n", 4));
  ASSERT_EQ(RESULT_OK, writer.Flush());
  ASSERT_EQ(RESULT_OK, writer.Commit());
  EXPECT_EQ(std::vector<std::string>({"app.cfg"}), Names(dir));
  EXPECT_EQ("new\n", ReadWholeFile(target));
}

TEST_F(AbandonedTemporaryTest, ALiveWritersTemporaryIsLeftToIt) {
  AtomicFileWriter writer;
  ASSERT_EQ(RESULT_OK, writer.Begin(Text(target)));
  ASSERT_EQ(RESULT_OK, writer.Write("new\n", 4));
  // Held before the content is flushed and after.
  EXPECT_EQ(0, RemoveAbandonedTemporaries(Text(target)));
  ASSERT_EQ(RESULT_OK, writer.Flush());
  EXPECT_EQ(0, RemoveAbandonedTemporaries(Text(target)));
  // This Begin runs the cleanup too and must spare the first writer's temporary: the target and
  // two temporaries make 3 names.
  AtomicFileWriter second;
  ASSERT_EQ(RESULT_OK, second.Begin(Text(target)));
  EXPECT_EQ(3u, Names(dir).size());

  ASSERT_EQ(RESULT_OK, writer.Commit());
  EXPECT_EQ("new\n", ReadWholeFile(target));
}

TEST_F(AbandonedTemporaryTest, OnlyNamesOfTheTargetsOwnFormGo) {
  const std::vector<std::string> kept = {
      ".app.cfg.0123456789abcdef",       // an older writer's form
      ".stp-other.cfg.0123456789abcdef",  // another file's temporary
      ".stp-app.cfg.0123456789abcdeg",   // not hexadecimal
      ".stp-app.cfg.0123456789abcde",    // too short
      ".stp-app.cfg.0123456789abcdef0",  // too long
      ".stp-app.cfgx0123456789abcdef",   // no separating dot
      "app.cfg.bak",
  };
  for (const std::string& name : kept) {
    ASSERT_TRUE(WriteWholeFile(dir + "/" + name, "user's"));
  }
  // A directory of the matching form has to stay, while the regular file with uppercase digits
  // goes and accounts for the count of 1.
  mkdir((dir + "/.stp-app.cfg.fedcba9876543210").c_str(), 0700);
  ASSERT_TRUE(WriteWholeFile(dir + "/.stp-app.cfg.0123456789ABCDEF", "abandoned"));

  EXPECT_EQ(1, RemoveAbandonedTemporaries(Text(target)));
  std::vector<std::string> expected = kept;
  expected.push_back(".stp-app.cfg.fedcba9876543210");
  expected.push_back("app.cfg");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(expected, Names(dir));
}

TEST_F(AbandonedTemporaryTest, ALinkedTargetsTemporariesLieBesideTheFile) {
  const std::string real = dir + "/real";
  ASSERT_EQ(0, mkdir(real.c_str(), 0700));
  ASSERT_TRUE(WriteWholeFile(real + "/app.cfg", "old\n"));
  const std::string link = dir + "/link.cfg";
  // Drops the plain file made by SetUp, so that the last listing holds just the link and the real
  // directory.
  ASSERT_EQ(0, unlink(target.c_str()));
  ASSERT_EQ(0, symlink((real + "/app.cfg").c_str(), link.c_str()));

  WriterDiesBeforeCommit(link);
  EXPECT_EQ(2u, Names(real).size());
  EXPECT_EQ(1, RemoveAbandonedTemporaries(Text(link)));
  EXPECT_EQ(std::vector<std::string>({"app.cfg"}), Names(real));
  EXPECT_EQ(std::vector<std::string>({"link.cfg", "real"}), Names(dir));
}

}  // namespace
