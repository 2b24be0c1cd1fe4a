#include "install/installation_plan.h"

#include "base/termination_signals.h"
#include "config/template_locations.h"

bool RecordTemplateDir(InstallationPlan* plan) {
  TextString location = plan->templateDir;
  const size_t length = location.Length();
  if (length > 0 &&
      (location[length - 1] == u'/' || location[length - 1] == u'\\')) {
    location.Resize(length - 1, u'\0');
  }
  std::vector<TextString>& locations = plan->templateLocations;
  locations.insert(locations.begin(), location);
  // A launcher configuration that cannot be written does not undo the
  // installation, but the run must say so: the launcher will not look there.
  plan->recordFailure.reset();
  auto save = [&](bool alternate) {
    try {
      SaveTemplateDirs(locations, alternate);
    } catch (const ConfigFileError& error) {
      if (!plan->recordFailure) plan->recordFailure = error;
    }
  };
  if (!plan->locationsFromAltConfig) save(kNormalMode);
  if (plan->altConfigExists) save(kAlternateMode);
  // A termination signal that came after the installation committed ends
  // the process only now that the installation is recorded.
  TerminationSignalCatcher::ReleaseHold();
  return !plan->recordFailure;
}
