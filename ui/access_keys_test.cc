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
      {"clash", {u"Cancel", u"close", u"CC"}, {u"_Cancel", u"c_lose", u"CC"}},
      // Underscores of the text stay literal; digits may be keys.
      {"underscore", {u"_a_b", u"a_2"}, {u"___a__b", u"a___2"}},
      {"cyrillic", {u"< Назад", u"Далее >", u"Отмена"},
       {u"< _Назад", u"_Далее >", u"_Отмена"}},
      {"georgian", {u"დასრულება", u"დიახ"}, {u"_დასრულება", u"დ_იახ"}},
      {"armenian", {u"< Հետ", u"Առաջ >"}, {u"< _Հետ", u"_Առաջ >"}},
      // Ideographs are typed through an input method, not a key.
      {"chinese", {u"<退回", u"继续>", u"完成A"}, {u"<退回", u"继续>", u"完成_A"}},
      {"nothing to mark", {u"...", u""}, {u"...", u""}},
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

TEST(AccessKeySetTest, ACopyCarriesTheKeysTakenSoFar) {
  AccessKeySet buttons;
  buttons.Mark(TextString(u"Open"));
  AccessKeySet page = buttons;
  EXPECT_TRUE(page.Taken('O'));
  EXPECT_EQ(u"O_pen", Units(page.Mark(TextString(u"Open"))));
  EXPECT_FALSE(buttons.Taken('p'));
}

}  // namespace
