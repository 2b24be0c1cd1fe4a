/*
 * Carries out the engine's file operations on the real disk by one of two routes. Inside compares
 * a path with the confined directory: a path below it goes to `confined` as a relative name,
 * another goes to the path-based calls of the foundation or the archive. Operations on two paths
 * take the confined route only if both lie inside. Confine sets up the shared state, `confined`
 * and `confinedPath`, and Unconfine drops it, so the same path can take a different route before
 * and after. The journal's route is chosen once, in OpenJournal; later journal calls use the
 * handle.
 */
#include "install/install_file_system.h"

#include <algorithm>

#include "base/private_dir.h"
#include "base/scoped_file.h"
#include "install/install_transaction.h"
#include "kit/kit_archive.h"

ResultCode RealInstallFileSystem::Confine(const TextString& dir, int dirFd) {
  // Drops an earlier confinement first. The new path is recorded only once Attach has succeeded,
  // so after a failure confinedPath stays empty.
  Unconfine();
  // The backup directories are the engine's own: never reached through a
  // link, not even the user's.
  const NarrowString prefix = ToNarrow(TextString(kBackupDirPrefix));
  // Built with the length and handed over before Attach, so the rule is in place before the first
  // path is looked up through the directory.
  confined.NeverFollow(std::string(prefix.CStr(), prefix.Length()));
  ResultCode result = confined.Attach(dirFd);
  if (result == RESULT_OK) confinedPath = dir;
  return result;
}

// The directory and its path belong together and are dropped together. Confine calls this even
// when nothing is attached yet.
void RealInstallFileSystem::Unconfine() {
  confined.Release();
  confinedPath = TextString();
}

// confinedPath is kept, because the forked process goes on working below the same directory.
void RealInstallFileSystem::AfterDetach() {
  confined.ForgetOpenedDescriptors();
}

// Compares text only and resolves no links, ".." or doubled slashes. With confinedPath "/t/app/"
// (7 characters), "/t/app/x/y" gives "x/y", and both "/t/app" and "/t/app/" give "". "/t/apple/z"
// is outside, as its seventh character is not the slash; this is why the directory must be given
// with its final slash. When the answer is false, *relative is left as it was.
bool RealInstallFileSystem::Inside(const TextString& path,
                                   TextString* relative) const {
  // Needed before the comparison: an empty confinedPath would be a prefix of every path.
  if (!confined.Attached()) return false;
  const size_t length = confinedPath.Length();
  // The directory itself, written without its slash.
  if (path.Length() + 1 == length &&
      std::equal(path.CStr(), path.CStr() + path.Length(),
                 confinedPath.CStr())) {
    *relative = TextString();
    return true;
  }
  // The length is tested first because std::equal reads `length` characters of `path`.
  if (path.Length() < length ||
      !std::equal(confinedPath.CStr(), confinedPath.CStr() + length,
                  path.CStr())) {
    return false;
  }
  *relative = TextString(path.CStr() + length, path.Length() - length);
  return true;
}

ResultCode RealInstallFileSystem::QueryPathInfo(const TextString& path,
                                                bool followLinks,
                                                PathInfo* info) {
  TextString relative;
  if (Inside(path, &relative)) {
    return confined.Query(relative, followLinks, info);
  }
  // The leading :: picks the free function; without it the name would mean this method, which
  // would call itself.
  return ::QueryPathInfo(path, followLinks, info);
}

ResultCode RealInstallFileSystem::ReadModificationTime(const TextString& path,
                                                       FileTime* time) {
  TextString relative;
  if (!Inside(path, &relative)) {
    ScopedFile file;
    ResultCode result = FileOpen(path, ACCESS_READ, 0, DISPOSITION_OPEN,
                                 file.Receive(), ATTRIBUTE_NORMAL);
    if (result != RESULT_OK) return result;
    // Only the last of the three times is wanted, the modification time.
    return FileGetTimes(file.Get(), nullptr, nullptr, time);
  }
  return confined.ReadModificationTime(relative, time);
}

ResultCode RealInstallFileSystem::ListDirectory(
    const TextString& dir, std::vector<DirectoryEntry>* entries) {
  TextString relative;
  if (Inside(dir, &relative)) return confined.List(relative, entries);
  return ListDirectoryEntries(dir, entries);
}

