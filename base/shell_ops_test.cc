/*
 * Checks the directory, move and removal operations in two ways: against real files in a scratch
 * directory, and with fake utilities that only record how they were started. In the fixture, PATH
 * leads to the fakes, an operation runs, and Arguments and StandardError then read back what the
 * fake logged. Because the fakes write nothing but their logs, a changed tree proves that direct
 * system calls did the work, and a log proves that a utility was started. The last tests cover how
 * RunProgram and RunShellCommand report a child's end.
 */
#include "base/shell_ops.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/scratch_test_util.h"

namespace {

// Runs the body with the working directory set to `directory`.
class ScopedWorkingDirectory {
 public:
  explicit ScopedWorkingDirectory(const std::string& directory) {
    char buffer[4096];
    // When getcwd fails, `previous` stays empty and the destructor leaves the working directory as
    // it is.
    if (getcwd(buffer, sizeof buffer) != nullptr) previous = buffer;
    changed = chdir(directory.c_str()) == 0;
  }
  ~ScopedWorkingDirectory() {
    // Later tests with relative paths would act in the wrong directory, so a failed return ends
    // the process.
    if (!previous.empty() && chdir(previous.c_str()) != 0) abort();
  }
  ScopedWorkingDirectory(const ScopedWorkingDirectory&) = delete;
  ScopedWorkingDirectory& operator=(const ScopedWorkingDirectory&) = delete;

  bool changed;

