#include "ui/wizard_test_support.h"

#include <gdk/gdkkeysyms.h>
#include <libintl.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// DialogScripts alive now: a modal dialog that appears while there is none
// would wait for an answer that never comes.
int g_liveScripts = 0;

gboolean CloseUnanswered(gpointer dialog) {
  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_DELETE_EVENT);
  g_object_unref(dialog);
  return FALSE;
}

// Every widget's "map": a modal dialog shown with no script to answer it
// fails the test and is closed, instead of hanging the run.
gboolean OnWidgetMapped(GSignalInvocationHint*, guint, const GValue* params,
                        gpointer) {
  GObject* widget = G_OBJECT(g_value_get_object(&params[0]));
  if (g_liveScripts == 0 && GTK_IS_DIALOG(widget) &&
      gtk_window_get_modal(GTK_WINDOW(widget))) {
    const gchar* title = gtk_window_get_title(GTK_WINDOW(widget));
    gchar* text = nullptr;
    if (GTK_IS_MESSAGE_DIALOG(widget)) {
      g_object_get(widget, "text", &text, nullptr);
    }
    ADD_FAILURE() << "a dialog that no DialogScript answers: "
                  << (title ? title : "") << ": " << (text ? text : "");
    g_free(text);
    g_idle_add(CloseUnanswered, g_object_ref(widget));
  }
  return TRUE;
}

// Starts Xvfb on a free display when there is no display, initialises the
// thread support and GTK, and turns GLib warnings into test failures. With
// SETUP_TESTS_WITHOUT_DISPLAY set it does none of this, for a run of the
// tests that must need neither (a toolkit call there then fails the run).
class GtkTestEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    if (g_getenv("SETUP_TESTS_WITHOUT_DISPLAY") != nullptr) return;
    if (g_getenv("DISPLAY") == nullptr) StartServer();
    // As in the program: threads, but no GDK lock.
    g_thread_init(nullptr);
    int argc = 0;
    char** argv = nullptr;
    ASSERT_TRUE(gtk_init_check(&argc, &argv)) << "no X display";
    // The toolkit's default font at 96 dpi, whatever the X server or the
    // user's settings say: the wizard's layout is exact there.
    SetFontSettings(kDefaultDpi, kDefaultFont);
    // The file chooser keeps its state and the recently used files under
    // these; the user's own must stay untouched.
    configHome = g_dir_make_tmp("wizard-test-config-XXXXXX", nullptr);
    g_setenv("XDG_CONFIG_HOME", configHome, TRUE);
    g_setenv("XDG_DATA_HOME", configHome, TRUE);
    g_log_set_default_handler(FailOnWarning, nullptr);
    // The signal exists once the class does; it stays for the whole run.
    g_type_class_ref(GTK_TYPE_WIDGET);
    g_signal_add_emission_hook(g_signal_lookup("map", GTK_TYPE_WIDGET), 0,
                               OnWidgetMapped, nullptr, nullptr);
  }

  void TearDown() override {
    if (serverPid > 0) {
      kill(serverPid, SIGTERM);
      g_spawn_close_pid(serverPid);
    }
    if (configHome != nullptr) {
      const char* argv[] = {"rm", "-rf", configHome, nullptr};
      g_spawn_sync(nullptr, const_cast<char**>(argv), nullptr,
                   G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr, nullptr,
                   nullptr, nullptr);
      g_free(configHome);
    }
  }

 private:
  static void FailOnWarning(const gchar* domain, GLogLevelFlags level,
                            const gchar* message, gpointer) {
    if (level &
        (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)) {
      ADD_FAILURE() << (domain ? domain : "") << ": " << message;
    }
  }

  void StartServer() {
    const char* argv[] = {"Xvfb",      "-displayfd",  "1",        "-nolock",
                          "-nolisten", "unix",        "-noreset", "-screen",
                          "0",         "1024x768x24", nullptr};
    gint out = -1;
    GError* error = nullptr;
    if (!g_spawn_async_with_pipes(
            nullptr, const_cast<char**>(argv), nullptr,
            static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH |
                                     G_SPAWN_DO_NOT_REAP_CHILD |
                                     G_SPAWN_STDERR_TO_DEV_NULL),
            nullptr, nullptr, &serverPid, nullptr, &out, nullptr, &error)) {
      FAIL() << "Xvfb: " << error->message;
    }
    // Xvfb writes the display number and a line feed once it accepts
    // clients.
    std::string number;
    char c;
    GIOChannel* channel = g_io_channel_unix_new(out);
    gsize got = 0;
    while (g_io_channel_read_chars(channel, &c, 1, &got, nullptr) ==
               G_IO_STATUS_NORMAL &&
           got == 1 && c != '\n') {
      number += c;
    }
    g_io_channel_unref(channel);
    ASSERT_FALSE(number.empty()) << "Xvfb gave no display";
    g_setenv("DISPLAY", (":" + number).c_str(), TRUE);
  }

  GPid serverPid = 0;
  gchar* configHome = nullptr;
};

