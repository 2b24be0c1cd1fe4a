/*
 * Turns the outcome of a run into exit statuses and one-line texts, and records what the job
 * decides about its entries. The recorder hears OnLockBusy during a wait for the lock, then
 * OnEntryPlanned with a decision, which it counts and, when paths are kept, packs into one UTF-16
 * string. ForEach unpacks that string from its start, so PutLength and TakeLength have to change
 * together. Summary needs the counts alone.
 */
#include "app/run_report.h"

#include <cstring>
#include <string>
#include <utility>

#include "app/exit_status.h"
#include "base/line_escape.h"
#include "base/lock_holder.h"
#include "base/path.h"
#include "base/result_text.h"
#include "base/user_name.h"
#include "config/template_locations.h"

namespace {

bool Is(const CatalogKey& key, const CatalogKey& other) {
  return std::strcmp(key.Name(), other.Name()) == 0;
}

std::string Number(uint64_t value) { return std::to_string(value); }

}  // namespace

int ExitStatusForPreparation(const CatalogKey& error) {
  if (Is(error, IDS_ERROR_NOSOURCE)) return kExitKitNotFound;
  if (Is(error, IDS_ERROR_DAMAGEDSOURCE)) return kExitKitDamaged;
  if (Is(error, IDS_ERROR_NOSPACE) || Is(error, IDS_TARGET_NOSPACE)) {
    return kExitNoSpace;
  }
  // A key not tested above ends here, so a new error about the kit or about space needs its own
  // test.
  return kExitTargetUnusable;
}

int ExitStatusForJob(ResultCode code) {
  switch (code) {
    case RESULT_OK:
      return kExitSuccess;
    case RESULT_CANCELLED:
      return kExitCancelled;
    case RESULT_DISK_FULL:
      return kExitNoSpace;
    default:
      return kExitInstallFailed;
  }
}

NarrowString PreparationDetailLine(const PreparationDetail& detail,
                                   const NarrowString& command) {
  const bool kitMissing =
      detail.error && Is(*detail.error, IDS_ERROR_NOSOURCE);
  std::string line;
  if (detail.path.Empty()) {
    return NarrowString(
        kitMissing ? "the directory to look for the kit in cannot be found"
                   : "no template directory");
  } else {
    line = EscapeForLine(detail.path).CStr();
  }
  // The order of the cases matters: another user's directory is reported as such whatever the code
  // says, and a full disk whose needed bytes are unknown (0) falls through to the code's general
  // text. When no case applies, the line is the path alone.
  if (detail.otherUser) {
    const NarrowString owner = UserNameOf(detail.ownerUid);
    const std::string user =
        owner.Empty() ? "#" + Number(detail.ownerUid) : owner.CStr();
    line += ": belongs to " + user + " (uid " + Number(detail.ownerUid) +
            "), not to root; install as that user: sudo -u " + user +
            " -H " + command.CStr();
  } else if (detail.code == RESULT_DISK_FULL && detail.neededBytes != 0) {
    line += ": needed " + Number(detail.neededBytes) + " bytes, free " +
            Number(detail.freeBytes) + " bytes";
  } else if (detail.code != RESULT_OK) {
    line += std::string(": ") + ResultCodeText(detail.code);
    if (!detail.kitEntryFault.Empty()) {
      line += std::string(": ") + ToNarrow(detail.kitEntryFault).CStr();
    }
  } else if (detail.error && Is(*detail.error, IDS_TARGET_NOTDIR)) {
    line += ": not a directory";
  }
  return NarrowString(line.c_str());
}

NarrowString SummaryLine(const InstallSummary& summary, bool notRecorded) {
  std::string line = "summary: written " + Number(summary.written) +
                     ", kept " + Number(summary.kept) + ", unchanged " +
                     Number(summary.unchanged);
  if (notRecorded) line += ", not recorded";
  return NarrowString(line.c_str());
}

NarrowString NotRecordedLine(const ConfigFileError& error,
                             const TextString& templateDir) {
  // The slashes go before the escaping, and the one result serves both the sentence and the line
  // to add, so both name the directory alike.
  const NarrowString dir = EscapeForLine(WithoutTrailingSlashes(templateDir));
  std::string line = DescribeConfigFileError(error).CStr();
  line += std::string("; the templates are in ") + dir.CStr() +
          "; once that file can be written, run the installation again, or "
          "add the line " +
          ToNarrow(TextString(kTemplatesLocationKey)).CStr() + "=" +
          dir.CStr() + " to it";
  return NarrowString(line.c_str());
}

