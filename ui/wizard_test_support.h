#ifndef UI_WIZARD_TEST_SUPPORT_H_
#define UI_WIZARD_TEST_SUPPORT_H_

// Support for the tests that run GTK in-process: a private X server when
// DISPLAY is unset, any GLib or GTK warning or critical reported as a test
// failure, scripted answers to modal dialogs, synthesized key and close
// events; and, from plan_test_support.h, a private home and a writer of
// small kits.

#include <gtk/gtk.h>

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "ui/plan_test_support.h"

// What a scripted answer found and did.
struct DialogAnswer {
  // The response to give; GTK_RESPONSE_DELETE_EVENT closes the box.
  int response = GTK_RESPONSE_OK;
  // Filled when the dialog was answered.
  bool answered = false;
  std::string title;
  // The primary text of a message box; empty for other dialogs.
  std::string text;
  GtkMessageType type = GTK_MESSAGE_OTHER;
  bool hasYesNo = false;
  bool hasOk = false;
  bool hasParent = false;
  // The window the dialog is transient for; null for none.
  GtkWindow* parent = nullptr;
  // Where the dialog's window is on the screen.
  GdkRectangle frame = {0, 0, 0, 0};
  // The shown text of each button of the action area, in packing order,
  // and its access key (GDK_VoidSymbol for none).
  std::vector<std::string> buttonTexts;
  std::vector<guint> buttonKeys;
};

// Answers the modal dialogs that appear from now on, in order, one answer
// each, from a GLib timeout; a dialog that outlives the script is closed
// with GTK_RESPONSE_DELETE_EVENT and counted in `unexpected`, so that no
// test hangs. Destroying the script stops the timeout. A modal dialog that
// appears while no script lives fails the test and is closed the same way.
class DialogScript {
 public:
  explicit DialogScript(std::vector<int> responses);
  ~DialogScript();
  DialogScript(const DialogScript&) = delete;
  DialogScript& operator=(const DialogScript&) = delete;

  const DialogAnswer& Answer(size_t index) const { return answers[index]; }
  size_t AnsweredCount() const { return next; }
  int unexpected = 0;
  // Called with each dialog before it is answered (to set a chooser's
  // folder, say); returns false to be called again on the next tick. A
  // dialog still not ready after about five seconds is closed and counted
  // in `unexpected`.
  bool (*prepare)(GtkDialog* dialog, void* context) = nullptr;
  void* prepareContext = nullptr;

 private:
  static gboolean Tick(gpointer self);

  std::vector<DialogAnswer> answers;
  size_t next = 0;
  int preparingTicks = 0;
  guint source = 0;
};

// The font settings every in-process test starts with: the toolkit's
// default font at 96 dpi.
constexpr int kDefaultDpi = 96;
constexpr char kDefaultFont[] = "Sans 10";

// Sets the resolution in dots per inch and the theme font for the widgets
// created from now on, as an X resource "Xft.dpi" and a gtkrc file's
// gtk-font-name do for the program.
void SetFontSettings(int dpi, const char* font);

// SetFontSettings for one scope; the previous settings come back when it
// ends.
class ScopedFontSettings {
 public:
  ScopedFontSettings(int dpi, const char* font);
  ~ScopedFontSettings();
  ScopedFontSettings(const ScopedFontSettings&) = delete;
  ScopedFontSettings& operator=(const ScopedFontSettings&) = delete;

 private:
  int oldDpi = -1;
  std::string oldFont;
};

// Delivers a key press and its release of `keyval` to `window` through the
// toolkit's event dispatch.
void SendKey(GtkWidget* window, guint keyval);
// Delivers a window manager's close request to `window`; GTK destroys the
// window when no handler stops it.
void SendCloseRequest(GtkWidget* window);
// Handles every pending event.
void DrainEvents();

// Hands the toolkit another language for its own texts (LANGUAGE), as the
// program does once at start-up, and restores the old one afterwards.
class ToolkitLanguage {
 public:
  explicit ToolkitLanguage(const char* language);
  ~ToolkitLanguage();
  ToolkitLanguage(const ToolkitLanguage&) = delete;
  ToolkitLanguage& operator=(const ToolkitLanguage&) = delete;

 private:
  std::optional<ScopedEnvironment> variable;
};

// The label that shows a button's text (inside the stock image box too);
// null when there is none.
GtkLabel* ButtonLabel(GtkWidget* button);
// Where `window` is on the screen, from the X server.
GdkRectangle ScreenFrame(GtkWidget* window);

#endif  // UI_WIZARD_TEST_SUPPORT_H_
