/*
 * Turns the argument vector into one StartOptions value in a single pass from left to right:
 * arguments starting with "--" go to ReadLongOption, the others are judged by their second byte. A
 * mistake does not stop the pass; it leaves a text in usageError, where a later mistake replaces
 * an earlier one, so the caller has to look there before acting on the rest. After the pass the
 * language falls back from the L option to the locale and then to the default, with languageId 0
 * standing for "not found yet" in between.
 */
#include "app/command_line.h"

#include <cstdlib>
#include <cstring>

#include "i18n/message_catalog.h"

namespace {

// A long option ("--..."): sets what it asks for, or usageError.
void ReadLongOption(const char* arg, StartOptions* options) {
  static constexpr char kLogPrefix[] = "--log=";
  // sizeof counts the terminating zero byte too, so one is taken off: 6 for "--log=".
  const size_t logPrefixLength = sizeof(kLogPrefix) - 1;
  if (std::strcmp(arg, "--help") == 0) {
    options->showHelp = true;
  } else if (std::strcmp(arg, "--version") == 0) {
    options->showVersion = true;
  } else if (std::strcmp(arg, "--dry-run") == 0) {
    options->dryRun = true;
  } else if (std::strncmp(arg, kLogPrefix, logPrefixLength) == 0 &&
             arg[logPrefixLength] != '\0') {
    options->logPath = NarrowString(arg + logPrefixLength);
  } else if (std::strncmp(arg, "--log", 5) == 0 &&
             (arg[5] == '\0' || arg[5] == '=')) {
    // Reached by a bare "--log" and by "--log=" with nothing after it. The test of arg[5] lets
    // "--logfile=x" fall through to the unknown options.
    options->usageError = NarrowString("--log needs a file: --log=FILE");
  } else if (std::strncmp(arg, "--wait", 6) == 0 &&
             (arg[6] == '\0' || arg[6] == '=')) {
    // For a bare "--wait" this points at the terminating zero, so count is 0 and the check below
    // refuses it just like "--wait=".
    const char* digits = arg[6] == '=' ? arg + 7 : arg + 6;
    const size_t count = std::strspn(digits, "0123456789");
    // Nine digits reach at most 999999999, which fits a 32-bit int, so atoi cannot overflow. In
    // "1s" count is 1 and digits[1] is 's', so trailing text is refused too.
    if (count == 0 || count > 9 || digits[count] != '\0') {
      options->usageError =
          NarrowString("--wait needs a number of seconds: --wait=SECONDS");
    } else {
      options->waitSeconds = std::atoi(digits);
    }
  } else {
    options->usageError =
        NarrowString("unknown option ") + NarrowString(arg);
  }
}

// The locale's first two bytes (the whole name when shorter than three) as
// a language, when the catalog knows them.
void TakeLocaleLanguage(LocaleQuery queryLocale, StartOptions* options) {
  const char* name = queryLocale();
  if (name == nullptr) return;
  // "de_DE.UTF-8" gives "de", while "ru" and "C" are taken whole; the length test keeps the
  // two-byte copy from reaching past a shorter name.
  const NarrowString code =
      std::strlen(name) >= 3 ? NarrowString(name, 2) : NarrowString(name);
  options->languageId = MessageCatalog::FindLanguage(code);
  // The code changes only together with a known id, so after a miss it still holds the "en" that
  // ParseCommandLine put there.
  if (options->languageId != 0) options->languageCode = FromNarrow(code);
}

}  // namespace

