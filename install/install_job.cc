#include "install/install_job.h"

#include <stdio.h>

#include <chrono>
#include <thread>

#include "base/entry_name.h"
#include "base/path.h"
#include "base/termination_signals.h"
#include "i18n/catalog_keys.h"
#include "i18n/message_catalog.h"
#include "install/install_file_system.h"
#include "install/install_repair.h"
#include "install/progress_channel.h"
#include "kit/kit_archive.h"

namespace {

// The catalog key of the short reason for a failure with `code` at a path
// where `found` stands now.
CatalogKey ReasonKey(ResultCode code, PathKind found) {
  switch (code) {
    case RESULT_BAD_PARAMETER:
      // The one failure of that code that the user can remove.
      return found == PathKind::kDirectory ? IDS_ERROR_REASON_DIRINWAY
                                           : IDS_ERROR_REASON_OTHER;
    case RESULT_PATH_NOT_FOUND:
      return found == PathKind::kOther ? IDS_ERROR_REASON_FILEINWAY
                                       : IDS_ERROR_REASON_OTHER;
    case RESULT_DISK_FULL:
      return IDS_ERROR_REASON_NOSPACE;
    case RESULT_ACCESS_DENIED:
      return IDS_ERROR_REASON_ACCESS;
    case RESULT_WRITE_PROTECTED:
      return IDS_ERROR_REASON_READONLY;
    case RESULT_BAD_DATA:
      return IDS_ERROR_REASON_DAMAGED;
    case RESULT_NAME_TOO_LONG:
      return IDS_ERROR_REASON_NAMETOOLONG;
    case RESULT_IO_ERROR:
      return IDS_ERROR_REASON_IOERROR;
    case RESULT_FOREIGN_LINK:
      return IDS_ERROR_REASON_FOREIGNLINK;
    default:
      return IDS_ERROR_REASON_OTHER;
  }
}

TextString RelativeDir(const TextString& relative) {
  TextString parent;
  return ParentDirectory(relative, &parent) ? parent : TextString();
}

// An entry's time as a file keeps it: whole seconds, the part below
// dropped, as the extraction sets it. Compared so, a rerun of the same kit
// finds every entry as new as its file.
FileTime AsStored(FileTime time) {
  return time - time % kFileTimeUnitsPerSecond;
}

// FNV-1a over the path's units.
uint32_t HashPath(const TextString& path) {
  uint32_t hash = 2166136261u;
  for (size_t i = 0; i < path.Length(); ++i) {
    hash = (hash ^ path[i]) * 16777619u;
  }
  return hash;
}

// The innermost `count` levels of the relative directory `dir`, outermost
// first.
std::vector<TextString> InnerLevels(const TextString& dir, size_t count) {
  std::vector<TextString> levels(count);
  TextString level = dir;
  for (size_t i = count; i > 0; --i) {
    levels[i - 1] = level;
    ParentDirectory(levels[i - 1], &level);
  }
  return levels;
}

}  // namespace

// The levels of a missing template directory that this run made: they go
// again when the run does not end with an installation, unless kept.
class InstallJob::CreatedLevels {
 public:
  explicit CreatedLevels(InstallFileSystem* fs) : fileSystem(fs) {}
  ~CreatedLevels() {
    for (auto level = levels.rbegin(); level != levels.rend(); ++level) {
      fileSystem->RemoveDirectory(*level);
    }
  }
  CreatedLevels(const CreatedLevels&) = delete;
  CreatedLevels& operator=(const CreatedLevels&) = delete;
  void Add(const TextString& level) { levels.push_back(level); }
  void Keep() { levels.clear(); }

 private:
  InstallFileSystem* fileSystem;
  std::vector<TextString> levels;
};

InstallJob::InstallJob(InstallFileSystem* fs, int pause)
    : fileSystem(fs), pauseMilliseconds(pause), channel(nullptr) {}

bool InstallJob::StopRequested() {
  return channel->IsCancelRequested() ||
         TerminationSignalCatcher::Caught() != 0;
}

