/*
 * Runs ParseCommandLine over tables of argument lists and compares the resulting StartOptions with
 * the values in each row, then checks the usage text and the toolkit's language names. The
 * environment is replaced by FakeLocale, which answers from one global and counts its calls in
 * another. Both globals outlive a single test, so a test sets what it relies on before parsing. In
 * the loops over command lines, SCOPED_TRACE names the row, since the expectations themselves are
 * the same lines for all rows.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/scratch_test_util.h"
#include "i18n/message_catalog.h"

namespace {

const char* g_localeName = nullptr;
int g_localeQueries = 0;

// LocaleQuery is a plain function pointer and can carry no state, so the answer and the call count
// live in the globals above.
const char* FakeLocale() {
  ++g_localeQueries;
  return g_localeName;
}

// One command line with the values expected from it. languageCode is the final choice, after any
// fallback to the locale and to "en".
struct Case {
  std::vector<const char*> args;  // after the program name
  // Null stands for a query that has no answer, which leads to the default language.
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

    // Laid out like the argv of main: the program name first and a null pointer last, which argc
    // leaves out. For the arguments "usecwd -S" that makes four entries and an argc of 3.
    std::vector<const char*> argv = {"setup"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    argv.push_back(nullptr);
    g_localeName = c.locale;
    const StartOptions options = ParseCommandLine(
        static_cast<int>(argv.size() - 1), argv.data(), FakeLocale);

    EXPECT_EQ(c.useCurrentDir, options.useCurrentDir);
    EXPECT_EQ(c.silent, options.silent);
    EXPECT_EQ(c.languageCode, Narrow(options.languageCode));
    // The expected id is looked up from the expected code, so no catalog numbers are written down
    // here, and the id and the code of one result have to agree.
    EXPECT_EQ(MessageCatalog::FindLanguage(NarrowString(c.languageCode)),
              options.languageId);
  }
}

// An L option with a known code has to settle the language without the locale; an unknown code has
// to lead to exactly one query.
TEST(ParseCommandLineTest, LocaleIsAskedOnlyWithoutAKnownLanguageOption) {
  const char* known[] = {"setup", "/Lde", nullptr};
  g_localeName = "ru_RU.UTF-8";
  // Parsing in other tests raises the counter as well, so it starts from zero here.
  g_localeQueries = 0;
  ParseCommandLine(2, known, FakeLocale);
  EXPECT_EQ(0, g_localeQueries);

  // No language has the code "qq", so the id is still 0 after the scan and the fallback asks the
  // locale. The counter was 0 up to here, so 1 means a single call.
  const char* unknown[] = {"setup", "-Lqq", nullptr};
  ParseCommandLine(2, unknown, FakeLocale);
  EXPECT_EQ(1, g_localeQueries);
}

// The deployment options: where they count, what they hold, and which
// command lines cannot be used.
struct DeploymentCase {
  std::vector<const char*> args;  // after the program name
  bool silent;
  const char* languageCode;
  const char* targetDir;  // null: no -D
  bool dryRun;
  const char* logPath;
  bool help;
  bool version;
  // Empty for a usable command line, otherwise the exact text, which makes the wording part of
  // what is tested.
  const char* usageError;
};

// Each row also states fields that its options should leave alone, so an option with a side effect
// shows up. useCurrentDir and waitSeconds are compared in other tests.
TEST(ParseCommandLineTest, DeploymentOptionsTable) {
  const DeploymentCase cases[] = {
      {{"-S", "-D/srv/t"}, true, "en", "/srv/t", false, "", false, false, ""},
      {{"/d~/t", "/s"}, true, "en", "~/t", false, "", false, false, ""},
      {{"-Drel/dir"}, false, "en", "rel/dir", false, "", false, false, ""},
      // The case of the directory is kept; the last -D counts.
      {{"-D/A", "-D/B"}, false, "en", "/B", false, "", false, false, ""},
      // After the first -L, S is not examined but D and long options are.
      {{"-Lde", "-S", "-D/x", "--dry-run"}, false, "de", "/x", true, "",
       false, false, ""},
      {{"usecwd", "--log=/var/log/s.log", "-S"}, true, "en", nullptr, false,
       "/var/log/s.log", false, false, ""},
      {{"--help"}, false, "en", nullptr, false, "", true, false, ""},
      {{"-Lru", "--version"}, false, "ru", nullptr, false, "", false, true,
       ""},
      {{"-D"}, false, "en", nullptr, false, "", false, false,
       "-D needs a directory: -D<dir>"},
      {{"-Lde", "/D"}, false, "de", nullptr, false, "", false, false,
       "-D needs a directory: -D<dir>"},
      {{"--silent"}, false, "en", nullptr, false, "", false, false,
       "unknown option --silent"},
      {{"--"}, false, "en", nullptr, false, "", false, false,
       "unknown option --"},
      {{"--dry-run=yes"}, false, "en", nullptr, false, "", false, false,
       "unknown option --dry-run=yes"},
      {{"--log"}, false, "en", nullptr, false, "", false, false,
       "--log needs a file: --log=FILE"},
      {{"--log="}, false, "en", nullptr, false, "", false, false,
       "--log needs a file: --log=FILE"},
      {{"--logfile=x"}, false, "en", nullptr, false, "", false, false,
       "unknown option --logfile=x"},
      // Unknown single letters stay ignored, as they always were.
      {{"-X", "/Q", "-", "/"}, false, "en", nullptr, false, "", false, false,
       ""},
  };
  // "C" names no language of the catalog, so a row without a known L option ends up with "en".
  g_localeName = "C";
  for (const DeploymentCase& c : cases) {
    std::string label = "args:";
    for (const char* a : c.args) label += std::string(" ") + a;
    SCOPED_TRACE(label);

    std::vector<const char*> argv = {"setup"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    argv.push_back(nullptr);
    const StartOptions options = ParseCommandLine(
        static_cast<int>(argv.size() - 1), argv.data(), FakeLocale);

    EXPECT_EQ(c.silent, options.silent);
    EXPECT_EQ(c.languageCode, Narrow(options.languageCode));
    // A null targetDir in the row means that targetGiven stays false, and the next line then
    // expects an empty text. The rows with an empty -D belong here too, since a refused option
    // sets neither field.
    EXPECT_EQ(c.targetDir != nullptr, options.targetGiven);
    EXPECT_EQ(c.targetDir ? c.targetDir : "", Narrow(options.targetDir));
    EXPECT_EQ(c.dryRun, options.dryRun);
    EXPECT_STREQ(c.logPath, options.logPath.CStr());
    EXPECT_EQ(c.help, options.showHelp);
    EXPECT_EQ(c.version, options.showVersion);
    EXPECT_STREQ(c.usageError, options.usageError.CStr());
  }
}

// Covers the edges of the accepted range: zero and nine digits pass, ten digits are refused. A
// refused value leaves waitSeconds at -1, and "--wait=-1" is itself refused, so -1 keeps meaning
// that the option gave no limit.
TEST(ParseCommandLineTest, WaitTakesWholeSeconds) {
  const struct {
    const char* arg;
    int seconds;
    const char* usageError;
  } cases[] = {
      {"--wait=0", 0, ""},
      {"--wait=30", 30, ""},
      {"--wait=999999999", 999999999, ""},
      {"--wait", -1, "--wait needs a number of seconds: --wait=SECONDS"},
      {"--wait=", -1, "--wait needs a number of seconds: --wait=SECONDS"},
      {"--wait=-1", -1, "--wait needs a number of seconds: --wait=SECONDS"},
      {"--wait=1s", -1, "--wait needs a number of seconds: --wait=SECONDS"},
      {"--wait=1000000000", -1,
       "--wait needs a number of seconds: --wait=SECONDS"},
      {"--waiting", -1, "unknown option --waiting"},
  };
  g_localeName = "C";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arg);
    // The -S in front shows that a refused value does not undo what was read before it. An argc of
    // 3 leaves out the closing null.
    const char* argv[] = {"setup", "-S", c.arg, nullptr};
    const StartOptions options = ParseCommandLine(3, argv, FakeLocale);
    EXPECT_EQ(c.seconds, options.waitSeconds);
    EXPECT_STREQ(c.usageError, options.usageError.CStr());
    EXPECT_TRUE(options.silent);
  }
}

TEST(UsageTextTest, ListsEveryExitStatus) {
  const std::string text = UsageText();
  // The space after each number matters: without it, the pattern for 1 would also be found at the
  // lines for 10 and 128+N.
  for (const char* status :
       {"\n  0 ", "\n  1 ", "\n  2 ", "\n  3 ", "\n  4 ", "\n  5 ",
        "\n  6 ", "\n  7 ", "\n  8 ", "\n  9 ", "\n  10 ", "\n  128+N "}) {
    EXPECT_NE(std::string::npos, text.find(status)) << status;
  }
}

TEST(ToolkitLanguageTest, RegionWhereTheToolkitNeedsOneAndEnglishForArabic) {
  const struct {
    const char16_t* code;
    const char* toolkit;
  } cases[] = {{u"ru", "ru"},    {u"de", "de"}, {u"en", "en"},
               {u"zh", "zh_CN"}, {u"ar", "en"}, {u"el", "el"}};
  for (const auto& c : cases) {
    // Codes other than "zh" and "ar" come back unchanged. CStr() points into a temporary, which
    // lives until the comparison is done.
    EXPECT_STREQ(c.toolkit, ToolkitLanguage(TextString(c.code)).CStr());
  }
}

}  // namespace
