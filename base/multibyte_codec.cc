#include "base/multibyte_codec.h"

#include <ctype.h>
#include <langinfo.h>
#include <locale.h>
#include <stdint.h>
#include <string.h>
#include <wchar.h>

#include "base/text_string.h"

namespace {

enum Encoding {
  // The locale's own encoding is UTF-8: ASCII bytes map to themselves, the
  // C library decodes the rest.
  kUtf8Locale,
  // An ASCII locale: bytes are taken as UTF-8, decoded here.
  kAsciiAsUtf8,
  // Any other encoding: every byte goes through the C library.
  kOtherLocale,
};

constexpr size_t kIncomplete = static_cast<size_t>(-2);
constexpr size_t kInvalid = static_cast<size_t>(-1);

Encoding CurrentEncoding() {
  const char* codeset = nl_langinfo(CODESET);
  if (strcmp(codeset, "UTF-8") == 0) return kUtf8Locale;
  // The C library's name for ASCII, and the names other systems use.
  for (const char* ascii : {"ANSI_X3.4-1968", "ASCII", "US-ASCII", "646"}) {
    if (strcmp(codeset, ascii) == 0) return kAsciiAsUtf8;
  }
  return kOtherLocale;
}

bool IsSurrogate(char32_t code) { return code >= 0xD800 && code <= 0xDFFF; }

// One UTF-8 character at `bytes`, as mbrtowc answers: its length with the
// code point in *code, kInvalid, or kIncomplete when the `count` bytes are a
// valid beginning of a longer character. Overlong forms and code points
// beyond U+10FFFF are invalid.
size_t StepUtf8(const unsigned char* bytes, size_t count, char32_t* code) {
  const unsigned char first = bytes[0];
  size_t length;
  char32_t value;
  char32_t smallest;
  if (first < 0x80) {
    *code = first;
    return 1;
  } else if (first < 0xC2) {
    return kInvalid;
  } else if (first < 0xE0) {
    length = 2, value = first & 0x1F, smallest = 0x80;
  } else if (first < 0xF0) {
    length = 3, value = first & 0x0F, smallest = 0x800;
  } else if (first < 0xF5) {
    length = 4, value = first & 0x07, smallest = 0x10000;
  } else {
    return kInvalid;
  }
  for (size_t i = 1; i < length; ++i) {
    if (i == count) return kIncomplete;
    if ((bytes[i] & 0xC0) != 0x80) return kInvalid;
    value = (value << 6) | (bytes[i] & 0x3F);
  }
  if (value < smallest || value > 0x10FFFF) return kInvalid;
  *code = value;
  return length;
}

// One character in the locale's encoding, answered like StepUtf8.
size_t StepLocale(const char* bytes, size_t count, char32_t* code) {
  // The encodings a locale may use carry no shift state between characters.
  mbstate_t state;
  memset(&state, 0, sizeof state);
  wchar_t wide = 0;
  size_t used = mbrtowc(&wide, bytes, count, &state);
  if (used == kInvalid || used == kIncomplete) return used;
  *code = static_cast<char32_t>(wide);
  // A zero character is answered as length 0 although it took one byte.
  return used == 0 ? 1 : used;
}

char16_t EscapeOf(unsigned char byte) {
  return byte >= 0x80 ? static_cast<char16_t>(0xDC00 + byte) : byte;
}

void AppendUtf8(char32_t code, std::string* out) {
  if (code < 0x80) {
    out->push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (code >> 6)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xE0 | (code >> 12)));
    out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

}  // namespace

void FoldBytes(std::string* bytes, size_t from) {
#ifdef __GLIBC__
  // The calling thread's table, the one strcasecmp folds with.
  const int32_t* lower = *__ctype_tolower_loc();
  for (size_t i = from; i < bytes->size(); ++i) {
    (*bytes)[i] = static_cast<char>(lower[static_cast<unsigned char>((*bytes)[i])]);
  }
#else
  for (size_t i = from; i < bytes->size(); ++i) {
    (*bytes)[i] =
        static_cast<char>(tolower(static_cast<unsigned char>((*bytes)[i])));
  }
#endif
}

