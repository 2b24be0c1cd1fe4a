// The window module's file, embedded in the program at build time
// (window_module_image.S).
#ifndef APP_WINDOW_MODULE_IMAGE_H_
#define APP_WINDOW_MODULE_IMAGE_H_

extern "C" {
// The module's bytes run from setup_window_module_start up to
// setup_window_module_end.
extern const unsigned char setup_window_module_start[];
extern const unsigned char setup_window_module_end[];
}

#endif  // APP_WINDOW_MODULE_IMAGE_H_
