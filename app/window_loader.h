#ifndef APP_WINDOW_LOADER_H_
#define APP_WINDOW_LOADER_H_

#include "app/window_module.h"
#include "base/text_string.h"

// What became of a run through the window module.
struct WindowModuleRun {
  // The module was loaded and its entry point found; `status` is then what
  // it returned (an exit status, kWindowNoDisplay or kWindowBadRequest).
  bool loaded = false;
  int status = 0;
  // When not loaded: why, in the dynamic linker's words (a missing toolkit
  // library names its file).
  NarrowString loadError;
};

// Loads the window module carried inside the program (written to an
// in-memory file and loaded from there, so nothing is left on disk) and runs
// `request` through its entry point. Loading fails where the toolkit's
// libraries are missing; the module is then not run. Main thread, once per
// process.
WindowModuleRun RunWindowModule(const WindowRunRequest& request);

// Whether the environment names an X display (DISPLAY set and not empty).
// Without one no window can open, and the module is not worth loading.
bool DisplayNamed();

#endif  // APP_WINDOW_LOADER_H_