 private:
  std::string previous;
};

// Names that a shell would split, expand or run, and names that a utility
// would read as options.
const char* const kHostileNames[] = {
    "double\"quote",
    "dollar$HOME",
    "back`id`quote",
    "back\\slash",
    "with space",
    "new\nline",
    "single'quote",
    "$(touch pwned)",
    "star*",
    "semi;colon&",
    "-rf",
    "--",
    "-",
};

TEST(ShellOpsTest, HostilePathsReachTheUtilitiesUnchanged) {
  ScratchDirectory scratch;
  // Declared after `scratch` and so destroyed before it: the process leaves the directory before
  // the tree is removed.
  ScopedWorkingDirectory cwd(scratch.Path());
  ASSERT_TRUE(cwd.changed);
  for (const std::string name : kHostileNames) {
    SCOPED_TRACE(name);
    // Absolute paths, and relative ones where a leading "-" could pass for an
    // option.
    for (const std::string& path : {scratch.Path("d/" + name), name}) {
      // Repeating the name, as in `d/-rf/-rf`, puts it in a parent as well as in the last
      // component. The first pass also creates `d`, which stays for the later names.
      const std::string nested = path + "/" + name;
      EXPECT_EQ(RESULT_OK, MakeDirectories(Text(nested)));
      EXPECT_TRUE(IsDirectory(nested));

      const std::string moved = path + ".moved";
      EXPECT_EQ(RESULT_OK, MovePath(Text(path), Text(moved)));
      EXPECT_FALSE(PathExists(path));
      EXPECT_TRUE(IsDirectory(moved + "/" + name));

      EXPECT_EQ(RESULT_OK, RemoveTree(Text(moved)));
      EXPECT_FALSE(PathExists(moved));

      // The move and the removal have freed `path`, so the same name can now serve for a regular
      // file.
      ASSERT_TRUE(WriteWholeFile(path, "file"));
      EXPECT_EQ(RESULT_OK, RemoveFile(Text(path)));
      EXPECT_FALSE(PathExists(path));
    }
  }
  // The working directory is the scratch directory, so a shell that ran `touch pwned` from one of
  // the names would have left the file here.
  EXPECT_FALSE(PathExists(scratch.Path("pwned")));
}

TEST(ShellOpsTest, MakeDirectoriesResults) {
  ScratchDirectory scratch;
  // With three levels missing, the calls for a/b/c and a/b are refused, the one for a succeeds,
  // and a/b and a/b/c are then retried as the recursion returns.
  EXPECT_EQ(RESULT_OK, MakeDirectories(Text(scratch.Path("a/b/c"))));
  EXPECT_TRUE(IsDirectory(scratch.Path("a/b/c")));
  EXPECT_EQ(RESULT_OK, MakeDirectories(Text(scratch.Path("a/b"))));
  EXPECT_EQ(RESULT_OK, MakeDirectories(Text(scratch.Path("a/b/"))));

  // A parent that is a regular file stops everyone, root included.
  ASSERT_TRUE(WriteWholeFile(scratch.Path("file"), ""));
  EXPECT_EQ(RESULT_NOT_FOUND, MakeDirectories(Text(scratch.Path("file/sub"))));
  // The path exists but is no directory, so the kind check in MakeDirectoriesDirect turns the
  // "already exists" answer into RESULT_NOT_FOUND.
  EXPECT_EQ(RESULT_NOT_FOUND, MakeDirectories(Text(scratch.Path("file"))));
  EXPECT_EQ(RESULT_NOT_FOUND, MakeDirectories(u""));
}

TEST(ShellOpsTest, MovePathResults) {
  ScratchDirectory scratch;
  EXPECT_EQ(RESULT_NOT_FOUND, MovePath(Text(scratch.Path("missing")),
                                       Text(scratch.Path("target"))));
  EXPECT_FALSE(PathExists(scratch.Path("target")));

  ASSERT_TRUE(WriteWholeFile(scratch.Path("source"), "content"));
  // mv exits with status 1 when the destination's directory is missing.
  EXPECT_EQ(RESULT_NOT_FOUND, MovePath(Text(scratch.Path("source")),
                                       Text(scratch.Path("no/dir/target"))));
  EXPECT_TRUE(PathExists(scratch.Path("source")));

  EXPECT_EQ(RESULT_OK, MovePath(Text(scratch.Path("source")),
                                Text(scratch.Path("renamed"))));
  EXPECT_EQ("content", ReadWholeFile(scratch.Path("renamed")));
  ASSERT_EQ(0, mkdir(scratch.Path("dir").c_str(), 0755));
  // The direct rename cannot put a file onto a directory, so the real mv runs here and places the
  // file inside under its old name.
  EXPECT_EQ(RESULT_OK,
            MovePath(Text(scratch.Path("renamed")), Text(scratch.Path("dir"))));
  EXPECT_EQ("content", ReadWholeFile(scratch.Path("dir/renamed")));

  // A dangling symbolic link is a source that exists.
  ASSERT_EQ(0, symlink("nowhere", scratch.Path("link").c_str()));
  EXPECT_EQ(RESULT_OK,
            MovePath(Text(scratch.Path("link")), Text(scratch.Path("link2"))));
  // PathExists uses lstat, so the link counts although its target does not exist.
  EXPECT_TRUE(PathExists(scratch.Path("link2")));
}

TEST(ShellOpsTest, RemovalAlwaysSucceeds) {
  ScratchDirectory scratch;
  ASSERT_EQ(0, mkdir(scratch.Path("tree").c_str(), 0755));
  ASSERT_EQ(0, mkdir(scratch.Path("tree/sub").c_str(), 0755));
  ASSERT_TRUE(WriteWholeFile(scratch.Path("tree/sub/file"), ""));
  EXPECT_EQ(RESULT_OK, RemoveTree(Text(scratch.Path("tree"))));
  EXPECT_FALSE(PathExists(scratch.Path("tree")));
  // The tree is already gone; RemoveTree reports no outcome, so a missing path gives the same
  // result.
  EXPECT_EQ(RESULT_OK, RemoveTree(Text(scratch.Path("tree"))));

  // rm -f leaves a directory alone and still reports success.
  ASSERT_EQ(0, mkdir(scratch.Path("dir").c_str(), 0755));
  EXPECT_EQ(RESULT_OK, RemoveFile(Text(scratch.Path("dir"))));
  EXPECT_TRUE(IsDirectory(scratch.Path("dir")));
  EXPECT_EQ(RESULT_OK, RemoveFile(Text(scratch.Path("missing"))));
}

// Stand-ins for mkdir, mv and rm found first in PATH: each records its
// arguments and where its standard error goes, then exits with FAKE_STATUS.
class FakeUtilitiesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // One script serves all three names, taking its own from $0. It sets PATH itself because the
    // fixture's PATH holds only the fakes, not basename or readlink. Each argument is ended by a
    // NUL, the one byte an argument cannot contain, so newlines and spaces survive in the log.
    // readlink inherits the script's standard error, so its own descriptor 2 shows where that
    // goes.
    const std::string script =
        "#!/bin/sh\n"
        "PATH=/usr/bin:/bin\n"
        "name=$(basename \"$0\")\n"
        "printf '%s\\0' \"$@\" > \"$FAKE_LOG/$name.args\"\n"
        "readlink /proc/self/fd/2 > \"$FAKE_LOG/$name.stderr\"\n"
        "exit \"${FAKE_STATUS:-0}\"\n";
    ASSERT_EQ(0, mkdir(scratch.Path("bin").c_str(), 0755));
    ASSERT_EQ(0, mkdir(scratch.Path("log").c_str(), 0755));
    for (const char* utility : {"mkdir", "mv", "rm"}) {
      // The execute bits are needed for posix_spawnp to start the script.
      ASSERT_TRUE(WriteWholeFile(scratch.Path("bin/") + utility, script, 0755));
    }
  }

  // The arguments of the last run of `utility`, or "not run".
  std::vector<std::string> Arguments(const std::string& utility) {
    const std::string argsFile = scratch.Path("log/" + utility + ".args");
    // A marker rather than an empty list, so that a missing run cannot pass for a run without
    // arguments.
    if (!PathExists(argsFile)) return {"not run"};
    const std::string recorded = ReadWholeFile(argsFile);
    // Removing the log makes the next call report only a later run, which matters where one test
    // starts rm twice.
    remove(argsFile.c_str());
    std::vector<std::string> arguments;
    size_t start = 0;
    // Every argument ends with a NUL, so "-p\0--\0d\0" is cut at 2, 5 and 7 into "-p", "--" and
    // "d", with no remainder after the loop.
    for (size_t end; (end = recorded.find('\0', start)) != std::string::npos;
         start = end + 1) {
      arguments.push_back(recorded.substr(start, end - start));
    }
    return arguments;
  }

  std::string StandardError(const std::string& utility) {
    std::string target =
        ReadWholeFile(scratch.Path("log/" + utility + ".stderr"));
    // readlink ends its output with a newline, which is not part of the target.
    if (!target.empty() && target.back() == '\n') target.pop_back();
    return target;
  }

  // Must stay the first member: the two variables below take their values from its path, and they
  // are restored before the directory is removed.
  ScratchDirectory scratch;
  ScopedEnvironment log{"FAKE_LOG", scratch.Path("log").c_str()};
  // PATH holds this directory alone, so the real utilities cannot be started by name in place of a
  // fake.
  ScopedEnvironment path{"PATH", scratch.Path("bin").c_str()};
};

