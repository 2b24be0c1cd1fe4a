#include "kit/raw_inflater.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <random>
#include <string>

#include "kit/testing/kit_encoder.h"

namespace {

using Engine = RawInflater::Engine;
using Status = RawInflater::Status;

struct Outcome {
  Status status = Status::kMore;
  std::string output;
  uint64_t used = 0;
  // Input bytes of the last piece not taken when the stream ended.
  uint64_t givenBack = 0;
  // Input bytes handed over in all, and in the last piece.
  uint64_t handedOver = 0;
  uint64_t lastPiece = 0;
};

// Feeds `stream` in pieces of `inPiece` bytes and takes the output in
// pieces of `outPiece` bytes until the stream ends, is refused or the input
// runs out.
Outcome InflateInPieces(Engine engine, const std::string& stream,
                        uint32_t inPiece, uint32_t outPiece) {
  RawInflater inflater(engine);
  Outcome outcome;
  std::string out(outPiece, '\0');
  size_t offset = 0;
  while (outcome.status == Status::kMore) {
    if (inflater.InputLeft() == 0) {
      if (offset == stream.size()) break;
      const uint32_t length = static_cast<uint32_t>(
          std::min<size_t>(inPiece, stream.size() - offset));
      inflater.SetInput(
          reinterpret_cast<const unsigned char*>(stream.data() + offset),
          length);
      offset += length;
      outcome.lastPiece = length;
    }
    uint32_t produced = 0;
    outcome.status = inflater.Inflate(
        reinterpret_cast<unsigned char*>(&out[0]), outPiece, &produced);
    outcome.output.append(out.data(), produced);
  }
  outcome.used = inflater.InputUsed();
  outcome.givenBack = inflater.InputLeft();
  outcome.handedOver = offset;
  return outcome;
}

std::string MixedData(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string data;
  while (data.size() < size) {
    if (random() % 3 == 0) {
      data += "template line " + std::to_string(random() % 50) + "\n";
    } else {
      data += static_cast<char>(random());
    }
  }
  data.resize(size);
  return data;
}

class RawInflaterTest : public ::testing::TestWithParam<Engine> {
 protected:
  void SetUp() override {
    unsetenv("SETUP_INFLATER");
    // The test machines install ISA-L; its absence here is a loading fault.
    if (GetParam() == Engine::kIgzip) {
      ASSERT_TRUE(RawInflater::IgzipAvailable());
    }
  }
};

// Every engine gives back exactly the data, the stream's length and the
// bytes after it, however input and output are cut.
TEST_P(RawInflaterTest, ValidStreamsInflateExactlyInAnyPieces) {
  const std::string trailer = "after the stream";
  const struct {
    const char* name;
    std::string data;
    int level;
  } cases[] = {
      {"empty", "", 9},
      {"short", "hello, templates", 9},
      {"stored blocks", MixedData(100000, 1), 0},
      {"fast", MixedData(300000, 2), 1},
      {"best", MixedData(300000, 3), 9},
      {"long runs", std::string(200000, 'x'), 9},
  };
  const uint32_t pieces[] = {1, 7, 4096, 1u << 30};
  for (const auto& c : cases) {
    const std::string stream = RawDeflate(c.data, c.level);
    for (uint32_t inPiece : pieces) {
      for (uint32_t outPiece : {1u, 13u, 65536u}) {
        if (c.data.size() > 1000 && (inPiece == 1 || outPiece == 1)) continue;
        SCOPED_TRACE(std::string(c.name) + " in " + std::to_string(inPiece) +
                     " out " + std::to_string(outPiece));
        const Outcome got =
            InflateInPieces(GetParam(), stream + trailer, inPiece, outPiece);
        ASSERT_EQ(Status::kEnded, got.status);
        EXPECT_TRUE(got.output == c.data);
        EXPECT_EQ(stream.size(), got.used);
        // What the last input holds beyond the stream comes back untaken.
        EXPECT_EQ(std::min<uint64_t>(got.handedOver - stream.size(),
                                     got.lastPiece),
                  got.givenBack);
      }
    }
  }
}

TEST_P(RawInflaterTest, BrokenStreamsNeverEnd) {
  const std::string stream = RawDeflate(MixedData(50000, 4), 9);
  // Block type 3 does not exist.
  EXPECT_EQ(Status::kBadData,
            InflateInPieces(GetParam(), std::string("\x07\x00\x00", 3), 64,
                            64)
                .status);
  // Cut short: the input runs out before the final block ends.
  const Outcome cut = InflateInPieces(
      GetParam(), stream.substr(0, stream.size() / 2), 4096, 4096);
  EXPECT_NE(Status::kEnded, cut.status);
  // A byte flipped in the middle: refused, or at least never the data.
  std::string flipped = stream;
  flipped[flipped.size() / 2] ^= 0x5A;
  const Outcome damaged = InflateInPieces(GetParam(), flipped, 4096, 4096);
  EXPECT_FALSE(damaged.status == Status::kEnded &&
               damaged.output == MixedData(50000, 4));
}

TEST_P(RawInflaterTest, AfterTheEndNothingMoreComesOut) {
  RawInflater inflater(GetParam());
  const std::string stream = RawDeflate("abc", 9);
  inflater.SetInput(reinterpret_cast<const unsigned char*>(stream.data()),
                    static_cast<uint32_t>(stream.size()));
  unsigned char out[16];
  uint32_t produced = 0;
  ASSERT_EQ(Status::kEnded, inflater.Inflate(out, sizeof out, &produced));
  EXPECT_EQ(3u, produced);
  EXPECT_EQ(Status::kEnded, inflater.Inflate(out, sizeof out, &produced));
  EXPECT_EQ(0u, produced);
}

INSTANTIATE_TEST_SUITE_P(Engines, RawInflaterTest,
                         ::testing::Values(Engine::kIgzip, Engine::kZlib),
                         [](const ::testing::TestParamInfo<Engine>& tested) {
                           return tested.param == Engine::kIgzip ? "igzip"
                                                               : "zlib";
                         });

// The environment forces the fallback where igzip is installed; otherwise
// igzip is preferred.
TEST(RawInflaterEngineTest, TheEnvironmentCanForceZlib) {
  ASSERT_EQ(0, setenv("SETUP_INFLATER", "zlib", 1));
  EXPECT_EQ(Engine::kZlib, RawInflater::DefaultEngine());
  EXPECT_EQ(Engine::kZlib, RawInflater().UsedEngine());
  ASSERT_EQ(0, unsetenv("SETUP_INFLATER"));
  ASSERT_TRUE(RawInflater::IgzipAvailable());
  EXPECT_EQ(Engine::kIgzip, RawInflater::DefaultEngine());
  EXPECT_EQ(Engine::kIgzip, RawInflater().UsedEngine());
}

}  // namespace
