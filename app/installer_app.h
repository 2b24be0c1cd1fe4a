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

  // The whole run; returns when the wizard is over, whatever its outcome.
  // Sets the message catalog's language and, unless an -L option named a
  // known language, the process locale from the environment.
  void Run();

 private:
  int argc;
  char** argv;
  int languageId = 0;
  TextString title;
};

#endif  // APP_INSTALLER_APP_H_
