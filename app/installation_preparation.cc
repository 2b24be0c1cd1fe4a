#include "app/installation_preparation.h"

#include "base/disk_space.h"
#include "base/file_finder.h"
#include "base/path.h"
#include "base/process_environment.h"
#include "base/result_codes.h"
#include "base/shell_ops.h"
#include "base/temp_location.h"
#include "config/template_locations.h"
#include "install/install_file_system.h"
#include "install/install_repair.h"

namespace {

bool Exists(const TextString& path) {
  FileFinder finder;
  finder.Clear();
  return finder.FindFirst(path);
}

// Finishes what a crash or a power cut left in the template directories the
// launcher configuration names and in the default one, kit or no kit.
void RepairTemplateDirs() {
  std::vector<TextString> dirs;
  GetTemplateDirs(&dirs, kNormalMode);
  GetTemplateDirs(&dirs, kAlternateMode);
  dirs.push_back(DefaultTemplatesBase() + u"tmplts" + u"/");
  std::vector<TextString> candidates;
  for (TextString dir : dirs) {
    if (!IsLocationCandidate(dir)) continue;
    NormaliseTemplateDir(&dir);
    candidates.push_back(dir);
  }
  RealInstallFileSystem fileSystem;
  ReportInstallLeftovers(RepairAbandonedInstallations(&fileSystem, candidates));
}

}  // namespace

std::optional<CatalogKey> PrepareInstallation(InstallationPlan* plan) {
  return PrepareInstallationWith(plan, QueryTempFreeSpace);
}

std::optional<CatalogKey> PrepareInstallationWith(
    InstallationPlan* plan, FreeSpaceQuery queryFreeSpace) {
  RepairTemplateDirs();
  const TextString path = LocateKit(plan->useCurrentDir);
  if (path.Empty() || !Exists(path)) return IDS_ERROR_NOSOURCE;
  plan->kitPath = path;

  plan->altConfigExists = Exists(AlternateLauncherConfigPath());
  if (Exists(LauncherConfigPath())) {
    GetTemplateDirs(&plan->templateLocations, kNormalMode);
  } else if (plan->altConfigExists) {
    GetTemplateDirs(&plan->templateLocations, kAlternateMode);
    if (!plan->templateLocations.empty()) {
      plan->locationsFromAltConfig = true;
    }
  }
  // Only a directory path is probed: a web address or a relative path would
  // send the probe, and the installation, into the current directory.
  for (const TextString& location : plan->templateLocations) {
    if (!IsLocationCandidate(location)) continue;
    TextString dir = location;
    NormaliseTemplateDir(&dir);
    if (CanCreateFileIn(dir)) {
      plan->templateDir = dir;
      break;
    }
  }
  if (plan->templateDir.Empty()) {
    plan->templateDir = DefaultTemplatesBase() + u"tmplts" + u"/";
  }
  NormaliseTemplateDir(&plan->templateDir);

  // The staging file holds the whole decompressed container; three times
  // the compressed size is the room it is given.
  uint64_t kitSize = 0;
  uint64_t freeBytes = 0;
  if (QueryFileSize(plan->kitPath, &kitSize) == 0 &&
      queryFreeSpace(&freeBytes) == 0 && 3 * kitSize > freeBytes) {
    return IDS_ERROR_NOSPACE;
  }

  // The estimate above cannot know what the kit really holds: an unpack that
  // runs out of room is a space problem, not a damaged kit. Anything that is
  // not a regular file (a directory, a pipe, a device) is not a kit.
  const ResultCode unpacked = plan->kitArchive.Unpack(plan->kitPath);
  if (unpacked == RESULT_DISK_FULL) return IDS_ERROR_NOSPACE;
  if (unpacked != RESULT_OK) {
    return IDS_ERROR_DAMAGEDSOURCE;
  }
  // The program installs once from this unpacking.
  plan->kitArchive.SetSingleInstallation(true);
  return std::nullopt;
}

TextString LocateKit(bool useCurrentDir) {
  TextString directory;
  if (useCurrentDir) {
    NarrowString workingDir;
    if (!GetWorkingDirectory(&workingDir)) return TextString();
    directory = FromNarrow(workingDir);
  } else {
    NarrowString program;
    if (!ReadExecutablePath(&program) ||
        !ParentDirectory(FromNarrow(program), &directory)) {
      return TextString();
    }
  }
  return JoinPath(directory, FromNarrow(NarrowString(kKitFileName)));
}

int QueryFileSize(const TextString& path, uint64_t* size) {
  if (size == nullptr) return 1;
  return QueryPathSize(ToNarrow(path), size) ? 0 : 1;
}

int QueryTempFreeSpace(uint64_t* bytes) {
  if (bytes == nullptr) return RESULT_BAD_PARAMETER;
  *bytes = 0;
  TextString directory;
  GetTempDirectory(&directory);
  // An unqueryable file system counts as full: any kit is then refused.
  QueryFreeBytes(ToNarrow(directory), bytes);
  return 0;
}

bool CanCreateFileIn(const TextString& location) {
  FileFinder finder;
  finder.Clear();
  if (!finder.FindFirst(location) ||
      finder.Attributes() != FileFinder::kDirectoryAttribute) {
    return true;
  }
  finder.Close();
  TextString probe;
  if (CreateTempFile(location, TextString(u"Ozr"), &probe) != RESULT_OK) {
    return false;
  }
  RemoveFile(probe);
  return true;
}
