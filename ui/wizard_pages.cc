#include "ui/wizard_pages.h"

#include "base/path.h"
#include "base/path_status.h"
#include "base/process_environment.h"
#include "i18n/message_catalog.h"
#include "ui/layout_scale.h"
#include "ui/toolkit_language.h"

namespace {

// Page texts start right of the side picture and end 10 px short of the
// window's right edge.
constexpr int kTextX = 170;
constexpr int kTextWidth = 320;

AtkObject* Accessible(GtkWidget* widget) {
  return gtk_widget_get_accessible(widget);
}

// The theme gives the check box's indicator a size in pixels that does not
// follow the font; at a larger scale the box gets a style of its own with
// the indicator and its spacing scaled like everything else.
void ScaleIndicator(GtkWidget* checkBox, double scale) {
  if (scale == 1.0) return;
  gint size = 0;
  gint spacing = 0;
  gtk_widget_style_get(checkBox, "indicator-size", &size, "indicator-spacing",
                       &spacing, nullptr);
  gchar* name = g_strdup_printf("setup-check-%d-%d", Scaled(size, scale),
                                Scaled(spacing, scale));
  gchar* rc = g_strdup_printf(
      "style \"%s\" { GtkCheckButton::indicator-size = %d\n"
      "GtkCheckButton::indicator-spacing = %d }\n"
      "widget \"*.%s\" style \"%s\"\n",
      name, Scaled(size, scale), Scaled(spacing, scale), name, name);
  gtk_rc_parse_string(rc);
  gtk_widget_set_name(checkBox, name);
  g_free(rc);
  g_free(name);
}

}  // namespace

WizardDialogPage::WizardDialogPage(GtkFixed* layout)
    : layout(layout), scale(LayoutScale(GTK_WIDGET(layout))) {}

WizardDialogPage::~WizardDialogPage() = default;

void WizardDialogPage::OnShow() {}

void WizardDialogPage::AddWidget(GtkWidget* widget, int x, int y) {
  widgets.push_back(widget);
  if (x >= 0) gtk_fixed_put(layout, widget, Scaled(x), Scaled(y));
}

int WizardDialogPage::Scaled(int pixels) const {
  return ::Scaled(pixels, scale);
}

GtkWidget* WizardDialogPage::AddTextLabel() {
  GtkWidget* label = gtk_label_new(nullptr);
  gtk_widget_set_size_request(label, Scaled(kTextWidth), Scaled(250));
  gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
  gtk_misc_set_alignment(GTK_MISC(label), 0, 0);
  AddWidget(label, kTextX, 10);
  return label;
}

GtkWidget* WizardDialogPage::AddImage(GdkPixbuf* picture) {
  GtkWidget* image = gtk_image_new_from_pixbuf(picture);
  // Screen readers skip redundant objects; the picture says nothing the
  // page's text does not.
  atk_object_set_role(Accessible(image), ATK_ROLE_REDUNDANT_OBJECT);
  gtk_container_add(GTK_CONTAINER(layout), image);
  AddWidget(image);
  return image;
}

MessagePage::MessagePage(GtkFixed* layout, GdkPixbuf* picture,
                         const TextString& text)
    : WizardDialogPage(layout) {
  image = AddImage(picture);
  textLabel = AddTextLabel();
  SetText(text);
}

void MessagePage::SetText(const TextString& text) {
  gtk_label_set_text(GTK_LABEL(textLabel), ToolkitText(text).CStr());
}

SuccessFinalPage::SuccessFinalPage(GtkFixed* layout, GdkPixbuf* picture,
                                   const TextString& text,
                                   const AccessKeySet& taken)
    : MessagePage(layout, picture, text) {
  AccessKeySet keys = taken;
  checkBox = gtk_check_button_new_with_mnemonic(
      ToNarrow(keys.Mark(MessageCatalog::GetText(IDS_SUCCESS_OPENDESCR)))
          .CStr());
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(checkBox), TRUE);
  AddWidget(checkBox, kTextX, 170);
  ScaleIndicator(checkBox, scale);
  // The box keeps its natural size unless it would end past the page
  // texts' right edge (long in some languages); then its text wraps.
  GtkWidget* label = gtk_bin_get_child(GTK_BIN(checkBox));
  const GtkRequisition box = NaturalSize(checkBox);
  const GtkRequisition caption = NaturalSize(label);
  const int room = Scaled(kTextWidth) - (box.width - caption.width);
  if (caption.width > room) {
    gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
    gtk_widget_set_size_request(label, room, -1);
  }
}

bool SuccessFinalPage::IsOpenDescriptionChecked() const {
  return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(checkBox));
}

DirSelectPage::DirSelectPage(GtkFixed* layout, GdkPixbuf* picture,
                             const AccessKeySet& taken)
    : WizardDialogPage(layout) {
  image = AddImage(picture);
  promptLabel = AddTextLabel();
  gtk_label_set_text(
      GTK_LABEL(promptLabel),
      MessageCatalog::GetNarrowText(IDS_DESTINATION_PROMPT).CStr());
  AccessKeySet keys = taken;
  dirLabel = gtk_label_new_with_mnemonic(
      ToNarrow(keys.Mark(MessageCatalog::GetText(IDS_TEMPLATE_CATALOG)))
          .CStr());
  AddWidget(dirLabel, kTextX, 255);
  entry = gtk_entry_new();
  // Also what tells assistive technology that the caption labels the
  // entry; screen readers take the entry's name from the caption as well.
  gtk_label_set_mnemonic_widget(GTK_LABEL(dirLabel), entry);
  atk_object_set_name(Accessible(entry),
                      gtk_label_get_text(GTK_LABEL(dirLabel)));
  // Return in the entry presses the window's default button, Next.
  gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
  gtk_widget_set_size_request(entry, Scaled(280), Scaled(30));
  AddWidget(entry, kTextX, 275);
  browseButton = gtk_button_new_with_label("...");
  const NarrowString chooseTitle =
      MessageCatalog::GetNarrowText(IDS_CHOOSEDIR_TITLE);
  gtk_widget_set_tooltip_text(browseButton, chooseTitle.CStr());
  atk_object_set_name(Accessible(browseButton), chooseTitle.CStr());
  gtk_widget_set_size_request(browseButton, Scaled(30), Scaled(30));
  AddWidget(browseButton, 460, 275);
  g_signal_connect(browseButton, "clicked", G_CALLBACK(OnBrowseClicked), this);
}

