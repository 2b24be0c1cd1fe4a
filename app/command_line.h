#ifndef APP_COMMAND_LINE_H_
#define APP_COMMAND_LINE_H_

#include "base/text_string.h"

// What the command line and the environment ask of one run.
struct StartOptions {
  // The kit is looked for in the current directory instead of beside the
  // program.
  bool useCurrentDir = false;
  // The installation starts at once, without waiting on the wizard's pages.
  bool silent = false;
  // A language id of the message catalog; never 0.
  int languageId = 0;
  // The two-letter code of `languageId`, used for the kit's per-language
  // records.
  TextString languageCode;
  // A -D option was given; `targetDir` is its text as typed (not empty).
  bool targetGiven = false;
  TextString targetDir;
  // --dry-run: decide every file, change nothing.
  bool dryRun = false;
  // --log=FILE: FILE as typed (not empty); empty without the option.
  NarrowString logPath;
  // --wait=SECONDS: how long to wait for another installation that holds
  // the template directory; -1 (no option) waits as long as it takes.
  int waitSeconds = -1;
  // --help and --version: answer and end, before anything else.
  bool showHelp = false;
  bool showVersion = false;
  // Why the command line cannot be used (English, one line, for standard
  // error); empty when it can.
  NarrowString usageError;
};

// Returns the process's locale name as set from the environment, or null.
// The real one is SetLocaleFromEnvironment (base/process_environment.h).
using LocaleQuery = const char* (*)();

// Reads the arguments of the entry point:
// - "usecwd" as argv[1], compared byte for byte, sets useCurrentDir; the
//   option scan then starts at argv[2], else at argv[1];
// - an argument starting with "--" is a long option, examined wherever it
//   stands: --help, --version, --dry-run, --log=FILE and --wait=SECONDS
//   (decimal digits, at most 9); any other (also "--" alone, --log without
//   "=FILE" or with an empty FILE, --wait without digits) sets usageError;
// - any other argument starting with '-' or '/' is an option, its second
//   byte the letter with only ASCII case folded: S sets silent, L followed
//   by a code picks the language when the catalog knows the code exactly,
//   and the first L option ends the scan for S and L whether it was known
//   or not (arguments after it never make a run silent); D followed by a
//   directory gives the template directory wherever it stands, the last one
//   counting, and an empty one sets usageError; every other letter and every
//   other argument is ignored.
// When no L option named a known language, `queryLocale` is called once and
// the first two bytes of its answer (the whole answer when shorter than
// three bytes) are tried as a code; failing that, the default language "en"
// is chosen. Does not touch the catalog's current language.
StartOptions ParseCommandLine(int argc, const char* const* argv,
                              LocaleQuery queryLocale);

// The message-language list for the toolkit's own texts (the stock Yes, No
// and OK buttons of the message boxes, the folder chooser), so that they
// speak the language chosen for the wizard rather than the locale's:
// the code itself, "zh_CN" for "zh" (the toolkit's translations are by
// region there), and "en" for "ar", whose catalog texts are the English ones.
NarrowString ToolkitLanguage(const TextString& languageCode);

// The answer to --help: the command line, the options and the table of
// exit statuses, in English, ending with a line feed.
const char* UsageText();

#endif  // APP_COMMAND_LINE_H_
