#include "app/installer_app.h"

#include "app/command_line.h"
#include "app/installation_preparation.h"
#include "base/process_environment.h"
#include "i18n/message_catalog.h"
#include "ui/installer_dlg.h"

CInstallerApp::CInstallerApp(int argc, char** argv) : argc(argc), argv(argv) {}

void CInstallerApp::Run() {
  languageId = 0;
  const StartOptions options =
      ParseCommandLine(argc, argv, SetLocaleFromEnvironment);
  languageId = options.languageId;
  MessageCatalog::SetLanguage(languageId);
  title = MessageCatalog::GetText(IDR_MAINFRAME);
  SetEnvironmentVariable("LANGUAGE",
                         ToolkitLanguage(options.languageCode).CStr());

  CInstallerDlg controller;
  controller.Init(argc, argv, options.silent, ToNarrow(title),
                  options.languageCode, options.useCurrentDir);
  controller.Run(PrepareInstallation);
}