void DirSelectPage::OnShow() { gtk_widget_grab_focus(entry); }

void DirSelectPage::SetDirectory(const TextString& text) {
  // A path is bytes; the entry takes only UTF-8.
  gchar* display = g_filename_display_name(ToNarrow(text).CStr());
  gtk_entry_set_text(GTK_ENTRY(entry), display);
  g_free(display);
  shownDirectory = text;
  shownText = NarrowString(gtk_entry_get_text(GTK_ENTRY(entry)));
}

TextString DirSelectPage::GetDirectory() const {
  const gchar* text = gtk_entry_get_text(GTK_ENTRY(entry));
  if (text == nullptr) return TextString();
  NarrowString shown(text);
  if (shown == shownText) return shownDirectory;
  return FromNarrow(shown);
}

void DirSelectPage::Browse() {
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(layout));
  GtkWindow* parent = gtk_widget_is_toplevel(top) ? GTK_WINDOW(top) : nullptr;
  GtkWidget* chooser = gtk_file_chooser_dialog_new(
      MessageCatalog::GetNarrowText(IDS_CHOOSEDIR_TITLE).CStr(), parent,
      GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, GTK_STOCK_CANCEL,
      GTK_RESPONSE_CANCEL, GTK_STOCK_OPEN, GTK_RESPONSE_ACCEPT, nullptr);
  LabelDialogButtons(GTK_DIALOG(chooser),
                     {{GTK_RESPONSE_CANCEL, GTK_STOCK_CANCEL,
                       MessageCatalog::GetText(IDS_BROWSE_CANCEL)},
                      {GTK_RESPONSE_ACCEPT, GTK_STOCK_OPEN,
                       MessageCatalog::GetText(IDS_BROWSE_OK)}});
  gtk_window_set_modal(GTK_WINDOW(chooser), TRUE);
  gtk_window_set_position(
      GTK_WINDOW(chooser),
      parent != nullptr ? GTK_WIN_POS_CENTER_ON_PARENT : GTK_WIN_POS_CENTER);
  NarrowString workingDir;
  GetWorkingDirectory(&workingDir);
  const TextString start =
      ChooserStartFolder(GetDirectory(), FromNarrow(workingDir));
  if (!start.Empty()) {
    gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser),
                                        ToNarrow(start).CStr());
  }
  if (gtk_dialog_run(GTK_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT) {
    gchar* folder = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser));
    if (folder != nullptr) {
      SetDirectory(FromNarrow(NarrowString(folder)));
      g_free(folder);
    }
  }
  gtk_widget_destroy(chooser);
}

void DirSelectPage::OnBrowseClicked(GtkButton*, gpointer page) {
  static_cast<DirSelectPage*>(page)->Browse();
}

ProgressPage::ProgressPage(GtkFixed* layout, int barWidth)
    : WizardDialogPage(layout),
      startText(MessageCatalog::GetNarrowText(IDS_PROGRESS_START)),
      finishText(MessageCatalog::GetNarrowText(IDS_INSTALL_FINISH)) {
  statusLabel = gtk_label_new(nullptr);
  AddWidget(statusLabel, 10, 130);
  progressBar = gtk_progress_bar_new();
  gtk_widget_set_size_request(progressBar, Scaled(barWidth), Scaled(20));
  AddWidget(progressBar, 10, 150);
  atk_object_add_relationship(Accessible(progressBar), ATK_RELATION_LABELLED_BY,
                              Accessible(statusLabel));
  atk_object_add_relationship(Accessible(statusLabel), ATK_RELATION_LABEL_FOR,
                              Accessible(progressBar));
  SetProgress(0);
}

void ProgressPage::SetProgress(int percent) {
  if (percent == shownPercent) return;
  const bool wasFinished = shownPercent == 100;
  const bool finished = percent == 100;
  if (shownPercent < 0 || wasFinished != finished) {
    const NarrowString& text = finished ? finishText : startText;
    gtk_label_set_text(GTK_LABEL(statusLabel), text.CStr());
    atk_object_set_name(Accessible(progressBar), text.CStr());
  }
  shownPercent = percent;
  gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(progressBar), percent / 100.0);
}

TextString ChooserStartFolder(const TextString& typed,
                              const TextString& workingDir) {
  TextString path = typed;
  path.ReplaceAll(TextString(u"\\"), TextString(u"/"));
  if (path.Empty() || path[0] != u'/') {
    if (workingDir.Empty()) return TextString();
    path = JoinPath(workingDir, path);
  }
  path = WithoutTrailingSlashes(path);
  for (;;) {
    // The final slash looks through a link to a directory.
    if (QueryPathKind(path + u"/") == PathKind::kDirectory) return path;
    TextString parent;
    if (!ParentDirectory(path, &parent)) return path;  // "/" itself
    path = parent;
  }
}
