/*
 * Tests where temporary files go and what is left of them, using scratch directories and a TMPDIR
 * set for the test. Paths are compared as raw bytes, and rmdir serves as a check that a directory
 * is empty, since it fails on one that still has entries. The last test writes and reads through a
 * nameless file, then tries a directory that does not exist.
 */
#include "base/temp_location.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>
#include <string>

#include "base/scratch_test_util.h"
#include "base/testing/scoped_tmpfs.h"

namespace {

TEST(TempLocationTest, TempDirectoryFromTmpdir) {
  ScratchDirectory scratch;
  ASSERT_TRUE(WriteWholeFile(scratch.Path("file"), ""));
  struct Case {
    bool set;
    std::string tmpdir;
    std::string expected;
  };
  // The row with a regular file passes stat and is turned down only for not being a directory. The
  // last two rows differ by a trailing slash and must give the same result: it is added once and
  // not doubled.
  const Case cases[] = {
      {false, "", "/tmp/"},
      {true, "", "/tmp/"},
      {true, "/no/such/directory", "/tmp/"},
      {true, scratch.Path("file"), "/tmp/"},
      {true, scratch.Path(), scratch.Path() + "/"},
      {true, scratch.Path() + "/", scratch.Path() + "/"},
  };
  for (const Case& c : cases) {
    ScopedEnvironment tmpdir("TMPDIR", c.set ? c.tmpdir.c_str() : nullptr);
    // Starts with other text, so a call that left the output alone would be noticed.
    TextString directory(u"previous");
    EXPECT_EQ(RESULT_OK, GetTempDirectory(&directory));
    EXPECT_EQ(c.expected, Narrow(directory)) << (c.set ? c.tmpdir : "unset");
  }
}

// Under the C locale, a TMPDIR with non-ASCII or undecodable bytes is used
// whole, and the temporary files go into it.
TEST(TempLocationTest, NonAsciiTmpdirIsUsedWhole) {
  ScratchDirectory scratch;
  for (const char* locale : {"C", "C.UTF-8"}) {
    ScopedThreadLocale scope(locale);
    ASSERT_TRUE(scope.Valid()) << locale;
    // The first name is valid UTF-8; the second ends in a lone lead byte and the third in a stray
    // continuation byte, so neither decodes as a whole. Each must survive the way to TextString
    // and back unchanged.
    for (const std::string name : {"caf\xC3\xA9", "caf\xE9", "\xD0\x96\x80"}) {
      const std::string path = scratch.Path(name);
      ASSERT_EQ(0, mkdir(path.c_str(), 0700));
      ScopedEnvironment tmpdir("TMPDIR", path.c_str());
      TextString directory;
      ASSERT_EQ(RESULT_OK, GetTempDirectory(&directory));
      EXPECT_EQ(path + "/", Narrow(directory)) << locale << " " << name;
      TextString created;
      ASSERT_EQ(RESULT_OK, CreateTempFile(directory, u"stp", &created));
      const std::string file = Narrow(created);
      // The four extra characters are "/stp".
      EXPECT_EQ(path + "/stp", file.substr(0, path.size() + 4));
      EXPECT_TRUE(PathExists(file)) << file;
      EXPECT_EQ(0, unlink(file.c_str()));
      // Succeeds only if the created file was the sole entry, and frees the name for the next
      // locale, whose mkdir would otherwise fail.
      EXPECT_EQ(0, rmdir(path.c_str()));
    }
  }
}

TEST(TempLocationTest, CreateTempFileInsideTheGivenDirectory) {
  ScratchDirectory scratch;
  ScratchDirectory elsewhere;
  // Points away from the directory passed in, so a file placed by the environment and not by the
  // argument would show.
  ScopedEnvironment tmpdir("TMPDIR", elsewhere.Path().c_str());

  std::set<std::string> names;
  for (const std::string& directory : {scratch.Path() + "/", scratch.Path()}) {
    for (int i = 0; i < 3; ++i) {
      TextString created;
      ASSERT_EQ(RESULT_OK, CreateTempFile(Text(directory), u"stp", &created));
      const std::string path = Narrow(created);
      const std::string expectedStart = scratch.Path() + "/stp";
      EXPECT_EQ(expectedStart, path.substr(0, expectedStart.size()));
      EXPECT_GT(path.size(), expectedStart.size());
      // The search starts behind the separator after the directory, so a further slash would mean
      // the file lies deeper.
      EXPECT_EQ(std::string::npos, path.find('/', scratch.Path().size() + 1));
      struct stat status;
      // lstat, so that a link to a regular file would not pass for one.
      ASSERT_EQ(0, lstat(path.c_str(), &status));
      EXPECT_TRUE(S_ISREG(status.st_mode));
      EXPECT_EQ(0, status.st_size);
      names.insert(path);
    }
  }
  // Two spellings of the directory times three files; a repeated name would shrink the set.
  EXPECT_EQ(6u, names.size());
  // Nothing went to TMPDIR: its directory is still empty.
  EXPECT_EQ(0, rmdir(elsewhere.Path().c_str()));
}

TEST(TempLocationTest, CreateTempFileFailures) {
  ScratchDirectory scratch;
  ASSERT_TRUE(WriteWholeFile(scratch.Path("plain"), ""));
  // Neither directory can hold a file, whatever the user's rights: one is
  // missing, the other is a regular file (which stops root as well).
  for (const std::string& directory :
       {scratch.Path("missing"), scratch.Path("plain")}) {
    TextString generated;
    EXPECT_EQ(RESULT_CANNOT_WRITE,
              CreateTempFile(Text(directory), u"pre", &generated));
    const std::string expectedStart = directory + "/pre";
    // The path is handed out even though nothing was created, so a caller can name it in a
    // message.
    EXPECT_EQ(expectedStart, Narrow(generated).substr(0, expectedStart.size()));
    EXPECT_FALSE(PathExists(Narrow(generated)));
  }
}

}  // namespace

namespace {

TEST(TempLocationTest, UnlinkedTempFileLeavesNoName) {
  ScratchDirectory scratch;
  FileHandle handle = kNoFile;
  ASSERT_EQ(RESULT_OK, CreateUnlinkedTempFile(Text(scratch.Path()),
                                              TextString(u"pzk"), &handle));
  uint32_t count = 0;
  EXPECT_EQ(RESULT_OK, FileWrite(handle, "abc", 3, &count));
  char buffer[4];
  // Asks for four bytes where three were written: reaching the end is no error, and `count` gives
  // the real length. Reading at offset 0 does not depend on where the write left the position.
  EXPECT_EQ(RESULT_OK, FileReadAt(handle, 0, buffer, 4, &count));
  EXPECT_EQ("abc", std::string(buffer, count));
  struct stat status;
  ASSERT_EQ(0, fstat(handle, &status));
  EXPECT_EQ(0600u, status.st_mode & 07777);
  // Holds for both ways of making the file: never named, or its name already removed.
  EXPECT_EQ(0u, status.st_nlink);
  // Nothing in the directory, even while the file is open.
  EXPECT_EQ(0, rmdir(scratch.Path().c_str()));
  FileClose(handle);
  // The rmdir above took the scratch directory away; with it back, "missing" is the only absent
  // level in the next call.
  mkdir(scratch.Path().c_str(), 0700);

  handle = kNoFile;
  EXPECT_EQ(RESULT_CANNOT_WRITE,
            CreateUnlinkedTempFile(Text(scratch.Path("missing")),
                                   TextString(u"pzk"), &handle));
  EXPECT_EQ(kNoFile, handle);
}

}  // namespace
