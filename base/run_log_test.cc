/*
 * Exercises opening and appending on real files in a scratch directory. Besides the returned code,
 * the tests look at the files afterwards, because a refusal must also leave the target's content
 * alone and create nothing.
 */
#include "base/run_log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "base/scratch_test_util.h"

namespace {

// Only a regular file is appended to, never through a link, and a named
// pipe is refused without waiting for a reader; nothing is written to
// anything refused.
TEST(RunLogTest, OpensOnlyARegularFileOfItsOwn) {
  ScratchDirectory scratch;
  const std::string target = scratch.Path("target");
  ASSERT_TRUE(WriteWholeFile(target, "kept\n"));
  ASSERT_EQ(symlink(target.c_str(), scratch.Path("link").c_str()), 0);
  // If the open followed this link, O_CREAT would create "none"; the check further down that it is
  // still missing would then fail.
  ASSERT_EQ(symlink(scratch.Path("none").c_str(),
                    scratch.Path("dangling").c_str()),
            0);
  ASSERT_EQ(mkfifo(scratch.Path("fifo").c_str(), 0600), 0);
  ASSERT_EQ(mkdir(scratch.Path("dir").c_str(), 0700), 0);

  // The links fail inside open with ELOOP and the pipe, which has no reader, with ENXIO. The
  // device does open and is turned down by its type afterwards.
  const struct {
    const char* name;
    std::string path;
    ResultCode code;
  } refused[] = {
      {"link", scratch.Path("link"), RESULT_BAD_FILE_TYPE},
      {"dangling link", scratch.Path("dangling"), RESULT_BAD_FILE_TYPE},
      {"named pipe", scratch.Path("fifo"), RESULT_BAD_FILE_TYPE},
      {"device", "/dev/null", RESULT_BAD_FILE_TYPE},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    RunLog log;
    EXPECT_EQ(log.Open(NarrowString(c.path.c_str())), c.code);
    EXPECT_FALSE(log.IsOpen());
  }
  // A directory cannot be opened for writing, so this fails before the type check with a mapped
  // errno; only the failure is required.
  RunLog directory;
  EXPECT_NE(directory.Open(NarrowString(scratch.Path("dir").c_str())),
            RESULT_OK);
  EXPECT_EQ(ReadWholeFile(target), "kept\n");
  EXPECT_FALSE(PathExists(scratch.Path("none")));

  RunLog log;
  ASSERT_EQ(log.Open(NarrowString(target.c_str())), RESULT_OK);
  log.Write(NarrowString("line"));
  // The time stamp varies from run to run, so only the old content before it and the line after it
  // are compared.
  const std::string text = ReadWholeFile(target);
  EXPECT_EQ(text.substr(0, 5), "kept\n");
  EXPECT_EQ(text.substr(text.size() - 5), "line\n");
}

TEST(RunLogTest, RootAppendsOnlyToItsOwnFile) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to change owners";
  ScratchDirectory scratch;
  const std::string theirs = scratch.Path("theirs.log");
  ASSERT_TRUE(WriteWholeFile(theirs, ""));
  // The owner only has to differ from root's id 0.
  ASSERT_EQ(chown(theirs.c_str(), 1234, 1234), 0);
  RunLog log;
  EXPECT_EQ(log.Open(NarrowString(theirs.c_str())), RESULT_ACCESS_DENIED);
  EXPECT_EQ(ReadWholeFile(theirs), "");
  // A file that root creates itself belongs to root and passes the owner check.
  RunLog fresh;
  EXPECT_EQ(fresh.Open(NarrowString(scratch.Path("new.log").c_str())),
            RESULT_OK);
}

}  // namespace
