// What the install job tells a watcher besides the progress channel: its
// decision for every kit entry, so that a run can report, log or preview
// what it writes. Free of the toolkit.
#ifndef INSTALL_INSTALL_OBSERVER_H_
#define INSTALL_INSTALL_OBSERVER_H_

#include <cstdint>

#include "base/text_string.h"

// The job's decision for one kit entry, taken by comparing the entry's time
// with the file at its target.
enum class EntryDecision : uint8_t {
  // The target is missing or older than the kit's copy: it is written.
  kWrite,
  // The target is newer than the kit's copy: it is left as it is.
  kKeepNewer,
  // The target is exactly as new as the kit's copy: nothing to do.
  kUnchanged,
};

// Entries by decision; after a rolled-back or previewed run nothing was
// written, whatever `written` planned.
struct InstallSummary {
  uint64_t written = 0;
  uint64_t kept = 0;
  uint64_t unchanged = 0;
};

// Receives the decisions of one job. Called on the worker thread only; the
// owner reads what it gathered after the worker has ended.
class InstallObserver {
 public:
  virtual ~InstallObserver() = default;
  // Once per kit entry, in the kit's order, after every decision is taken
  // and before anything in the template directory changes. `path` is the
  // target's full path.
  virtual void OnEntryPlanned(const TextString& path,
                              EntryDecision decision) = 0;
  // Each time the job finds the template directory `dir` locked by another
  // installation, at once and then at every retry while it waits. Returning
  // false gives up the wait: the job ends as cancelled. The default waits.
  virtual bool OnLockBusy(const TextString& dir) {
    (void)dir;
    return true;
  }
};

// How a submitted job runs besides its kit and target.
struct JobOptions {
  // Decide every entry and report the decisions, then stop: nothing in the
  // template directory is created or changed (not even a missing template
  // directory), and the job ends with its finish status.
  bool dryRun = false;
  // Not owned; must outlive the job. Null: nobody watches.
  InstallObserver* observer = nullptr;
};

#endif  // INSTALL_INSTALL_OBSERVER_H_
