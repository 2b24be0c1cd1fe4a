#include "app/installer_app.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <vector>

#include "app/command_line.h"
#include "app/exit_status.h"
#include "app/headless_run.h"
#include "app/installation_preparation.h"
#include "base/process_environment.h"
#include "base/result_text.h"
#include "base/target_dir.h"
#include "config/template_locations.h"
#include "i18n/message_catalog.h"
#include "ui/installer_dlg.h"

namespace {

// The command that runs this installation again, silently, for the message
// that tells root to run it as the directory's owner.
NarrowString ProgramCommand(const char* program, const StartOptions& options,
                            const TextString& requestedDir) {
  NarrowString command = NarrowString(program) +
                         NarrowString(options.useCurrentDir ? " usecwd -S"
                                                            : " -S");
  if (!requestedDir.Empty()) {
    command = command + NarrowString(" -D") + ToNarrow(requestedDir);
  }
  return command;
}

}  // namespace

CInstallerApp::CInstallerApp(int argc, char** argv) : argc(argc), argv(argv) {}

int CInstallerApp::Run() {
  languageId = 0;
  const StartOptions options =
      ParseCommandLine(argc, argv, SetLocaleFromEnvironment);
  // Answers that need neither the toolkit nor the kit.
  if (options.showHelp) {
    std::fputs(UsageText(), stdout);
    return kExitSuccess;
  }
  if (options.showVersion) {
    std::printf("setup %s\n", SETUP_VERSION);
    return kExitSuccess;
  }
  InstallationPlan plan;
  RunLog log;
  if (const int status = ReadDeploymentOptions(options, &plan, &log)) {
    return status;
  }
  languageId = options.languageId;
  MessageCatalog::SetLanguage(languageId);
  title = MessageCatalog::GetText(IDR_MAINFRAME);
  SetEnvironmentVariable("LANGUAGE",
                         ToolkitLanguage(options.languageCode).CStr());

  HeadlessReporting reporting;
  reporting.log = &log;
  reporting.dryRun = options.dryRun;
  reporting.program = ProgramCommand(argv[0], options, plan.requestedDir);
  // A dry run only lists; it needs no window.
  if (options.dryRun || (options.silent && !CanOpenDisplay())) {
    plan.useCurrentDir = options.useCurrentDir;
    plan.silent = true;
    plan.languageCode = options.languageCode;
    return RunWithoutDisplay(&plan, PrepareInstallation, reporting);
  }
  if (!options.silent && !CanOpenDisplay()) {
    std::fputs("setup: cannot open display: the wizard needs a window "
               "(-S installs without one)\n",
               stderr);
    return kExitNoWindow;
  }
  return RunWizard(options, plan.requestedDir, reporting);
}

int CInstallerApp::ReadDeploymentOptions(const StartOptions& options,
                                         InstallationPlan* plan,
                                         RunLog* log) {
  NarrowString problem = options.usageError;
  if (problem.Empty() && options.targetGiven) {
    NarrowString workingDir;
    GetWorkingDirectory(&workingDir);
    plan->requestedDir =
        ResolveTargetDir(options.targetDir, FromNarrow(workingDir), HomeDir());
    if (plan->requestedDir.Empty()) {
      problem = NarrowString("-D") + ToNarrow(options.targetDir) +
                NarrowString(": not a directory path");
    }
  }
  if (problem.Empty() && !options.logPath.Empty()) {
    const ResultCode opened = log->Open(options.logPath);
    if (opened != RESULT_OK) {
      problem = NarrowString("--log=") + options.logPath +
                NarrowString(": ") + NarrowString(ResultCodeText(opened));
    }
  }
  if (problem.Empty()) return kExitSuccess;
  std::fprintf(stderr, "setup: %s\nTry 'setup --help'.\n", problem.CStr());
  return kExitUsage;
}

int CInstallerApp::RunWizard(const StartOptions& options,
                             const TextString& requestedDir,
                             const HeadlessReporting& reporting) {
  CInstallerDlg controller;
  controller.Init(argc, argv, options.silent, ToNarrow(title),
                  options.languageCode, options.useCurrentDir);
  controller.plan.requestedDir = requestedDir;
  controller.Run(PrepareInstallation);

  JobResult job;
  int percent = 0;
  controller.channel.ReadStatus(&job.code, &job.text, &percent);
  // Only a submitted job posts a final status; the first status, posted
  // before the preparation, is not one.
  job.ran = ProgressChannel::IsFinal(job.code, percent);
  return ReportRun(controller.plan, job, DecisionRecorder(), reporting,
                   options.silent);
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
