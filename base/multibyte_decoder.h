// Decoding of a byte stream in the locale's multibyte encoding that arrives
// in pieces (blocks read from a file), without holding the whole stream.
#ifndef BASE_MULTIBYTE_DECODER_H_
#define BASE_MULTIBYTE_DECODER_H_

#include <stddef.h>
#include <wchar.h>

// Carries the conversion state from one piece to the next, so a character
// whose bytes are split between two pieces is decoded whole when the rest
// arrives. Each character becomes one unit, cut to its low 16 bits as
// FromNarrow does; a zero byte becomes a zero unit. Uses the process locale,
// which the first ToNarrow or FromNarrow of the process sets: convert
// something before the first Decode. One object per stream; not shared
// between threads.
class MultibyteDecoder {
 public:
  MultibyteDecoder();
  MultibyteDecoder(const MultibyteDecoder&) = delete;
  MultibyteDecoder& operator=(const MultibyteDecoder&) = delete;

  // Decodes the `count` bytes at `bytes` into `units`, which has room for at
  // least `count` units (a piece never yields more units than bytes), and
  // returns how many units were written. Bytes that begin a character without
  // completing it are kept for the next call. At a byte sequence that is not
  // valid in the locale, decoding stops: the units before it are returned,
  // *invalid (required) becomes true and every later call yields nothing.
  size_t Decode(const char* bytes, size_t count, char16_t* units,
                bool* invalid);

  // True when the bytes decoded so far end inside a character, which at the
  // end of a stream means its last character is incomplete.
  bool Pending() const { return pending; }

 private:
  mbstate_t state;
  bool pending;
  bool failed;
};

#endif  // BASE_MULTIBYTE_DECODER_H_
