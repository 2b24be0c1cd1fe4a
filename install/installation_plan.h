// InstallationPlan: what one run installs and where, filled before the
// installation starts and read by whatever drives it (the wizard, or the
// silent run without a display). Free of the toolkit.
#ifndef INSTALL_INSTALLATION_PLAN_H_
#define INSTALL_INSTALLATION_PLAN_H_

#include <vector>

#include "base/text_string.h"
#include "kit/kit_archive.h"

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
