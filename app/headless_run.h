#ifndef APP_HEADLESS_RUN_H_
#define APP_HEADLESS_RUN_H_

#include <cstdio>
#include <optional>

#include "i18n/catalog_keys.h"
#include "install/installation_plan.h"

// Readies a plan, or names the error that ends the run;
// PrepareInstallation (app/installation_preparation.h) is the real one.
using PlanPreparation = std::optional<CatalogKey> (*)(InstallationPlan* plan);

// A silent run where no display can be opened: the same preparation, the
// same install job on its worker thread and the same launcher configuration
// update as the wizard's silent run, with the texts that would appear in its
// boxes written to `messages` instead, one line each, in the catalog's
// current language (narrowed as for the boxes):
// - a failed preparation: the text of the error it names; returns 1;
// - a failed installation: the job's final status text; returns 1 (nothing
//   of the installation is left, the job has rolled back);
// - success: the success text, a space and the template directory, after
//   the directory has been recorded in the launcher configuration; returns 0.
// `plan` carries the command line's choices (useCurrentDir, languageCode);
// it owns the unpacked kit until its kitArchive is released. Main thread;
// uses no toolkit, and returns only after the worker thread has ended.
int RunWithoutDisplay(InstallationPlan* plan, PlanPreparation prepare,
                      std::FILE* messages);

#endif  // APP_HEADLESS_RUN_H_
