#ifndef APP_INSTALLER_APP_H_
#define APP_INSTALLER_APP_H_

#include <optional>

#include "app/command_line.h"
#include "base/text_string.h"

class RunLog;
struct HeadlessReporting;
struct TargetCheck;
struct InstallationPlan;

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
  // - a dry run, and a silent run (-S) where no window can be shown (no
  //   display named, the display cannot be opened, or the toolkit is
  //   missing), go on without a window (RunWithoutDisplay,
  //   app/headless_run.h);
  // - without -S, a run that cannot show its window says why and returns
  //   kExitNoWindow;
  // - running as root with a home directory that is another user's
  //   (CheckRootOwnedPath), the toolkit is never started: a silent run goes
  //   on without a window, any other says why and returns
  //   kExitTargetUnusable;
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
  // Says on standard error why root's wizard does not open with the home
  // directory `home` (CheckRootOwnedPath found another user's level there):
  // a fixed English line, IDS_TARGET_OTHERUSER, and the owner with the
  // command to run as that user (PreparationDetailLine).
  void RefuseForeignHome(const TargetCheck& home, const StartOptions& options);
  // Runs the window module (app/window_loader.h) with `requestedDir` as the
  // proposed template directory and returns the run's exit status
  // (ReportRun). When it shows no window (no display, or the toolkit
  // missing): nothing in a silent run, which then goes on without a window;
  // otherwise says why on standard error (and, when the toolkit is missing,
  // in a message tool's window) and returns kExitNoWindow.
  std::optional<int> RunWindow(const StartOptions& options,
                               const TextString& requestedDir,
                               const HeadlessReporting& reporting);

  int argc;
  char** argv;
  int languageId = 0;
  TextString title;
};

#endif  // APP_INSTALLER_APP_H_