::testing::Environment* const gtkEnvironment =
    ::testing::AddGlobalTestEnvironment(new GtkTestEnvironment);

GtkDialog* FindModalDialog() {
  GtkDialog* found = nullptr;
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* item = toplevels; item != nullptr; item = item->next) {
    GtkWidget* widget = GTK_WIDGET(item->data);
    if (GTK_IS_DIALOG(widget) && gtk_widget_get_visible(widget) &&
        gtk_window_get_modal(GTK_WINDOW(widget))) {
      found = GTK_DIALOG(widget);
    }
  }
  g_list_free(toplevels);
  return found;
}

void SendEvent(GdkEvent* event) {
  gtk_main_do_event(event);
  gdk_event_free(event);
}
}  // namespace

void SetFontSettings(int dpi, const char* font) {
  g_object_set(gtk_settings_get_default(), "gtk-xft-dpi", dpi * 1024,
               "gtk-font-name", font, nullptr);
}

ScopedFontSettings::ScopedFontSettings(int dpi, const char* font) {
  gchar* name = nullptr;
  g_object_get(gtk_settings_get_default(), "gtk-xft-dpi", &oldDpi,
               "gtk-font-name", &name, nullptr);
  oldFont = name != nullptr ? name : "";
  g_free(name);
  SetFontSettings(dpi, font);
}

ScopedFontSettings::~ScopedFontSettings() {
  g_object_set(gtk_settings_get_default(), "gtk-xft-dpi", oldDpi,
               "gtk-font-name", oldFont.c_str(), nullptr);
}

DialogScript::DialogScript(std::vector<int> responses) {
  for (int response : responses) {
    DialogAnswer answer;
    answer.response = response;
    answers.push_back(answer);
  }
  source = g_timeout_add(20, Tick, this);
  ++g_liveScripts;
}

DialogScript::~DialogScript() {
  g_source_remove(source);
  --g_liveScripts;
}

