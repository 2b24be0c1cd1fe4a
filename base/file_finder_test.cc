/*
 * Checks FileFinder against real files, directories and links in a scratch directory. Most
 * listings go through a helper that runs the whole protocol and gathers the results in a map,
 * while the tests of plain queries and of the object's life call the methods step by step.
 * Expected maps include the "." and ".." entries wherever the pattern matches them, and 16 stands
 * for the directory attribute.
 */
#include "base/file_finder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>

#include "base/scratch_test_util.h"

namespace {

// Every entry a search reports, by name, with its attributes.
std::map<std::string, int> List(const std::string& path) {
  // The map sorts by name, so the expectations do not depend on the order in which readdir
  // delivers the entries.
  std::map<std::string, int> entries;
  FileFinder finder;
  finder.Clear();
  for (bool found = finder.FindFirst(Text(path)); found;
       found = finder.FindNext()) {
    entries[Narrow(finder.Name())] = finder.Attributes();
  }
  finder.Close();
  return entries;
}

// Each test gets a fixture object of its own and with it a scratch directory, so the exact
// listings see only what that test made.
class FileFinderTest : public ::testing::Test {
 protected:
  ScratchDirectory scratch;
};

TEST_F(FileFinderTest, ExistenceQueries) {
  ASSERT_TRUE(WriteWholeFile(scratch.Path("file.txt"), "data"));
  ASSERT_EQ(0, mkdir(scratch.Path("dir").c_str(), 0755));
  ASSERT_TRUE(WriteWholeFile(scratch.Path("odd?[name]"), ""));

  FileFinder finder;
  finder.Clear();
  EXPECT_TRUE(finder.FindFirst(Text(scratch.Path("file.txt"))));
  EXPECT_EQ(u"file.txt", std::u16string(finder.Name().CStr()));
  EXPECT_EQ(0, finder.Attributes());
  EXPECT_FALSE(finder.FindNext());  // a plain query lists nothing
  finder.Close();

  finder.Clear();
  // With nothing after the slash the pattern, and so the name, is empty, but the whole path is
  // still looked up and found to be a directory.
  EXPECT_TRUE(finder.FindFirst(Text(scratch.Path("dir/"))));
  EXPECT_TRUE(finder.Name().Empty());
  EXPECT_EQ(FileFinder::kDirectoryAttribute, finder.Attributes());
  finder.Close();

  finder.Clear();
  EXPECT_TRUE(finder.FindFirst(Text(scratch.Path("dir"))));
  EXPECT_EQ(FileFinder::kDirectoryAttribute, finder.Attributes());
  finder.Close();

  finder.Clear();
  EXPECT_FALSE(finder.FindFirst(Text(scratch.Path("missing"))));
  // The failed lookup leaves the mode at 0, not at the directory mode of the query before.
  EXPECT_EQ(0, finder.Attributes());
  finder.Close();

  // Without a star, question marks and brackets are part of the name.
  finder.Clear();
  EXPECT_TRUE(finder.FindFirst(Text(scratch.Path("odd?[name]"))));
  finder.Close();
  finder.Clear();
  // As a wildcard this would match the existing file.txt; false shows that the question mark is
  // taken literally.
  EXPECT_FALSE(finder.FindFirst(Text(scratch.Path("file.tx?"))));
  finder.Close();
}

TEST_F(FileFinderTest, SymbolicLinks) {
  ASSERT_EQ(0, mkdir(scratch.Path("target").c_str(), 0755));
  ASSERT_EQ(
      0, symlink(scratch.Path("target").c_str(), scratch.Path("link").c_str()));
  // The target is never created, so following this link fails while reading the link itself works.
  ASSERT_EQ(0, symlink(scratch.Path("gone").c_str(),
                       scratch.Path("dangling").c_str()));

  // A plain query follows the link; a listing reports the link itself.
  FileFinder finder;
  finder.Clear();
  EXPECT_TRUE(finder.FindFirst(Text(scratch.Path("link"))));
  EXPECT_EQ(FileFinder::kDirectoryAttribute, finder.Attributes());
  finder.Close();
  finder.Clear();
  EXPECT_FALSE(finder.FindFirst(Text(scratch.Path("dangling"))));
  finder.Close();

  // The listing uses lstat: the dangling link does not cut it short, and the link to a directory
  // counts as no directory.
  const std::map<std::string, int> entries = List(scratch.Path("*"));
  EXPECT_EQ(
      (std::map<std::string, int>{
          {".", 16}, {"..", 16}, {"dangling", 0}, {"link", 0}, {"target", 16}}),
      entries);
}

TEST_F(FileFinderTest, Listings) {
  ASSERT_EQ(0, mkdir(scratch.Path("empty").c_str(), 0755));
  // An empty directory still yields two entries, because the star also matches names that begin
  // with a dot.
  EXPECT_EQ((std::map<std::string, int>{{".", 16}, {"..", 16}}),
            List(scratch.Path("empty/*")));

  ASSERT_EQ(0, mkdir(scratch.Path("full").c_str(), 0755));
  // A directory named like a file shows that the attribute comes from the mode, not from the name.
  ASSERT_EQ(0, mkdir(scratch.Path("full/sub.txt").c_str(), 0755));
  ASSERT_TRUE(WriteWholeFile(scratch.Path("full/a.txt"), ""));
  ASSERT_TRUE(WriteWholeFile(scratch.Path("full/.hidden.txt"), ""));
  ASSERT_TRUE(WriteWholeFile(scratch.Path("full/b.dat"), ""));
  // The two bytes are one character in UTF-8. The "?.*" listing below finds this name only if the
  // question mark takes both bytes together.
  ASSERT_TRUE(WriteWholeFile(scratch.Path("full/\xC3\xBC.txt"), ""));

  EXPECT_EQ((std::map<std::string, int>{{".", 16},
                                        {"..", 16},
                                        {".hidden.txt", 0},
                                        {"a.txt", 0},
                                        {"b.dat", 0},
                                        {"sub.txt", 16},
                                        {"\xC3\xBC.txt", 0}}),
            List(scratch.Path("full/*")));
  // "." and ".." drop out here because they lack the ending, not because they are directories;
  // sub.txt stays.
  EXPECT_EQ((std::map<std::string, int>{{".hidden.txt", 0},
                                        {"a.txt", 0},
                                        {"sub.txt", 16},
                                        {"\xC3\xBC.txt", 0}}),
            List(scratch.Path("full/*.txt")));
  // A leading dot is not special, and "?" is one character of the locale.
  EXPECT_EQ((std::map<std::string, int>{
                {"..", 16}, {"a.txt", 0}, {"b.dat", 0}, {"\xC3\xBC.txt", 0}}),
            List(scratch.Path("full/?.*")));

  // Missing directories and star patterns without a slash list nothing.
  EXPECT_TRUE(List(scratch.Path("nothing/*")).empty());
  // The directory part names a regular file, so opendir fails.
  EXPECT_TRUE(List(scratch.Path("full/a.txt/*")).empty());
  char cwd[4096];
  ASSERT_NE(nullptr, getcwd(cwd, sizeof cwd));
  ASSERT_EQ(0, chdir(scratch.Path("full").c_str()));
  // Without a slash the directory part is "*" as well, so a directory of that name is looked for,
  // and the files in the current directory are not listed.
  const std::map<std::string, int> withoutSlash = List("*");
  // The working directory belongs to the whole process, so it is put back before the result is
  // judged.
  ASSERT_EQ(0, chdir(cwd));
  EXPECT_TRUE(withoutSlash.empty());
}

TEST_F(FileFinderTest, LifecycleAndReuse) {
  ASSERT_TRUE(WriteWholeFile(scratch.Path("one"), ""));
  FileFinder finder;
  // The constructor leaves the stream null, so this returns false without reading anything.
  EXPECT_FALSE(finder.FindNext());  // nothing started
  finder.Close();

  finder.Clear();
  ASSERT_TRUE(finder.FindFirst(Text(scratch.Path("*"))));
  // Starts at 1 for the entry FindFirst already delivered; with ".", ".." and "one" the total is
  // 3.
  int found = 1;
  while (finder.FindNext()) ++found;
  EXPECT_EQ(3, found);
  EXPECT_FALSE(finder.FindNext());  // exhausted stays exhausted

  // Closing in the middle of a listing, then reusing the object.
  finder.Clear();
  ASSERT_TRUE(finder.FindFirst(Text(scratch.Path("*"))));
  finder.Close();
  // Two entries were still unread when Close ran, so false here comes from the closed stream and
  // not from the end of the listing.
  EXPECT_FALSE(finder.FindNext());
  EXPECT_TRUE(finder.Name().Empty());
  finder.Clear();
  // A plain query after a listing shows that no pattern or stream is left over from it.
  EXPECT_TRUE(finder.FindFirst(Text(scratch.Path("one"))));
  EXPECT_EQ(u"one", std::u16string(finder.Name().CStr()));

  // The destructor closes an open listing (the address-sanitizer build's
  // leak check sees a stream left open).
  FileFinder abandoned;
  abandoned.Clear();
  EXPECT_TRUE(abandoned.FindFirst(Text(scratch.Path("*"))));
}

}  // namespace
