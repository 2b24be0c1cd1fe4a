#include "install/install_job.h"

#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "base/entry_name.h"
#include "base/fs_calls.h"
#include "base/path.h"
#include "base/termination_signals.h"
#include "i18n/catalog_keys.h"
#include "i18n/message_catalog.h"
#include "install/install_file_system.h"
#include "install/install_transaction.h"
#include "install/progress_channel.h"
#include "kit/kit_archive.h"

namespace {


// The catalog key of the short reason for a failure with `code`.
CatalogKey ReasonKey(ResultCode code) {
  switch (code) {
    case RESULT_DISK_FULL:
      return IDS_ERROR_REASON_NOSPACE;
    case RESULT_ACCESS_DENIED:
      return IDS_ERROR_REASON_ACCESS;
    case RESULT_WRITE_PROTECTED:
      return IDS_ERROR_REASON_READONLY;
    case RESULT_BAD_DATA:
      return IDS_ERROR_REASON_DAMAGED;
    default:
      return IDS_ERROR_REASON_OTHER;
  }
}

// The first component of a relative path.
TextString FirstComponent(const TextString& relative) {
  size_t end = 0;
  while (end < relative.Length() && relative[end] != u'/') ++end;
  return TextString(relative.CStr(), end);
}

}  // namespace

InstallJob::InstallJob(InstallFileSystem* fs, int pause)
    : fileSystem(fs), pauseMilliseconds(pause), channel(nullptr) {}

bool InstallJob::StopRequested() {
  return channel->IsCancelRequested() ||
         TerminationSignalCatcher::Caught() != 0;
}

ResultCode InstallJob::Run(ProgressChannel* progressChannel) {
  channel = progressChannel;
  KitArchive* archive = nullptr;
  TextString targetDir;
  channel->GetJob(&archive, &targetDir);

  DirectoryLock lock;
  InstallTransaction transaction(fileSystem);
  Outcome outcome;
  std::chrono::steady_clock::duration cleanup{};
  {
    // A signal that comes before the outcome is settled ends the process
    // only once the rollback, or the commit with the deletion of the kept
    // originals, is complete.
    TerminationSignalCatcher catcher;
    outcome = Install(archive, targetDir, &lock, &transaction);
    if (outcome.code == RESULT_OK) {
      if (TerminationSignalCatcher::Caught() == 0) {
        channel->PostStatus(RESULT_OK,
                            MessageCatalog::GetText(IDS_INSTALL_FINISH), 100);
      }
      // The installation is complete and durable; the kept originals go
      // while the user reads the outcome, and the lock keeps the next
      // installation out until they are gone.
      auto start = std::chrono::steady_clock::now();
      transaction.DiscardBackups();
      cleanup = std::chrono::steady_clock::now() - start;
    }
    lock.Unlock();
  }
  TerminationSignalCatcher::EndProcessIfCaught();

  if (outcome.code != RESULT_OK) {
    channel->PostStatus(outcome.code, outcome.text, outcome.percent);
    return outcome.code;
  }
  cleanupMilliseconds =
      std::chrono::duration<double, std::milli>(cleanup).count();
  auto pause = std::chrono::milliseconds(pauseMilliseconds);
  if (cleanup < pause) std::this_thread::sleep_for(pause - cleanup);
  return RESULT_OK;
}

