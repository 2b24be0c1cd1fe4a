#include "kit/kit_crc.h"

#include <zlib.h>

#if defined(__x86_64__)
#include <immintrin.h>
#define KIT_CRC_FOLDING 1
#endif

namespace {

#if KIT_CRC_FOLDING

// Folding constants of the reflected gzip polynomial: to move a 16-byte lane
// forward by D bits, x^(D+32) mod P for its low half and x^(D-32) mod P for
// its high half, bit-reflected and shifted left by one as the reflected CRC
// needs. D = 4096 for thirty-two lanes in eight 64-byte registers, 2048 for
// sixteen lanes in four, 512 for four lanes, 128 for one lane into the next.
constexpr long long kFold32Low = 0x01072db28LL;
constexpr long long kFold32High = 0x1d741f35cLL;
constexpr long long kFold16Low = 0x11542778aLL;
constexpr long long kFold16High = 0x1322d1430LL;
constexpr long long kFold4Low = 0x154442bd4LL;
constexpr long long kFold4High = 0x1c6e41596LL;
constexpr long long kFold1Low = 0x1751997d0LL;
constexpr long long kFold1High = 0x0ccaa009eLL;

__attribute__((target("pclmul,sse2"))) inline __m128i Fold(__m128i lane,
                                                           __m128i constants,
                                                           __m128i next) {
  const __m128i low = _mm_clmulepi64_si128(lane, constants, 0x00);
  const __m128i high = _mm_clmulepi64_si128(lane, constants, 0x11);
  return _mm_xor_si128(_mm_xor_si128(low, high), next);
}

// CRC of `length` bytes (a multiple of 16, at least 64) continuing `crc`.
// The bytes are folded down to one 16-byte remainder that is congruent to
// them modulo the polynomial; the remainder then goes through zlib with a
// register of zero, which gives the CRC of the whole run.
__attribute__((target("pclmul,sse2"))) uint32_t FoldedCrc(
    uint32_t crc, const unsigned char* data, size_t length) {
  const __m128i* in = reinterpret_cast<const __m128i*>(data);
  __m128i x1 = _mm_xor_si128(_mm_loadu_si128(in),
                             _mm_cvtsi32_si128(static_cast<int>(~crc)));
  __m128i x2 = _mm_loadu_si128(in + 1);
  __m128i x3 = _mm_loadu_si128(in + 2);
  __m128i x4 = _mm_loadu_si128(in + 3);
  in += 4;
  length -= 64;
  const __m128i fold4 = _mm_set_epi64x(kFold4High, kFold4Low);
  for (; length >= 64; length -= 64, in += 4) {
    x1 = Fold(x1, fold4, _mm_loadu_si128(in));
    x2 = Fold(x2, fold4, _mm_loadu_si128(in + 1));
    x3 = Fold(x3, fold4, _mm_loadu_si128(in + 2));
    x4 = Fold(x4, fold4, _mm_loadu_si128(in + 3));
  }
  const __m128i fold1 = _mm_set_epi64x(kFold1High, kFold1Low);
  x1 = Fold(x1, fold1, x2);
  x1 = Fold(x1, fold1, x3);
  x1 = Fold(x1, fold1, x4);
  for (; length >= 16; length -= 16, ++in) {
    x1 = Fold(x1, fold1, _mm_loadu_si128(in));
  }
  unsigned char remainder[16];
  _mm_storeu_si128(reinterpret_cast<__m128i*>(remainder), x1);
  return static_cast<uint32_t>(crc32_z(0xFFFFFFFFul, remainder, 16));
}

// Moves each of the 64-byte registers `from` forward by `fold` and adds it
// into the one `into`.
__attribute__((target("avx512f,avx512vl,vpclmulqdq"))) inline __m512i
WideFold(__m512i from, __m512i fold, __m512i into) {
  const __m512i low = _mm512_clmulepi64_epi128(from, fold, 0x00);
  const __m512i high = _mm512_clmulepi64_epi128(from, fold, 0x11);
  return _mm512_ternarylogic_epi64(low, high, into, 0x96);
}

// The same with 64-byte registers, 512 bytes per step, for `length` (a
// multiple of 512, at least 512) bytes. Eight registers rather than four keep
// the carry-less multiplier busy: each fold waits for the one before it in
// the same register. The eight are folded into four, which are congruent to
// the run and go through FoldedCrc with a register of zero.
__attribute__((target("avx512f,avx512vl,vpclmulqdq,pclmul"))) uint32_t
WideFoldedCrc(uint32_t crc, const unsigned char* data, size_t length) {
  const __m512i seed = _mm512_inserti32x4(
      _mm512_setzero_si512(), _mm_cvtsi32_si128(static_cast<int>(~crc)), 0);
  __m512i x[8];
  for (int i = 0; i < 8; ++i) x[i] = _mm512_loadu_si512(data + 64 * i);
  x[0] = _mm512_xor_si512(x[0], seed);
  data += 512;
  length -= 512;
  const __m512i fold32 =
      _mm512_set_epi64(kFold32High, kFold32Low, kFold32High, kFold32Low,
                       kFold32High, kFold32Low, kFold32High, kFold32Low);
  for (; length >= 512; length -= 512, data += 512) {
    for (int i = 0; i < 8; ++i) {
      x[i] = WideFold(x[i], fold32, _mm512_loadu_si512(data + 64 * i));
    }
  }
  const __m512i fold16 =
      _mm512_set_epi64(kFold16High, kFold16Low, kFold16High, kFold16Low,
                       kFold16High, kFold16Low, kFold16High, kFold16Low);
  unsigned char remainder[256];
  for (int i = 0; i < 4; ++i) {
    _mm512_storeu_si512(remainder + 64 * i, WideFold(x[i], fold16, x[i + 4]));
  }
  return FoldedCrc(0xFFFFFFFFu, remainder, sizeof(remainder));
}

bool CanFold() {
  static const bool supported = __builtin_cpu_supports("pclmul");
  return supported;
}

bool CanFoldWide() {
  static const bool supported = __builtin_cpu_supports("avx512f") &&
                                __builtin_cpu_supports("avx512vl") &&
                                __builtin_cpu_supports("vpclmulqdq") &&
                                __builtin_cpu_supports("pclmul");
  return supported;
}

#endif  // KIT_CRC_FOLDING

}  // namespace

uint32_t KitCrc32(uint32_t crc, const void* data, size_t length) {
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
#if KIT_CRC_FOLDING
  if (length >= 1024 && CanFoldWide()) {
    const size_t folded = length & ~size_t{511};
    crc = WideFoldedCrc(crc, bytes, folded);
    bytes += folded;
    length -= folded;
  }
  if (length >= 256 && CanFold()) {
    const size_t folded = length & ~size_t{15};
    crc = FoldedCrc(crc, bytes, folded);
    bytes += folded;
    length -= folded;
  }
#endif
  return static_cast<uint32_t>(crc32_z(crc, bytes, length));
}