ResultCode InstallJob::Run(ProgressChannel* progressChannel) {
  channel = progressChannel;
  KitArchive* archive = nullptr;
  JobOptions options;
  channel->GetJob(&archive, &targetDir, &options);
  leftovers.clear();
  DirectoryLock lock;
  InstallTransaction transaction(fileSystem);
  Outcome outcome;
  std::chrono::steady_clock::duration cleanup{};
  {
    // A signal that comes before the commit ends the process only once the
    // rollback is complete; one that comes after it, only once the caller
    // has recorded the installation.
    TerminationSignalCatcher catcher;
    outcome = Install(archive, targetDir, options, &lock, &transaction);
    if (outcome.code == RESULT_OK) {
      channel->PostStatus(RESULT_OK,
                          MessageCatalog::GetText(IDS_INSTALL_FINISH), 100);
      if (!options.dryRun) TerminationSignalCatcher::HoldForCaller();
      // The installation is complete and durable; the lock keeps the next
      // installation out until the kept originals are gone.
      auto start = std::chrono::steady_clock::now();
      DiscardBackups(&transaction, lock);
      cleanup = std::chrono::steady_clock::now() - start;
      syncTimes = transaction.Times();
    }
    fileSystem->Unconfine();
    lock.Unlock();
  }
  ReportInstallLeftovers(leftovers);
  if (outcome.code != RESULT_OK) {
    TerminationSignalCatcher::EndProcessIfCaught();
    channel->PostStatus(outcome.code, outcome.text, outcome.percent);
    return outcome.code;
  }
  cleanupMilliseconds =
      std::chrono::duration<double, std::milli>(cleanup).count();
  // Only a bar that was shown full is given time to be seen.
  auto pause =
      std::chrono::milliseconds(options.dryRun ? 0 : pauseMilliseconds);
  if (cleanup < pause) std::this_thread::sleep_for(pause - cleanup);
  return RESULT_OK;
}

void InstallJob::DiscardBackups(InstallTransaction* transaction,
                                const DirectoryLock& lock) {
  // Without a kept original there are only a few names to delete, fewer
  // system calls than starting a process.
  if (detachedCleanup && transaction->KeptOriginals() &&
      transaction->DiscardBackupsDetached(lock.Descriptor()) == RESULT_OK) {
    return;
  }
  Failure discarded = transaction->DiscardBackups();
  if (discarded.Failed()) leftovers.push_back(discarded);
}

InstallJob::Outcome InstallJob::Install(KitArchive* archive,
                                        const TextString& target,
                                        const JobOptions& options,
                                        DirectoryLock* lock,
                                        InstallTransaction* transaction) {
  if (archive == nullptr) return Fail(FailureAt(RESULT_BAD_PARAMETER, {}), 0);
  // Without a directory the entries land relative to the working directory.
  workDir = target.Empty() ? TextString(u"./") : target;
  table = &archive->Entries();
  CheckNames(archive);
  CreatedLevels created(fileSystem);
  lockObserver = options.observer;
  Failure failure = PrepareTarget(archive, options.dryRun, &created, lock);
  if (failure.Failed()) return Fail(failure, 0);
  if (!options.dryRun) {
    // What a killed installation left is finished before anything new.
    failure = InstallTransaction::RecoverAbandoned(fileSystem, workDir,
                                                   &leftovers);
    if (failure.Failed()) return Fail(failure, 0);
  }
  failure = PlanEntries(archive);
  if (failure.Failed()) {
    return Fail(failure, static_cast<int>(failedEntry * 100 / entries.size()));
  }
  Report(options);
  if (SpaceFails(archive, workDir, true)) {
    return Fail(FailureAt(RESULT_DISK_FULL, targetDir), 0);
  }
  if (options.dryRun) return Outcome();
  // Nothing to write leaves the template directory exactly as it was: no
  // backup directory comes and goes, so not even its time changes.
  if (NothingToWrite()) {
    failure = WalkEntries(archive);
    if (failure.Failed()) return Fail(failure, percent);
    return Outcome();
  }
  // Entry names never begin like the engine's own (the kit is refused).
  failure = transaction->Begin(workDir, {});
  if (failure.Failed()) return Fail(failure, 0);
  failure = Journal(transaction);
  if (!failure.Failed()) failure = WriteEntries(archive, transaction);
  if (!failure.Failed()) failure = ApplyAndCommit(transaction);
  if (failure.Failed()) {
    // Nothing more is extracted; the rollback's syncs need not write the
    // staged kit.
    archive->DiscardStagedData();
    return RollBack(transaction, &created, failure);
  }
  created.Keep();
  return Outcome();
}

TextString InstallJob::Relative(size_t index) const {
  if (!entries[index].Is(kValid)) return TextString();
  return EntryRelativePath(table->Name(index));
}

