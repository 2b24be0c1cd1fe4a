// Runs one installation of a kit into a directory, the way the worker does,
// and prints how long each part took:
//   install_bench KIT TARGET_DIR [--cancel-last]
// Output: "unpack_ms U job_ms J sync_ms S pause_ms P rollback_ms R
// cleanup_ms C plan_ms ... discard_ms": J is the job up to its final status
// without the durability syncs S, which are the sum of the plan's flush, the
// written data's sync, the renames' sync and the commit record's flush (each
// given after C, with the flush of the record that starts the clean-up when
// this process wrote it, else 0); P is the pause after the finish status, C
// the part of it the user waits for the kept originals: starting the
// detached process that deletes them after an upgrade, as the installer
// does, or deleting the empty backup directory of a run that kept none. That
// process may still run when this one ends; the next installation into the
// directory waits for it, and so must a caller that times one. With
// --cancel-last the job is cancelled as the last entry is reached and R is
// the rollback from then to the final status.
// Exit status 0 when the unpacking succeeded and the job ended as asked.
// The driver script (run.sh) compares these runs with tar on the same tree.
#include <stdio.h>
#include <string.h>

#include <chrono>

#include "i18n/message_catalog.h"
#include "install/install_file_system.h"
#include "install/install_job.h"
#include "install/progress_channel.h"
#include "kit/kit_archive.h"

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

struct Watch {
  ProgressChannel* channel;
  size_t entryCount;
  size_t statuses;
  bool cancelLast;
  Clock::time_point lastEntry;
  Clock::time_point final;
};

void OnStatus(void* context) {
  Watch* watch = static_cast<Watch*>(context);
  ResultCode code;
  TextString text;
  int percent;
  watch->channel->ReadStatus(&code, &text, &percent);
  if (ProgressChannel::IsFinal(code, percent)) {
    watch->final = Clock::now();
  } else if (++watch->statuses == watch->entryCount && watch->cancelLast) {
    watch->lastEntry = Clock::now();
    watch->channel->RequestCancel();
  }
}

}  // namespace

int main(int argc, char** argv) {
  bool cancelLast = argc == 4 && strcmp(argv[3], "--cancel-last") == 0;
  if (argc != 3 && !cancelLast) {
    fprintf(stderr, "usage: install_bench KIT TARGET_DIR [--cancel-last]\n");
    return 2;
  }
  MessageCatalog::SetLanguage(MessageCatalog::kDefaultLanguage);
  KitArchive archive;
  Clock::time_point start = Clock::now();
  ResultCode result = archive.Unpack(FromNarrow(argv[1]));
  double unpackMs = Milliseconds(start, Clock::now());
  if (result != RESULT_OK) {
    fprintf(stderr, "install_bench: unpack failed with %u\n", result);
    return 1;
  }

  ProgressChannel channel;
  Watch watch{&channel, archive.EntryCount(), 0, cancelLast, {}, {}};
  channel.SetNotifier(OnStatus, &watch);
  channel.SubmitJob(&archive, FromNarrow(argv[2]));
  RealInstallFileSystem fileSystem;
  InstallJob job(&fileSystem);
  job.SetDetachedCleanup(true);
  start = Clock::now();
  result = job.Run(&channel);
  Clock::time_point end = Clock::now();
  if (result != (cancelLast ? RESULT_CANCELLED : RESULT_OK)) {
    fprintf(stderr, "install_bench: installation ended with %u\n", result);
    return 1;
  }
  printf(
      "unpack_ms %.1f job_ms %.1f sync_ms %.1f pause_ms %.1f rollback_ms "
      "%.1f cleanup_ms %.1f plan_ms %.1f data_ms %.1f rename_ms %.1f "
      "commit_ms %.1f discard_ms %.1f\n",
      unpackMs, Milliseconds(start, watch.final) - job.SyncMilliseconds(),
      job.SyncMilliseconds(), Milliseconds(watch.final, end),
      cancelLast ? Milliseconds(watch.lastEntry, watch.final) : 0.0,
      job.CleanupMilliseconds(), job.SyncTimes().plan, job.SyncTimes().written,
      job.SyncTimes().applied, job.SyncTimes().commit,
      job.SyncTimes().discard);
  return 0;
}
