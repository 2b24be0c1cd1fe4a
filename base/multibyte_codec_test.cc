/*
 * Decodes one awkward byte string whole, then cut at every position and pair of positions, and
 * expects the same units each time. The units are then encoded again and compared with the
 * original bytes, in a UTF-8 and in an ASCII locale.
 */
#include "base/multibyte_codec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/scratch_test_util.h"

namespace {

std::u16string DecodePieces(const std::string& bytes,
                            const std::vector<size_t>& cuts) {
  MultibyteDecoder decoder;
  std::u16string result;
  size_t start = 0;
  // Cuts must ascend and stay within the input, as `end - start` is unsigned; the added end makes
  // the last piece reach the end of the bytes.
  std::vector<size_t> ends = cuts;
  ends.push_back(bytes.size());
  for (size_t end : ends) {
    std::vector<char16_t> units(end - start + MultibyteDecoder::kMaxCarry);
    const size_t count =
        decoder.Decode(bytes.data() + start, end - start, units.data());
    result.append(units.data(), count);
    start = end;
  }
  char16_t rest[MultibyteDecoder::kMaxCarry];
  result.append(rest, decoder.Finish(rest));
  return result;
}

// A stream decodes to the same units however it is cut into pieces, and the
// units encode back to the stream's bytes.
TEST(MultibyteCodecTest, PiecesDecodeLikeTheWhole) {
  // Mixes valid characters of one to four bytes with a stray 0xFF, a cut-off sequence, a lone
  // continuation byte, an encoded surrogate, a zero byte and an incomplete end. The literal is
  // split before "b" because b is a hexadecimal digit and would extend \x82.
  static const char stream[] =
      "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xFF\xE2\x82"
      "b\x80\xED\xA0\x80\0z\xC3";
  const std::string bytes(stream, sizeof stream - 1);
  for (const char* locale : {"C.UTF-8", "C"}) {
    ScopedThreadLocale scope(locale);
    ASSERT_TRUE(scope.Valid()) << locale;
    const std::u16string whole = DecodePieces(bytes, {});
    ASSERT_EQ(u'\0', whole[whole.size() - 3]) << "a zero byte is a zero unit";
    for (size_t cut = 0; cut <= bytes.size(); ++cut) {
      EXPECT_EQ(whole, DecodePieces(bytes, {cut})) << locale << " cut " << cut;
      // Starting at `cut` includes an empty middle piece, which must leave the carried bytes
      // intact.
      for (size_t second = cut; second <= bytes.size(); ++second) {
        EXPECT_EQ(whole, DecodePieces(bytes, {cut, second}))
            << locale << " cuts " << cut << ", " << second;
      }
    }
    // The zero unit ends an encoding; each side of it comes back exactly.
    const size_t zero = whole.find(u'\0');
    std::string encoded;
    EXPECT_TRUE(EncodeUnits(whole.data(), whole.size(), &encoded));
    EXPECT_EQ(bytes.substr(0, bytes.find('\0')), encoded) << locale;
    encoded.clear();
    EXPECT_TRUE(EncodeUnits(whole.data() + zero + 1, whole.size() - zero - 1,
                            &encoded));
    EXPECT_EQ(bytes.substr(bytes.find('\0') + 1), encoded) << locale;
  }
}

}  // namespace
