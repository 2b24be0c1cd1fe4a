/*
 * Hands the command line to the installer application and exits with its status.
 */
#include "app/installer_app.h"

int main(int argc, char** argv) {
  CInstallerApp app(argc, argv);
  return app.Run();
}
