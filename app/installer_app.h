#ifndef APP_INSTALLER_APP_H_
#define APP_INSTALLER_APP_H_

#include "base/text_string.h"

class RunLog;
struct HeadlessReporting;
struct InstallationPlan;
struct StartOptions;

// The application: reads the command line, chooses the language, looks up
// the window title and runs the installer controller. One instance, on the
// entry point's stack; main thread only.
class CInstallerApp {
 public:
  CInstallerApp(int argc, char** argv);
  CInstallerApp(const CInstallerApp&) = delete;
  CInstallerApp& operator=(const CInstallerApp&) = delete;

  // The whole run; returns its exit status (app/exit_status.h):
  // - --help and --version answer on standard output with 0 before the
  //   toolkit or the kit is touched;
  // - a command line that cannot be used (ParseCommandLine's usageError, a
  //   -D that cannot be made absolute, a log file that cannot be opened)
  //   says why on standard error and returns 2 before anything else;
  // - a dry run, and a silent run (-S) where no display can be opened, go
  //   on without a window (RunWithoutDisplay, app/headless_run.h);
  // - without -S and without a display: a line on standard error, 8;
  // - otherwise the wizard runs, and its outcome gives the status
  //   (ReportRun).
  // Sets the message catalog's language and, unless an -L option named a
  // known language, the process locale from the environment.
  int Run();

 private:
  // Resolves -D into plan->requestedDir and opens the log; returns 0, or
  // writes the problem to standard error and returns 2.
  int ReadDeploymentOptions(const StartOptions& options,
                            InstallationPlan* plan, RunLog* log);
  // The wizard, interactive or silent, on a display; returns the exit
  // status.
  int RunWizard(const StartOptions& options, const TextString& requestedDir,
                const HeadlessReporting& reporting);
  // Whether the toolkit can open its display (the toolkit is initialised
  // then).
  bool CanOpenDisplay();

  int argc;
  char** argv;
  int languageId = 0;
  TextString title;
};

#endif  // APP_INSTALLER_APP_H_
