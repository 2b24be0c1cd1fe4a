#include <gtk/gtk.h>

#include "app/installer_app.h"

int main(int argc, char** argv) {
  // The installation runs on a worker thread.
  g_thread_init(nullptr);
  gdk_threads_init();
  CInstallerApp app(argc, argv);
  app.Run();
  return 0;
}
