#ifndef APP_INSTALLER_APP_H_
#define APP_INSTALLER_APP_H_

#include <optional>

#include "app/command_line.h"
#include "base/text_string.h"

// The application: reads the command line, chooses the language, looks up
// the window title and runs the installer controller. One instance, on the
// entry point's stack; main thread only.
class CInstallerApp {
 public:
  CInstallerApp(int argc, char** argv);
  CInstallerApp(const CInstallerApp&) = delete;
  CInstallerApp& operator=(const CInstallerApp&) = delete;

  // The whole run; returns the exit status when the wizard is over: 0
  // whatever its outcome. A silent run (-S) where no window can be shown
  // (no display named, the display cannot be opened, or the toolkit is
  // missing) goes on without a window (RunWithoutDisplay,
  // app/headless_run.h) and returns 0 after success and 1 after any
  // failure. Without -S, a run that cannot show its window says why and
  // returns kExitNoWindow. Sets the
  // message catalog's language and, unless an -L option named a known
  // language, the process locale from the environment.
  int Run();

 private:
  // Runs the window module (app/window_loader.h) and returns its exit
  // status. When it shows no window (no display, or the toolkit missing):
  // nothing in a silent run, which then goes on without a window; otherwise
  // says why on standard error (and, when the toolkit is missing, in a
  // message tool's window) and returns kExitNoWindow.
  std::optional<int> RunWindow(const StartOptions& options);

  int argc;
  char** argv;
  int languageId = 0;
  TextString title;
};

#endif  // APP_INSTALLER_APP_H_