size_t InstallJob::FindPlanned(const TextString& relative,
                               uint32_t hash) const {
  const size_t mask = targetSlots.size() - 1;
  for (size_t slot = hash & mask; targetSlots[slot] != 0;
       slot = (slot + 1) & mask) {
    const size_t index = targetSlots[slot] - 1;
    if (entries[index].hash == hash && Relative(index) == relative) {
      return index;
    }
  }
  return kNone;
}

// Called in the kit's order: an entry that writes a target already planned
// takes its slot.
void InstallJob::AddPlanned(size_t index) {
  const size_t mask = targetSlots.size() - 1;
  const uint32_t hash = entries[index].hash;
  const TextString relative = Relative(index);
  size_t slot = hash & mask;
  for (; targetSlots[slot] != 0; slot = (slot + 1) & mask) {
    const size_t other = targetSlots[slot] - 1;
    if (entries[other].hash == hash && Relative(other) == relative) break;
  }
  targetSlots[slot] = static_cast<uint32_t>(index + 1);
}

bool InstallJob::NothingToWrite() const {
  for (const Entry& entry : entries) {
    if (entry.Written()) return false;
  }
  return true;
}

void InstallJob::CheckNames(KitArchive* archive) {
  entries.assign(archive->EntryCount(), Entry());
  entries.shrink_to_fit();
  for (size_t i = 0; i < entries.size(); ++i) {
    Entry& entry = entries[i];
    TextString relative;
    if (CheckEntryName(table->Name(i), &relative) != EntryNameProblem::kNone) {
      continue;
    }
    entry.flags = kValid;
    entry.hash = HashPath(relative);
  }
}

Failure InstallJob::PrepareTarget(KitArchive* archive, bool dryRun,
                                  CreatedLevels* created,
                                  DirectoryLock* lock) {
  PathInfo found;
  ResultCode looked = fileSystem->QueryPathInfo(workDir, true, &found);
  if (looked != RESULT_OK && !IsAbsent(looked)) {
    return FailureAt(looked, targetDir);
  }
  if (found.kind == PathKind::kDirectory) return LockTarget(lock);
  if (found.kind != PathKind::kMissing) {
    return FailureAt(RESULT_PATH_NOT_FOUND, targetDir);
  }
  // A missing template directory is made first, so it can be locked; its
  // levels go again unless the run installs.
  std::vector<TextString> missing;
  const TextString top = WithoutTrailingSlashes(workDir);
  Failure failure = MissingLevels(fileSystem, top, nullptr, &missing);
  // Something else than a directory under the template directory's name.
  if (failure.Failed() && failure.path == top) failure.path = targetDir;
  if (failure.Failed()) return failure;
  TextString probe = workDir;
  if (!missing.empty() && !ParentDirectory(missing.front(), &probe)) {
    probe = TextString(u".");
  }
  if (SpaceFails(archive, probe, false)) {
    return FailureAt(RESULT_DISK_FULL, targetDir);
  }
  if (dryRun) return Failure();
  for (const TextString& level : missing) {
    ResultCode result = fileSystem->MakeDirectory(level);
    if (result == RESULT_OK) {
      created->Add(level);
    } else if (result != RESULT_ALREADY_EXISTS) {
      return FailureAt(result, level);
    }
  }
  return LockTarget(lock);
}

// One installation at a time per template directory; the lock is held
// until the rollback is complete or the committed backups are deleted.
Failure InstallJob::LockTarget(DirectoryLock* lock) {
  for (;;) {
    bool busy = false;
    ResultCode result = fileSystem->TryLockDirectory(workDir, lock, &busy);
    if (result != RESULT_OK) return FailureAt(result, targetDir);
    if (!busy) {
      // From here on nothing below the template directory is reached by
      // path: only through the directory just locked.
      result = fileSystem->Confine(workDir, lock->Descriptor());
      return result == RESULT_OK ? Failure() : FailureAt(result, targetDir);
    }
    if (StopRequested() ||
        (lockObserver != nullptr && !lockObserver->OnLockBusy(targetDir))) {
      return FailureAt(RESULT_CANCELLED, {});
    }
    std::this_thread::sleep_for(
        std::chrono::milliseconds(kLockRetryMilliseconds));
  }
}

