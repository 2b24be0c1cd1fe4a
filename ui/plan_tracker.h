// What the wizard learns from the install engine's plan: the decisions of a
// job's entries, counted for the summary before copying and for the last
// page, and kept in order so that a progress status (the path of the entry
// being reached) tells which file of how many it is.
#ifndef UI_PLAN_TRACKER_H_
#define UI_PLAN_TRACKER_H_

#include <atomic>
#include <cstdint>
#include <vector>

#include "base/text_string.h"
#include "install/install_observer.h"

class KitArchive;

// The decisions of one job, by kind.
struct PlanCounts {
  // Entries to write (or written), and of them those whose target held a
  // file before the job, which is replaced.
  uint64_t written = 0;
  uint64_t replaced = 0;
  // Left alone: the installed copy is newer, or as new.
  uint64_t kept = 0;
  uint64_t unchanged = 0;
  // The sizes of the entries to write.
  uint64_t bytes = 0;
};

// Filled on the worker thread by the job it watches (once per kit entry,
// before anything changes), read on the main thread once Complete() says
// every entry has been heard. Forwards every decision to another observer.
// Not copyable: the job holds its address.
class PlanTracker : public InstallObserver {
 public:
  PlanTracker() = default;
  PlanTracker(const PlanTracker&) = delete;
  PlanTracker& operator=(const PlanTracker&) = delete;

  // Main thread, before the job is submitted: forgets what was heard and
  // expects the entries of `kit` (not owned; it must outlive the job),
  // passing each decision on to `forward` (null: to nobody).
  void Reset(const KitArchive* kit, InstallObserver* forward);

  // Worker thread. Whether a written entry replaces a file is read from the
  // disk here, which the job has not changed yet.
  void OnEntryPlanned(const TextString& path, EntryDecision decision) override;
  // Worker thread: passed on, so that the run's own observer still times
  // and announces the wait (and may end it).
  bool OnLockBusy(const TextString& dir) override {
    return forward == nullptr || forward->OnLockBusy(dir);
  }

  // Whether every entry of the kit has been heard; what was heard is then
  // visible to the calling thread.
  bool Complete() const;
  // The counts; only after Complete().
  const PlanCounts& Counts() const { return counts; }
  size_t EntryCount() const { return entryCount; }

  // Only after Complete(). Finds the entry whose target is `path`, searching
  // forward from the entry last found (a job reaches its entries in order);
  // sets `index` to its position and `bytesBefore` to the size of the
  // entries to write that come before it, and returns true. Returns false,
  // changing nothing, when no later entry has that path.
  bool Locate(const TextString& path, size_t* index, uint64_t* bytesBefore);

 private:
  static uint32_t Hash(const TextString& path);

  const KitArchive* kit = nullptr;
  InstallObserver* forward = nullptr;
  size_t entryCount = 0;
  size_t heard = 0;
  std::atomic<bool> complete{false};
  PlanCounts counts;
  // Per entry, in the kit's order: the path's hash, and whether it is
  // written (one byte), so that a kit of a million entries costs 5 MB here.
  std::vector<uint32_t> hashes;
  std::vector<uint8_t> writes;
  // Where the last Locate stopped, and the bytes to write before it.
  size_t cursor = 0;
  uint64_t cursorBytes = 0;
};

#endif  // UI_PLAN_TRACKER_H_
