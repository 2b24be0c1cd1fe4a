#include "ui/wizard_pages.h"

#include "i18n/message_catalog.h"
#include "ui/layout_scale.h"

namespace {

// Page texts start right of the side picture and end 10 px short of the
// window's right edge.
constexpr int kTextX = 170;
constexpr int kTextWidth = 320;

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
  gtk_label_set_text(GTK_LABEL(textLabel), ToNarrow(text).CStr());
}

SuccessFinalPage::SuccessFinalPage(GtkFixed* layout, GdkPixbuf* picture,
                                   const TextString& text)
    : MessagePage(layout, picture, text) {
  checkBox = gtk_check_button_new_with_label(
      MessageCatalog::GetNarrowText(IDS_SUCCESS_OPENDESCR).CStr());
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(checkBox), TRUE);
  AddWidget(checkBox, kTextX, 170);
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

DirSelectPage::DirSelectPage(GtkFixed* layout, GdkPixbuf* picture)
    : WizardDialogPage(layout) {
  image = AddImage(picture);
  promptLabel = AddTextLabel();
  gtk_label_set_text(
      GTK_LABEL(promptLabel),
      MessageCatalog::GetNarrowText(IDS_DESTINATION_PROMPT).CStr());
  dirLabel =
      gtk_label_new(MessageCatalog::GetNarrowText(IDS_TEMPLATE_CATALOG).CStr());
  AddWidget(dirLabel, kTextX, 255);
  entry = gtk_entry_new();
  // Return in the entry presses the window's default button, Next.
  gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
  gtk_widget_set_size_request(entry, Scaled(280), Scaled(30));
  AddWidget(entry, kTextX, 275);
  browseButton = gtk_button_new_with_label("...");
  gtk_widget_set_size_request(browseButton, Scaled(30), Scaled(30));
  AddWidget(browseButton, 460, 275);
  g_signal_connect(browseButton, "clicked", G_CALLBACK(OnBrowseClicked), this);
}

void DirSelectPage::OnShow() {}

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
  GtkWidget* chooser = gtk_file_chooser_dialog_new(
      nullptr, nullptr, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, GTK_STOCK_CANCEL,
      GTK_RESPONSE_CANCEL, GTK_STOCK_OPEN, GTK_RESPONSE_ACCEPT, nullptr);
  gtk_window_set_modal(GTK_WINDOW(chooser), TRUE);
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
  SetProgress(0);
}

void ProgressPage::SetProgress(int percent) {
  if (percent == shownPercent) return;
  const bool wasFinished = shownPercent == 100;
  const bool finished = percent == 100;
  if (shownPercent < 0 || wasFinished != finished) {
    gtk_label_set_text(GTK_LABEL(statusLabel),
                       (finished ? finishText : startText).CStr());
  }
  shownPercent = percent;
  gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(progressBar), percent / 100.0);
}