Failure InstallJob::PlanEntries(KitArchive* archive) {
  plannedDirs.clear();
  existingDirs.clear();
  failedOnName = false;
  size_t slots = 16;
  while (slots < entries.size() * 2) slots *= 2;
  targetSlots.assign(slots, 0);
  targetSlots.shrink_to_fit();
  for (size_t i = 0; i < entries.size(); ++i) {
    Failure failure = PlanEntry(archive, i);
    if (failure.Failed()) {
      failedEntry = i;
      return failure;
    }
  }
  return Failure();
}

// A target written twice is judged by the time the first write leaves.
Failure InstallJob::PlanEntry(KitArchive* archive, size_t index) {
  Entry& entry = entries[index];
  if (!entry.Is(kValid)) {
    failedOnName = true;
    return FailureAt(RESULT_BAD_DATA, ShownPath(archive, index));
  }
  const TextString relative = Relative(index);
  const TextString full = workDir + relative;
  const TextString dir = WithoutTrailingSlashes(workDir + RelativeDir(relative));
  // In a directory this run makes, nothing is there to look at.
  const bool inNewDir = plannedDirs.count(PathKey(dir)) != 0;
  PathInfo found;
  if (!inNewDir) {
    ResultCode looked = fileSystem->QueryPathInfo(full, false, &found);
    if (looked != RESULT_OK && !IsAbsent(looked)) {
      return FailureAt(looked, ShownPath(archive, index));
    }
  }
  // Writing over a directory would replace it with everything in it.
  if (found.kind == PathKind::kDirectory ||
      plannedDirs.count(PathKey(full)) != 0) {
    return FailureAt(RESULT_BAD_PARAMETER, ShownPath(archive, index));
  }
  const FileTime time = table->Time(index);
  const size_t previous = FindPlanned(relative, entry.hash);
  if (previous == kNone) {
    Failure judged = Decide(full, found, time, &entry.decision);
    if (judged.Failed()) return judged;
  } else if (time > table->Time(previous)) {
    entry.decision = EntryDecision::kWrite;
  } else {
    entry.decision = time == table->Time(previous) ? EntryDecision::kUnchanged
                                                   : EntryDecision::kKeepNewer;
  }
  if (!entry.Written()) return Failure();
  const bool missing = found.kind == PathKind::kMissing;
  if (previous == kNone && !missing) entry.flags |= kKeepOriginal;
  if (previous == kNone && missing) entry.flags |= kNewFile;
  if (found.isRegularFile) entry.flags |= kTakeMetadata;
  if (inNewDir) entry.flags |= kInNewDir;
  AddPlanned(index);
  return PlanDirectories(&entry, relative);
}

Failure InstallJob::PlanDirectories(Entry* entry, const TextString& relative) {
  const TextString relativeDir = RelativeDir(relative);
  if (relativeDir.Empty() || entry->Is(kInNewDir)) return Failure();
  const TextString dir = workDir + relativeDir;
  std::vector<TextString> levels;
  Failure failure = MissingLevels(
      fileSystem, dir,
      [this](const TextString& level) {
        const std::u16string key = PathKey(level);
        return plannedDirs.count(key) != 0 || existingDirs.count(key) != 0;
      },
      &levels);
  if (failure.Failed()) return failure;
  for (const TextString& level : levels) {
    // The template directory's own levels, missing in a dry run.
    if (level.Length() <= workDir.Length()) continue;
    // A level that an earlier entry writes as a file.
    const TextString relativeLevel(level.CStr() + workDir.Length(),
                                   level.Length() - workDir.Length());
    if (FindPlanned(relativeLevel, HashPath(relativeLevel)) != kNone) {
      return FailureAt(RESULT_PATH_NOT_FOUND, level);
    }
    plannedDirs.insert(PathKey(level));
    ++entry->newDirs;
  }
  if (levels.empty()) existingDirs.insert(PathKey(dir));
  return Failure();
}

// Every byte to be written must fit besides what stays until the commit, so
// overlapping entries can never fill the disk half-way.
bool InstallJob::SpaceFails(KitArchive* archive, const TextString& probeDir,
                            bool onlyWritten) {
  uint64_t available = 0;
  uint64_t block = 0;
  if (fileSystem->QueryAvailableBytes(probeDir, &available, &block) !=
      RESULT_OK) {
    return false;
  }
  if (block == 0) block = 1;
  uint64_t bytes = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (!entries[i].Is(kValid) || (onlyWritten && !entries[i].Written())) {
      continue;
    }
    uint64_t size = archive->Entries().Size(i);
    bytes += (size + block - 1) / block * block;
  }
  return bytes > available;
}

