#include "app/installer_app.h"

#include <cstdio>
#include <cstdlib>

#include "app/command_line.h"
#include "app/exit_status.h"
#include "app/headless_run.h"
#include "app/installation_preparation.h"
#include "app/missing_toolkit.h"
#include "app/window_loader.h"
#include "base/process_environment.h"
#include "i18n/message_catalog.h"

CInstallerApp::CInstallerApp(int argc, char** argv) : argc(argc), argv(argv) {}

int CInstallerApp::Run() {
  languageId = 0;
  const StartOptions options =
      ParseCommandLine(argc, argv, SetLocaleFromEnvironment);
  languageId = options.languageId;
  MessageCatalog::SetLanguage(languageId);
  title = MessageCatalog::GetText(IDR_MAINFRAME);
  SetEnvironmentVariable("LANGUAGE",
                         ToolkitLanguage(options.languageCode).CStr());

  // A silent run without a display never loads the window module.
  std::optional<int> windowStatus;
  if (!options.silent || DisplayNamed()) windowStatus = RunWindow(options);
  if (options.silent && !windowStatus) {
    InstallationPlan plan;
    plan.useCurrentDir = options.useCurrentDir;
    plan.silent = true;
    plan.languageCode = options.languageCode;
    return RunWithoutDisplay(&plan, PrepareInstallation, stderr);
  }
  return *windowStatus;
}

std::optional<int> CInstallerApp::RunWindow(const StartOptions& options) {
  const NarrowString languageCode = ToNarrow(options.languageCode);
  const WindowRunRequest request = {
      sizeof(WindowRunRequest), argc,         argv,
      languageId,               languageCode.CStr(),
      options.silent,           options.useCurrentDir,
      PrepareInstallation};
  const WindowModuleRun window = RunWindowModule(request);
  if (window.loaded && window.status >= 0) return window.status;
  if (options.silent) return std::nullopt;
  if (window.loaded) {
    const char* display = std::getenv("DISPLAY");
    std::fprintf(stderr, "cannot open display: %s\n",
                 display != nullptr ? display : "");
  } else {
    ReportMissingToolkit(window.loadError, stderr, RunMessageTool);
  }
  return kExitNoWindow;
}