// A path longer than one system call accepts (ENAMETOOLONG), which the
// utilities handle step by step.
std::string OverlongPath(const std::string& base) {
  // Each round adds 41 bytes: a base of 30 grows in 122 rounds to 5032, above Linux's PATH_MAX of
  // 4096. The components stay at 40 bytes, so only the total length is refused, not a single name.
  std::string path = base;
  while (path.size() < 5000) path += "/" + std::string(40, 'n');
  return path;
}

TEST_F(FakeUtilitiesTest, DirectCallsStartNoUtility) {
  WriteWholeFile(scratch.Path("file"), "content", 0644);
  EXPECT_EQ(RESULT_OK, MakeDirectories(Text(scratch.Path("a/b/c"))));
  EXPECT_TRUE(IsDirectory(scratch.Path("a/b/c")));
  EXPECT_EQ(RESULT_OK,
            MovePath(Text(scratch.Path("file")), Text(scratch.Path("a/f"))));
  EXPECT_EQ("content", ReadWholeFile(scratch.Path("a/f")));
  EXPECT_EQ(RESULT_OK, RemoveFile(Text(scratch.Path("a/f"))));
  EXPECT_FALSE(PathExists(scratch.Path("a/f")));
  EXPECT_EQ(RESULT_OK, RemoveTree(Text(scratch.Path("a"))));
  EXPECT_FALSE(PathExists(scratch.Path("a")));
  for (const char* utility : {"mkdir", "mv", "rm"}) {
    EXPECT_EQ(std::vector<std::string>{"not run"}, Arguments(utility))
        << utility;
  }
}

