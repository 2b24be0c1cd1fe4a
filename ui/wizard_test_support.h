#ifndef UI_WIZARD_TEST_SUPPORT_H_
#define UI_WIZARD_TEST_SUPPORT_H_

// Support for the tests that run GTK in-process: a private X server when
// DISPLAY is unset, any GLib or GTK warning or critical reported as a test
// failure, scripted answers to modal dialogs, synthesized key and close
// events, scratch directories and a writer of small kits.

#include <gtk/gtk.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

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
};

// Answers the modal dialogs that appear from now on, in order, one answer
// each, from a GLib timeout; a dialog that outlives the script is closed
// with GTK_RESPONSE_DELETE_EVENT and counted in `unexpected`, so that no
// test hangs. Destroying the script stops the timeout.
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
  // folder, say); returns false to be called again on the next tick.
  bool (*prepare)(GtkDialog* dialog, void* context) = nullptr;
  void* prepareContext = nullptr;

 private:
  static gboolean Tick(gpointer self);

  std::vector<DialogAnswer> answers;
  size_t next = 0;
  guint source = 0;
};

// Delivers a key press and its release of `keyval` to `window` through the
// toolkit's event dispatch.
void SendKey(GtkWidget* window, guint keyval);
// Delivers a window manager's close request to `window`; GTK destroys the
// window when no handler stops it.
void SendCloseRequest(GtkWidget* window);
// Handles every pending event.
void DrainEvents();

// A fresh directory under the system's temporary directory, removed with
// its contents on destruction. Path ends without a slash.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::string& Path() const { return path; }
  // Path() + "/" + name.
  std::string Sub(const std::string& name) const;

 private:
  std::string path;
};

// Points HOME and TMPDIR at fresh scratch directories for one test and
// restores them afterwards.
class PrivateHome {
 public:
  PrivateHome();
  ~PrivateHome();
  PrivateHome(const PrivateHome&) = delete;
  PrivateHome& operator=(const PrivateHome&) = delete;
  std::string Home() const { return home.Path(); }
  std::string Temp() const { return temp.Path(); }

 private:
  ScratchDir home;
  ScratchDir temp;
  std::string oldHome;
  std::string oldTmpdir;
  bool hadHome;
  bool hadTmpdir;
};

// One file of a test kit.
struct TestKitFile {
  std::string name;  // relative, backslash separators
  std::string content;
  uint64_t time = 132000000000000000ULL;  // 100-ns units since 1601
};

// Writes a single-product kit (raw deflate of stored blocks around the
// container) to `path`.
void WriteTestKit(const std::string& path, const std::string& product,
                  const std::string& vendor, const std::string& description,
                  const std::vector<TestKitFile>& files);

// Reads a whole file; empty when it cannot be read.
std::string ReadWholeFile(const std::string& path);
// Writes a whole file, creating its parent directories.
void WriteWholeFile(const std::string& path, const std::string& content);
bool PathExists(const std::string& path);
// Names in `dir` (not recursive), sorted.
std::vector<std::string> ListDir(const std::string& dir);

#endif  // UI_WIZARD_TEST_SUPPORT_H_