void InstallJob::Report(const JobOptions& options) {
  if (options.observer == nullptr) return;
  for (size_t i = 0; i < entries.size(); ++i) {
    options.observer->OnEntryPlanned(targetDir + Relative(i),
                                     entries[i].decision);
  }
}

// The whole plan goes to the journal before the template directory changes,
// appended in batches so that it is never held in memory whole.
Failure InstallJob::Journal(InstallTransaction* transaction) {
  constexpr size_t kBatch = 4096;
  std::vector<JournalRecord> batch;
  for (size_t i = 0; i < entries.size(); ++i) {
    Entry& entry = entries[i];
    if (!entry.Written()) continue;
    const TextString relative = Relative(i);
    const TextString relativeDir = RelativeDir(relative);
    for (TextString& dir : InnerLevels(relativeDir, entry.newDirs)) {
      batch.push_back({JournalRecord::kNewDirectory, std::move(dir)});
    }
    Failure failure = transaction->TemporaryNumber(
        relativeDir, entry.Is(kInNewDir) || entry.newDirs > 0, &entry.temporary);
    if (failure.Failed()) return failure;
    batch.push_back({JournalRecord::kTemporary,
                     transaction->TemporaryPath(relativeDir, entry.temporary)});
    if (entry.Is(kNewFile)) batch.push_back({JournalRecord::kNewFile, relative});
    if (entry.Is(kKeepOriginal)) {
      batch.push_back({JournalRecord::kKeptOriginal, relative});
    }
    if (batch.size() >= kBatch) {
      failure = transaction->AppendPlan(batch);
      if (failure.Failed()) return failure;
      batch.clear();
    }
  }
  return transaction->WritePlan(batch);
}

// With nothing to write, the entries are still walked for the progress and
// a cancel request, as WriteEntries walks them.
Failure InstallJob::WalkEntries(KitArchive* archive) {
  const size_t count = entries.size();
  for (size_t i = 0; i < count; ++i) {
    percent = static_cast<int>(i * 100 / count);
    channel->PostStatus(RESULT_OK, ShownPath(archive, i), percent);
    if (StopRequested()) return FailureAt(RESULT_CANCELLED, {});
  }
  // Nothing is written, yet the finish is as final as a commit: a question
  // that is open now is answered first.
  if (!channel->EnterCommit()) return FailureAt(RESULT_CANCELLED, {});
  return Failure();
}

// The first phase: every temporary written beside its target and every
// original kept, all of it durable before any target changes.
Failure InstallJob::WriteEntries(KitArchive* archive,
                                 InstallTransaction* transaction) {
  const size_t count = entries.size();
  for (size_t i = 0; i < count; ++i) {
    percent = static_cast<int>(i * 100 / count);
    channel->PostStatus(RESULT_OK, ShownPath(archive, i), percent);
    if (StopRequested()) return FailureAt(RESULT_CANCELLED, {});
    if (!entries[i].Written()) continue;
    Failure failure = WriteEntry(archive, i, transaction);
    if (failure.Failed()) return failure;
    if (StopRequested()) return FailureAt(RESULT_CANCELLED, {});
  }
  // Every entry is written: the staged kit is given up before the sync
  // could write it out.
  archive->DiscardStagedData();
  return transaction->SyncWritten();
}

Failure InstallJob::WriteEntry(KitArchive* archive, size_t index,
                               InstallTransaction* transaction) {
  const Entry& entry = entries[index];
  const TextString relative = Relative(index);
  const TextString relativeDir = RelativeDir(relative);
  for (const TextString& dir : InnerLevels(relativeDir, entry.newDirs)) {
    Failure failure = transaction->MakeDirectory(dir);
    if (failure.Failed()) return failure;
  }
  if (entry.Is(kKeepOriginal)) {
    Failure failure = transaction->KeepOriginal(relative);
    if (failure.Failed()) return failure;
  }
  return transaction->WriteTemporary(
      transaction->TemporaryPath(relativeDir, entry.temporary), relative,
      [this, archive, index](const TextString& path) {
        return fileSystem->ExtractEntry(archive, index, path);
      },
      entry.Is(kTakeMetadata));
}

