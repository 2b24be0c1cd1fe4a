// Differential fuzzing of the kit's inflater (RawInflater, igzip) against
// zlib, the reference: whenever zlib accepts an input as a raw deflate
// stream, RawInflater must accept it too, with the same output and the same
// stream length, however the input and output are cut into pieces.
//
// Input: byte 0 chooses the input piece size, byte 1 the output piece size,
// the rest is the stream. Inputs on which the two disagree without breaking
// that rule (igzip accepts what zlib refuses; igzip refuses a cut stream
// earlier) are not faults of the kit reader, which refuses cut streams and
// checks whatever comes out in the container layer. When the environment
// names a directory in KIT_DIFF_DIR, each such input is saved there, named by
// its kind and hash, so that the list can be reviewed.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <zlib.h>

#include <ctype.h>

#include <map>
#include <string>

#include "kit/raw_inflater.h"

namespace {

// Output beyond this is not compared: both inflaters stop there.
constexpr size_t kOutputCap = 1 << 20;
constexpr uint32_t kPieceSizes[] = {1, 3, 64, 4096, 65536, 1u << 30};

enum class Outcome { kEnded, kCut, kBad, kCapped };

struct Run {
  Outcome outcome;
  std::string output;
  uint64_t used = 0;
  // zlib's reason for refusing the stream.
  std::string reason;
};

Run WithZlib(const uint8_t* data, size_t size) {
  Run run;
  z_stream stream;
  memset(&stream, 0, sizeof(stream));
  if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) abort();
  stream.next_in = const_cast<Bytef*>(data);
  stream.avail_in = static_cast<uInt>(size);
  static unsigned char chunk[65536];
  int status = Z_OK;
  while (status == Z_OK && run.output.size() < kOutputCap) {
    stream.next_out = chunk;
    stream.avail_out = sizeof(chunk);
    status = inflate(&stream, Z_NO_FLUSH);
    run.output.append(reinterpret_cast<char*>(chunk),
                      sizeof(chunk) - stream.avail_out);
    if (status == Z_BUF_ERROR && stream.avail_in == 0) break;
  }
  run.used = stream.total_in;
  if (stream.msg != nullptr) run.reason = stream.msg;
  inflateEnd(&stream);
  if (status == Z_STREAM_END) {
    run.outcome = Outcome::kEnded;
  } else if (status == Z_OK || status == Z_BUF_ERROR) {
    run.outcome =
        run.output.size() >= kOutputCap ? Outcome::kCapped : Outcome::kCut;
  } else {
    run.outcome = Outcome::kBad;
  }
  if (run.output.size() > kOutputCap) run.output.resize(kOutputCap);
  return run;
}

Run WithRawInflater(const uint8_t* data, size_t size, uint32_t inPiece,
                    uint32_t outPiece) {
  Run run;
  RawInflater inflater;
  static unsigned char chunk[65536];
  size_t offset = 0;
  RawInflater::Status status = RawInflater::Status::kMore;
  while (status == RawInflater::Status::kMore &&
         run.output.size() < kOutputCap) {
    if (inflater.InputLeft() == 0 && offset < size) {
      const size_t piece = size - offset < inPiece ? size - offset : inPiece;
      inflater.SetInput(data + offset, static_cast<uint32_t>(piece));
      offset += piece;
    }
    uint32_t produced = 0;
    const uint32_t room = outPiece < sizeof(chunk) ? outPiece : sizeof(chunk);
    status = inflater.Inflate(chunk, room, &produced);
    run.output.append(reinterpret_cast<char*>(chunk), produced);
    // Nothing more without more input, and there is none.
    if (produced == 0 && inflater.InputLeft() == 0 && offset == size) break;
  }
  run.used = inflater.InputUsed();
  switch (status) {
    case RawInflater::Status::kEnded:
      run.outcome = Outcome::kEnded;
      break;
    case RawInflater::Status::kBadData:
      run.outcome = Outcome::kBad;
      break;
    case RawInflater::Status::kMore:
      run.outcome =
          run.output.size() >= kOutputCap ? Outcome::kCapped : Outcome::kCut;
      break;
  }
  if (run.output.size() > kOutputCap) run.output.resize(kOutputCap);
  return run;
}

// Counts disagreements by kind and zlib's reason; keeps the first inputs of
// each such class and rewrites a summary whenever a count reaches a power of
// two, so that an interrupted run still leaves its list.
void RecordDifference(const uint8_t* data, size_t size, const std::string& kind,
                      const std::string& reason) {
  static std::map<std::string, uint64_t> counts;
  const char* directory = getenv("KIT_DIFF_DIR");
  if (directory == nullptr) return;
  const std::string key = kind + ": " + (reason.empty() ? "-" : reason);
  const uint64_t count = ++counts[key];
  if (count <= 3) {
    std::string name = key;
    for (char& c : name) {
      if (!isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    const std::string path =
        std::string(directory) + "/" + name + "-" + std::to_string(count);
    if (FILE* file = fopen(path.c_str(), "wb")) {
      fwrite(data, 1, size, file);
      fclose(file);
    }
  }
  if ((count & (count - 1)) != 0) return;
  const std::string summary = std::string(directory) + "/summary.txt";
  if (FILE* file = fopen(summary.c_str(), "w")) {
    for (const auto& item : counts) {
      fprintf(file, "%10llu  %s\n", static_cast<unsigned long long>(item.second),
              item.first.c_str());
    }
    fclose(file);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint32_t inPiece = kPieceSizes[data[0] % 6];
  const uint32_t outPiece = kPieceSizes[data[1] % 6];
  data += 2;
  size -= 2;

  const Run reference = WithZlib(data, size);
  const Run tried = WithRawInflater(data, size, inPiece, outPiece);
  switch (reference.outcome) {
    case Outcome::kEnded:
      if (tried.outcome != Outcome::kEnded || tried.output != reference.output ||
          tried.used != reference.used) {
        __builtin_trap();
      }
      break;
    case Outcome::kCut:
      // A stream that stops before its final block is refused by the kit
      // reader either way. igzip may see earlier than zlib that no ending
      // could make the stream valid (zlib reads on through a code set that
      // can never decode an end of block); it must not invent output.
      if (tried.outcome == Outcome::kBad) {
        if (reference.output.compare(0, tried.output.size(), tried.output) !=
            0) {
          __builtin_trap();
        }
        RecordDifference(data, size, "zlib cut, igzip refused", "");
      } else if (tried.outcome != Outcome::kCut ||
                 tried.output != reference.output) {
        __builtin_trap();
      }
      break;
    case Outcome::kCapped:
      if (tried.outcome == Outcome::kBad ||
          tried.output.compare(0, kOutputCap, reference.output) != 0) {
        __builtin_trap();
      }
      break;
    case Outcome::kBad:
      if (tried.outcome == Outcome::kEnded) {
        RecordDifference(data, size, "igzip accepts whole stream",
                         reference.reason);
      } else if (tried.outcome != Outcome::kBad) {
        RecordDifference(data, size, "igzip cut, not refused",
                         reference.reason);
      }
      break;
  }
  return 0;
}
