// Runs one installation of a kit into a directory, the way the worker does
// but without the pause after the finish, and prints how long the unpacking
// and the installation took:
//   install_bench KIT TARGET_DIR
// Output: "unpack_ms <ms> job_ms <ms>"; exit status 0 when both succeeded.
// The driver script (run.sh) compares these runs with tar on the same tree.
#include <stdio.h>

#include <chrono>

#include "i18n/message_catalog.h"
#include "install/install_file_system.h"
#include "install/install_job.h"
#include "install/progress_channel.h"
#include "kit/kit_archive.h"

namespace {

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(
             std::chrono::steady_clock::now() - start)
      .count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: install_bench KIT TARGET_DIR\n");
    return 2;
  }
  MessageCatalog::SetLanguage(MessageCatalog::kDefaultLanguage);
  KitArchive archive;
  auto start = std::chrono::steady_clock::now();
  ResultCode result = archive.Unpack(FromNarrow(argv[1]));
  double unpackMs = MillisecondsSince(start);
  if (result != RESULT_OK) {
    fprintf(stderr, "install_bench: unpack failed with %u\n", result);
    return 1;
  }

  ProgressChannel channel;
  channel.SubmitJob(&archive, FromNarrow(argv[2]));
  RealInstallFileSystem fileSystem;
  InstallJob job(&fileSystem, 0);
  start = std::chrono::steady_clock::now();
  result = job.Run(&channel);
  double jobMs = MillisecondsSince(start);
  if (result != RESULT_OK) {
    fprintf(stderr, "install_bench: installation failed with %u\n", result);
    return 1;
  }
  printf("unpack_ms %.1f job_ms %.1f\n", unpackMs, jobMs);
  return 0;
}
