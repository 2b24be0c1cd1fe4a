#include "base/text_string.h"

#include <gtest/gtest.h>
#include <locale.h>
#include <stdlib.h>
#include <string.h>

#include <stdexcept>
#include <string>
#include <thread>

#include "base/scratch_test_util.h"

namespace {

std::u16string Units(const TextString& text) {
  return std::u16string(text.CStr(), text.Length());
}

std::string Bytes(const NarrowString& text) {
  return std::string(text.CStr(), text.Length());
}

TEST(TextStringTest, LayoutLimits) {
  const TextString nine(u"123456789");
  const TextString ten(u"1234567890");
  EXPECT_TRUE(nine.IsInline());
  EXPECT_EQ(9u, nine.Length());
  EXPECT_FALSE(ten.IsInline());
  EXPECT_EQ(10u, ten.Length());
  EXPECT_EQ(u'\0', ten.CStr()[10]);
  // Inline units live inside the object itself.
  const char* object = reinterpret_cast<const char*>(&nine);
  const char* units = reinterpret_cast<const char*>(nine.CStr());
  EXPECT_TRUE(units >= object && units < object + sizeof nine);

  const NarrowString nineteen("1234567890123456789");
  const NarrowString twenty("12345678901234567890");
  EXPECT_TRUE(nineteen.IsInline());
  EXPECT_EQ(19u, nineteen.Length());
  EXPECT_FALSE(twenty.IsInline());
  EXPECT_EQ(20u, twenty.Length());
  EXPECT_EQ('\0', twenty.CStr()[20]);
}

TEST(TextStringTest, CapacityFollowsGrowthAndSizeClasses) {
  // Exact requests: the count field plus the content, rounded by size class.
  struct Case {
    size_t length;
    uint32_t capacity;
  };
  const Case narrowCases[] = {
      {20, 24},       // 24 bytes
      {21, 32},       // 25 bytes -> multiple of 8
      {301, 320},     // 305 bytes -> multiple of 16
      {1000, 1024},   // 1004 bytes -> multiple of 32
      {1021, 1088},   // 1025 bytes -> multiple of 64
      {3000, 3072},   // 3004 bytes -> multiple of 128
      {5000, 5120},   // 5004 bytes -> multiple of 256
      {9000, 9216},   // 9004 bytes -> multiple of 512
      {16381, 16385}  // 16385 bytes: not rounded
  };
  for (const Case& c : narrowCases) {
    NarrowString s;
    s.Resize(5, 'x');
    s.Assign(std::string(c.length, 'a').c_str(), c.length);
    EXPECT_EQ(c.capacity, s.Capacity()) << c.length;
  }
  // Text capacities count 16-bit units: 2 for the count field + 11 = 26
  // bytes, rounded to 32 bytes.
  EXPECT_EQ(16u, TextString(u"12345678901").Capacity());

  // Appending grows to max(needed, 1.5 x capacity).
  TextString text(u"1234567890");
  ASSERT_EQ(12u, text.Capacity());
  text.Append(u"x");
  EXPECT_EQ(20u, text.Capacity());  // 18 units = 36 bytes -> 40 bytes
  text.Append(u"yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy");
  EXPECT_EQ(52u, text.Capacity());  // needed 50 > 30; 100 bytes -> 104

  // Concatenation is sized exactly, whatever the operands' capacities.
  const TextString joined = text + u"z";
  EXPECT_EQ(u"1234567890xyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyz",
            Units(joined));
  EXPECT_EQ(52u, joined.Capacity());
}

TEST(TextStringTest, CopiesShareHeapBlocksUntilModified) {
  const TextString original(u"a heap string");
  TextString copy = original;
  EXPECT_TRUE(copy.SharesBlockWith(original));
  EXPECT_EQ(original.CStr(), copy.CStr());

  copy.Append(u"!");
  EXPECT_FALSE(copy.SharesBlockWith(original));
  EXPECT_EQ(u"a heap string", Units(original));
  EXPECT_EQ(u"a heap string!", Units(copy));

  // Every kind of modification leaves the other sharer alone.
  TextString resized = original;
  resized.Resize(11, u'.');
  TextString inserted = original;
  const char16_t middle[] = u"<>";
  inserted.Insert(1, middle, middle + 2);
  TextString replaced = original;
  EXPECT_EQ(1u, replaced.ReplaceAll(u"heap", u"shared"));
  TextString assigned = original;
  assigned.Assign(u"0123456789ab", 12);
  EXPECT_EQ(u"a heap stri", Units(resized));
  EXPECT_EQ(u"a<> heap string", Units(inserted));
  EXPECT_EQ(u"a shared string", Units(replaced));
  EXPECT_EQ(u"0123456789ab", Units(assigned));
  EXPECT_EQ(u"a heap string", Units(original));

  // A modified copy of a shared block starts at the block's current size.
  TextString grown = original;
  grown.Resize(14, u'+');
  EXPECT_EQ(original.Capacity(), grown.Capacity());

  // Inline copies hold their own units.
  const TextString shortText(u"short");
  TextString shortCopy = shortText;
  EXPECT_TRUE(shortCopy.IsInline());
  EXPECT_NE(shortText.CStr(), shortCopy.CStr());
  shortCopy.Append(u"er");
  EXPECT_EQ(u"short", Units(shortText));
}

TEST(TextStringTest, AssignmentAndMove) {
  TextString a(u"first heap string");
  TextString b(u"second heap string");
  b = a;
  EXPECT_TRUE(b.SharesBlockWith(a));
  a = a;
  EXPECT_EQ(u"first heap string", Units(a));
  b = TextString(u"tiny");
  EXPECT_TRUE(b.IsInline());

  TextString moved = std::move(a);
  EXPECT_EQ(u"first heap string", Units(moved));
  EXPECT_TRUE(a.Empty());  // NOLINT(bugprone-use-after-move): left empty
  EXPECT_EQ(u'\0', a.CStr()[0]);
  a = std::move(moved);
  EXPECT_EQ(u"first heap string", Units(a));
}

TEST(TextStringTest, ShrinkingMovesBackInline) {
  TextString s(u"twelve units");
  ASSERT_FALSE(s.IsInline());
  s.Resize(5, u'?');
  EXPECT_TRUE(s.IsInline());
  EXPECT_EQ(u"twelv", Units(s));

  // Shrinking one sharer leaves the other's block intact.
  TextString shared(u"twelve units");
  TextString copy = shared;
  copy.Assign(copy.CStr() + 7, 5);
  EXPECT_TRUE(copy.IsInline());
  EXPECT_EQ(u"units", Units(copy));
  EXPECT_EQ(u"twelve units", Units(shared));

  // Emptying releases the block as well.
  shared.Resize(0, u' ');
  EXPECT_TRUE(shared.IsInline());
  EXPECT_TRUE(shared.Empty());
}

TEST(TextStringTest, SourcesInsideTheStringItself) {
  // Inline, crossing to the heap, and within a unique heap block.
  TextString s(u"abc");
  s.Append(s);
  EXPECT_EQ(u"abcabc", Units(s));
  s.Append(s);
  EXPECT_EQ(u"abcabcabcabc", Units(s));
  s.Append(s);
  EXPECT_EQ(u"abcabcabcabcabcabcabcabc", Units(s));
  s.Append(s, 3, 4);
  EXPECT_EQ(u"abcabcabcabcabcabcabcabcabca", Units(s));
  s.Append(s.CStr() + 1, 2);
  EXPECT_EQ(u"abcabcabcabcabcabcabcabcabcabc", Units(s));

  s.Assign(s.CStr() + 2, 20);
  EXPECT_EQ(u"cabcabcabcabcabcabca", Units(s));
  s.Insert(1, s.CStr() + 5, s.CStr() + 9);
  EXPECT_EQ(u"cbcababcabcabcabcabcabca", Units(s));
  s.Assign(s.CStr() + 3, 4);
  EXPECT_EQ(u"abab", Units(s));

  NarrowString n("0123456789012345678");
  n.Append(n);
  EXPECT_EQ("01234567890123456780123456789012345678", Bytes(n));
  n.Insert(0, n.CStr() + 36, n.CStr() + 38);
  EXPECT_EQ("7801234567890123456780123456789012345678", Bytes(n));
}

TEST(TextStringTest, AppendRangeRules) {
  const TextString source(u"0123456789");
  TextString s;
  s.Append(source, 3, 4);
  EXPECT_EQ(u"3456", Units(s));
  s.Append(source, 8);  // count clamped to what is left
  EXPECT_EQ(u"345689", Units(s));
  s.Append(source, 10, 5);  // start at the end appends nothing
  EXPECT_EQ(u"345689", Units(s));
  try {
    s.Append(source, 11, 1);
    FAIL() << "start beyond the end must throw";
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ("basic_string", e.what());
  }
  EXPECT_EQ(u"345689", Units(s));
  EXPECT_THROW(s.Insert(7, source.CStr(), source.CStr() + 1),
               std::out_of_range);
}

TEST(TextStringTest, OversizedRequestsThrowBeforeTouchingMemory) {
  NarrowString s("kept");
  EXPECT_THROW(s.Resize(NarrowString::kMaxLength + 1, 'x'), std::bad_alloc);
  EXPECT_THROW(s.Append("x", static_cast<size_t>(-1) / 2), std::bad_alloc);
  TextString t(u"kept");
  EXPECT_THROW(t.Resize(static_cast<size_t>(UINT32_MAX) + 5, u'x'),
               std::bad_alloc);
  EXPECT_EQ("kept", std::string(s.CStr()));
  EXPECT_EQ(u"kept", Units(t));
}

TEST(TextStringTest, Find) {
  const TextString empty;
  EXPECT_EQ(-1, empty.Find(u"", 0, 0));
  EXPECT_EQ(-1, empty.Find(u"a", 0, 1));

  const TextString s(u"one/two/three");
  EXPECT_EQ(0, s.Find(u"", 0, 0));
  EXPECT_EQ(4, s.Find(u"", 4, 0));
  EXPECT_EQ(13, s.Find(u"", 13, 0));
  EXPECT_EQ(-1, s.Find(u"", 14, 0));
  EXPECT_EQ(3, s.Find(u"/", 0, 1));
  EXPECT_EQ(7, s.Find(u"/", 4, 1));
  EXPECT_EQ(-1, s.Find(u"/", 8, 1));
  EXPECT_EQ(8, s.Find(u"three", 0, 5));
  EXPECT_EQ(-1, s.Find(u"threes", 0, 6));
  EXPECT_EQ(4, s.Find(u"two/xx", 0, 4));  // only patternLength units count
  EXPECT_EQ(-1, s.Find(u"e", 99, 1));
}

TEST(TextStringTest, ReplaceAll) {
  struct Case {
    const char16_t* text;
    const char16_t* find;
    const char16_t* replacement;
    const char16_t* result;
    size_t count;
  };
  const Case cases[] = {
      {u"a\\b\\c", u"\\", u"/", u"a/b/c", 2},
      {u"aaaa", u"aa", u"a", u"aa", 2},  // left to right, no overlap
      {u"aaa", u"aa", u"b", u"ba", 1},
      {u"xyz", u"y", u"yy", u"xyyz", 1},  // no rescanning
      {u"abc", u"", u"zzz", u"abc", 0},   // empty find
      {u"abc", u"d", u"e", u"abc", 0},
      {u"short", u"o", u"a longer text", u"sha longer textrt", 1},
      {u"a much longer text", u" much longer", u"", u"a text", 1},
      {u"", u"a", u"b", u"", 0},
  };
  for (const Case& c : cases) {
    TextString s(c.text);
    EXPECT_EQ(c.count, s.ReplaceAll(c.find, c.replacement))
        << Units(c.text).size();
    EXPECT_EQ(std::u16string(c.result), Units(s));
    EXPECT_EQ(s.Length() <= TextString::kInlineRoom, s.IsInline());
  }

  TextString self(u"abab");
  EXPECT_EQ(1u, self.ReplaceAll(self, u"x"));
  EXPECT_EQ(u"x", Units(self));
}

TEST(TextStringTest, ComparisonsAndPredicates) {
  EXPECT_TRUE(TextString(u"/").IsRootPath());
  EXPECT_FALSE(TextString(u"//").IsRootPath());
  EXPECT_FALSE(TextString(u"").IsRootPath());
  EXPECT_FALSE(TextString(u"/tmp").IsRootPath());

  const TextString path(u"/home/user/templates");
  EXPECT_TRUE(path.EqualsConstant(u"/home/user/templates"));
  EXPECT_FALSE(path.EqualsConstant(u"/home/user/Templates"));
  EXPECT_FALSE(path.EqualsConstant(u"/home/user/templates/"));
  EXPECT_TRUE(TextString().EqualsConstant(u""));
  EXPECT_TRUE(path == TextString(u"/home/user/templates"));
  EXPECT_TRUE(path != TextString(u"/home/user"));

  const char16_t withZero[] = {u'a', 0, u'b'};
  const TextString embedded(withZero, 3);
  EXPECT_EQ(3u, embedded.Length());
  EXPECT_EQ(u'b', embedded[2]);
}

TEST(TextStringTest, IntToText) {
  EXPECT_EQ(u"0", Units(IntToText(0)));
  EXPECT_EQ(u"42", Units(IntToText(42)));
  EXPECT_EQ(u"-7", Units(IntToText(-7)));
  EXPECT_EQ(u"2147483647", Units(IntToText(2147483647)));
  EXPECT_EQ(u"-2147483648", Units(IntToText(-2147483647 - 1)));
}

TEST(TextStringTest, Conversions) {
  ASSERT_STREQ("C.UTF-8", getenv("LC_ALL"));
  EXPECT_TRUE(ToNarrow(TextString()).Empty());
  EXPECT_TRUE(FromNarrow(NarrowString()).Empty());
  // The first conversion took the locale from the environment.
  EXPECT_NE(nullptr, strstr(setlocale(LC_ALL, nullptr), "UTF-8"));

  EXPECT_EQ("/tmp/plain.txt", Bytes(ToNarrow(u"/tmp/plain.txt")));
  EXPECT_EQ("Gr\xC3\xBC\xC3\x9F\x65 \xE4\xB8\xAD",
            Bytes(ToNarrow(u"Grüße 中")));
  EXPECT_EQ(u"Grüße 中",
            Units(FromNarrow("Gr\xC3\xBC\xC3\x9F\x65 \xE4\xB8\xAD")));
  const TextString longText(u"Ünïcödé text that lives on the heap");
  EXPECT_EQ(longText, FromNarrow(ToNarrow(longText)));

  // A character beyond U+FFFF, which one unit cannot hold, travels as its
  // bytes' escape units and comes back whole.
  const TextString beyond = FromNarrow("a\xF0\x9F\x98\x80z");
  EXPECT_EQ(u"a\xDCF0\xDC9F\xDC98\xDC80z", Units(beyond));
  EXPECT_EQ("a\xF0\x9F\x98\x80z", Bytes(ToNarrow(beyond)));

  // Bytes that do not decode become escape units; nothing after them is lost.
  EXPECT_EQ(u"ab\xDCFF" u"cd", Units(FromNarrow("ab\xFF"
                                              "cd")));
  EXPECT_EQ(u"ab\xDCE2\xDC82", Units(FromNarrow("ab\xE2\x82")));
  EXPECT_EQ(u"\xDC80", Units(FromNarrow("\x80")));
  // A surrogate that is not an escape unit has no bytes: the text before it
  // is kept, so callers can tell the name changed.
  const char16_t surrogate[] = {u'o', u'k', 0xD800, u'x', 0};
  EXPECT_EQ("ok", Bytes(ToNarrow(surrogate)));
  const char16_t belowEscapes[] = {u'o', u'k', 0xDC7F, u'x', 0};
  EXPECT_EQ("ok", Bytes(ToNarrow(belowEscapes)));
}

// Byte strings of every kind come back byte for byte, under a UTF-8 locale
// and under the C locale, where bytes are taken as UTF-8.
TEST(TextStringTest, ConversionsRoundTripEveryByteString) {
  std::string everyByte;
  for (int byte = 1; byte < 256; ++byte) everyByte += static_cast<char>(byte);
  struct Case {
    const char* name;
    std::string bytes;
    // The units under both locales; empty when only the round trip counts.
    std::u16string units;
  };
  const Case cases[] = {
      {"ASCII", "/home/user/templates", u"/home/user/templates"},
      {"UTF-8", "/home/jos\xC3\xA9/\xD0\xA8\xD0\xB0\xD0\xB1/\xE4\xB8\xAD",
       u"/home/jos\u00E9/\u0428\u0430\u0431/\u4E2D"},
      {"Latin-1", "/home/jos\xE9/caf\xE9", u"/home/jos\xDCE9/caf\xDCE9"},
      {"lone continuation bytes", "\x80\xBF/a\x80",
       u"\xDC80\xDCBF/a\xDC80"},
      {"truncated sequence at the end", "x\xE2\x82", u"x\xDCE2\xDC82"},
      {"overlong slash", "\xC0\xAF", u"\xDCC0\xDCAF"},
      {"encoded surrogate", "\xED\xB2\x80", u"\xDCED\xDCB2\xDC80"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\xDCF4\xDC90\xDC80\xDC80"},
      {"escape units' own UTF-8 form next to their bytes",
       "\xED\xB3\xBF\xFF", u"\xDCED\xDCB3\xDCBF\xDCFF"},
      {"non-BMP character", "\xF0\x9F\x98\x80", u""},
      {"every non-zero byte", everyByte, u""},
      {"NUL-free binary", "\x1F\x8B\x08\x01\xFE\xFF\xC3\x28\xA0\xA1\x7F\x0D",
       u""},
  };
  for (const char* locale : {"C.UTF-8", "C"}) {
    ScopedThreadLocale scope(locale);
    ASSERT_TRUE(scope.Valid()) << locale;
    for (const Case& test : cases) {
      const std::string& bytes = test.bytes;
      const TextString text = FromNarrow(NarrowString(bytes.c_str()));
      EXPECT_EQ(bytes, Bytes(ToNarrow(text))) << locale << ": " << test.name;
      if (!test.units.empty()) {
        EXPECT_EQ(test.units, Units(text)) << locale << ": " << test.name;
      }
      // Escape units are the only surrogates a conversion produces.
      for (size_t i = 0; i < text.Length(); ++i) {
        if (text[i] >= 0xD800 && text[i] <= 0xDFFF) {
          EXPECT_TRUE(IsEscapeUnit(text[i])) << locale << ": " << test.name;
        }
      }
    }
  }
}

TEST(TextStringTest, AsciiLocaleConvertsNonAsciiTextAsUtf8) {
  ScopedThreadLocale scope("C");
  ASSERT_TRUE(scope.Valid());
  EXPECT_EQ("Gr\xC3\xBC\xC3\x9F\x65 \xE4\xB8\xAD \xD0\x96",
            Bytes(ToNarrow(u"Grüße 中 Ж")));
  EXPECT_EQ(u"Grüße 中 Ж",
            Units(FromNarrow("Gr\xC3\xBC\xC3\x9F\x65 \xE4\xB8\xAD \xD0\x96")));
  const char16_t surrogate[] = {u'o', u'k', 0xD800, u'x', 0};
  EXPECT_EQ("ok", Bytes(ToNarrow(surrogate)));
}

// A legacy single-byte locale, when installed, decodes every byte to a
// character and encodes those characters back to the same bytes.
TEST(TextStringTest, LegacyLocaleRoundTrips) {
  ScopedThreadLocale scope("en_US.ISO-8859-1");
  if (!scope.Valid()) GTEST_SKIP() << "en_US.ISO-8859-1 is not installed";
  EXPECT_EQ(u"caf\u00E9", Units(FromNarrow("caf\xE9")));
  EXPECT_EQ("caf\xE9", Bytes(ToNarrow(u"caf\u00E9")));
  // Cyrillic has no Latin-1 bytes: the text before it is kept.
  EXPECT_EQ("a", Bytes(ToNarrow(u"a\u0416b")));
}

TEST(TextStringTest, FoldCaseMatchesCompareNoCase) {
  const char16_t* const texts[] = {u"/Home/User", u"/hOME/uSER", u"Ärger",
                                   u"ärger", u"abc", u"ABCD", u"",
                                   u"a\xDCC4", u"A\xDCC4", u"a\xDCE4"};
  for (const char* locale : {"C.UTF-8", "C"}) {
    ScopedThreadLocale scope(locale);
    ASSERT_TRUE(scope.Valid()) << locale;
    for (const char16_t* a : texts) {
      for (const char16_t* b : texts) {
        EXPECT_EQ(CompareNoCase(a, b) == 0, FoldCase(a) == FoldCase(b))
            << locale << ": " << Bytes(ToNarrow(a)) << " vs "
            << Bytes(ToNarrow(b));
      }
    }
  }
}

TEST(TextStringTest, CompareNoCase) {
  EXPECT_EQ(0, CompareNoCase(u"/Home/User", u"/hOME/uSER"));
  EXPECT_LT(CompareNoCase(u"alpha", u"Beta"), 0);
  EXPECT_GT(CompareNoCase(u"gamma", u"Beta"), 0);
  EXPECT_LT(CompareNoCase(u"abc", u"ABCD"), 0);
  // In a UTF-8 locale only ASCII letters fold.
  EXPECT_NE(0, CompareNoCase(u"Ärger", u"ärger"));
}

TEST(TextStringTest, OpenStream) {
  ScratchDirectory scratch;
  const std::string path = scratch.Path("stream \xC3\xBC.txt");
  const TextString textPath = FromNarrow(NarrowString(path.c_str()));
  FILE* stream = OpenStream(textPath, u"w");
  ASSERT_NE(nullptr, stream);
  fputs("content", stream);
  fclose(stream);
  EXPECT_EQ("content", ReadWholeFile(path));
  EXPECT_EQ(nullptr, OpenStream(textPath + u".missing", u"r"));
}

// Two threads copy and drop one heap string many times, the way strings pass
// between the user-interface thread and the worker; a lost or doubled count
// frees the block early or leaks it (run under a sanitizer to see the race).
TEST(TextStringTest, ReferenceCountUnderTwoThreads) {
  TextString shared(u"a string shared by two threads");
  const char16_t* block = shared.CStr();
  auto churn = [&shared] {
    for (int i = 0; i < 200000; ++i) {
      TextString copy = shared;
      TextString second(copy);
      if (i % 64 == 0)
        second.Append(u"!");  // copy-on-write from a shared block
      copy = second;
    }
  };
  std::thread first(churn);
  std::thread second(churn);
  first.join();
  second.join();
  EXPECT_EQ(u"a string shared by two threads", Units(shared));
  // Back to one holder: a modification happens in place instead of copying,
  // which a leaked count would prevent.
  shared.Resize(20, u' ');
  shared.Resize(22, u'!');
  EXPECT_EQ(block, shared.CStr());
  EXPECT_EQ(u"a string shared by t!!", Units(shared));
}

}  // namespace
