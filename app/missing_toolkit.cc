#include "app/missing_toolkit.h"

#include "base/shell_ops.h"
#include "i18n/message_catalog.h"

std::vector<std::vector<NarrowString>> MessageToolCommands(
    const NarrowString& title, const NarrowString& text) {
  const NarrowString zenityTitle = NarrowString("--title=") + title;
  const NarrowString zenityText = NarrowString("--text=") + text;
  return {
      {"zenity", "--error", "--no-markup", zenityTitle, zenityText},
      {"kdialog", "--title", title, "--error", text},
      {"xmessage", "-center", "-buttons", "OK:0", "-default", "OK", "--",
       text},
  };
}

void ReportMissingToolkit(const NarrowString& reason, std::FILE* messages,
                          ProgramRunner run) {
  const NarrowString line =
      ToNarrow(MessageCatalog::GetText(IDS_ERROR_NOTOOLKIT));
  std::fprintf(messages, "%s\n", line.CStr());
  if (reason.Length() > 0) std::fprintf(messages, "%s\n", reason.CStr());
  std::fflush(messages);

  const NarrowString title = MessageCatalog::GetNarrowText(IDR_MAINFRAME);
  const NarrowString text = MessageCatalog::GetNarrowText(IDS_ERROR_NOTOOLKIT);
  for (const std::vector<NarrowString>& command :
       MessageToolCommands(title, text)) {
    if (run(command) >= 0) return;
  }
}

int RunMessageTool(const std::vector<NarrowString>& argv) {
  return RunProgram(argv, true);
}
