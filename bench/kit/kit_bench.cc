// Kit unpacking throughput and memory.
//
//   kit_bench make MEGABYTES KIT [text|mixed]
//                                  writes a kit whose container holds about
//                                  MEGABYTES of text-like data, as templates
//                                  are (default), or of mixed data: entries
//                                  alternately text-like and random, about
//                                  three quarters of the bytes random; and
//                                  beside it KIT.nocrc, the same kit without
//                                  checksums
//   kit_bench entries COUNT KIT    writes a kit of COUNT empty entries,
//                                  100 per directory, with names of 14
//                                  units ("d0000\\f000.txt"): at the
//                                  format's entry limit (1048576) their
//                                  units stay within its limit on all
//                                  names together (the installer's memory
//                                  at that limit, process_bench.py)
//   kit_bench tree MEGABYTES DIR [text|mixed]
//                                  writes the same files as a directory tree
//                                  (for the pack benchmark, pack.sh)
//   kit_bench unpack KIT [ROUNDS]  unpacks it with KitArchive::Unpack (igzip
//                                  inflate into the staging file while the
//                                  container is read) and, as baselines run in
//                                  the same process on the same kit, with a
//                                  plain igzip raw-inflate loop and a plain
//                                  zlib raw-inflate loop, each reading the kit
//                                  in 1 MiB blocks and writing 1 MiB blocks to
//                                  a file in TMPDIR. The three alternate for
//                                  ROUNDS rounds (default 7); prints the
//                                  medians in MB/s of container output, the
//                                  ratios and the peak RSS of the process.
//                                  When KIT.nocrc exists, it is unpacked in
//                                  the same rounds and the cost of checking
//                                  the checksums is printed.
#include <fcntl.h>
#include <isa-l/igzip_lib.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/file_io.h"
#include "base/temp_location.h"
#include "kit/kit_archive.h"
#include "kit/kit_crc.h"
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

