#include "ui/access_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::u16string Units(const TextString& text) {
  return std::u16string(text.CStr(), text.Length());
}

// Each case marks its labels in order in one set.
TEST(AccessKeySetTest, FirstFreeLetterOfEachLabel) {
  const struct {
    const char* name;
    std::vector<std::u16string> labels;
    std::vector<std::u16string> marked;
  } cases[] = {
      {"buttons", {u"< Back", u"Next >", u"Cancel", u"Finish"},
       {u"< _Back", u"_Next >", u"_Cancel", u"_Finish"}},
      // Taken letters are skipped whatever their case.
      // A label left without a free letter of its own gets one in brackets.
      {"clash", {u"Cancel", u"close", u"CC"},
       {u"_Cancel", u"c_lose", u"CC(_A)"}},
      // Underscores of the text stay literal; digits may be keys.
      {"underscore", {u"_a_b", u"a_2"}, {u"___a__b", u"a___2"}},
      {"cyrillic", {u"< Назад", u"Далее >", u"Отмена"},
       {u"< _Назад", u"_Далее >", u"_Отмена"}},
      {"georgian", {u"დასრულება", u"დიახ"}, {u"_დასრულება", u"დ_იახ"}},
      {"armenian", {u"< Հետ", u"Առաջ >"}, {u"< _Հետ", u"_Առաջ >"}},
      // Ideographs are typed through an input method, not a key: a Latin
      // letter in brackets instead, before the closing punctuation.
      {"chinese", {u"完成A", u"<退回", u"继续>", u"模板目录：", u"取消"},
       {u"完成_A", u"<退回(_B)", u"继续(_C)>", u"模板目录(_D)：", u"取消(_E)"}},
      {"nothing to mark", {u"...", u""}, {u"(_A)...", u""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AccessKeySet keys;
    for (size_t i = 0; i < c.labels.size(); ++i) {
      EXPECT_EQ(c.marked[i], Units(keys.Mark(TextString(c.labels[i].c_str()))))
          << i;
    }
  }
}

TEST(AccessKeySetTest, ChineseLabelsTakeTheirEnglishInitials) {
  AccessKeySet keys;
  EXPECT_EQ(u"<退回(_B)", Units(keys.Mark(TextString(u"<退回"), "B")));
  EXPECT_EQ(u"继续(_N)>", Units(keys.Mark(TextString(u"继续>"), "N")));
  // Taken initials fall through to the next of the list, then to A to Z.
  EXPECT_EQ(u"否(_O)", Units(keys.Mark(TextString(u"否"), "NO")));
  EXPECT_EQ(u"完成(_A)", Units(keys.Mark(TextString(u"完成"), "B")));
  EXPECT_EQ(gunichar('f'), keys.Take(TextString(u"选择目录"), "F"));
  EXPECT_EQ(gunichar('c'), keys.Take(TextString(u"Choose"), "F"));
  EXPECT_TRUE(keys.Taken('F') && keys.Taken('c'));
}

TEST(AccessKeySetTest, ACopyCarriesTheKeysTakenSoFar) {
  AccessKeySet buttons;
  buttons.Mark(TextString(u"Open"));
  AccessKeySet page = buttons;
  EXPECT_TRUE(page.Taken('O'));
  EXPECT_EQ(u"O_pen", Units(page.Mark(TextString(u"Open"))));
  EXPECT_FALSE(buttons.Taken('p'));
}

}  // namespace
