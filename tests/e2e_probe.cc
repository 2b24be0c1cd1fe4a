// An observer preloaded (LD_PRELOAD) into the installer by the end-to-end
// tests. It never steers the program: it records every modal dialog that is
// run, and on SIGUSR1 describes what is on the screen, so that a test can
// check texts, button states and pages of the real binary.
//
// Files, in the directory named by E2E_PROBE_DIR:
//   dialogs  one line per dialog run: "run", the dialog's class, title,
//            message type and text; then "response" and the response id
//   shown    one line per label that the program shows, or gives a new
//            text while shown, with its text, in the order of the calls;
//            written at once, so a test can wait for
//            a page without waking the program up
//   state    rewritten on each SIGUSR1 (renamed into place when complete):
//            one line per mapped widget of every mapped top-level window,
//            depth first, fields separated by tabs: depth, class, then
//            name=value pairs; a button's label is its shown text (a stock
//            id as such) and key= names its access key
// Tabs, line feeds and backslashes in texts are written as \t, \n and \\.
#include <dlfcn.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <glib-unix.h>

static std::string ProbeFile(const char* name) {
  const char* dir = std::getenv("E2E_PROBE_DIR");
  if (dir == nullptr || *dir == '\0') return std::string();
  return std::string(dir) + "/" + name;
}

static std::string Escaped(const char* text) {
  std::string out;
  if (text == nullptr) return out;
  for (const char* p = text; *p != '\0'; ++p) {
    switch (*p) {
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\\':
        out += "\\\\";
        break;
      default:
        out += *p;
    }
  }
  return out;
}

static const char* MessageTypeName(int type) {
  switch (type) {
    case GTK_MESSAGE_INFO:
      return "info";
    case GTK_MESSAGE_WARNING:
      return "warning";
    case GTK_MESSAGE_QUESTION:
      return "question";
    case GTK_MESSAGE_ERROR:
      return "error";
    case GTK_MESSAGE_OTHER:
      return "other";
  }
  return "unknown";
}

// A button's label as shown: a stock id stays as it is; otherwise the
// underscore that marks the access key goes ("_Next >" is "Next >").
static std::string ButtonText(GtkButton* button) {
  const char* label = gtk_button_get_label(button);
  if (gtk_button_get_use_stock(button) || !gtk_button_get_use_underline(button))
    return label;
  std::string text;
  for (const char* p = label; *p != '\0'; ++p) {
    if (*p == '_' && p[1] != '\0') ++p;
    text += *p;
  }
  return text;
}

// The name of a button's access key ("b", "Cyrillic_de"), or null.
static const char* AccessKey(GtkButton* button) {
  if (gtk_button_get_use_stock(button) || !gtk_button_get_use_underline(button))
    return nullptr;
  const char* label = gtk_button_get_label(button);
  for (const char* p = label; *p != '\0'; ++p) {
    if (*p != '_') continue;
    if (p[1] == '_') {
      ++p;
      continue;
    }
    if (p[1] == '\0') return nullptr;
    return gdk_keyval_name(gdk_keyval_to_lower(
        gdk_unicode_to_keyval(g_utf8_get_char(p + 1))));
  }
  return nullptr;
}

static void Describe(GtkWidget* widget, int depth, std::string& out);

static void DescribeChild(GtkWidget* child, gpointer data) {
  auto* context = static_cast<std::pair<std::string*, int>*>(data);
  Describe(child, context->second, *context->first);
}

static void Describe(GtkWidget* widget, int depth, std::string& out) {
  if (!gtk_widget_get_mapped(widget)) return;
  GtkAllocation area;
  gtk_widget_get_allocation(widget, &area);
  char head[160];
  std::snprintf(head, sizeof head,
                "%d\t%s\tx=%d\ty=%d\tw=%d\th=%d\tsensitive=%d", depth,
                G_OBJECT_TYPE_NAME(widget), area.x, area.y, area.width,
                area.height, gtk_widget_is_sensitive(widget) ? 1 : 0);
  out += head;
  if (gtk_widget_has_default(widget)) out += "\tdefault=1";
  if (GTK_IS_WINDOW(widget)) {
    GtkWindow* window = GTK_WINDOW(widget);
    out += "\ttitle=" + Escaped(gtk_window_get_title(window));
    out += std::string("\tmodal=") + (gtk_window_get_modal(window) ? "1" : "0");
    out += "\txid=" + std::to_string(static_cast<unsigned long>(
                          GDK_WINDOW_XID(gtk_widget_get_window(widget))));
    GtkWidget* focus = gtk_window_get_focus(window);
    if (focus != nullptr) {
      out += std::string("\tfocus=") + G_OBJECT_TYPE_NAME(focus);
    }
  }
  if (GTK_IS_MESSAGE_DIALOG(widget)) {
    gchar* text = nullptr;
    int type = 0;
    g_object_get(widget, "text", &text, "message-type", &type, nullptr);
    out += std::string("\tmessage=") + MessageTypeName(type);
    out += "\ttext=" + Escaped(text);
    g_free(text);
  }
  if (GTK_IS_LABEL(widget)) {
    out += "\ttext=" + Escaped(gtk_label_get_text(GTK_LABEL(widget)));
  }
  if (GTK_IS_BUTTON(widget) && gtk_button_get_label(GTK_BUTTON(widget))) {
    out += "\tlabel=" + Escaped(ButtonText(GTK_BUTTON(widget)).c_str());
    const char* key = AccessKey(GTK_BUTTON(widget));
    if (key != nullptr) out += std::string("\tkey=") + key;
  }
  if (GTK_IS_TOGGLE_BUTTON(widget)) {
    out +=
        std::string("\tactive=") +
        (gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(widget)) ? "1" : "0");
  }
  if (GTK_IS_ENTRY(widget)) {
    out += "\ttext=" + Escaped(gtk_entry_get_text(GTK_ENTRY(widget)));
  }
  if (GTK_IS_PROGRESS_BAR(widget)) {
    char fraction[32];
    std::snprintf(fraction, sizeof fraction, "\tfraction=%.2f",
                  gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(widget)));
    out += fraction;
  }
  if (GTK_IS_IMAGE(widget) &&
      gtk_image_get_storage_type(GTK_IMAGE(widget)) == GTK_IMAGE_PIXBUF) {
    GdkPixbuf* pixbuf = gtk_image_get_pixbuf(GTK_IMAGE(widget));
    out += "\tpixbuf=" + std::to_string(gdk_pixbuf_get_width(pixbuf)) + "x" +
           std::to_string(gdk_pixbuf_get_height(pixbuf));
  }
  out += "\n";
  if (GTK_IS_CONTAINER(widget)) {
    std::pair<std::string*, int> context(&out, depth + 1);
    gtk_container_forall(GTK_CONTAINER(widget), DescribeChild, &context);
  }
}

