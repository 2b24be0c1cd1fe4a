// Launcher configuration reading and rewriting on large files.
//
//   config_bench DIR   writes its files under DIR (which must exist) and, for
//                      each shape of file, prints the median time of
//                      - read: ReadConfigFile into a fresh list,
//                      - rewrite: ReadConfigFile, SetValues of the location
//                        key and WriteConfigFile over the same file,
//                      - save: GetTemplateDirs, then SaveTemplateDirs with
//                        one more directory in front (HOME points into DIR),
//                      and the baseline, copy: the file read whole with stdio
//                      and written to a temporary file that is flushed to disk
//                      and renamed over it, as the rewrite does.
//                      Each is shown as wall/processor milliseconds; ratios
//                      are of wall times against that copy. Doubling the size of a
//                      file should double the times: the reading and writing
//                      are linear.
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "base/text_string.h"
#include "config/config_file.h"
#include "config/template_locations.h"

namespace {

constexpr int kRuns = 7;
const char kKey[] = "ConfigurationTemplatesLocation";

// Median wall and processor times of `action` in milliseconds, each run
// after an untimed `setup`. On a shared machine the processor time shows the
// work itself when other processes stretch the wall time.
struct Timing {
  double wall;
  double cpu;
};

double CpuMilliseconds() {
  timespec now;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

Timing Measure(const std::function<void()>& setup,
               const std::function<void()>& action) {
  std::vector<double> walls;
  std::vector<double> cpus;
  for (int run = 0; run < kRuns; ++run) {
    setup();
    const double cpuStart = CpuMilliseconds();
    auto start = std::chrono::steady_clock::now();
    action();
    std::chrono::duration<double, std::milli> took =
        std::chrono::steady_clock::now() - start;
    walls.push_back(took.count());
    cpus.push_back(CpuMilliseconds() - cpuStart);
  }
  std::sort(walls.begin(), walls.end());
  std::sort(cpus.begin(), cpus.end());
  return Timing{walls[kRuns / 2], cpus[kRuns / 2]};
}

bool WriteFile(const std::string& path, const std::string& bytes) {
  FILE* stream = fopen(path.c_str(), "wb");
  if (!stream) return false;
  bool ok = fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size();
  return fclose(stream) == 0 && ok;
}

void CopyInPlace(const std::string& path) {
  std::string bytes;
  FILE* in = fopen(path.c_str(), "rb");
  if (!in) abort();
  char chunk[1024];
  size_t got;
  while ((got = fread(chunk, 1, sizeof chunk, in)) > 0) bytes.append(chunk, got);
  fclose(in);
  const std::string temp = path + ".copy";
  FILE* out = fopen(temp.c_str(), "wb");
  if (!out) abort();
  fwrite(bytes.data(), 1, bytes.size(), out);
  fflush(out);
  fsync(fileno(out));
  fclose(out);
  if (rename(temp.c_str(), path.c_str()) != 0) abort();
}

TextString Text(const std::string& bytes) {
  return FromNarrow(NarrowString(bytes.c_str()));
}

struct Shape {
  const char* name;
  std::string content;
};

std::string ManyKeys(int count, const char* ending) {
  std::string content = std::string(kKey) + "=/srv/templates" + ending;
  for (int i = 0; i < count; ++i) {
    content += "Key" + std::to_string(i) + "=/home/u/\xD0\xA8" +
               std::to_string(i) + ending;
  }
  return content;
}

std::string ManyLocations(int count) {
  std::string content = "InstallComponents=x\n";
  for (int i = 0; i < count; ++i) {
    content += std::string(kKey) + "=/srv/templates/" + std::to_string(i) + "\n";
  }
  return content;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: config_bench DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  const std::string home = dir + "/home";
  const std::string cfgDir = home + "/.Ozr/orvelkin";
  if (mkdir(home.c_str(), 0700) != 0 || mkdir((home + "/.Ozr").c_str(), 0700) != 0 ||
      mkdir(cfgDir.c_str(), 0700) != 0) {
    perror("mkdir");
    return 1;
  }
  setenv("HOME", home.c_str(), 1);
  const std::string path = cfgDir + "/orvelkin.cfg";
  const TextString textPath = Text(path);

  const std::vector<Shape> shapes = {
      {"10,000 keys", ManyKeys(10000, "\n")},
      {"20,000 keys", ManyKeys(20000, "\n")},
      {"40,000 keys", ManyKeys(40000, "\n")},
      {"20,000 keys, CRLF", ManyKeys(20000, "\r\n")},
      {"10,000 location values", ManyLocations(10000)},
      {"20,000 location values", ManyLocations(20000)},
      {"40,000 location values", ManyLocations(40000)},
  };
  printf("%-24s %8s %13s %13s %13s %13s %8s %8s\n", "file (wall/cpu ms)",
         "bytes", "copy", "read", "rewrite", "save", "read/cp",
         "save/cp");
  for (const Shape& shape : shapes) {
    // Every run starts from the original file.
    auto restore = [&] {
      if (!WriteFile(path, shape.content)) abort();
    };
    const Timing copy = Measure(restore, [&] { CopyInPlace(path); });
    const Timing read = Measure(restore, [&] {
      ConfigEntryList list;
      ReadConfigFile(textPath, &list);
      if (list.empty()) abort();
    });
    const Timing rewrite = Measure(restore, [&] {
      ConfigEntryList list;
      ReadConfigFile(textPath, &list);
      SetValues(&list, Text(kKey), {Text("/srv/new"), Text("/srv/templates")});
      WriteConfigFile(textPath, list);
    });
    const Timing save = Measure(restore, [&] {
      std::vector<TextString> dirs;
      GetTemplateDirs(&dirs, kNormalMode);
      dirs.insert(dirs.begin(), Text("/srv/new"));
      SaveTemplateDirs(dirs, kNormalMode);
    });
    printf("%-24s %8zu %6.1f/%6.1f %6.1f/%6.1f %6.1f/%6.1f %6.1f/%6.1f %8.1f %8.1f\n",
           shape.name, shape.content.size(), copy.wall, copy.cpu, read.wall,
           read.cpu, rewrite.wall, rewrite.cpu, save.wall, save.cpu,
           read.wall / copy.wall, save.wall / copy.wall);
  }
  return 0;
}
