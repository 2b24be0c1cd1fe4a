#include "app/installer_app.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <vector>

#include "app/command_line.h"
#include "app/headless_run.h"
#include "app/installation_preparation.h"
#include "base/process_environment.h"
#include "i18n/message_catalog.h"
#include "ui/installer_dlg.h"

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

  if (options.silent && !CanOpenDisplay()) {
    InstallationPlan plan;
    plan.useCurrentDir = options.useCurrentDir;
    plan.silent = true;
    plan.languageCode = options.languageCode;
    return RunWithoutDisplay(&plan, PrepareInstallation, stderr);
  }

  CInstallerDlg controller;
  controller.Init(argc, argv, options.silent, ToNarrow(title),
                  options.languageCode, options.useCurrentDir);
  controller.Run(PrepareInstallation);
  return 0;
}

bool CInstallerApp::CanOpenDisplay() {
  // The toolkit takes its own options out of the vector it is given; the
  // controller's initialisation later sees them all again.
  int count = argc;
  std::vector<char*> arguments(argv, argv + argc);
  arguments.push_back(nullptr);
  char** vector = arguments.data();
  return gtk_init_check(&count, &vector);
}
