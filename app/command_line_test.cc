#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/scratch_test_util.h"
#include "i18n/message_catalog.h"

namespace {

const char* g_localeName = nullptr;
int g_localeQueries = 0;

const char* FakeLocale() {
  ++g_localeQueries;
  return g_localeName;
}

struct Case {
  std::vector<const char*> args;  // after the program name
  const char* locale;             // what the environment's locale is called
  bool useCurrentDir;
  bool silent;
  const char* languageCode;
};

TEST(ParseCommandLineTest, TableOfCases) {
  const Case cases[] = {
      {{}, "de_DE.UTF-8", false, false, "de"},
      {{"usecwd", "-S"}, "C", true, true, "en"},
      {{"-S", "usecwd"}, "C", false, true, "en"},
      {{"-Lru", "-S"}, "C", false, false, "ru"},
      {{"-S", "-Lru"}, "C", false, true, "ru"},
      {{"/lde"}, "C", false, false, "de"},
      {{"-LDE"}, "fr_FR.UTF-8", false, false, "fr"},
      {{"-L"}, "C", false, false, "en"},
      {{"-L"}, "POSIX", false, false, "en"},
      {{}, "zh_CN.UTF-8", false, false, "zh"},
      {{}, "ar_EG.UTF-8", false, false, "ar"},
      {{"-X", "-Sfoo"}, "C", false, true, "en"},
      {{"/silent"}, nullptr, false, true, "en"},
      {{"usecwdx"}, "C", false, false, "en"},
      {{"USECWD"}, "C", false, false, "en"},
      {{"x", "usecwd"}, "C", false, false, "en"},
      // An unknown code still ends the scan; the locale then decides.
      {{"-Lxx", "-S"}, "ru_RU.UTF-8", false, false, "ru"},
      {{"S", "-"}, "C", false, false, "en"},
      // A two-byte locale name is tried whole.
      {{}, "ru", false, false, "ru"},
      {{}, nullptr, false, false, "en"},
  };
  for (const Case& c : cases) {
    std::string label = "args:";
    for (const char* a : c.args) label += std::string(" ") + a;
    label += std::string(" locale: ") + (c.locale ? c.locale : "(none)");
    SCOPED_TRACE(label);

    std::vector<const char*> argv = {"setup"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    argv.push_back(nullptr);
    g_localeName = c.locale;
    const StartOptions options = ParseCommandLine(
        static_cast<int>(argv.size() - 1), argv.data(), FakeLocale);

    EXPECT_EQ(c.useCurrentDir, options.useCurrentDir);
    EXPECT_EQ(c.silent, options.silent);
    EXPECT_EQ(c.languageCode, Narrow(options.languageCode));
    EXPECT_EQ(MessageCatalog::FindLanguage(NarrowString(c.languageCode)),
              options.languageId);
  }
}

TEST(ParseCommandLineTest, LocaleIsAskedOnlyWithoutAKnownLanguageOption) {
  const char* known[] = {"setup", "/Lde", nullptr};
  g_localeName = "ru_RU.UTF-8";
  g_localeQueries = 0;
  ParseCommandLine(2, known, FakeLocale);
  EXPECT_EQ(0, g_localeQueries);

  const char* unknown[] = {"setup", "-Lqq", nullptr};
  ParseCommandLine(2, unknown, FakeLocale);
  EXPECT_EQ(1, g_localeQueries);
}

TEST(ToolkitLanguageTest, RegionWhereTheToolkitNeedsOneAndEnglishForArabic) {
  const struct {
    const char16_t* code;
    const char* toolkit;
  } cases[] = {{u"ru", "ru"},    {u"de", "de"}, {u"en", "en"},
               {u"zh", "zh_CN"}, {u"ar", "en"}, {u"el", "el"}};
  for (const auto& c : cases) {
    EXPECT_STREQ(c.toolkit, ToolkitLanguage(TextString(c.code)).CStr());
  }
}

}  // namespace