TEST_F(FakeUtilitiesTest, FallbackArgumentListsAndStandardError) {
  const std::string longPath = OverlongPath(scratch.Path("-new\ndir"));
  // The refusal for length is not RESULT_NOT_FOUND, so no parent is tried and mkdir gets the whole
  // path. RESULT_OK then rests on the fake's exit status alone, as nothing is created.
  EXPECT_EQ(RESULT_OK, MakeDirectories(Text(longPath)));
  EXPECT_EQ((std::vector<std::string>{"-p", "--", longPath}),
            Arguments("mkdir"));
  EXPECT_EQ("/dev/null", StandardError("mkdir"));

  // rename(2) refuses a file onto a directory; mv moves it into it.
  const std::string file = scratch.Path("file");
  const std::string directory = scratch.Path("-to \"x\"");
  WriteWholeFile(file, "content", 0644);
  ASSERT_EQ(0, mkdir(directory.c_str(), 0755));
  EXPECT_EQ(RESULT_OK, MovePath(Text(file), Text(directory)));
  // MovePath passes no options, so the list begins with "--".
  EXPECT_EQ((std::vector<std::string>{"--", file, directory}),
            Arguments("mv"));
  EXPECT_EQ("/dev/null", StandardError("mv"));

  EXPECT_EQ(RESULT_OK, RemoveTree(Text(longPath)));
  // Reading the log here also clears it, so the check after RemoveFile sees that call's own run.
  EXPECT_EQ((std::vector<std::string>{"-rf", "--", longPath}),
            Arguments("rm"));
  EXPECT_EQ("/dev/null", StandardError("rm"));

  EXPECT_EQ(RESULT_OK, RemoveFile(Text(longPath)));
  EXPECT_EQ((std::vector<std::string>{"-f", "--", longPath}), Arguments("rm"));
  // RemoveFile leaves standard error alone, so rm inherits that of the test process, which must
  // not itself be /dev/null for this check.
  EXPECT_NE("/dev/null", StandardError("rm"));
}

TEST_F(FakeUtilitiesTest, ExitStatusesBecomeResultCodes) {
  const std::string longPath = OverlongPath(scratch.Path("dir"));
  const TextString file = Text(scratch.Path("file"));
  const TextString directory = Text(scratch.Path("dir"));
  WriteWholeFile(scratch.Path("file"), "content", 0644);
  ASSERT_EQ(0, mkdir(scratch.Path("dir").c_str(), 0755));
  struct Case {
    const char* status;
    ResultCode makeDirectories;
    ResultCode movePath;
  };
  // MakeDirectories takes every status but 0 as a refusal, while MovePath does so only for 1;
  // hence 2 and 126 differ between the columns.
  const Case cases[] = {
      {"0", RESULT_OK, RESULT_OK},
      {"1", RESULT_NOT_FOUND, RESULT_NOT_FOUND},
      {"2", RESULT_NOT_FOUND, RESULT_OK},
      {"126", RESULT_NOT_FOUND, RESULT_OK},
  };
  for (const Case& c : cases) {
    ScopedEnvironment status("FAKE_STATUS", c.status);
    EXPECT_EQ(c.makeDirectories, MakeDirectories(Text(longPath))) << c.status;
    // The fake mv leaves the file in place, so the same move can be repeated for each status.
    EXPECT_EQ(c.movePath, MovePath(file, directory)) << c.status;
    EXPECT_EQ(RESULT_OK, RemoveTree(Text(longPath))) << c.status;
    EXPECT_EQ(RESULT_OK, RemoveFile(Text(longPath))) << c.status;
  }
}

