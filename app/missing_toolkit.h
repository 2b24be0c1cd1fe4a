#ifndef APP_MISSING_TOOLKIT_H_
#define APP_MISSING_TOOLKIT_H_

#include <cstdio>
#include <vector>

#include "base/text_string.h"

// Starts a program (argv[0] looked up in PATH, the arguments passed as they
// are, no shell) and waits for it; returns -1 when it could not be started.
// RunProgram (base/shell_ops.h) with standard error discarded is the real
// one.
using ProgramRunner = int (*)(const std::vector<NarrowString>& argv);

// The desktop message tools that can show an error box, in the order they
// are tried, each as the full argument vector that shows `text` (UTF-8)
// under `title` as it is, without markup: zenity, kdialog, xmessage.
std::vector<std::vector<NarrowString>> MessageToolCommands(
    const NarrowString& title, const NarrowString& text);

// Tells the user that the window cannot be shown because GTK+ 2 is missing:
// writes the text of IDS_ERROR_NOTOOLKIT in the catalog's current language
// (narrowed as for the other messages) and a line with `reason` (the
// dynamic linker's words; none when empty) to `messages`, then shows the
// same text in a window with the first message tool that `run` can start,
// and waits until it is closed. Main thread.
void ReportMissingToolkit(const NarrowString& reason, std::FILE* messages,
                          ProgramRunner run);

// Whether the window has no X11 display to go to because the session is a
// Wayland one: `display` (DISPLAY) is null or empty, and `waylandDisplay`
// (WAYLAND_DISPLAY) names one or `sessionType` (XDG_SESSION_TYPE) is
// "wayland". Any argument may be null.
bool WaylandWithoutX11(const char* display, const char* waylandDisplay,
                       const char* sessionType);

// Tells the user that the window needs X11, on a Wayland desktop XWayland,
// and that a silent installation needs no window: IDS_ERROR_NOX11 and
// `reason`, written and shown as ReportMissingToolkit does. Main thread.
void ReportNoX11(const NarrowString& reason, std::FILE* messages,
                 ProgramRunner run);

// The real runner: RunProgram with standard error discarded.
int RunMessageTool(const std::vector<NarrowString>& argv);

#endif  // APP_MISSING_TOOLKIT_H_
