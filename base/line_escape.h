// One rule for every name that the program writes into a line of text (the
// terminal, the log file, a dry run's listing), so that a name cannot break
// its line, move the cursor or restyle the terminal, and a script can read
// the name back.
#ifndef BASE_LINE_ESCAPE_H_
#define BASE_LINE_ESCAPE_H_

#include "base/text_string.h"

// `text` in the locale's multibyte encoding (ToNarrow) with these written
// as escapes instead:
// - a backslash as "\\", a line feed as "\n", a carriage return as "\r", a
//   tab as "\t";
// - every other character below U+0020, and U+007F, as "\x" and two
//   lower-case hexadecimal digits of its code point ("\x1b" for escape);
// - U+0080 to U+009F as "\u00" and two such digits;
// - a byte that the locale could not decode (an escape unit) as "\x" and
//   the byte's two digits, which are 80 or above.
// Everything else is unchanged. The result holds no control byte, and each
// escape reads back to exactly one unit.
NarrowString EscapeForLine(const TextString& text);

#endif  // BASE_LINE_ESCAPE_H_
