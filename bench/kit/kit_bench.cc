// Kit unpacking throughput and memory.
//
//   kit_bench make MEGABYTES KIT   writes a kit whose container holds about
//                                  MEGABYTES of mixed text-like and random data
//   kit_bench unpack KIT           unpacks it with KitArchive (inflate into the
//                                  staging file, then read the container) and,
//                                  as the baseline, with a plain zlib raw
//                                  inflate loop from one stdio stream to
//                                  another; prints MB/s of container output,
//                                  the ratio and the peak RSS after unpacking.
//                                  The same loop with its input read through
//                                  32 KiB mapped windows shows what the
//                                  windows themselves cost.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>

#include "base/file_io.h"
#include "base/memory_map.h"
#include "base/temp_location.h"
#include "kit/kit_archive.h"
#include "tools/setup_kit/kit_writer.h"

static constexpr uint32_t kSizes[] = {16384, 262144, 1048576, 3145728};

// xorshift64*: the same bytes on every run.
class Random {
 public:
  explicit Random(uint64_t seed) : state(seed * 2654435761u + 1) {}
  uint64_t Next() {
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return state * 2685821657736338717ULL;
  }

 private:
  uint64_t state;
};

// Entry `index`'s bytes: even entries text-like, odd ones random.
static void FillEntry(uint32_t index, std::string* data, uint32_t size) {
  static const char* const kWords[] = {
      "template",  "the",    "launcher", "field",  "name", "value", "of",
      "and",       "report", "weekly",   "letter", "a",    "to",    "date",
      "recipient", "total",  "invoice",  "=",      "{",    "}",     "\n"};
  Random random(index);
  data->clear();
  if (index % 2 == 1) {
    while (data->size() < size) {
      uint64_t bits = random.Next();
      data->append(reinterpret_cast<const char*>(&bits), sizeof(bits));
    }
  } else {
    while (data->size() < size) {
      *data += kWords[random.Next() % (sizeof(kWords) / sizeof(kWords[0]))];
      *data += ' ';
    }
  }
  data->resize(size);
}

static bool Compress(z_stream* stream, const std::string& in, bool finish,
                     FILE* out) {
  static unsigned char buffer[1 << 16];
  stream->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  stream->avail_in = static_cast<uInt>(in.size());
  int status;
  do {
    stream->next_out = buffer;
    stream->avail_out = sizeof(buffer);
    status = deflate(stream, finish ? Z_FINISH : Z_NO_FLUSH);
    size_t have = sizeof(buffer) - stream->avail_out;
    if (fwrite(buffer, 1, have, out) != have) return false;
  } while (stream->avail_out == 0 || (finish && status != Z_STREAM_END));
  return true;
}

static int Make(uint64_t megabytes, const char* path) {
  KitLayout layout;
  ProductInfo product;
  product.language = TextString(u"en");
  product.productName = TextString(u"Benchmark");
  product.vendorName = TextString(u"Bench");
  layout.catalogue.push_back(product);
  uint64_t total = 0;
  for (uint32_t i = 0; total < megabytes * 1048576; ++i) {
    KitSourceFile file;
    std::string name =
        "dir" + std::to_string(i % 17) + "\\file" + std::to_string(i) + ".dat";
    file.name = TextString(std::u16string(name.begin(), name.end()).c_str());
    file.time = 130000000000000000ULL + i;
    file.size = kSizes[i % 4];
    total += file.size;
    layout.files.push_back(file);
  }
  FILE* out = fopen(path, "wb");
  if (out == nullptr) return 1;
  z_stream stream;
  memset(&stream, 0, sizeof(stream));
  deflateInit2(&stream, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  bool ok = Compress(&stream, EncodeContainerHeader(layout), false, out);
  std::string data;
  for (uint32_t i = 0; ok && i < layout.files.size(); ++i) {
    FillEntry(i, &data, layout.files[i].size);
    ok = Compress(&stream, data, false, out);
  }
  ok = ok && Compress(&stream, std::string(), true, out);
  deflateEnd(&stream);
  ok = fclose(out) == 0 && ok;
  printf("made %s: %zu entries, container %.1f MB, kit %.1f MB\n", path,
         layout.files.size(), ContainerSize(layout) / 1e6,
         stream.total_out / 1e6);
  return ok ? 0 : 1;
}

// Peak resident set size of this process so far, in KiB.
static long PeakRssKib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.compare(0, 6, "VmHWM:") == 0) return atol(line.c_str() + 6);
  }
  return -1;
}

static double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since)
      .count();
}

// The baseline: raw inflate from one stdio stream into another through two
// 32 KiB buffers. Returns the bytes produced, or 0 on failure.
static uint64_t PlainInflate(const char* kitPath, const std::string& outPath) {
  FILE* in = fopen(kitPath, "rb");
  FILE* out = fopen(outPath.c_str(), "wb");
  if (in == nullptr || out == nullptr) return 0;
  static unsigned char input[32768], output[32768];
  z_stream stream;
  memset(&stream, 0, sizeof(stream));
  inflateInit2(&stream, -MAX_WBITS);
  int status = Z_OK;
  while (status == Z_OK) {
    stream.avail_in = static_cast<uInt>(fread(input, 1, sizeof(input), in));
    if (stream.avail_in == 0) break;
    stream.next_in = input;
    do {
      stream.next_out = output;
      stream.avail_out = sizeof(output);
      status = inflate(&stream, Z_NO_FLUSH);
      fwrite(output, 1, sizeof(output) - stream.avail_out, out);
    } while (status == Z_OK && stream.avail_out == 0);
  }
  uint64_t produced = stream.total_out;
  inflateEnd(&stream);
  fclose(in);
  fclose(out);
  return status == Z_STREAM_END ? produced : 0;
}