StartOptions ParseCommandLine(int argc, const char* const* argv,
                              LocaleQuery queryLocale) {
  StartOptions options;
  // Belongs to kDefaultLanguage: the last fallback sets the id alone and relies on this code being
  // in place already.
  options.languageCode = FromNarrow(NarrowString("en"));
  int first = 1;
  if (argc >= 2 && std::strcmp(argv[1], "usecwd") == 0) {
    options.useCurrentDir = true;
    first = 2;
  }
  // The first L option ends what S and L have always meant; the options
  // that came later (D and the long ones) count wherever they stand, so
  // that "-Lde -D/srv/t" cannot quietly install somewhere else.
  bool languageSeen = false;
  for (int i = first; i < argc; ++i) {
    const char* arg = argv[i];
    // Has to come before the letter test, where the second '-' would fold into a byte that matches
    // no option and a mistyped long option would be silently ignored.
    if (arg[0] == '-' && arg[1] == '-') {
      ReadLongOption(arg, &options);
      continue;
    }
    if (arg[0] != '-' && arg[0] != '/') continue;
    // Only the option letter folds; the text after it is exact.
    const char letter = static_cast<char>(arg[1] & ~0x20);
    // Clearing bit 0x20 turned 'd' (0x64) into 'D' (0x44); a lone "-" gives 0 and matches no
    // letter.
    if (letter == 'D') {
      if (arg[2] == '\0') {
        // A directory from an earlier -D stays in targetDir, but the command line still counts as
        // unusable.
        options.usageError = NarrowString("-D needs a directory: -D<dir>");
      } else {
        options.targetGiven = true;
        options.targetDir = FromNarrow(NarrowString(arg + 2));
      }
    } else if (languageSeen) {
      continue;
    } else if (letter == 'S') {
      // Text after the letter is not looked at: "/silent" and "-Sfoo" both count as S.
      options.silent = true;
    } else if (letter == 'L') {
      const NarrowString code(arg + 2);
      options.languageId = MessageCatalog::FindLanguage(code);
      if (options.languageId != 0) options.languageCode = FromNarrow(code);
      // Set for an unknown code as well: with "-Lxx -S" the run is not silent, and the locale
      // chooses the language.
      languageSeen = true;
    }
  }
  if (options.languageId == 0) TakeLocaleLanguage(queryLocale, &options);
  if (options.languageId == 0)
    options.languageId = MessageCatalog::kDefaultLanguage;
  return options;
}

NarrowString ToolkitLanguage(const TextString& languageCode) {
  if (languageCode.EqualsConstant(u"zh")) return NarrowString("zh_CN");
  if (languageCode.EqualsConstant(u"ar")) return NarrowString("en");
  return ToNarrow(languageCode);
}

// One literal with static storage, so the caller frees nothing. UsageTextTest looks for each
// status as a line feed, two spaces, the number and a space, so the table has to keep that layout.
const char* UsageText() {
  return
      "Usage: setup [usecwd] [-S] [-D<dir>] [-L<code>] [--dry-run] "
      "[--log=FILE]\n"
      "             [--wait=SECONDS]\n"
      "       setup --help | --version\n"
      "\n"
      "Installs the templates of the kit qrn5.pkz, found beside the program\n"
      "(or in the current directory with usecwd), into the template\n"
      "directory, and records that directory for the launcher.\n"
      "\n"
      "  usecwd            only as the first argument: the kit is in the\n"
      "                    current directory\n"
      "  -S, /S            silent run: install at once, without the wizard's\n"
      "                    pages; without a display, without any window\n"
      "  -D<dir>, /D<dir>  the template directory (a relative path or ~ is\n"
      "                    taken from the current or the home directory)\n"
      "  -L<code>, /L<code>\n"
      "                    language of the texts, two letters (de, fr, ru,\n"
      "                    ...); S and L after the first -L are not examined\n"
      "  --dry-run         unpack and compare as an installation would, list\n"
      "                    what it would write, keep and leave unchanged, and\n"
      "                    change nothing; runs without a window\n"
      "  --log=FILE        append a time-stamped line per file and the\n"
      "                    outcome to FILE (a regular file; as root, one\n"
      "                    that root owns, or a new one)\n"
      "  --wait=SECONDS    wait at most this long for another installation\n"
      "                    into the same template directory to end\n"
      "  --help            this text\n"
      "  --version         the version\n"
      "\n"
      "A silent run and a dry run end with a line on standard error:\n"
      "  summary: written N, kept K, unchanged U[, not recorded]\n"
      "Names in the output and the log are escaped: \\\\ \\n \\r \\t, other\n"
      "control characters as \\xHH (\\u00HH from U+0080 to U+009F), bytes\n"
      "the locale cannot decode as \\xHH.\n"
      "\n"
      "Exit status:\n"
      "  0      installed, or nothing to do\n"
      "  1      the installation failed and was rolled back\n"
      "  2      usage error: an unknown long option (--...) or an option\n"
      "         value that cannot be used (an empty -D, a log file that\n"
      "         cannot be opened, --wait without a number)\n"
      "  3      kit not found\n"
      "  4      kit damaged\n"
      "  5      not enough space (temporary location or template directory)\n"
      "  6      cancelled by the user\n"
      "  7      the template directory cannot be used (not a directory, not\n"
      "         writable, another user's while running as root)\n"
      "  8      a window is needed but cannot be shown (no display without\n"
      "         -S, or the toolkit is missing)\n"
      "  9      installed, but the template directory could not be recorded\n"
      "         in the launcher configuration (the file, the reason and what\n"
      "         to do follow the message)\n"
      "  10     another installation held the template directory longer\n"
      "         than --wait allowed; nothing was changed\n"
      "  128+N  ended by signal N\n";
}