// The second phase: renames only, then the commit.
Failure InstallJob::ApplyAndCommit(InstallTransaction* transaction) {
  if (StopRequested()) return FailureAt(RESULT_CANCELLED, {});
  for (size_t i = 0; i < entries.size(); ++i) {
    if (!entries[i].Written()) continue;
    const TextString relative = Relative(i);
    Failure failure = transaction->Apply(
        transaction->TemporaryPath(RelativeDir(relative), entries[i].temporary),
        relative);
    if (failure.Failed()) return failure;
  }
  // A cancel question that is open now is answered before the commit, and
  // none opens after it, so a Yes is never too late.
  if (!channel->EnterCommit() || TerminationSignalCatcher::Caught() != 0) {
    return FailureAt(RESULT_CANCELLED, {});
  }
  return transaction->Commit();
}

InstallJob::Outcome InstallJob::RollBack(InstallTransaction* transaction,
                                         CreatedLevels* created,
                                         const Failure& failure) {
  Failure undone = transaction->Rollback();
  // What is not undone stays with its journal, in the directories made.
  if (undone.Failed()) created->Keep();
  return Fail(failure, percent);
}

InstallJob::Outcome InstallJob::Fail(const Failure& failure, int atPercent) {
  Outcome outcome;
  outcome.code = failure.code;
  outcome.percent = atPercent;
  if (failure.code == RESULT_CANCELLED) {
    outcome.text = MessageCatalog::GetText(IDS_CANCEL_FINISH);
    return outcome;
  }
  outcome.text = MessageCatalog::GetText(IDS_INSTALL_ERROR);
  if (!failure.path.Empty()) outcome.text = outcome.text + u"\n" + failure.path;
  PathInfo found;
  if (!failure.path.Empty()) {
    fileSystem->QueryPathInfo(WithoutTrailingSlashes(failure.path), false,
                              &found);
  }
  CatalogKey reason = failedOnName ? IDS_ERROR_REASON_BADNAME
                                   : ReasonKey(failure.code, found.kind);
  outcome.text = outcome.text + u"\n" + MessageCatalog::GetText(reason);
  return outcome;
}

TextString InstallJob::ShownPath(KitArchive* archive, size_t index) const {
  if (entries[index].Is(kValid)) return targetDir + Relative(index);
  TextString shown = archive->Entries().Name(index);
  shown.ReplaceAll(u"\\", u"/");
  return targetDir + shown;
}

bool InstallJob::NeedsInstall(const TextString& path, FileTime entryTime) {
  PathInfo found;
  fileSystem->QueryPathInfo(path, false, &found);
  bool needed = true;
  PathInfo target;
  return Judge(path, found, entryTime, &needed, &target).Failed() || needed;
}

Failure InstallJob::Decide(const TextString& path, const PathInfo& found,
                           FileTime entryTime, EntryDecision* decision) {
  bool needed = false;
  PathInfo target;
  Failure failure = Judge(path, found, entryTime, &needed, &target);
  if (failure.Failed()) return failure;
  if (needed) {
    *decision = EntryDecision::kWrite;
    return Failure();
  }
  *decision = AsStored(entryTime) == target.modified
                  ? EntryDecision::kUnchanged
                  : EntryDecision::kKeepNewer;
  return Failure();
}

Failure InstallJob::Judge(const TextString& path, const PathInfo& found,
                          FileTime entryTime, bool* needed, PathInfo* target) {
  *needed = true;
  *target = found;
  if (found.kind == PathKind::kMissing) return Failure();
  if (!found.isRegularFile && found.kind != PathKind::kDirectory) {
    // A link is judged by the file it leads to; a dangling one is replaced.
    ResultCode result = fileSystem->QueryPathInfo(path, true, target);
    if (IsAbsent(result)) return Failure();
    if (result != RESULT_OK) return FailureAt(result, path);
    // A pipe, socket or device is no template, and opening one to read it
    // could wait for ever.
    if (!target->isRegularFile && target->kind != PathKind::kDirectory) {
      return Failure();
    }
  }
  if (AsStored(entryTime) > target->modified) return Failure();
  FileTime fileTime = 0;
  // Only a file that can be read is left as it is. Asked last: in an
  // upgrade nearly every target is older and needs no opening. One that
  // cannot be read (no permission, or the disk's failure) may well be
  // newer: replacing it would end with its only copy deleted with the
  // backups, so that stops the run instead.
  ResultCode result = fileSystem->ReadModificationTime(path, &fileTime);
  if (result == RESULT_BAD_FILE_TYPE || IsAbsent(result)) return Failure();
  if (result != RESULT_OK) return FailureAt(result, path);
  *needed = false;
  return Failure();
}