ResultCode RealInstallFileSystem::CompareContent(const TextString& first,
                                                 const TextString& second,
                                                 bool* same) {
  TextString firstRelative;
  TextString secondRelative;
  if (!Inside(first, &firstRelative) || !Inside(second, &secondRelative)) {
    return CompareFileContent(first, second, same);
  }
  *same = false;
  // *same is already false here, so a failure to open either file still leaves the caller a
  // defined answer.
  ScopedFile files[2];
  ResultCode result =
      confined.OpenRegular(firstRelative, files[0].Receive(), nullptr);
  if (result == RESULT_OK) {
    result = confined.OpenRegular(secondRelative, files[1].Receive(), nullptr);
  }
  if (result != RESULT_OK) return result;
  return CompareOpenFiles(files[0].Get(), files[1].Get(), same);
}

ResultCode RealInstallFileSystem::QueryAvailableBytes(const TextString& path,
                                                      uint64_t* bytes,
                                                      uint64_t* blockSize) {
  TextString relative;
  if (Inside(path, &relative)) {
    return confined.AvailableBytes(relative, bytes, blockSize);
  }
  return ::QueryAvailableBytes(path, bytes, blockSize);
}

ResultCode RealInstallFileSystem::ReadWholeFile(const TextString& path,
                                                uint64_t maxBytes,
                                                std::string* content) {
  // Cleared before anything can fail, so the caller never takes an earlier content for this
  // file's.
  content->clear();
  TextString relative;
  ScopedFile file;
  ResultCode result = Inside(path, &relative)
                          ? confined.OpenRegular(relative, file.Receive(),
                                                 nullptr)
                          : OpenRegularNoFollow(path, file.Receive());
  if (result != RESULT_OK) return result;
  // Both routes end here with an open handle, so a change of the name after the opening does not
  // change which file is read.
  return ReadPrivateFile(file.Get(), maxBytes, content);
}

ResultCode RealInstallFileSystem::TryLockDirectory(const TextString& path,
                                                   DirectoryLock* lock,
                                                   bool* busy) {
  // Goes by the full path even while confined; the lock lives in the caller's object.
  return lock->TryLock(path, busy);
}

ResultCode RealInstallFileSystem::MakeDirectory(const TextString& path) {
  TextString relative;
  if (Inside(path, &relative)) return confined.MakeDirectory(relative);
  return ::MakeDirectory(path);
}

ResultCode RealInstallFileSystem::CreatePrivateDirectory(const TextString& path,
                                                         bool* alreadyExists) {
  TextString relative;
  if (Inside(path, &relative)) {
    return confined.MakePrivateDirectory(relative, alreadyExists);
  }
  return ::CreatePrivateDirectory(path, alreadyExists);
}

ResultCode RealInstallFileSystem::LinkPath(const TextString& existing,
                                           const TextString& link) {
  TextString from;
  TextString to;
  if (Inside(existing, &from) && Inside(link, &to)) {
    return confined.Link(from, to);
  }
  return ::LinkPath(existing, link);
}

ResultCode RealInstallFileSystem::CopyFile(const TextString& source,
                                           const TextString& destination) {
  TextString from;
  TextString to;
  if (!Inside(source, &from) || !Inside(destination, &to)) {
    return CopyFileFlushed(source, destination);
  }
  ScopedFile in;
  ResultCode result = confined.OpenRegular(from, in.Receive(), nullptr);
  // Only the source's open has this code translated: here a source that is not a regular file
  // gives RESULT_BAD_PARAMETER, while CopyMetadata returns the code as it came.
  if (result == RESULT_BAD_FILE_TYPE) return RESULT_BAD_PARAMETER;
  if (result != RESULT_OK) return result;
  ScopedFile out;
  result = confined.CreateFile(to, out.Receive());
  // Returns without the Unlink below: this call has made no file, and the name may belong to one
  // that was there before.
  if (result != RESULT_OK) return result;
  result = CopyOpenFileFlushed(in.Get(), out.Get());
  // The close counts as part of the copy, since a write error may show up only then.
  if (result == RESULT_OK) result = out.Close();
  // Removes the partial copy, so that the destination is complete or absent. If the copying fails
  // with RESULT_DISK_FULL, the close above was skipped, so the file is closed here and then
  // unlinked. The results of both calls are dropped and the caller gets RESULT_DISK_FULL, the
  // first failure.
  if (result != RESULT_OK) {
    out.Close();
    confined.Unlink(to);
  }
  return result;
}

ResultCode RealInstallFileSystem::RenamePath(const TextString& source,
                                             const TextString& destination) {
  TextString from;
  TextString to;
  if (Inside(source, &from) && Inside(destination, &to)) {
    return confined.Rename(from, to);
  }
  return ::RenamePath(source, destination);
}

