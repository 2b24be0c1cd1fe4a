#include "base/path.h"

#include <gtest/gtest.h>

#include "base/entry_name.h"
#include "base/scratch_test_util.h"

namespace {

TEST(PathTest, TrailingSlashes) {
  struct Case {
    const char* path;
    const char* with;
    const char* without;
  };
  const Case cases[] = {
      {"", "", ""},          {"/", "/", "/"},   {"///", "///", "/"},
      {"a", "a/", "a"},      {"a/", "a/", "a"}, {"/a/b//", "/a/b//", "/a/b"},
      {"a\\", "a\\", "a\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(Narrow(WithTrailingSlash(Text(c.path))), c.with);
    EXPECT_EQ(Narrow(WithoutTrailingSlashes(Text(c.path))), c.without);
  }
}

TEST(PathTest, JoinAndParent) {
  EXPECT_EQ(Narrow(JoinPath(u"/t", u"a/b")), "/t/a/b");
  EXPECT_EQ(Narrow(JoinPath(u"/t/", u"a")), "/t/a");
  EXPECT_EQ(Narrow(JoinPath(u"/t/", u"//a")), "/t/a");
  EXPECT_EQ(Narrow(JoinPath(u"", u"a")), "a");

  struct Case {
    const char* path;
    const char* parent;  // null: none
  };
  const Case cases[] = {
      {"/a/b/c", "/a/b"}, {"/a/b/", "/a"},  {"/a", "/"},
      {"a//b", "a"},      {"a", nullptr},   {"/", nullptr},
      {"c:/x", nullptr},  {"c:/", nullptr}, {"", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    TextString parent = u"unchanged";
    EXPECT_EQ(ParentDirectory(Text(c.path), &parent), c.parent != nullptr);
    EXPECT_EQ(Narrow(parent), c.parent != nullptr ? c.parent : "unchanged");
  }
}

TEST(EntryNameTest, OneRuleForEveryName) {
  struct Case {
    std::u16string name;
    EntryNameProblem problem;
    const char* relative;
  };
  const Case cases[] = {
      {u"a.txt", EntryNameProblem::kNone, "a.txt"},
      {u"d\\e\\f.txt", EntryNameProblem::kNone, "d/e/f.txt"},
      {u"d/e.txt", EntryNameProblem::kNone, "d/e.txt"},
      {u".\\a.txt", EntryNameProblem::kNone, "a.txt"},
      {u"d\\\\.\\e.txt", EntryNameProblem::kNone, "d/e.txt"},
      {u"\\a.txt", EntryNameProblem::kNone, "a.txt"},
      {u"..a\\b..", EntryNameProblem::kNone, "..a/b.."},
      {u"Шаблон\\файл.txt", EntryNameProblem::kNone,
       "\xD0\xA8\xD0\xB0\xD0\xB1\xD0\xBB\xD0\xBE\xD0\xBD/"
       "\xD1\x84\xD0\xB0\xD0\xB9\xD0\xBB.txt"},
      {u"", EntryNameProblem::kEmpty, nullptr},
      {u".", EntryNameProblem::kEmpty, nullptr},
      {u"\\\\.\\", EntryNameProblem::kEmpty, nullptr},
      {u"dir\\", EntryNameProblem::kNamesDirectory, nullptr},
      {u"..", EntryNameProblem::kLeadsOutside, nullptr},
      {u"a\\..\\b", EntryNameProblem::kLeadsOutside, nullptr},
      {u"a/../../b", EntryNameProblem::kLeadsOutside, nullptr},
      {u"a\xD800", EntryNameProblem::kNotUnicode, nullptr},
      {u"\xDC80\xDCFF.txt", EntryNameProblem::kNotUnicode, nullptr},
      {u"d\\\xDFFF", EntryNameProblem::kNotUnicode, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(TextString(c.name.c_str())));
    TextString relative = u"unchanged";
    EXPECT_EQ(CheckEntryName(TextString(c.name.c_str()), &relative), c.problem);
    EXPECT_EQ(Narrow(relative),
              c.relative != nullptr ? c.relative : "unchanged");
    EXPECT_STRNE(EntryNameProblemText(c.problem), "");
  }
}

}  // namespace
