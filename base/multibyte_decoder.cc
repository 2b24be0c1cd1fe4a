#include "base/multibyte_decoder.h"

#include <string.h>

MultibyteDecoder::MultibyteDecoder() : pending(false), failed(false) {
  memset(&state, 0, sizeof(state));
}

size_t MultibyteDecoder::Decode(const char* bytes, size_t count,
                                char16_t* units, bool* invalid) {
  *invalid = failed;
  if (failed) return 0;
  size_t produced = 0;
  size_t offset = 0;
  while (offset < count) {
    wchar_t wide = 0;
    size_t used = mbrtowc(&wide, bytes + offset, count - offset, &state);
    if (used == static_cast<size_t>(-2)) {
      // mbrtowc has taken the remaining bytes into `state`; the next piece
      // completes the character.
      pending = true;
      return produced;
    }
    if (used == static_cast<size_t>(-1)) {
      failed = true;
      pending = false;
      *invalid = true;
      return produced;
    }
    pending = false;
    // A zero character is reported as length 0 although it took one byte.
    offset += used == 0 ? 1 : used;
    units[produced++] =
        static_cast<char16_t>(static_cast<unsigned long>(wide) & 0xFFFF);
  }
  return produced;
}
