#include <gtk/gtk.h>

#include "app/installer_app.h"

int main(int argc, char** argv) {
  // The installation runs on a worker thread, which never calls GTK.
  // GDK's thread lock is deliberately not enabled (no gdk_threads_init):
  // with it, every dialog run leaves the lock held by this thread, and the
  // toolkit's own idle handlers then wait for it forever.
  g_thread_init(nullptr);
  CInstallerApp app(argc, argv);
  return app.Run();
}