gboolean DialogScript::Tick(gpointer self) {
  DialogScript* script = static_cast<DialogScript*>(self);
  GtkDialog* dialog = FindModalDialog();
  if (dialog == nullptr) return TRUE;
  if (script->next >= script->answers.size()) {
    ++script->unexpected;
    gtk_dialog_response(dialog, GTK_RESPONSE_DELETE_EVENT);
    return TRUE;
  }
  if (script->prepare != nullptr &&
      !script->prepare(dialog, script->prepareContext)) {
    // About five seconds for a dialog to get ready, then it is closed.
    if (++script->preparingTicks > 250) {
      ++script->unexpected;
      gtk_dialog_response(dialog, GTK_RESPONSE_DELETE_EVENT);
    }
    return TRUE;
  }
  script->preparingTicks = 0;
  DialogAnswer& answer = script->answers[script->next++];
  answer.answered = true;
  const gchar* title = gtk_window_get_title(GTK_WINDOW(dialog));
  answer.title = title ? title : "";
  answer.parent = gtk_window_get_transient_for(GTK_WINDOW(dialog));
  answer.hasParent = answer.parent != nullptr;
  answer.frame = ScreenFrame(GTK_WIDGET(dialog));
  GList* buttons = gtk_container_get_children(
      GTK_CONTAINER(gtk_dialog_get_action_area(dialog)));
  for (GList* item = buttons; item != nullptr; item = item->next) {
    GtkLabel* label = ButtonLabel(GTK_WIDGET(item->data));
    answer.buttonTexts.push_back(label ? gtk_label_get_text(label) : "");
    answer.buttonKeys.push_back(label ? gtk_label_get_mnemonic_keyval(label)
                                      : GDK_VoidSymbol);
  }
  g_list_free(buttons);
  if (GTK_IS_MESSAGE_DIALOG(dialog)) {
    gchar* text = nullptr;
    g_object_get(dialog, "text", &text, "message-type", &answer.type, nullptr);
    answer.text = text ? text : "";
    g_free(text);
  }
  answer.hasYesNo =
      gtk_dialog_get_widget_for_response(dialog, GTK_RESPONSE_YES) != nullptr &&
      gtk_dialog_get_widget_for_response(dialog, GTK_RESPONSE_NO) != nullptr;
  answer.hasOk =
      gtk_dialog_get_widget_for_response(dialog, GTK_RESPONSE_OK) != nullptr;
  gtk_dialog_response(dialog, answer.response);
  return TRUE;
}

void SendKey(GtkWidget* window, guint keyval) {
  // The press may destroy the widget; the release then goes nowhere.
  GdkWindow* target = GDK_WINDOW(g_object_ref(gtk_widget_get_window(window)));
  for (GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
    GdkEvent* event = gdk_event_new(type);
    event->key.window = GDK_WINDOW(g_object_ref(target));
    event->key.send_event = TRUE;
    event->key.time = GDK_CURRENT_TIME;
    event->key.keyval = keyval;
    SendEvent(event);
  }
  g_object_unref(target);
}

void SendCloseRequest(GtkWidget* window) {
  GdkEvent* event = gdk_event_new(GDK_DELETE);
  event->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(window)));
  event->any.send_event = TRUE;
  SendEvent(event);
}

void DrainEvents() {
  while (gtk_events_pending()) gtk_main_iteration();
}

namespace {

void FindLabel(GtkWidget* widget, gpointer found) {
  GtkLabel** label = static_cast<GtkLabel**>(found);
  if (*label != nullptr) return;
  if (GTK_IS_LABEL(widget)) {
    *label = GTK_LABEL(widget);
  } else if (GTK_IS_CONTAINER(widget)) {
    gtk_container_forall(GTK_CONTAINER(widget), FindLabel, found);
  }
}

}  // namespace

GtkLabel* ButtonLabel(GtkWidget* button) {
  GtkLabel* label = nullptr;
  FindLabel(button, &label);
  return label;
}

GdkRectangle ScreenFrame(GtkWidget* window) {
  GdkRectangle frame = {0, 0, 0, 0};
  GdkWindow* gdkWindow = gtk_widget_get_window(window);
  if (gdkWindow == nullptr) return frame;
  gdk_window_get_origin(gdkWindow, &frame.x, &frame.y);
  frame.width = gdk_window_get_width(gdkWindow);
  frame.height = gdk_window_get_height(gdkWindow);
  return frame;
}

namespace {

// Translations already looked up stay cached until the message domain is
// set again, which is how a program signals a changed LANGUAGE.
void ReloadTranslations() {
  const std::string current = textdomain(nullptr);
  textdomain(current.c_str());
}

}  // namespace

ToolkitLanguage::ToolkitLanguage(const char* language) {
  variable.emplace("LANGUAGE", language);
  ReloadTranslations();
}

ToolkitLanguage::~ToolkitLanguage() {
  variable.reset();
  ReloadTranslations();
}