static gboolean WriteState(gpointer) {
  std::string path = ProbeFile("state");
  if (path.empty()) return TRUE;
  std::string out;
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* item = toplevels; item != nullptr; item = item->next) {
    Describe(GTK_WIDGET(item->data), 0, out);
  }
  g_list_free(toplevels);
  std::string partial = path + ".part";
  FILE* file = std::fopen(partial.c_str(), "w");
  if (file == nullptr) return TRUE;
  std::fputs(out.c_str(), file);
  std::fclose(file);
  std::rename(partial.c_str(), path.c_str());
  return TRUE;
}

static void AppendLine(const char* name, const std::string& line) {
  std::string path = ProbeFile(name);
  if (path.empty()) return;
  FILE* file = std::fopen(path.c_str(), "a");
  if (file == nullptr) return;
  std::fputs(line.c_str(), file);
  std::fclose(file);
}

static void WatchSignal() {
  static bool watching = false;
  if (watching) return;
  watching = true;
  g_unix_signal_add(SIGUSR1, WriteState, nullptr);
}

extern "C" void gtk_init(int* argc, char*** argv) {
  using Real = void (*)(int*, char***);
  static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "gtk_init"));
  real(argc, argv);
  WatchSignal();
}

extern "C" gboolean gtk_init_check(int* argc, char*** argv) {
  using Real = gboolean (*)(int*, char***);
  static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "gtk_init_check"));
  gboolean ready = real(argc, argv);
  if (ready) WatchSignal();
  return ready;
}

extern "C" void gtk_widget_show(GtkWidget* widget) {
  using Real = void (*)(GtkWidget*);
  static Real real =
      reinterpret_cast<Real>(dlsym(RTLD_NEXT, "gtk_widget_show"));
  real(widget);
  if (GTK_IS_LABEL(widget)) {
    AppendLine("shown", std::string("show\tGtkLabel\ttext=") +
                            Escaped(gtk_label_get_text(GTK_LABEL(widget))) +
                            "\n");
  }
}

// A label already on the screen that gets a new text is shown anew.
extern "C" void gtk_label_set_text(GtkLabel* label, const gchar* text) {
  using Real = void (*)(GtkLabel*, const gchar*);
  static Real real =
      reinterpret_cast<Real>(dlsym(RTLD_NEXT, "gtk_label_set_text"));
  real(label, text);
  if (gtk_widget_get_visible(GTK_WIDGET(label))) {
    AppendLine("shown", std::string("show\tGtkLabel\ttext=") +
                            Escaped(gtk_label_get_text(label)) + "\n");
  }
}

extern "C" gint gtk_dialog_run(GtkDialog* dialog) {
  using Real = gint (*)(GtkDialog*);
  static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "gtk_dialog_run"));
  std::string line =
      std::string("run\t") + G_OBJECT_TYPE_NAME(dialog) +
      "\ttitle=" + Escaped(gtk_window_get_title(GTK_WINDOW(dialog)));
  if (GTK_IS_MESSAGE_DIALOG(dialog)) {
    gchar* text = nullptr;
    int type = 0;
    g_object_get(dialog, "text", &text, "message-type", &type, nullptr);
    line += std::string("\tmessage=") + MessageTypeName(type) +
            "\ttext=" + Escaped(text);
    g_free(text);
  }
  line += "\tbuttons=";
  GList* buttons = gtk_container_get_children(
      GTK_CONTAINER(gtk_dialog_get_action_area(dialog)));
  for (GList* item = buttons; item != nullptr; item = item->next) {
    if (GTK_IS_BUTTON(item->data)) {
      line += Escaped(ButtonText(GTK_BUTTON(item->data)).c_str());
      if (item->next != nullptr) line += ",";
    }
  }
  g_list_free(buttons);
  AppendLine("dialogs", line + "\n");
  gint response = real(dialog);
  AppendLine("dialogs", "response\t" + std::to_string(response) + "\n");
  return response;
}
