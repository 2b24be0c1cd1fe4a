/*
 * Table-driven checks of the path helpers and of the entry name check. Rows are traced by their
 * input, and output arguments start as "unchanged" to show that a refused input leaves them alone.
 * The entry name rows go through both the full check and the quick one, which must report the same
 * problem when it damages the kit and none otherwise.
 */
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
  // The last row shows that a backslash is treated unevenly: it counts as a separator already in
  // place, so no slash is added, yet it is not trimmed.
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
  // An empty directory adds no slash, so a relative name stays relative instead of moving to the
  // root.
  EXPECT_EQ(Narrow(JoinPath(u"", u"a")), "a");

  struct Case {
    const char* path;
    const char* parent;  // null: none
  };
  // In "a//b" both slashes before the last component go, leaving "a". "c:/x" has only a drive root
  // above it and so has no parent, just like "c:/" itself.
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

// A name of `units` units: components of 100 `letter`s between
// backslashes.
std::u16string LongPath(size_t units, char16_t letter) {
  std::u16string name;
  while (name.size() < units) {
    // Indexes 100, 201, 302 and so on get the backslash. A length that is a multiple of 101 would
    // end in one and so name a directory; the lengths used below avoid that.
    name += name.size() % 101 == 100 ? u'\\' : letter;
  }
  return name;
}

TEST(EntryNameTest, OneRuleForEveryName) {
  struct Case {
    std::u16string name;
    EntryNameProblem problem;
    // The expected slash-separated result. Null for a refused name, and also for the long accepted
    // names, whose result is not compared.
    const char* relative;
  };
  // Some rows fix which problem wins when a name has several: a reserved component and an overlong
  // one are both reported ahead of a leading "..". The component limit is 255 bytes: 127 Cyrillic
  // letters take 254 and pass, 128 take 256 and fail.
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
      // The installer's own names, in any case, at any level, also where
      // the name has another problem.
      {u".k7stp0\\journal", EntryNameProblem::kReserved, nullptr},
      {u"a\\.K7Stp", EntryNameProblem::kReserved, nullptr},
      {u"a/.stp-orvelkin.cfg.0123456789abcdef", EntryNameProblem::kReserved,
       nullptr},
      {u"..\\.k7stp1\\b", EntryNameProblem::kReserved, nullptr},
      {u".k7st\\x.k7stp\\.stp", EntryNameProblem::kNone,
       ".k7st/x.k7stp/.stp"},
      // Lengths in bytes of the locale's encoding (UTF-8 here): 2 bytes a
      // letter of Cyrillic; "." and empty components take no room.
      {std::u16string(255, u'a'), EntryNameProblem::kNone, nullptr},
      {std::u16string(256, u'a'), EntryNameProblem::kComponentTooLong,
       nullptr},
      {u"d\\" + std::u16string(127, u'ж'), EntryNameProblem::kNone, nullptr},
      {u"d\\" + std::u16string(128, u'ж'),
       EntryNameProblem::kComponentTooLong, nullptr},
      {u"..\\" + std::u16string(256, u'a'),
       EntryNameProblem::kComponentTooLong, nullptr},
      {LongPath(4095, u'p'), EntryNameProblem::kNone, nullptr},
      {LongPath(4096, u'p'), EntryNameProblem::kPathTooLong, nullptr},
      {u".\\\\" + LongPath(4095, u'p'), EntryNameProblem::kNone, nullptr},
      // 20 components of 200 bytes and 38 letters: 4094 and 4096 bytes.
      {LongPath(2057, u'ж'), EntryNameProblem::kNone, nullptr},
      {LongPath(2058, u'ж'), EntryNameProblem::kPathTooLong, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(TextString(c.name.c_str())));
    TextString relative = u"unchanged";
    EXPECT_EQ(CheckEntryName(TextString(c.name.c_str()), &relative), c.problem);
    if (c.problem != EntryNameProblem::kNone) {
      EXPECT_EQ(Narrow(relative), "unchanged");
    } else if (c.relative != nullptr) {
      EXPECT_EQ(Narrow(relative), c.relative);
    }
    // The text must not be empty for any row, those without a problem included.
    EXPECT_STRNE(EntryNameProblemText(c.problem), "");
    // The quick check for a kit's names gives the same answer.
    EXPECT_EQ(CheckEntryNameDamage(TextString(c.name.c_str())),
              EntryNameDamagesKit(c.problem) ? c.problem
                                             : EntryNameProblem::kNone);
  }
}

}  // namespace