NarrowString WaitingLine(const TextString& dir, int holder) {
  std::string line = std::string("waiting for another installation into ") +
                     EscapeForLine(dir).CStr() + " to end";
  // A holder of 0 or less names no process, and the line then ends without a number.
  if (holder > 0) line += " (process " + Number(holder) + ")";
  return NarrowString(line.c_str());
}

namespace {

// Packs 15 bits into a unit; the top bit of the first says that a second follows. 40000 becomes
// 0x8001 (40000 >> 15 is 1) and 0x1C40 (the remaining 7232). Two units hold lengths below 2^30.
void PutLength(size_t value, std::u16string* out) {
  if (value > 0x7FFF) {
    out->push_back(static_cast<char16_t>(0x8000 | value >> 15));
  }
  out->push_back(static_cast<char16_t>(value & 0x7FFF));
}

size_t TakeLength(const std::u16string& in, size_t* at) {
  size_t value = in[(*at)++];
  if (value & 0x8000) value = (value & 0x7FFF) << 15 | in[(*at)++];
  return value;
}

}  // namespace

// The first call of a wait starts the clock and announces the holder; later calls only compare the
// time. A negative limit never gives up, while 0 gives up on the first call, after the
// announcement, because no time elapsed already meets it.
bool DecisionRecorder::OnLockBusy(const TextString& dir) {
  const auto now = std::chrono::steady_clock::now();
  if (!waitStarted) {
    waitStarted = true;
    waitBegan = now;
    if (lockWatcher) lockWatcher(dir, LockHolderProcess(dir));
  }
  if (waitLimitSeconds >= 0 &&
      now - waitBegan >= std::chrono::seconds(waitLimitSeconds)) {
    gaveUp = true;
    return false;
  }
  return true;
}

void DecisionRecorder::WatchLockWait(
    std::function<void(const TextString& dir, int holder)> watcher,
    int limitSeconds) {
  lockWatcher = std::move(watcher);
  waitLimitSeconds = limitSeconds;
}

void DecisionRecorder::OnEntryPlanned(const TextString& path,
                                      EntryDecision decision) {
  // The job holds the lock: a later job's wait (the wizard's next attempt)
  // is timed and announced afresh.
  waitStarted = false;
  switch (decision) {
    case EntryDecision::kWrite:
      ++counts.written;
      break;
    case EntryDecision::kKeepNewer:
      ++counts.kept;
      break;
    case EntryDecision::kUnchanged:
      ++counts.unchanged;
      break;
  }
  if (!keepPaths) return;
  // After "/t/d/a.txt", the path "/t/d/ab.txt" shares 6 units and is stored as 6, 5 and "b.txt".
  // Both lengths come before the units, as the reader needs them to find where the next path
  // begins.
  size_t shared = 0;
  while (shared < path.Length() && shared < last.Length() &&
         path[shared] == last[shared]) {
    ++shared;
  }
  decisions.push_back(decision);
  PutLength(shared, &paths);
  PutLength(path.Length() - shared, &paths);
  paths.append(path.CStr() + shared, path.Length() - shared);
  last = path;
}

void DecisionRecorder::ForEach(
    const std::function<void(const TextString&, EntryDecision)>& visit) const {
  TextString path;
  size_t at = 0;
  for (EntryDecision decision : decisions) {
    const size_t shared = TakeLength(paths, &at);
    const size_t rest = TakeLength(paths, &at);
    // The start comes from the path rebuilt in the previous pass, so no entry can be skipped. The
    // same object is overwritten next time: a visitor that wants to keep a path must copy it.
    path = TextString(path.CStr(), shared);
    path.Append(paths.data() + at, rest);
    at += rest;
    visit(path, decision);
  }
}

InstallSummary DecisionRecorder::Summary(bool applied) const {
  InstallSummary summary = counts;
  // Kept and unchanged entries are counted either way, since the job had nothing to write for
  // them.
  if (!applied) summary.written = 0;
  return summary;
}

const char* DecisionWord(EntryDecision decision) {
  switch (decision) {
    case EntryDecision::kWrite:
      return "write";
    case EntryDecision::kKeepNewer:
      return "keep";
    case EntryDecision::kUnchanged:
      // Leaves the switch for the return below, so that every path through the function yields a
      // word.
      break;
  }
  return "unchanged";
}
