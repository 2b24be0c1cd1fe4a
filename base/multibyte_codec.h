// The one codec between bytes in the locale's multibyte encoding and 16-bit
// text units, behind ToNarrow, FromNarrow and every reader of text files.
//
// It is lossless for bytes: decoding any byte string and encoding the units
// again gives the same bytes.
// - A locale whose character set is ASCII (the C and POSIX locales) takes
//   bytes as UTF-8, as the desktop's toolkit does with file names, so a
//   non-ASCII path or file name keeps its characters there.
// - A character of the Basic Multilingual Plane other than a surrogate code
//   point becomes one unit; a zero byte becomes a zero unit.
// - A byte that does not start a valid character, a sequence cut off by the end
//   of the input, and a character that one unit cannot hold (beyond U+FFFF, or
//   a surrogate code point) become one escape unit per byte: U+DC00 + byte,
//   which lies in U+DC80..U+DCFF (kFirstEscapeUnit..kLastEscapeUnit, see
//   text_string.h) because only bytes 0x80..0xFF can fail to decode in the
//   ASCII-compatible encodings this runs under. A byte below 0x80 that some
//   other encoding refuses is carried as the unit of the same value.
// Encoding writes an escape unit back as its byte and every other unit in the
// locale's encoding (UTF-8 for an ASCII locale). A unit that the encoding has
// no bytes for (any other surrogate unit, or a character outside a legacy
// character set) ends the encoding there.
//
// The encoding is that of the calling thread's locale (uselocale, else the
// process locale), looked up when a conversion starts.
#ifndef BASE_MULTIBYTE_CODEC_H_
#define BASE_MULTIBYTE_CODEC_H_

#include <limits.h>
#include <stddef.h>

#include <string>
#include <vector>

// Sets the process locale from the environment (setlocale(LC_ALL, "")) the
// first time it is called, once, whichever thread calls first; later calls
// change nothing. Every conversion calls it before it starts.
void EnsureConversionLocale();

// Decodes a byte stream that arrives in pieces (blocks read from a file)
// without holding the whole stream: bytes that start a character without
// completing it are carried over to the next piece. Decoding a stream in any
// split gives the same units as decoding it whole. One object per stream; not
// shared between threads.
class MultibyteDecoder {
 public:
  // Most bytes carried from one piece to the next.
  static constexpr size_t kMaxCarry = MB_LEN_MAX;

  // Sets the locale (EnsureConversionLocale) and fixes the encoding of the
  // calling thread's locale for this stream.
  MultibyteDecoder();
  MultibyteDecoder(const MultibyteDecoder&) = delete;
  MultibyteDecoder& operator=(const MultibyteDecoder&) = delete;

  // Decodes the `count` bytes at `bytes`, after any carried ones, into
  // `units`, which has room for count + kMaxCarry units, and returns how many
  // units were written. Never fails.
  size_t Decode(const char* bytes, size_t count, char16_t* units);

  // Ends the stream: carried bytes (an incomplete last character) become
  // escape units in `units`, which has room for kMaxCarry units; returns how
  // many were written.
  size_t Finish(char16_t* units);

 private:
  size_t DecodeRun(const char* bytes, size_t count, bool final,
                   char16_t* units, size_t* consumed) const;

  int encoding;
  char carry[kMaxCarry];
  size_t carried;
  std::vector<char> joined;
};

// Appends to *out the encoding of `count` units at `units`, stopping early at
// a zero unit. Returns false when it stopped at a unit the encoding has no
// bytes for; what came before that unit is appended all the same.
bool EncodeUnits(const char16_t* units, size_t count, std::string* out);

// Folds the bytes of *bytes from `from` on to lower case byte by byte, as
// strcasecmp does in the calling thread's locale.
void FoldBytes(std::string* bytes, size_t from);

#endif  // BASE_MULTIBYTE_CODEC_H_