ResultCode RealInstallFileSystem::CopyMetadata(const TextString& source,
                                               const TextString& destination) {
  TextString from;
  TextString to;
  if (!Inside(source, &from) || !Inside(destination, &to)) {
    return CopyFileMetadata(source, destination);
  }
  // Both files are opened before anything is copied, so a failure to open either leaves the
  // destination as it was.
  ScopedFile in;
  ResultCode result = confined.OpenRegular(from, in.Receive(), nullptr);
  if (result != RESULT_OK) return result;
  ScopedFile out;
  result = confined.OpenRegular(to, out.Receive(), nullptr);
  if (result != RESULT_OK) return result;
  return CopyFileMetadataOpen(in.Get(), out.Get());
}

ResultCode RealInstallFileSystem::RemoveFile(const TextString& path) {
  TextString relative;
  if (Inside(path, &relative)) return confined.Unlink(relative);
  return UnlinkPath(path);
}

// Unlike the other operations on one path, this one sends the empty relative path down the outside
// route. With "/t/app/" confined, "/t/app/x" is removed as "x", but "/t/app" by its full path: a
// directory is removed by its name in its parent, which lies outside the confinement.
ResultCode RealInstallFileSystem::RemoveDirectory(const TextString& path) {
  TextString relative;
  // The template directory itself, made by this run, goes by the path it
  // was made by, as its parents do.
  if (Inside(path, &relative) && !relative.Empty()) {
    return confined.RemoveDirectory(relative);
  }
  return ::RemoveDirectory(path);
}

ResultCode RealInstallFileSystem::RemoveTree(const TextString& path) {
  TextString relative;
  if (Inside(path, &relative)) return confined.RemoveTree(relative);
  return RemoveTreeDirect(path);
}

ResultCode RealInstallFileSystem::ExtractEntry(KitArchive* archive,
                                               size_t index,
                                               const TextString& path) {
  TextString relative;
  if (!Inside(path, &relative)) {
    return archive->ExtractEntryToNewFile(index, path);
  }
  ScopedFile out;
  ResultCode result = confined.CreateFile(relative, out.Receive());
  if (result != RESULT_OK) return result;
  result = archive->ExtractEntryInto(index, out.Get());
  // Closed by hand to learn the result. An extraction failure takes precedence over a close
  // failure. Unlike CopyFile, nothing is unlinked here, so cleaning up a partial file is left to
  // the caller.
  ResultCode closed = out.Close();
  return result != RESULT_OK ? result : closed;
}

ResultCode RealInstallFileSystem::OpenJournal(const TextString& path,
                                              bool create, FileHandle* handle) {
  TextString relative;
  if (Inside(path, &relative)) {
    return confined.OpenAppend(relative, create, handle);
  }
  // On either route the handle is handed out bare, with no ScopedFile to close it.
  return OpenAppendFile(path, create, handle);
}

ResultCode RealInstallFileSystem::AppendJournal(FileHandle handle,
                                                const NarrowString& bytes) {
  uint32_t written = 0;
  ResultCode result =
      FileWrite(handle, bytes.CStr(), static_cast<uint32_t>(bytes.Length()),
                &written);
  // A short write is not reported by FileWrite's result, so the count is checked: 25 of 40 bytes
  // written gives RESULT_DISK_FULL. Those 25 bytes stay in the journal; a caller who wants them
  // gone needs the length from before the append for TruncateJournal.
  if (result == RESULT_OK && written != bytes.Length()) {
    result = RESULT_DISK_FULL;
  }
  return result;
}

// AppendJournal does not call this, so several records can share one sync, and a record must not
// be relied on as durable until this has succeeded.
ResultCode RealInstallFileSystem::SyncJournal(FileHandle handle) {
  return SyncFileData(handle);
}

ResultCode RealInstallFileSystem::JournalLength(FileHandle handle,
                                                uint64_t* length) {
  return QueryFileSize(handle, length);
}

ResultCode RealInstallFileSystem::TruncateJournal(FileHandle handle,
                                                  uint64_t length) {
  return TruncateFileAt(handle, length);
}

// Reports nothing to the caller, so whether the records reached the disk has to be learned from
// SyncJournal before this.
void RealInstallFileSystem::CloseJournal(FileHandle handle) {
  FileClose(handle);
}

ResultCode RealInstallFileSystem::SyncFileSystem(const TextString& path) {
  TextString relative;
  if (Inside(path, &relative)) return confined.SyncFileSystem(relative);
  return SyncFileSystemOf(path);
}

ResultCode RealInstallFileSystem::SyncDirectory(const TextString& path) {
  TextString relative;
  // The relative path may be "" here, which stands for the confined directory itself.
  if (Inside(path, &relative)) return confined.SyncDirectory(relative);
  return SyncPath(path);
}