InstallJob::Outcome InstallJob::Install(KitArchive* archive,
                                        const TextString& targetDir,
                                        DirectoryLock* lock,
                                        InstallTransaction* transaction) {
  Outcome outcome;
  // The reason is the one that `code` stands for unless one is given.
  auto fail = [&outcome](ResultCode code, int percent, const TextString& path,
                         std::optional<CatalogKey> reason) {
    outcome.code = code;
    outcome.percent = percent;
    if (code == RESULT_CANCELLED) {
      outcome.text = MessageCatalog::GetText(IDS_CANCEL_FINISH);
      return outcome;
    }
    outcome.text = MessageCatalog::GetText(IDS_INSTALL_ERROR);
    if (!path.Empty()) outcome.text = outcome.text + u"\n" + path;
    outcome.text = outcome.text + u"\n" +
                   MessageCatalog::GetText(reason.value_or(ReasonKey(code)));
    return outcome;
  };
  if (archive == nullptr) {
    return fail(RESULT_BAD_PARAMETER, 0, TextString(), std::nullopt);
  }
  // Without a directory the entries land relative to the working directory.
  const TextString workDir = targetDir.Empty() ? TextString(u"./") : targetDir;
  const size_t count = archive->EntryCount();
  const KitEntryTable& entries = archive->Entries();

  // The names, checked once by the one rule.
  std::vector<TextString> relatives(count);
  std::vector<bool> valid(count);
  std::set<std::u16string> reserved;
  for (size_t i = 0; i < count; ++i) {
    valid[i] = CheckEntryName(entries.Name(i), &relatives[i]) ==
               EntryNameProblem::kNone;
    if (valid[i]) {
      TextString first = FirstComponent(relatives[i]);
      if (IsBackupDirName(first)) reserved.insert(PathKey(first));
    }
  }

  // Space: every byte to be written must fit besides what stays until the
  // commit, so overlapping entries can never fill the disk half-way.
  auto spaceFails = [&](const TextString& probeDir,
                        const std::vector<bool>& needed) {
    uint64_t available = 0;
    uint64_t block = 0;
    if (fileSystem->QueryAvailableBytes(probeDir, &available, &block) !=
        RESULT_OK) {
      return false;
    }
    if (block == 0) block = 1;
    uint64_t bytes = 0;
    for (size_t i = 0; i < count; ++i) {
      if (!needed[i]) continue;
      uint64_t size = entries.Size(i);
      bytes += (size + block - 1) / block * block;
    }
    return bytes > available;
  };

  // A missing template directory is made first, so it can be locked; its
  // levels go again with a rollback.
  std::vector<TextString> createdLevels;
  PathInfo top;
  fileSystem->QueryPathInfo(workDir, true, &top);
  if (top.kind == PathKind::kMissing) {
    TextString existing = WithoutTrailingSlashes(workDir);
    std::vector<TextString> missing;
    for (;;) {
      PathInfo info;
      fileSystem->QueryPathInfo(existing, true, &info);
      if (info.kind != PathKind::kMissing) break;
      missing.push_back(existing);
      TextString parent;
      if (!ParentDirectory(existing, &parent)) break;
      existing = parent;
    }
    if (spaceFails(existing, valid)) {
      return fail(RESULT_DISK_FULL, 0, targetDir, std::nullopt);
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
      ResultCode result = fileSystem->MakeDirectory(*it);
      if (result == RESULT_OK) {
        createdLevels.push_back(*it);
      } else if (result != RESULT_ALREADY_EXISTS) {
        for (auto level = createdLevels.rbegin(); level != createdLevels.rend();
             ++level) {
          fileSystem->RemoveDirectory(*level);
        }
        return fail(result, 0, *it, std::nullopt);
      }
    }
  } else if (top.kind != PathKind::kDirectory) {
    return fail(RESULT_PATH_NOT_FOUND, 0, targetDir, std::nullopt);
  }
  auto removeCreatedLevels = [&]() {
    for (auto level = createdLevels.rbegin(); level != createdLevels.rend();
         ++level) {
      fileSystem->RemoveDirectory(*level);
    }
  };

  // One installation at a time per template directory; the lock is held
  // until the rollback is complete or the committed backups are deleted.
  for (;;) {
    bool busy = false;
    ResultCode result = fileSystem->TryLockDirectory(workDir, lock, &busy);
    if (result != RESULT_OK) {
      removeCreatedLevels();
      return fail(result, 0, targetDir, std::nullopt);
    }
    if (!busy) break;
    if (StopRequested()) {
      removeCreatedLevels();
      return fail(RESULT_CANCELLED, 0, TextString(), std::nullopt);
    }
    std::this_thread::sleep_for(
        std::chrono::milliseconds(kLockRetryMilliseconds));
  }

  // What a killed installation left is undone before anything new starts.
  ResultCode result = InstallTransaction::RecoverAbandoned(fileSystem, workDir);
  if (result != RESULT_OK) return fail(result, 0, targetDir, std::nullopt);

  // What is at each target now (links not followed). A name given twice
  // counts twice: more than needed, never less.
  std::vector<PathInfo> found(count);
  std::vector<bool> needed(count);
  for (size_t i = 0; i < count; ++i) {
    if (!valid[i]) continue;
    const TextString full = workDir + relatives[i];
    fileSystem->QueryPathInfo(full, false, &found[i]);
    needed[i] = NeedsInstall(full, found[i], entries.Time(i));
  }
  if (spaceFails(workDir, needed)) {
    removeCreatedLevels();
    return fail(RESULT_DISK_FULL, 0, targetDir, std::nullopt);
  }

  result = transaction->Begin(workDir, reserved);
  if (result != RESULT_OK) {
    removeCreatedLevels();
    return fail(result, 0, targetDir, std::nullopt);
  }
  auto rollBack = [&](ResultCode code, int percent, const TextString& path,
                      std::optional<CatalogKey> reason) {
    // Nothing more is extracted; the rollback's syncs need not write the
    // staged kit.
    archive->DiscardStagedData();
    if (transaction->Rollback() == RESULT_OK) removeCreatedLevels();
    return fail(code, percent, path, reason);
  };

  std::set<std::u16string> written;
  for (size_t i = 0; i < count; ++i) {
    int percent = static_cast<int>(i * 100 / count);
    TextString path;
    if (valid[i]) {
      path = targetDir + relatives[i];
    } else {
      TextString shown = entries.Name(i);
      shown.ReplaceAll(u"\\", u"/");
      path = targetDir + shown;
    }
    channel->PostStatus(RESULT_OK, path, percent);
    if (StopRequested()) {
      return rollBack(RESULT_CANCELLED, percent, path, std::nullopt);
    }
    if (!valid[i]) return rollBack(RESULT_BAD_DATA, percent, path, IDS_ERROR_REASON_BADNAME);

    const TextString full = workDir + relatives[i];
    // A target this run wrote already is judged against what it wrote.
    bool again = written.count(PathKey(relatives[i])) != 0;
    // Only this run changes the tree meanwhile (the lock keeps other
    // installations out): a target it has not written is as it was found,
    // unless it was missing and may since be one of the new directories.
    PathInfo info = found[i];
    if (again || info.kind == PathKind::kMissing) {
      fileSystem->QueryPathInfo(full, false, &info);
    }
    // Writing over a directory would replace it with everything in it.
    if (info.kind == PathKind::kDirectory) {
      return rollBack(RESULT_BAD_PARAMETER, percent, path, std::nullopt);
    }
    if (again ? !NeedsInstall(full, info, entries.Time(i)) : !needed[i]) {
      continue;
    }

    TextString failedPath;
    TextString parent;
    if (ParentDirectory(relatives[i], &parent)) {
      result = transaction->MakeDirectories(parent, &failedPath);
      if (result != RESULT_OK) {
        return rollBack(result, percent, failedPath, std::nullopt);
      }
    }
    result = transaction->WriteFile(
        relatives[i], info,
        [this, archive, i](const TextString& temporary) {
          return fileSystem->ExtractEntry(archive, i, temporary);
        },
        &failedPath);
    if (result != RESULT_OK) {
      return rollBack(result, percent, failedPath, std::nullopt);
    }
    written.insert(PathKey(relatives[i]));
    if (StopRequested()) {
      return rollBack(RESULT_CANCELLED, percent, path, std::nullopt);
    }
  }

  // Every entry is written: the staged kit is given up before the commit's
  // sync could write it out.
  archive->DiscardStagedData();
  result = transaction->Commit();
  syncMilliseconds = transaction->SyncMilliseconds();
  if (result != RESULT_OK) {
    int lastPercent = count == 0 ? 0 : static_cast<int>((count - 1) * 100 / count);
    return rollBack(result, lastPercent, targetDir, std::nullopt);
  }
  return outcome;
}

