#include "install/install_job.h"

#include <chrono>
#include <thread>

#include "base/path_status.h"
#include "i18n/message_catalog.h"
#include "install/install_file_system.h"
#include "install/progress_channel.h"
#include "kit/kit_archive.h"

namespace {

// Whether the slash-separated `name` has a ".." component, which would lead
// outside the target directory.
bool HasParentComponent(const TextString& name) {
  size_t start = 0;
  size_t length = name.Length();
  while (start <= length) {
    size_t end = start;
    while (end < length && name[end] != u'/') ++end;
    if (end - start == 2 && name[start] == u'.' && name[start + 1] == u'.') {
      return true;
    }
    start = end + 1;
  }
  return false;
}

// A unit that the locale cannot encode would end the name's narrow form early,
// so the file would be written under another, shorter name.
bool IsRepresentable(const TextString& name) {
  return FromNarrow(ToNarrow(name)) == name;
}

}  // namespace

InstallJob::InstallJob(InstallFileSystem* fs, int pause)
    : fileSystem(fs),
      pauseMilliseconds(pause),
      transactions(fs),
      channel(nullptr) {}

ResultCode InstallJob::Run(ProgressChannel* progressChannel) {
  channel = progressChannel;
  KitArchive* archive = nullptr;
  TextString targetDir;
  channel->GetJob(&archive, &targetDir);

  ResultCode result = transactions.BeginTransaction(targetDir);
  if (result != RESULT_OK) return Fail(result, 0);
  if (archive == nullptr) return Fail(RESULT_BAD_PARAMETER, 0);

  size_t count = archive->EntryCount();
  for (size_t i = 0; i < count; ++i) {
    const KitEntry& entry = archive->Entry(i);
    TextString name = entry.name;
    name.ReplaceAll(u"\\", u"/");
    TextString path = targetDir + name;
    int percent = static_cast<int>(i * 100 / count);
    channel->PostStatus(RESULT_OK, path, percent);
    if (channel->IsCancelRequested()) return Fail(RESULT_CANCELLED, percent);

    if (HasParentComponent(name) || !IsRepresentable(name)) {
      return Fail(RESULT_BAD_DATA, percent);
    }
    // Writing over a directory would first move it, with everything in it,
    // into the backup tree, from which the commit deletes it. Opening a
    // directory for writing fails with RESULT_BAD_PARAMETER, so the job fails
    // with that, before touching anything.
    PathKind kind = fileSystem->QueryPathKind(path);
    if (path.Empty() || path[path.Length() - 1] == u'/' ||
        kind == PathKind::kDirectory) {
      return Fail(RESULT_BAD_PARAMETER, percent);
    }
    if (!NeedsInstall(path, entry.time)) continue;

    // Where nothing exists there is nothing to back up: the backup would
    // only create directories in the backup tree, at a utility start each,
    // and then find nothing to move.
    bool isNew = kind == PathKind::kMissing;
    if (!isNew) {
      // The target exists, so a backup that moved nothing (2 or 3) failed:
      // writing over the file then would leave no copy to put back.
      result = transactions.BackupFile(path);
      if (result != RESULT_OK) return Fail(result, percent);
    }

    ptrdiff_t slash = path.Length();
    while (slash > 0 && path[slash - 1] != u'/') --slash;
    TextString dir(path.CStr(), slash > 0 ? slash - 1 : 0);
    if (slash > 0) {
      result = transactions.CreateDirectoryRecorded(dir);
      if (result != RESULT_OK) return Fail(result, percent);
    }
    // A new file inside a directory this transaction created goes with that
    // directory; one in a directory that existed before must be removed on
    // its own. Recorded before writing, as a failed write may leave a part.
    if (isNew && !transactions.IsCreatedDirectory(dir)) {
      transactions.RecordFileToDelete(path);
    }

    result = fileSystem->ExtractEntry(archive, i, path);
    if (result != RESULT_OK) return Fail(result, percent);
    if (channel->IsCancelRequested()) return Fail(RESULT_CANCELLED, percent);
  }

  transactions.CommitTransaction();
  channel->PostStatus(RESULT_OK, MessageCatalog::GetText(IDS_INSTALL_FINISH),
                      100);
  std::this_thread::sleep_for(std::chrono::milliseconds(pauseMilliseconds));
  return RESULT_OK;
}

bool InstallJob::NeedsInstall(const TextString& path, FileTime entryTime) {
  FileHandle handle = kNoFile;
  if (FileOpen(path, ACCESS_READ, 0, DISPOSITION_OPEN, &handle,
               ATTRIBUTE_NORMAL) != RESULT_OK) {
    return true;
  }
  FileTime fileTime = 0;
  ResultCode result = FileGetTimes(handle, nullptr, nullptr, &fileTime);
  FileClose(handle);
  // A file whose time cannot be read is written: it is backed up first, so
  // nothing is lost.
  if (result != RESULT_OK) return true;
  // Comparing the high 32-bit halves first, then the low ones, is exactly the
  // unsigned 64-bit comparison.
  return entryTime > fileTime;
}

ResultCode InstallJob::Fail(ResultCode code, int percent) {
  transactions.RollbackTransaction(code);
  const CatalogKey key =
      code == RESULT_CANCELLED ? IDS_CANCEL_FINISH : IDS_INSTALL_ERROR;
  channel->PostStatus(code, MessageCatalog::GetText(key), percent);
  return code;
}
