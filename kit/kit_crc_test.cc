#include "kit/kit_crc.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

// The folded path for long runs and the table path for short ones give
// zlib's values at every length and alignment, continuing any CRC.
TEST(KitCrcTest, MatchesZlibAtEveryLengthAndAlignment) {
  std::string bytes;
  uint32_t state = 2463534242u;
  for (int i = 0; i < 5000; ++i) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    bytes.push_back(static_cast<char>(state));
  }
  const unsigned char* data = reinterpret_cast<const unsigned char*>(bytes.data());
  for (size_t start : {0, 1, 7, 15}) {
    for (size_t length = 0; length + start <= bytes.size(); length += length < 600 ? 1 : 97) {
      const uint32_t seed = static_cast<uint32_t>(length * 2654435761u);
      ASSERT_EQ(crc32_z(seed, data + start, length),
                KitCrc32(seed, data + start, length))
          << "start " << start << ", length " << length;
    }
  }
  EXPECT_EQ(0x352441C2u, KitCrc32(0, "abc", 3));
}
