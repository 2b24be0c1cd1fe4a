/*
 * Walks the text once and builds the line in two ways: runs of ordinary units go through ToNarrow,
 * and each special unit is written as an ASCII escape. plainStart marks where the pending run
 * begins, so that run must be flushed before an escape is appended, and once more after the loop.
 */
#include "base/line_escape.h"

#include <stdio.h>

#include <string>

namespace {

void AppendHex(const char* prefix, unsigned value, std::string* out) {
  char digits[8];
  snprintf(digits, sizeof(digits), "%s%02x", prefix, value & 0xFF);
  *out += digits;
}

}  // namespace

NarrowString EscapeForLine(const TextString& text) {
  std::string out;
  size_t plainStart = 0;
  // Runs of ordinary units are narrowed together, so a character is never
  // cut from the rest of its run.
  auto flush = [&](size_t end) {
    if (end > plainStart) {
      const NarrowString plain =
          ToNarrow(TextString(text.CStr() + plainStart, end - plainStart));
      out.append(plain.CStr(), plain.Length());
    }
  };
  for (size_t i = 0; i < text.Length(); ++i) {
    const char16_t unit = text[i];
    const bool escapeUnit = unit >= kFirstEscapeUnit && unit <= kLastEscapeUnit;
    if (unit >= 0x20 && unit != u'\\' && (unit < 0x7F || unit > 0x9F) &&
        !escapeUnit) {
      continue;
    }
    flush(i);
    plainStart = i + 1;
    switch (unit) {
      case u'\\':
        out += "\\\\";
        break;
      case u'\n':
        out += "\\n";
        break;
      case u'\r':
        out += "\\r";
        break;
      case u'\t':
        out += "\\t";
        break;
      default:
        if (escapeUnit) {
          // Undoes the 0xDC00 + byte coding: U+DCFF gives 0xFF, written as "\xff".
          AppendHex("\\x", unit - 0xDC00u, &out);
        } else if (unit >= 0x80) {
          AppendHex("\\u00", unit, &out);
        } else {
          AppendHex("\\x", unit, &out);
        }
        break;
    }
  }
  flush(text.Length());
  return NarrowString(out.data(), out.size());
}
