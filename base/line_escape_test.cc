/*
 * Compares EscapeForLine with literal expected bytes, once over a table of texts and once for
 * bytes that do not decode. The expected bytes of the non-ASCII row are UTF-8, so it holds in a
 * UTF-8 or ASCII locale.
 */
#include "base/line_escape.h"

#include <gtest/gtest.h>

#include <string>

#include "base/scratch_test_util.h"

namespace {

std::string Escaped(const TextString& text) {
  const NarrowString escaped = EscapeForLine(text);
  return std::string(escaped.CStr(), escaped.Length());
}

TEST(LineEscapeTest, ControlCharactersAndBackslashesBecomeEscapes) {
  // The row with a zero unit passes its length, 3 + 1 + 4 + 1 + 3 + 1 = 13, because a string built
  // from the bare literal would end at the zero.
  const struct {
    std::u16string text;
    std::string expected;
  } cases[] = {
      {u"docs/readme.htm", "docs/readme.htm"},
      {u"a\nwrite /etc/passwd", "a\\nwrite /etc/passwd"},
      {u"cr\rtab\tend", "cr\\rtab\\tend"},
      {u"\x1b[31mred\x1b[0m", "\\x1b[31mred\\x1b[0m"},
      {u"back\\slash\\n", "back\\\\slash\\\\n"},
      {std::u16string(u"nul\u0000bell\u0007del\u007f", 13),
       "nul\\x00bell\\x07del\\x7f"},
      {u"c1\u009b2J", "c1\\u009b2J"},
      {u"\u00fcber \u20ac", "\xC3\xBC" "ber \xE2\x82\xAC"},
      {u"", ""},
  };
  for (const auto& test : cases) {
    const TextString text(test.text.data(), test.text.size());
    EXPECT_EQ(Escaped(text), test.expected) << test.expected;
  }
}

TEST(LineEscapeTest, UndecodedBytesAreWrittenAsTheirValue) {
  // 0xFF and a lone 0x9B (a terminal's one-byte control sequence
  // introducer) do not decode as UTF-8: each is an escape unit.
  const TextString text = Text("x\xFFy\x9B" "z");
  EXPECT_EQ(Escaped(text), "x\\xffy\\x9bz");
  // Unsigned, so that a byte of 0x80 or above does not compare as negative.
  for (unsigned char byte : Escaped(text)) {
    EXPECT_TRUE(byte >= 0x20 && byte != 0x7F) << int(byte);
  }
}

}  // namespace