// Entry `index`'s bytes: text-like, or random for odd entries when `mixed`.
static void FillEntry(uint32_t index, bool mixed, std::string* data,
                      uint32_t size) {
  static const char* const kWords[] = {
      "template",  "the",    "launcher", "field",  "name", "value", "of",
      "and",       "report", "weekly",   "letter", "a",    "to",    "date",
      "recipient", "total",  "invoice",  "=",      "{",    "}",     "\n"};
  Random random(index);
  data->clear();
  if (mixed && index % 2 == 1) {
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

static bool WriteBenchKit(const KitLayout& layout, const std::string& path,
                          bool mixed, uint64_t* kitBytes) {
  FILE* out = fopen(path.c_str(), "wb");
  if (out == nullptr) return false;
  z_stream stream;
  memset(&stream, 0, sizeof(stream));
  deflateInit2(&stream, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  bool ok = Compress(&stream, EncodeContainerHeader(layout), false, out);
  std::string data;
  for (uint32_t i = 0; ok && i < layout.files.size(); ++i) {
    FillEntry(i, mixed, &data, layout.files[i].size);
    ok = Compress(&stream, data, false, out);
  }
  ok = ok && Compress(&stream, std::string(), true, out);
  *kitBytes = stream.total_out;
  deflateEnd(&stream);
  return fclose(out) == 0 && ok;
}

// A layout with the benchmark's one product and no entries yet.
static KitLayout BenchLayout() {
  KitLayout layout;
  ProductInfo product;
  product.language = TextString(u"en");
  product.productName = TextString(u"Benchmark");
  product.vendorName = TextString(u"Bench");
  layout.catalogue.push_back(product);
  return layout;
}

static int Make(uint64_t megabytes, const char* path, bool mixed) {
  KitLayout layout = BenchLayout();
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
  std::string data;
  for (uint32_t i = 0; i < layout.files.size(); ++i) {
    FillEntry(i, mixed, &data, layout.files[i].size);
    layout.files[i].crc = KitCrc32(0, data.data(), data.size());
  }
  uint64_t kitBytes = 0;
  bool ok = WriteBenchKit(layout, path, mixed, &kitBytes);
  layout.checksums = false;
  uint64_t plainBytes = 0;
  ok = ok && WriteBenchKit(layout, std::string(path) + ".nocrc", mixed,
                           &plainBytes);
  printf("made %s: %zu entries, container %.1f MB, kit %.1f MB (%.1f MB "
         "without checksums)\n",
         path, layout.files.size(), ContainerSize(layout) / 1e6,
         kitBytes / 1e6, plainBytes / 1e6);
  return ok ? 0 : 1;
}

static int Entries(uint32_t count, const char* path) {
  KitLayout layout = BenchLayout();
  layout.files.resize(count);
  char name[32];
  for (uint32_t i = 0; i < count; ++i) {
    snprintf(name, sizeof name, "d%04u\\f%03u.txt", i / 100, i % 100);
    layout.files[i].name = FromNarrow(NarrowString(name));
    layout.files[i].time = 130000000000000000ULL;
    layout.files[i].crc = KitCrc32(0, "", 0);
  }
  uint64_t kitBytes = 0;
  if (!WriteBenchKit(layout, path, false, &kitBytes)) return 1;
  printf("made %s: %u entries, kit %.1f MB\n", path, count, kitBytes / 1e6);
  return 0;
}

static int Tree(uint64_t megabytes, const std::string& root, bool mixed) {
  uint64_t total = 0;
  std::string data;
  mkdir(root.c_str(), 0755);
  for (uint32_t i = 0; total < megabytes * 1048576; ++i) {
    const std::string dir = root + "/dir" + std::to_string(i % 17);
    mkdir(dir.c_str(), 0755);
    FillEntry(i, mixed, &data, kSizes[i % 4]);
    total += data.size();
    const std::string path = dir + "/file" + std::to_string(i) + ".dat";
    FILE* out = fopen(path.c_str(), "wb");
    if (out == nullptr) return 1;
    const bool ok = fwrite(data.data(), 1, data.size(), out) == data.size();
    if (fclose(out) != 0 || !ok) return 1;
  }
  printf("made %s: %.1f MB of files\n", root.c_str(), total / 1e6);
  return 0;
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

constexpr size_t kBlock = 1 << 20;

// The plain loops' output goes to a file like the staging file, through one
// write per block.
static bool WriteBlock(int fd, const unsigned char* data, size_t length) {
  while (length > 0) {
    ssize_t written = write(fd, data, length);
    if (written <= 0) return false;
    data += written;
    length -= static_cast<size_t>(written);
  }
  return true;
}

// Opens the kit for reading and `outPath`, emptied, for writing; false with
// nothing left open when either fails.
static bool OpenBaselineFiles(const char* kitPath, const std::string& outPath,
                              FILE** in, int* out) {
  *in = fopen(kitPath, "rb");
  if (*in == nullptr) return false;
  *out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (*out >= 0) return true;
  fclose(*in);
  return false;
}

// Baseline 1: zlib raw inflate. Returns the bytes produced, 0 on failure.
static uint64_t ZlibLoop(const char* kitPath, const std::string& outPath) {
  FILE* in = nullptr;
  int out = -1;
  if (!OpenBaselineFiles(kitPath, outPath, &in, &out)) return 0;
  std::vector<unsigned char> input(kBlock), output(kBlock);
  z_stream stream;
  memset(&stream, 0, sizeof(stream));
  inflateInit2(&stream, -MAX_WBITS);
  int status = Z_OK;
  while (status == Z_OK) {
    stream.avail_in = static_cast<uInt>(fread(input.data(), 1, kBlock, in));
    if (stream.avail_in == 0) break;
    stream.next_in = input.data();
    do {
      stream.next_out = output.data();
      stream.avail_out = kBlock;
      status = inflate(&stream, Z_NO_FLUSH);
      if (!WriteBlock(out, output.data(), kBlock - stream.avail_out)) {
        status = Z_ERRNO;
      }
    } while (status == Z_OK && stream.avail_out == 0);
  }
  uint64_t produced = stream.total_out;
  inflateEnd(&stream);
  fclose(in);
  close(out);
  return status == Z_STREAM_END ? produced : 0;
}

// Baseline 2: igzip raw inflate, the same loop.
static uint64_t IgzipLoop(const char* kitPath, const std::string& outPath) {
  FILE* in = nullptr;
  int out = -1;
  if (!OpenBaselineFiles(kitPath, outPath, &in, &out)) return 0;
  std::vector<unsigned char> input(kBlock), output(kBlock);
  std::unique_ptr<inflate_state> state(new inflate_state);
  isal_inflate_init(state.get());
  state->crc_flag = ISAL_DEFLATE;
  bool ok = true;
  while (ok && state->block_state != ISAL_BLOCK_FINISH) {
    if (state->avail_in == 0) {
      state->avail_in = static_cast<uint32_t>(fread(input.data(), 1, kBlock, in));
      state->next_in = input.data();
      if (state->avail_in == 0) break;
    }
    state->next_out = output.data();
    state->avail_out = kBlock;
    ok = isal_inflate(state.get()) == ISAL_DECOMP_OK &&
         WriteBlock(out, output.data(), kBlock - state->avail_out);
  }
  fclose(in);
  close(out);
  return ok && state->block_state == ISAL_BLOCK_FINISH ? state->total_out : 0;
}

static double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Drops the file at `path` from the page cache and reads it back in blocks
// of kBlock. How a file was written (block sizes, memory free at the time)
// decides how its cached pages are laid out, and that alone moved the read of
// one of two kits of the same size by 10 %; read back the same way, the
// kits are cached alike. False when the file cannot be read.
static bool RecacheKit(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return false;
  fdatasync(fd);
  posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  std::vector<unsigned char> block(kBlock);
  ssize_t got;
  while ((got = read(fd, block.data(), block.size())) > 0) {
  }
  close(fd);
  return got == 0;
}

// Unpacks the kit at `path` once and appends the time it took to `times`;
// writes the reader's report and the entry count. False, with a message,
// when the unpack fails. The unpacked kit is given back before it returns,
// so that every timed run starts with the same memory free.
static bool UnpackOnce(const std::string& path, std::vector<double>* times,
                       KitDiagnosis* report, size_t* entryCount) {
  KitArchive archive;
  const auto start = std::chrono::steady_clock::now();
  const ResultCode result =
      archive.Unpack(FromNarrow(NarrowString(path.c_str())), report);
  times->push_back(Seconds(start));
  if (result != RESULT_OK) {
    fprintf(stderr, "unpack of %s failed: %u (%s)\n", path.c_str(),
            static_cast<unsigned>(result), KitFaultText(report->fault));
    return false;
  }
  *entryCount = archive.EntryCount();
  return true;
}

static int Unpack(const char* kitPath, int rounds) {
  TextString tempDirectory;
  GetTempDirectory(&tempDirectory);
  const std::string baselineOut =
      std::string(ToNarrow(tempDirectory).CStr()) + "kit_bench_baseline";

  const std::string plainPath = std::string(kitPath) + ".nocrc";
  const bool plainKit = access(plainPath.c_str(), R_OK) == 0;
  for (const std::string& path : {std::string(kitPath), plainPath}) {
    if ((path == kitPath || plainKit) && !RecacheKit(path)) {
      fprintf(stderr, "cannot read %s\n", path.c_str());
      return 1;
    }
  }
  std::vector<double> unpackTimes, plainTimes, igzipTimes, zlibTimes;
  uint64_t containerBytes = 0;
  size_t entryCount = 0;
  uint32_t checked = 0;
  for (int round = 0; round < rounds; ++round) {
    auto start = std::chrono::steady_clock::now();
    uint64_t zlibBytes = ZlibLoop(kitPath, baselineOut);
    zlibTimes.push_back(Seconds(start));
    remove(baselineOut.c_str());

    start = std::chrono::steady_clock::now();
    uint64_t igzipBytes = IgzipLoop(kitPath, baselineOut);
    igzipTimes.push_back(Seconds(start));
    remove(baselineOut.c_str());

    // The kit without checksums runs before the kit with them in even
    // rounds and after it in odd ones: whichever runs second finds the
    // memory the first one has just given back, which alone moves a run by
    // a few per cent.
    const bool plainFirst = round % 2 == 0;
    KitDiagnosis report, plainReport;
    size_t plainEntries = 0;
    if (plainKit && plainFirst &&
        !UnpackOnce(plainPath, &plainTimes, &plainReport, &plainEntries)) {
      return 1;
    }
    if (!UnpackOnce(kitPath, &unpackTimes, &report, &entryCount)) return 1;
    if (plainKit && !plainFirst &&
        !UnpackOnce(plainPath, &plainTimes, &plainReport, &plainEntries)) {
      return 1;
    }
    containerBytes = report.containerSize;
    checked = report.recordsChecked;
    if (zlibBytes != containerBytes || igzipBytes != containerBytes) {
      fprintf(stderr, "a baseline produced %llu / %llu bytes, unpack %llu\n",
              static_cast<unsigned long long>(zlibBytes),
              static_cast<unsigned long long>(igzipBytes),
              static_cast<unsigned long long>(containerBytes));
      return 1;
    }
  }
  const double megabytes = containerBytes / 1e6;
  const double unpack = Median(unpackTimes);
  const double igzip = Median(igzipTimes);
  const double zlib = Median(zlibTimes);
  printf("%s: container %.1f MB, %zu entries, %d rounds, medians\n", kitPath,
         megabytes, entryCount, rounds);
  printf("  KitArchive::Unpack        %8.1f MB/s (%u checksums checked)\n",
         megabytes / unpack, checked);
  if (plainKit) {
    const double plain = Median(plainTimes);
    printf("  Unpack without checksums  %8.1f MB/s (the same kit, .nocrc)\n",
           megabytes / plain);
    printf("  cost of the checksums     %8.1f %% of the unpack time (goal <= 5)\n",
           (unpack / plain - 1) * 100);
  }
  printf("  plain igzip inflate loop  %8.1f MB/s\n", megabytes / igzip);
  printf("  plain zlib inflate loop   %8.1f MB/s\n", megabytes / zlib);
  printf("  ratio Unpack/igzip loop   %8.2f (goal >= 0.85)\n", igzip / unpack);
  printf("  ratio Unpack/zlib loop    %8.2f (goal >= 2)\n", zlib / unpack);
  printf("  peak RSS of the process   %8ld KiB\n", PeakRssKib());
  return 0;
}

int main(int argc, char** argv) {
  if ((argc == 4 || argc == 5) && strcmp(argv[1], "make") == 0) {
    return Make(strtoull(argv[2], nullptr, 10), argv[3],
                argc == 5 && strcmp(argv[4], "mixed") == 0);
  }
  if (argc == 4 && strcmp(argv[1], "entries") == 0) {
    return Entries(static_cast<uint32_t>(strtoul(argv[2], nullptr, 10)),
                   argv[3]);
  }
  if ((argc == 4 || argc == 5) && strcmp(argv[1], "tree") == 0) {
    return Tree(strtoull(argv[2], nullptr, 10), argv[3],
                argc == 5 && strcmp(argv[4], "mixed") == 0);
  }
  if ((argc == 3 || argc == 4) && strcmp(argv[1], "unpack") == 0) {
    return Unpack(argv[2], argc == 4 ? atoi(argv[3]) : 7);
  }
  fprintf(stderr,
          "usage: kit_bench make MEGABYTES KIT [text|mixed] | entries COUNT "
          "KIT | tree MEGABYTES DIR "
          "[text|mixed] | unpack KIT [ROUNDS]\n");
  return 2;
}
