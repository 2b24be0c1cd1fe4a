#ifndef APP_INSTALLER_APP_H_
#define APP_INSTALLER_APP_H_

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
  // whatever its outcome. A silent run (-S) where no display can be opened
  // goes on without a window (RunWithoutDisplay, app/headless_run.h) and
  // returns 0 after success and 1 after any failure. Without -S and without
  // a display the toolkit ends the process with its own message. Sets the
  // message catalog's language and, unless an -L option named a known
  // language, the process locale from the environment.
  int Run();

 private:
  // Whether the toolkit can open its display (the toolkit is initialised
  // then).
  bool CanOpenDisplay();

  int argc;
  char** argv;
  int languageId = 0;
  TextString title;
};

#endif  // APP_INSTALLER_APP_H_
