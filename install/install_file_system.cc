#include "install/install_file_system.h"

#include "base/private_dir.h"
#include "kit/kit_archive.h"

ResultCode RealInstallFileSystem::QueryPathInfo(const TextString& path,
                                                bool followLinks,
                                                PathInfo* info) {
  return ::QueryPathInfo(path, followLinks, info);
}

ResultCode RealInstallFileSystem::ReadModificationTime(const TextString& path,
                                                       FileTime* time) {
  FileHandle handle = kNoFile;
  ResultCode result = FileOpen(path, ACCESS_READ, 0, DISPOSITION_OPEN, &handle,
                               ATTRIBUTE_NORMAL);
  if (result != RESULT_OK) return result;
  result = FileGetTimes(handle, nullptr, nullptr, time);
  FileClose(handle);
  return result;
}

ResultCode RealInstallFileSystem::ListDirectory(
    const TextString& dir, std::vector<DirectoryEntry>* entries) {
  return ListDirectoryEntries(dir, entries);
}

ResultCode RealInstallFileSystem::CompareContent(const TextString& first,
                                                 const TextString& second,
                                                 bool* same) {
  return CompareFileContent(first, second, same);
}

ResultCode RealInstallFileSystem::QueryAvailableBytes(const TextString& path,
                                                      uint64_t* bytes,
                                                      uint64_t* blockSize) {
  return ::QueryAvailableBytes(path, bytes, blockSize);
}

ResultCode RealInstallFileSystem::ReadWholeFile(const TextString& path,
                                                std::string* content) {
  content->clear();
  FileHandle handle = kNoFile;
  ResultCode result = FileOpen(path, ACCESS_READ, 0, DISPOSITION_OPEN, &handle,
                               ATTRIBUTE_NORMAL);
  if (result != RESULT_OK) return result;
  char buffer[65536];
  for (;;) {
    uint32_t got = 0;
    result = FileRead(handle, buffer, sizeof(buffer), &got);
    if (result != RESULT_OK || got == 0) break;
    content->append(buffer, got);
  }
  FileClose(handle);
  return result;
}

ResultCode RealInstallFileSystem::TryLockDirectory(const TextString& path,
                                                   DirectoryLock* lock,
                                                   bool* busy) {
  return lock->TryLock(path, busy);
}

ResultCode RealInstallFileSystem::MakeDirectory(const TextString& path) {
  return ::MakeDirectory(path);
}

ResultCode RealInstallFileSystem::CreatePrivateDirectory(const TextString& path,
                                                         bool* alreadyExists) {
  return ::CreatePrivateDirectory(path, alreadyExists);
}

ResultCode RealInstallFileSystem::LinkPath(const TextString& existing,
                                           const TextString& link) {
  return ::LinkPath(existing, link);
}

ResultCode RealInstallFileSystem::CopyFile(const TextString& source,
                                           const TextString& destination) {
  return CopyFileFlushed(source, destination);
}

ResultCode RealInstallFileSystem::RenamePath(const TextString& source,
                                             const TextString& destination) {
  return ::RenamePath(source, destination);
}

ResultCode RealInstallFileSystem::CopyMetadata(const TextString& source,
                                               const TextString& destination) {
  return CopyFileMetadata(source, destination);
}

ResultCode RealInstallFileSystem::RemoveFile(const TextString& path) {
  return UnlinkPath(path);
}

ResultCode RealInstallFileSystem::RemoveDirectory(const TextString& path) {
  return ::RemoveDirectory(path);
}

ResultCode RealInstallFileSystem::RemoveTree(const TextString& path) {
  return RemoveTreeDirect(path);
}

ResultCode RealInstallFileSystem::ExtractEntry(KitArchive* archive,
                                               size_t index,
                                               const TextString& path) {
  return archive->ExtractEntryToNewFile(index, path);
}

ResultCode RealInstallFileSystem::OpenJournal(const TextString& path,
                                              bool create, FileHandle* handle) {
  return OpenAppendFile(path, create, handle);
}

ResultCode RealInstallFileSystem::AppendJournal(FileHandle handle,
                                                const NarrowString& bytes) {
  uint32_t written = 0;
  return FileWrite(handle, bytes.CStr(), static_cast<uint32_t>(bytes.Length()),
                   &written);
}

ResultCode RealInstallFileSystem::SyncJournal(FileHandle handle) {
  return SyncFileData(handle);
}

void RealInstallFileSystem::CloseJournal(FileHandle handle) {
  FileClose(handle);
}

ResultCode RealInstallFileSystem::SyncFileSystem(const TextString& path) {
  return SyncFileSystemOf(path);
}

ResultCode RealInstallFileSystem::SyncDirectory(const TextString& path) {
  return SyncPath(path);
}