bool InstallJob::NeedsInstall(const TextString& path, FileTime entryTime) {
  PathInfo found;
  fileSystem->QueryPathInfo(path, false, &found);
  return NeedsInstall(path, found, entryTime);
}

bool InstallJob::NeedsInstall(const TextString& path, const PathInfo& found,
                              FileTime entryTime) {
  // A file that cannot be opened or whose time cannot be read is written: it
  // is kept first, so nothing is lost.
  if (found.kind == PathKind::kMissing) return true;
  PathInfo target = found;
  if (!found.isRegularFile && found.kind != PathKind::kDirectory) {
    // A link is judged by the file it leads to.
    if (fileSystem->QueryPathInfo(path, true, &target) != RESULT_OK) {
      return true;
    }
    // A pipe, socket or device is no template, and opening one to read it
    // could wait for ever.
    if (!target.isRegularFile && target.kind != PathKind::kDirectory) {
      return true;
    }
  }
  // Comparing the high 32-bit halves first, then the low ones, is exactly the
  // unsigned 64-bit comparison.
  if (entryTime > target.modified) return true;
  FileTime fileTime = 0;
  // Only a file that can be read is left as it is. Asked last: in an
  // upgrade nearly every target is older and needs no opening.
  return fileSystem->ReadModificationTime(path, &fileTime) != RESULT_OK;
}
