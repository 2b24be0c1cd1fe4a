/*
 * Turns the decisions of an install plan into totals and a position lookup. Reset prepares for a
 * kit, OnEntryPlanned appends one slot per entry, and Locate walks those slots to place a path.
 * Storing complete last publishes what was written before it to a thread that sees it true.
 */
#include "ui/plan_tracker.h"

#include "base/path_status.h"
#include "kit/kit_archive.h"

void PlanTracker::Reset(const KitArchive* kitArchive,
                        InstallObserver* forwardTo) {
  kit = kitArchive;
  forward = forwardTo;
  entryCount = kit != nullptr ? kit->EntryCount() : 0;
  heard = 0;
  counts = PlanCounts();
  hashes.clear();
  writes.clear();
  hashes.reserve(entryCount);
  writes.reserve(entryCount);
  cursor = 0;
  cursorBytes = 0;
  // A kit without entries brings no decision that could set this later.
  complete.store(entryCount == 0, std::memory_order_release);
}

void PlanTracker::OnEntryPlanned(const TextString& path,
                                 EntryDecision decision) {
  if (forward != nullptr) forward->OnEntryPlanned(path, decision);
  // Surplus decisions are forwarded but not counted, so heard stays a valid entry index below.
  if (heard >= entryCount) return;
  const bool written = decision == EntryDecision::kWrite;
  hashes.push_back(Hash(path));
  writes.push_back(written ? 1 : 0);
  switch (decision) {
    case EntryDecision::kWrite:
      ++counts.written;
      counts.bytes += kit->Entries().Size(heard);
      if (QueryPathKind(path) != PathKind::kMissing) ++counts.replaced;
      break;
    case EntryDecision::kKeepNewer:
      ++counts.kept;
      break;
    case EntryDecision::kUnchanged:
      ++counts.unchanged;
      break;
  }
  if (++heard == entryCount) complete.store(true, std::memory_order_release);
}

bool PlanTracker::Complete() const {
  return complete.load(std::memory_order_acquire);
}

bool PlanTracker::Locate(const TextString& path, size_t* index,
                         uint64_t* bytesBefore) {
  const uint32_t hash = Hash(path);
  // With written entries of 100 and 30 bytes around a kept one, the third is found at index 2 with
  // 100 bytes before it.
  uint64_t bytes = cursorBytes;
  for (size_t i = cursor; i < hashes.size(); ++i) {
    if (hashes[i] == hash) {
      // The cursor stays on the match, so the same path can be found again.
      cursor = i;
      cursorBytes = bytes;
      *index = i;
      *bytesBefore = bytes;
      return true;
    }
    if (writes[i] != 0) bytes += kit->Entries().Size(i);
  }
  return false;
}

// FNV-1a over the path's units. Two paths of one kit that share a hash can
// only make the count jump ahead to the later one for a moment.
uint32_t PlanTracker::Hash(const TextString& path) {
  uint32_t hash = 2166136261u;
  for (size_t i = 0; i < path.Length(); ++i) {
    hash = (hash ^ path[i]) * 16777619u;
  }
  return hash;
}
