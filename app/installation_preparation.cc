#include "app/installation_preparation.h"

#include "base/atomic_file.h"
#include "base/disk_space.h"
#include "base/file_finder.h"
#include "base/path.h"
#include "base/process_environment.h"
#include "base/result_codes.h"
#include "base/target_dir.h"
#include "base/temp_location.h"
#include "config/template_locations.h"
#include "i18n/target_problem_text.h"
#include "install/install_file_system.h"
#include "install/install_repair.h"

namespace {

bool Exists(const TextString& path) {
  FileFinder finder;
  finder.Clear();
  return finder.FindFirst(path);
}

// Finishes what a crash or a power cut left in the template directories the
// launcher configuration names and in the default one, kit or no kit, and
// beside the launcher configuration files.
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
  // A configuration write cut short leaves its temporary beside the file.
  for (const TextString& config :
       {LauncherConfigPath(), AlternateLauncherConfigPath()}) {
    RemoveAbandonedTemporaries(config);
  }
}

// Fills the plan's location list from the launcher configuration: the
// user's file when it exists, else the alternate one.
void ReadTemplateLocations(InstallationPlan* plan) {
  plan->altConfigExists = Exists(AlternateLauncherConfigPath());
  if (Exists(LauncherConfigPath())) {
    GetTemplateDirs(&plan->templateLocations, kNormalMode);
  } else if (plan->altConfigExists) {
    GetTemplateDirs(&plan->templateLocations, kAlternateMode);
    if (!plan->templateLocations.empty()) {
      plan->locationsFromAltConfig = true;
    }
  }
}

// The key of the problem that keeps plan->templateDir from taking the
// templates (or, for root, the launcher configuration's directory from
// being written), with plan->failure filled; nothing when both can be used.
std::optional<CatalogKey> RefuseUnusableTarget(InstallationPlan* plan) {
  TargetCheck check = CheckTargetDir(plan->templateDir, 0);
  // The launcher configuration is written after the templates; root must
  // not leave it to another user either, whose launcher could no longer
  // change it.
  if (check.problem == TargetProblem::kNone) {
    const TargetCheck config = CheckTargetDir(LauncherDir(), 0);
    if (config.problem == TargetProblem::kOtherUser) check = config;
  }
  if (check.problem == TargetProblem::kNone) return std::nullopt;
  plan->failure.path = check.path.Empty() ? plan->templateDir : check.path;
  plan->failure.code = check.code;
  plan->failure.neededBytes = check.neededBytes;
  plan->failure.freeBytes = check.freeBytes;
  plan->failure.otherUser = check.problem == TargetProblem::kOtherUser;
  plan->failure.ownerUid = check.ownerUid;
  return TargetProblemKey(check.problem);
}

// The first listed location that can take the templates, else the default
// directory. Only a directory path is a candidate: a web address or a
// relative path would send the installation into the current directory.
// Another user's directory is proposed as it is, so that root's silent run
// names the directory that user's own run would use.
TextString ProposeTemplateDir(const std::vector<TextString>& locations) {
  for (const TextString& location : locations) {
    if (!IsLocationCandidate(location)) continue;
    TextString dir = location;
    NormaliseTemplateDir(&dir);
    const TargetProblem problem = CheckTargetDir(dir, 0).problem;
    if (problem == TargetProblem::kNone ||
        problem == TargetProblem::kOtherUser) {
      return dir;
    }
  }
  return DefaultTemplatesBase() + u"tmplts" + u"/";
}

std::optional<CatalogKey> Prepare(InstallationPlan* plan,
                                  FreeSpaceQuery queryFreeSpace) {
  // 0. What a crash left is finished first, kit or no kit; a dry run
  // changes nothing, not even that.
  if (!plan->jobOptions.dryRun) RepairTemplateDirs();

  // 1. The kit.
  const TextString path = LocateKit(plan->useCurrentDir);
  if (path.Empty() || !Exists(path)) {
    plan->failure.path = path;
    plan->failure.code = RESULT_NOT_FOUND;
    return IDS_ERROR_NOSOURCE;
  }
  plan->kitPath = path;

  // 2. The template directory and the launcher configuration's list.
  ReadTemplateLocations(plan);
  if (!plan->requestedDir.Empty()) {
    plan->templateDir = plan->requestedDir;
  } else {
    plan->templateDir = ProposeTemplateDir(plan->templateLocations);
  }
  NormaliseTemplateDir(&plan->templateDir);

  // 3. A directory used without asking (a silent run, or one given on the
  // command line) is refused before anything is unpacked or changed.
  if (plan->silent || !plan->requestedDir.Empty()) {
    if (std::optional<CatalogKey> error = RefuseUnusableTarget(plan)) {
      return error;
    }
  }

  // 4. The staging file holds the whole decompressed container; three times
  // the compressed size is the room it is given.
  uint64_t kitSize = 0;
  uint64_t freeBytes = 0;
  if (QueryFileSize(plan->kitPath, &kitSize) == 0 &&
      queryFreeSpace(&freeBytes) == 0 && 3 * kitSize > freeBytes) {
    GetTempDirectory(&plan->failure.path);
    plan->failure.code = RESULT_DISK_FULL;
    plan->failure.neededBytes = 3 * kitSize;
    plan->failure.freeBytes = freeBytes;
    return IDS_ERROR_NOSPACE;
  }

  // 5. The estimate above cannot know what the kit really holds: an unpack
  // that runs out of room is a space problem, not a damaged kit. Anything
  // that is not a regular file (a directory, a pipe, a device) is not a kit.
  KitDiagnosis diagnosis;
  const ResultCode unpacked =
      plan->kitArchive.Unpack(plan->kitPath, &diagnosis);
  if (unpacked != RESULT_OK) {
    plan->failure.code = unpacked;
    if (unpacked == RESULT_DISK_FULL) {
      GetTempDirectory(&plan->failure.path);
      return IDS_ERROR_NOSPACE;
    }
    plan->failure.path = plan->kitPath;
    plan->failure.kitEntryFault = EntryFaultText(diagnosis);
    return IDS_ERROR_DAMAGEDSOURCE;
  }
  // The program installs once from this unpacking.
  plan->kitArchive.SetSingleInstallation(true);
  return std::nullopt;
}

}  // namespace

std::optional<CatalogKey> PrepareInstallation(InstallationPlan* plan) {
  return PrepareInstallationWith(plan, QueryTempFreeSpace);
}

std::optional<CatalogKey> PrepareInstallationWith(
    InstallationPlan* plan, FreeSpaceQuery queryFreeSpace) {
  plan->failure = PreparationDetail();
  plan->failure.error = Prepare(plan, queryFreeSpace);
  return plan->failure.error;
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