// The same loop, but reading the kit through 32 KiB mapped windows as the
// kit reader does: tells the cost of the windows from the cost of the rest.
static uint64_t MappedInflate(const char* kitPath, const std::string& outPath) {
  FileHandle in = kNoFile;
  if (FileOpen(FromNarrow(NarrowString(kitPath)), ACCESS_READ, 0,
               DISPOSITION_OPEN, &in, ATTRIBUTE_NORMAL) != RESULT_OK) {
    return 0;
  }
  uint64_t size = 0;
  QueryFileSize(in, &size);
  FILE* out = fopen(outPath.c_str(), "wb");
  if (out == nullptr) return 0;
  static unsigned char output[32768];
  z_stream stream;
  memset(&stream, 0, sizeof(stream));
  inflateInit2(&stream, -MAX_WBITS);
  int status = Z_OK;
  MappedWindow window;
  for (uint64_t offset = 0; status == Z_OK && offset < size; offset += 32768) {
    uint32_t length =
        static_cast<uint32_t>(std::min<uint64_t>(32768, size - offset));
    if (window.Map(in, static_cast<uint32_t>(offset), length) != RESULT_OK)
      break;
    stream.next_in = const_cast<Bytef*>(window.Data());
    stream.avail_in = length;
    do {
      stream.next_out = output;
      stream.avail_out = sizeof(output);
      status = inflate(&stream, Z_NO_FLUSH);
      if (status == Z_BUF_ERROR && stream.avail_in == 0) status = Z_OK;
      fwrite(output, 1, sizeof(output) - stream.avail_out, out);
    } while (status == Z_OK && stream.avail_out == 0);
    window.Unmap();
  }
  uint64_t produced = stream.total_out;
  inflateEnd(&stream);
  FileClose(in);
  fclose(out);
  return status == Z_STREAM_END ? produced : 0;
}

static int Unpack(const char* kitPath) {
  TextString kit = FromNarrow(NarrowString(kitPath));
  TextString tempDirectory;
  GetTempDirectory(&tempDirectory);
  const std::string baselineOut =
      std::string(ToNarrow(tempDirectory).CStr()) + "kit_bench_baseline";

  // Alternate the two, best of three each, so that neither profits alone
  // from a warm cache.
  double kitBest = 1e30, baselineBest = 1e30, mappedBest = 1e30;
  uint64_t containerBytes = 0, baselineBytes = 0;
  long peakAfterUnpack = 0;
  size_t entryCount = 0;
  for (int round = 0; round < 3; ++round) {
    auto start = std::chrono::steady_clock::now();
    baselineBytes = PlainInflate(kitPath, baselineOut);
    baselineBest = std::min(baselineBest, Seconds(start));
    remove(baselineOut.c_str());
    if (baselineBytes == 0) {
      fprintf(stderr, "baseline inflate failed\n");
      return 1;
    }

    start = std::chrono::steady_clock::now();
    uint64_t mappedBytes = MappedInflate(kitPath, baselineOut);
    mappedBest = std::min(mappedBest, Seconds(start));
    remove(baselineOut.c_str());
    if (mappedBytes != baselineBytes) {
      fprintf(stderr, "mapped inflate failed\n");
      return 1;
    }

    KitArchive archive;
    KitDiagnosis report;
    start = std::chrono::steady_clock::now();
    ResultCode result = archive.Unpack(kit, &report);
    kitBest = std::min(kitBest, Seconds(start));
    if (result != RESULT_OK) {
      fprintf(stderr, "unpack failed: %u (%s)\n", static_cast<unsigned>(result),
              KitFaultText(report.fault));
      return 1;
    }
    containerBytes = report.containerSize;
    entryCount = archive.EntryCount();
    if (round == 0) peakAfterUnpack = PeakRssKib();
  }
  const double megabytes = containerBytes / 1e6;
  printf("%s: container %.1f MB, %zu entries\n", kitPath, megabytes,
         entryCount);
  printf("  KitArchive::Unpack     %8.1f MB/s\n", megabytes / kitBest);
  printf(
      "  baseline raw inflate   %8.1f MB/s (same stream, stdio in and out)\n",
      baselineBytes / 1e6 / baselineBest);
  printf("  ratio unpack/baseline  %8.2f\n", baselineBest / kitBest);
  printf(
      "  same loop, input through 32 KiB mapped windows %8.1f MB/s"
      " (ratio unpack/this %.2f)\n",
      baselineBytes / 1e6 / mappedBest, mappedBest / kitBest);
  printf("  peak RSS after first unpack %ld KiB\n", peakAfterUnpack);
  return 0;
}

int main(int argc, char** argv) {
  if (argc == 4 && strcmp(argv[1], "make") == 0) {
    return Make(strtoull(argv[2], nullptr, 10), argv[3]);
  }
  if (argc == 3 && strcmp(argv[1], "unpack") == 0) return Unpack(argv[2]);
  fprintf(stderr, "usage: kit_bench make MEGABYTES KIT | unpack KIT\n");
  return 2;
}
