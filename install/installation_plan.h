// InstallationPlan: what one run installs and where, filled before the
// installation starts and read by whatever drives it (the wizard, or the
// silent run without a display). Free of the toolkit.
#ifndef INSTALL_INSTALLATION_PLAN_H_
#define INSTALL_INSTALLATION_PLAN_H_

#include <cstdint>
#include <optional>
#include <vector>

#include "base/result_codes.h"
#include "base/text_string.h"
#include "i18n/catalog_keys.h"
#include "install/install_observer.h"
#include "kit/kit_archive.h"

// What a failed preparation concerned, for the line that a silent run
// writes after the error's text.
struct PreparationDetail {
  // The error that ended the preparation; nothing while none did.
  std::optional<CatalogKey> error;
  // The kit that was looked for or read, the temporary location, or the
  // template directory (or the level of it that refused).
  TextString path;
  // The system's reason, RESULT_OK where none applies.
  ResultCode code = RESULT_OK;
  // For a kit refused for its entries' names or data: which entries and
  // why (EntryFaultText); empty otherwise.
  TextString kitEntryFault;
  // For too little space: what was needed and what is free.
  uint64_t neededBytes = 0;
  uint64_t freeBytes = 0;
  // The template directory belongs to `ownerUid`, not to root, who runs
  // this installation.
  bool otherUser = false;
  uint32_t ownerUid = 0;
};

// Owns the unpacked kit (and with it the staging file) for the whole run;
// not copyable. Main thread only, except that the install worker reads
// `kitArchive` while a job runs.
struct InstallationPlan {
  InstallationPlan() = default;
  InstallationPlan(const InstallationPlan&) = delete;
  InstallationPlan& operator=(const InstallationPlan&) = delete;

  // From the command line.
  // The kit is looked for in the current directory instead of beside the
  // program.
  bool useCurrentDir = false;
  // The installation starts at once, without waiting on the wizard's pages.
  bool silent = false;
  // The two-letter code of the chosen language; the kit's per-language
  // records are looked up with it.
  TextString languageCode;
  // The template directory given with -D, absolute (ResolveTargetDir);
  // empty when none was given. It replaces the launcher configuration's
  // proposal, and a directory that cannot take the templates ends the
  // preparation.
  TextString requestedDir;
  // How the installation's job runs: the watcher of its decisions (the
  // summary and the log). Whoever starts the job submits it with these.
  JobOptions jobOptions;

  // Filled by the preparation.
  // Full path of the kit file.
  TextString kitPath;
  // Whether the alternate launcher file exists; it is then written as well
  // after a successful installation.
  bool altConfigExists = false;
  // The location list came from the alternate launcher file (and is not
  // empty); the user's launcher file is then not written.
  bool locationsFromAltConfig = false;
  // The template directories listed by the launcher configuration.
  std::vector<TextString> templateLocations;
  // The target of the installation: the proposal of the preparation until
  // the user (or the silent run) settles it; may be empty.
  TextString templateDir;
  KitArchive kitArchive;
  // Filled by a failed preparation.
  PreparationDetail failure;
};

// After a successful installation: puts `templateDir`, less one final slash
// or backslash, at the front of plan->templateLocations and writes the list
// to the user's launcher file (unless the list came from the alternate one)
// and then, when it exists, to the alternate launcher file. A file that
// cannot be written is ignored and skips the writes after it; the list in
// the plan keeps the new front entry either way. Then, when the job held a
// termination signal that came after its commit, the process ends by that
// signal (TerminationSignalCatcher::ReleaseHold) and this does not return.
void RecordTemplateDir(InstallationPlan* plan);

#endif  // INSTALL_INSTALLATION_PLAN_H_
