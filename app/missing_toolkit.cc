/*
 * Tells the user why no window can be shown, first as text on a stream and then in a box drawn by
 * a separate desktop program. Both public reports share one routine and differ in the catalog text
 * they pass. The runner is a parameter, so the choice of tool does not depend on how programs are
 * started.
 */
#include "app/missing_toolkit.h"

#include <cstring>

#include "base/shell_ops.h"
#include "i18n/message_catalog.h"

std::vector<std::vector<NarrowString>> MessageToolCommands(
    const NarrowString& title, const NarrowString& text) {
  const NarrowString zenityTitle = NarrowString("--title=") + title;
  const NarrowString zenityText = NarrowString("--text=") + text;
  // Each text is a single argument, so spaces need no quoting. The "--" before xmessage's text
  // ends its options, so a text such as "-x" is not read as one.
  return {
      {"zenity", "--error", "--no-markup", zenityTitle, zenityText},
      {"kdialog", "--title", title, "--error", text},
      {"xmessage", "-center", "-buttons", "OK:0", "-default", "OK", "--",
       text},
  };
}

namespace {

// Writes the text of `key` and `reason` to `messages` and shows the text with
// the first message tool that `run` can start.
void ReportNoWindow(CatalogKey key, const NarrowString& reason,
                    std::FILE* messages, ProgramRunner run) {
  const NarrowString line = ToNarrow(MessageCatalog::GetText(key));
  std::fprintf(messages, "%s\n", line.CStr());
  if (reason.Length() > 0) std::fprintf(messages, "%s\n", reason.CStr());
  // The runner waits until the box is closed; without the flush, buffered text could stay unseen
  // until then.
  std::fflush(messages);

  const NarrowString title = MessageCatalog::GetNarrowText(IDR_MAINFRAME);
  const NarrowString text = MessageCatalog::GetNarrowText(key);
  for (const std::vector<NarrowString>& command :
       MessageToolCommands(title, text)) {
    // Any status from 0 up means that the tool started, so even a failing exit code ends the
    // search and the user does not get a second box. If every tool returns -1, the written text is
    // all there is.
    if (run(command) >= 0) return;
  }
}

bool Named(const char* value) { return value != nullptr && *value != '\0'; }

}  // namespace

void ReportMissingToolkit(const NarrowString& reason, std::FILE* messages,
                          ProgramRunner run) {
  ReportNoWindow(IDS_ERROR_NOTOOLKIT, reason, messages, run);
}

bool WaylandWithoutX11(const char* display, const char* waylandDisplay,
                       const char* sessionType) {
  // A named X display wins over every sign of Wayland, so ":0" beside "wayland-0" gives false.
  if (Named(display)) return false;
  return Named(waylandDisplay) ||
         (sessionType != nullptr && std::strcmp(sessionType, "wayland") == 0);
}

void ReportNoX11(const NarrowString& reason, std::FILE* messages,
                 ProgramRunner run) {
  ReportNoWindow(IDS_ERROR_NOX11, reason, messages, run);
}

int RunMessageTool(const std::vector<NarrowString>& argv) {
  // Passing true discards the tool's standard error, which keeps its own warnings away from the
  // message just written.
  return RunProgram(argv, true);
}
