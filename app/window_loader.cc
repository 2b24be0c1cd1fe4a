#include "app/window_loader.h"

#include <cstdlib>

#include "app/window_module_image.h"
#include "base/file_io.h"
#include "base/runtime_library.h"

namespace {

// Loads the embedded module; writes the reason to *error and returns null
// when it cannot be loaded.
void* LoadEmbeddedModule(NarrowString* error) {
  int fd = -1;
  const size_t size =
      static_cast<size_t>(setup_window_module_end - setup_window_module_start);
  if (CreateMemoryFile("setup-window", setup_window_module_start, size, &fd) !=
      RESULT_OK) {
    *error = NarrowString("cannot create the window module's in-memory file");
    return nullptr;
  }
  // The dynamic linker's mapping keeps the file alive without the
  // descriptor.
  void* module = LoadRuntimeLibrary(DescriptorPath(fd).CStr(), error);
  FileClose(fd);
  return module;
}

}  // namespace

WindowModuleRun RunWindowModule(const WindowRunRequest& request) {
  WindowModuleRun run;
  void* module = LoadEmbeddedModule(&run.loadError);
  if (module == nullptr) return run;
  const auto entry = reinterpret_cast<WindowRunFunction>(
      FindRuntimeSymbol(module, kWindowRunSymbol));
  if (entry == nullptr) {
    run.loadError = NarrowString("the window module has no entry point");
    return run;
  }
  run.loaded = true;
  run.status = entry(&request);
  return run;
}

bool DisplayNamed() {
  const char* display = std::getenv("DISPLAY");
  return display != nullptr && *display != '\0';
}