TEST_F(FakeUtilitiesTest, RefusalsStartNoUtility) {
  WriteWholeFile(scratch.Path("file"), "x", 0644);
  EXPECT_EQ(RESULT_NOT_FOUND,
            MovePath(Text(scratch.Path("missing")), u"target"));
  EXPECT_EQ(RESULT_NOT_FOUND,
            MovePath(Text(scratch.Path("file")), Text(scratch.Path("no/x"))));
  // Covers both moves: the first stops because the source is missing, the second because mv could
  // not help with a missing destination directory.
  EXPECT_EQ(std::vector<std::string>{"not run"}, Arguments("mv"));
  EXPECT_EQ(RESULT_NOT_FOUND, MakeDirectories(u""));
  EXPECT_EQ(RESULT_NOT_FOUND, MakeDirectories(Text(scratch.Path("file"))));
  EXPECT_EQ(std::vector<std::string>{"not run"}, Arguments("mkdir"));
  EXPECT_EQ(RESULT_OK, RemoveFile(Text(scratch.Path("missing"))));
  // RemoveFile returns RESULT_OK in any case, so only the absent log shows that rm was not
  // started.
  EXPECT_EQ(std::vector<std::string>{"not run"}, Arguments("rm"));
}

TEST_F(FakeUtilitiesTest, UtilitiesThatCannotStart) {
  // The log directory exists but holds no programs, so the lookup fails and RunProgram returns -1.
  // Leaving the test restores the fixture's PATH first.
  ScopedEnvironment emptyPath("PATH", scratch.Path("log").c_str());
  const std::string longPath = OverlongPath(scratch.Path("dir"));
  WriteWholeFile(scratch.Path("file"), "x", 0644);
  EXPECT_EQ(RESULT_BAD_PARAMETER, MakeDirectories(Text(longPath)));
  // `bin` is an existing directory, so this move needs mv.
  EXPECT_EQ(RESULT_BAD_PARAMETER,
            MovePath(Text(scratch.Path("file")), Text(scratch.Path("bin"))));
  EXPECT_EQ(RESULT_OK, RemoveTree(Text(longPath)));
  EXPECT_EQ(RESULT_OK, RemoveFile(Text(longPath)));
  EXPECT_TRUE(IsDirectory(scratch.Path("bin")));
  EXPECT_TRUE(PathExists(scratch.Path("file")));
}

TEST(RunProgramTest, ExitStatuses) {
  EXPECT_EQ(0, RunProgram({"true"}, false));
  EXPECT_EQ(1, RunProgram({"false"}, false));
  EXPECT_EQ(7, RunProgram({"sh", "-c", "exit 7"}, true));
  // $$ is the shell's own process ID, so the shell ends by SIGTERM, signal 15, and the result is
  // 143.
  EXPECT_EQ(128 + 15, RunProgram({"sh", "-c", "kill -TERM $$"}, false));
  EXPECT_EQ(-1, RunProgram({"no-such-program-anywhere"}, false));
  EXPECT_EQ(-1, RunProgram({}, false));
}

TEST(RunShellCommandTest, ReturnsTheRawStatus) {
  ScratchDirectory scratch;
  EXPECT_EQ(0, RunShellCommand("true"));
  // A raw wait status keeps the exit code in its second byte, so 3 arrives as 768, where
  // RunProgram would return 3.
  EXPECT_EQ(3 << 8, RunShellCommand("exit 3"));
  // The shell interprets the line.
  const std::string marker = scratch.Path("marker");
  // The redirection takes effect only if a shell reads the line, so the marker's content proves
  // that one did.
  EXPECT_EQ(0, RunShellCommand(("echo shell > '" + marker + "'").c_str()));
  EXPECT_EQ("shell\n", ReadWholeFile(marker));
}

}  // namespace