void EnsureConversionLocale() {
  static const bool initialised = [] {
    setlocale(LC_ALL, "");
    return true;
  }();
  (void)initialised;
}

MultibyteDecoder::MultibyteDecoder() : carried(0) {
  EnsureConversionLocale();
  encoding = CurrentEncoding();
}

size_t MultibyteDecoder::Decode(const char* bytes, size_t count,
                                char16_t* units) {
  if (carried != 0) {
    joined.assign(carry, carry + carried);
    joined.insert(joined.end(), bytes, bytes + count);
    bytes = joined.data();
    count = joined.size();
  }
  size_t consumed = 0;
  const size_t produced = DecodeRun(bytes, count, false, units, &consumed);
  carried = count - consumed;
  memcpy(carry, bytes + consumed, carried);
  return produced;
}

size_t MultibyteDecoder::Finish(char16_t* units) {
  size_t consumed = 0;
  const size_t produced = DecodeRun(carry, carried, true, units, &consumed);
  carried = 0;
  return produced;
}

size_t MultibyteDecoder::DecodeRun(const char* bytes, size_t count, bool final,
                                   char16_t* units, size_t* consumed) const {
  const unsigned char* raw = reinterpret_cast<const unsigned char*>(bytes);
  size_t produced = 0;
  size_t offset = 0;
  while (offset < count) {
    if (raw[offset] < 0x80 && encoding != kOtherLocale) {
      units[produced++] = raw[offset++];
      continue;
    }
    char32_t code = 0;
    size_t used = encoding == kAsciiAsUtf8
                      ? StepUtf8(raw + offset, count - offset, &code)
                      : StepLocale(bytes + offset, count - offset, &code);
    if (used == kIncomplete) {
      // The rest may complete the character in the next piece.
      if (!final && count - offset < kMaxCarry) break;
      used = kInvalid;
    }
    if (used == kInvalid) {
      units[produced++] = EscapeOf(raw[offset++]);
    } else if (code > 0xFFFF || IsSurrogate(code)) {
      for (size_t i = 0; i < used; ++i) units[produced++] = EscapeOf(raw[offset++]);
    } else {
      units[produced++] = static_cast<char16_t>(code);
      offset += used;
    }
  }
  *consumed = offset;
  return produced;
}

bool EncodeUnits(const char16_t* units, size_t count, std::string* out) {
  EnsureConversionLocale();
  const Encoding encoding = CurrentEncoding();
  out->reserve(out->size() + count);
  for (size_t i = 0; i < count && units[i] != 0; ++i) {
    if (encoding != kOtherLocale && units[i] < 0x80) {
      // A run of ASCII, the bulk of every path and key, goes in one step.
      size_t end = i;
      while (end < count && units[end] != 0 && units[end] < 0x80) ++end;
      const size_t at = out->size();
      out->resize(at + (end - i));
      char* bytes = &(*out)[at];
      for (size_t k = i; k < end; ++k) *bytes++ = static_cast<char>(units[k]);
      i = end - 1;
      continue;
    }
    const char16_t unit = units[i];
    if (IsEscapeUnit(unit)) {
      out->push_back(static_cast<char>(unit & 0xFF));
    } else if (IsSurrogate(unit)) {
      return false;
    } else if (encoding == kAsciiAsUtf8 ||
               (encoding == kUtf8Locale && unit < 0x80)) {
      AppendUtf8(unit, out);
    } else {
      mbstate_t state;
      memset(&state, 0, sizeof state);
      char bytes[MB_LEN_MAX];
      const size_t length =
          wcrtomb(bytes, static_cast<wchar_t>(unit), &state);
      if (length == kInvalid) return false;
      out->append(bytes, length);
    }
  }
  return true;
}
