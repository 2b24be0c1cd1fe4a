// The boundary between the program and its window module. The wizard and
// the toolkit live in a shared library that the program carries inside its
// own file and loads only when a window is to be shown, so that the program
// itself starts where the toolkit is missing (a server, a minimal container,
// a desktop without GTK+ 2). The program decides everything that does not
// need the toolkit (the command line, the language, whether a window is
// needed) and hands it over through one function of C linkage; the module
// shows the window.
//
// Both sides are built from one tree in one build, so the plan that the
// preparation fills has the same layout on both sides. The module keeps its
// own copies of the libraries it is made of; no object is shared between the
// two sides but the plan, and memory is allocated and freed by the process's
// one allocator.
#ifndef APP_WINDOW_MODULE_H_
#define APP_WINDOW_MODULE_H_

#include <stddef.h>

#include <optional>

#include "base/result_codes.h"
#include "base/text_string.h"
#include "i18n/catalog_keys.h"
#include "install/install_observer.h"
#include "install/installation_plan.h"

extern "C" {

// How the wizard's run ended.
struct WindowOutcome {
  // Non-zero when an installation was started and reached its final
  // status; zero when the run ended before (a failed preparation, or the
  // wizard closed).
  int jobRan;
  // The final status's code and text (not owned; valid during the call).
  ResultCode code;
  const TextString* text;
};

// What the window's run needs.
struct WindowRunRequest {
  // sizeof(WindowRunRequest) as the program was built with it.
  size_t size;
  // The entry point's arguments; the toolkit takes its own options out of
  // copies of them.
  int argc;
  char** argv;
  // The message catalog's language, already chosen, and its two-letter code
  // (ASCII), which picks the kit's per-language records.
  int languageId;
  const char* languageCode;
  // The command line's choices: a silent run; the kit in the current
  // directory.
  int silent;
  int useCurrentDir;
  // Readies the plan before the window opens, or names the error that ends
  // the run (PrepareInstallation is the real one). Runs in the program's
  // code, on a thread the module starts for it while its main thread keeps
  // the toolkit's loop running; it must not touch the toolkit.
  std::optional<CatalogKey> (*prepare)(InstallationPlan* plan);
  // The template directory given on the command line (-D), absolute, in the
  // locale's encoding; empty when none was given. It becomes the plan's
  // requestedDir.
  const char* requestedDir;
  // Watches the installation's decisions (the plan's job options); not
  // owned, may be null.
  InstallObserver* observer;
  // Works out the exit status from the plan and the outcome and reports
  // it, in the program's code, once the wizard is over; the module returns
  // its answer.
  int (*finish)(const InstallationPlan* plan, const WindowOutcome* outcome,
                void* context);
  void* finishContext;
};

// The module's one exported function, named kWindowRunSymbol: initialises
// the toolkit and, when it can open its display, runs the wizard (or the
// silent run with its window) to its end and returns the process's exit
// status, as request->finish works it out. Returns kWindowNoDisplay, having shown nothing, when no display
// can be opened, and kWindowBadRequest when `request->size` differs from the
// module's own. Main thread only; call it once per process.
typedef int (*WindowRunFunction)(const WindowRunRequest* request);

}  // extern "C"

inline constexpr char kWindowRunSymbol[] = "SetupWindowRun";
inline constexpr int kWindowNoDisplay = -1;
inline constexpr int kWindowBadRequest = -2;

#endif  // APP_WINDOW_MODULE_H_
