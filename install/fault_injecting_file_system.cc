#include "install/fault_injecting_file_system.h"

FaultInjectingFileSystem::FaultInjectingFileSystem(InstallFileSystem* fs)
    : real(fs) {}

void FaultInjectingFileSystem::FailAt(int position, ResultCode code) {
  faults.push_back({position, code});
}

ResultCode FaultInjectingFileSystem::Next(const std::string& line) {
  changes.push_back(line);
  int position = ChangeCount();
  for (const Fault& fault : faults) {
    if (fault.position == position) {
      failed.emplace_back(line, fault.code);
      changes.back() += " [failed]";
      return fault.code;
    }
  }
  for (const auto& earlier : failed) {
    if (earlier.first == line) {
      changes.back() += " [failed again]";
      return earlier.second;
    }
  }
  return RESULT_OK;
}

bool FaultInjectingFileSystem::IsDirectory(const TextString& path) {
  return real->IsDirectory(path);
}

PathKind FaultInjectingFileSystem::QueryPathKind(const TextString& path) {
  return real->QueryPathKind(path);
}

void FaultInjectingFileSystem::ListDirectory(
    const TextString& dir, std::vector<DirectoryEntry>* entries) {
  real->ListDirectory(dir, entries);
}

ResultCode FaultInjectingFileSystem::MakeDirectories(const TextString& path) {
  ResultCode fault = Next("mkdir " + std::string(ToNarrow(path).CStr()));
  return fault != RESULT_OK ? fault : real->MakeDirectories(path);
}

ResultCode FaultInjectingFileSystem::CreatePrivateDirectory(
    const TextString& path, bool* alreadyExists) {
  ResultCode fault = Next("private " + std::string(ToNarrow(path).CStr()));
  if (fault == RESULT_OK)
    return real->CreatePrivateDirectory(path, alreadyExists);
  *alreadyExists = false;
  return fault;
}

ResultCode FaultInjectingFileSystem::MovePath(const TextString& source,
                                              const TextString& destination) {
  ++moves;
  ResultCode fault = Next("move " + std::string(ToNarrow(source).CStr()) +
                          " -> " + ToNarrow(destination).CStr());
  return fault != RESULT_OK ? fault : real->MovePath(source, destination);
}

void FaultInjectingFileSystem::RemoveTree(const TextString& path) {
  real->RemoveTree(path);
}

void FaultInjectingFileSystem::RemoveFile(const TextString& path) {
  real->RemoveFile(path);
}

ResultCode FaultInjectingFileSystem::ExtractEntry(KitArchive* archive,
                                                  size_t index,
                                                  const TextString& path) {
  ++extracts;
  ResultCode fault =
      Next("extract " + std::to_string(index) + " -> " + ToNarrow(path).CStr());
  return fault != RESULT_OK ? fault : real->ExtractEntry(archive, index, path);
}
