#include "install/install_file_system.h"

#include "base/file_finder.h"
#include "base/private_dir.h"
#include "base/shell_ops.h"
#include "kit/kit_archive.h"

bool RealInstallFileSystem::IsDirectory(const TextString& path) {
  FileFinder finder;
  finder.Clear();
  return finder.FindFirst(path) &&
         finder.Attributes() == FileFinder::kDirectoryAttribute;
}

PathKind RealInstallFileSystem::QueryPathKind(const TextString& path) {
  return ::QueryPathKind(path);
}

void RealInstallFileSystem::ListDirectory(
    const TextString& dir, std::vector<DirectoryEntry>* entries) {
  entries->clear();
  FileFinder finder;
  finder.Clear();
  for (bool found = finder.FindFirst(dir + u"*"); found;
       found = finder.FindNext()) {
    TextString name = finder.Name();
    if (name.EqualsConstant(u".") || name.EqualsConstant(u"..")) continue;
    entries->push_back(
        {name, finder.Attributes() == FileFinder::kDirectoryAttribute});
  }
  finder.Close();
}

ResultCode RealInstallFileSystem::MakeDirectories(const TextString& path) {
  return ::MakeDirectories(path);
}

ResultCode RealInstallFileSystem::CreatePrivateDirectory(const TextString& path,
                                                         bool* alreadyExists) {
  return ::CreatePrivateDirectory(path, alreadyExists);
}

ResultCode RealInstallFileSystem::MovePath(const TextString& source,
                                           const TextString& destination) {
  return ::MovePath(source, destination);
}

void RealInstallFileSystem::RemoveTree(const TextString& path) {
  ::RemoveTree(path);
}

void RealInstallFileSystem::RemoveFile(const TextString& path) {
  ::RemoveFile(path);
}

ResultCode RealInstallFileSystem::ExtractEntry(KitArchive* archive,
                                               size_t index,
                                               const TextString& path) {
  return archive->ExtractEntry(index, path);
}
