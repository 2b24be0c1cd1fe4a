#include "ui/wizard_pages.h"

#include <algorithm>
#include <string>

#include "base/home_dir.h"
#include "base/path.h"
#include "base/path_status.h"
#include "base/process_environment.h"
#include "base/target_dir.h"
#include "i18n/message_catalog.h"
#include "ui/layout_scale.h"
#include "ui/toolkit_language.h"

namespace {

// Page texts start right of the side picture and end 10 px short of the
// window's right edge.
constexpr int kTextX = 170;
constexpr int kTextWidth = 320;
// The height of the text column of a page with nothing under its text.
constexpr int kTextHeight = 250;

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

// The height in pixels of `label`'s text wrapped at `width` pixels.
int WrappedTextHeight(GtkWidget* label, int width) {
  PangoLayout* text = gtk_widget_create_pango_layout(
      label, gtk_label_get_text(GTK_LABEL(label)));
  pango_layout_set_width(text, width * PANGO_SCALE);
  pango_layout_set_wrap(text, PANGO_WRAP_WORD);
  int textWidth = 0;
  int textHeight = 0;
  pango_layout_get_pixel_size(text, &textWidth, &textHeight);
  g_object_unref(text);
  return textHeight;
}

}  // namespace

TextString NumberText(uint64_t number) {
  return FromNarrow(NarrowString(std::to_string(number).c_str()));
}

TextString PercentText(int percent) {
  return MessageCatalog::Format(IDS_PERCENT,
                                {NumberText(static_cast<uint64_t>(percent))});
}

TextString SizeText(uint64_t bytes) {
  CatalogKey unitKey = IDS_SIZE_KB;
  uint64_t unit = 1000;
  if (bytes >= uint64_t{1000} * 1000 * 1000) {
    unitKey = IDS_SIZE_GB;
    unit = uint64_t{1000} * 1000 * 1000;
  } else if (bytes >= uint64_t{1000} * 1000) {
    unitKey = IDS_SIZE_MB;
    unit = uint64_t{1000} * 1000;
  }
  // Tenths of the unit, rounded up; the division first keeps it from
  // overflowing.
  const uint64_t tenths =
      bytes / unit * 10 + (bytes % unit * 10 + unit - 1) / unit;
  TextString number = NumberText(tenths / 10);
  if (tenths < 1000) {
    number = number + MessageCatalog::GetText(IDS_DECIMAL_POINT) +
             NumberText(tenths % 10);
  }
  return MessageCatalog::Format(unitKey, {number});
}

WizardDialogPage::WizardDialogPage(GtkFixed* fixed)
    : layout(fixed), scale(LayoutScaleOf(GTK_WIDGET(fixed))) {}

WizardDialogPage::~WizardDialogPage() = default;

void WizardDialogPage::OnShow() {}

void WizardDialogPage::AddWidget(GtkWidget* widget, int x, int y) {
  widgets.push_back(widget);
  if (x >= 0) gtk_fixed_put(layout, widget, Scaled(x), Scaled(y));
}

int WizardDialogPage::Scaled(int pixels) const {
  return ::Scaled(pixels, scale);
}

GtkWidget* WizardDialogPage::AddTextLabel(int height) {
  GtkWidget* label = gtk_label_new(nullptr);
  gtk_widget_set_size_request(label, Scaled(kTextWidth), Scaled(height));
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

MessagePage::MessagePage(GtkFixed* fixed, GdkPixbuf* picture,
                         const TextString& text)
    : WizardDialogPage(fixed) {
  image = AddImage(picture);
  textLabel = AddTextLabel();
  SetText(text);
}

void MessagePage::SetText(const TextString& text) {
  gtk_label_set_text(GTK_LABEL(textLabel), ToolkitText(text).CStr());
}

void MessagePage::FitText() {
  wide = WrappedTextHeight(textLabel, Scaled(kTextWidth)) > Scaled(kTextHeight);
  if (wide) {
    // The summary page's place: 10 units from the edges, down to the
    // separator above the buttons.
    gtk_widget_set_size_request(textLabel, Scaled(480), Scaled(295));
    gtk_fixed_move(layout, textLabel, Scaled(10), Scaled(10));
  } else {
    gtk_widget_set_size_request(textLabel, Scaled(kTextWidth),
                                Scaled(kTextHeight));
    gtk_fixed_move(layout, textLabel, Scaled(kTextX), Scaled(10));
  }
}

void MessagePage::OnShow() {
  if (wide) gtk_widget_hide(image);
}

SummaryPage::SummaryPage(GtkFixed* fixed, const TextString& text)
    : WizardDialogPage(fixed) {
  textLabel = gtk_label_new(nullptr);
  // From 10 units off the left edge to 10 off the right, down to the
  // separator above the buttons.
  gtk_widget_set_size_request(textLabel, Scaled(480), Scaled(295));
  gtk_label_set_line_wrap(GTK_LABEL(textLabel), TRUE);
  gtk_misc_set_alignment(GTK_MISC(textLabel), 0, 0);
  AddWidget(textLabel, 10, 10);
  SetText(text);
}

void SummaryPage::SetText(const TextString& text) {
  gtk_label_set_text(GTK_LABEL(textLabel), ToolkitText(text).CStr());
}

SuccessFinalPage::SuccessFinalPage(GtkFixed* fixed, GdkPixbuf* picture,
                                   const TextString& text,
                                   const AccessKeySet& taken)
    : MessagePage(fixed, picture, text) {
  AccessKeySet keys = taken;
  checkBox = gtk_check_button_new_with_mnemonic(
      ToNarrow(keys.Mark(MessageCatalog::GetText(IDS_SUCCESS_OPENDESCR), "O"))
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
  openFolderButton = gtk_button_new_with_mnemonic(
      ToNarrow(keys.Mark(MessageCatalog::GetText(IDS_OPEN_FOLDER), "T"))
          .CStr());
  AddWidget(openFolderButton, 10, 320);
  Arrange(500 - 10);
}

void SuccessFinalPage::Arrange(int rowLeft) {
  // The box comes under the text, which grows with the counts it gives.
  const int textHeight = WrappedTextHeight(textLabel, Scaled(kTextWidth));
  gtk_fixed_move(layout, checkBox, Scaled(kTextX),
                 std::max(Scaled(170), Scaled(10) + textHeight + Scaled(8)));
  // The button stands at the left end of the window's button row, where
  // Back is not shown on this page, and wraps its label rather than reach
  // the buttons on the right.
  GtkWidget* label = gtk_bin_get_child(GTK_BIN(openFolderButton));
  gtk_label_set_line_wrap(GTK_LABEL(label), FALSE);
  gtk_widget_set_size_request(label, -1, -1);
  const int frame = NaturalSize(openFolderButton).width -
                    NaturalSize(label).width;
  const int room = rowLeft - Scaled(20) - Scaled(10) - frame;
  if (NaturalSize(label).width > room) {
    gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
    gtk_widget_set_size_request(label, room, -1);
  }
  const GtkRequisition button = NaturalSize(openFolderButton);
  const int height = std::max(Scaled(30), button.height);
  gtk_widget_set_size_request(openFolderButton, -1, height);
  gtk_fixed_move(layout, openFolderButton, Scaled(10), Scaled(350) - height);
}

void SuccessFinalPage::OfferDescription(bool offer) {
  offered = offer;
  if (!offer) gtk_widget_hide(checkBox);
}

bool SuccessFinalPage::IsOpenDescriptionChecked() const {
  return offered &&
         gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(checkBox));
}

void SuccessFinalPage::OnShow() {
  MessagePage::OnShow();
  if (!offered) gtk_widget_hide(checkBox);
}

DirSelectPage::DirSelectPage(GtkFixed* fixed, GdkPixbuf* picture,
                             const AccessKeySet& taken)
    : WizardDialogPage(fixed) {
  image = AddImage(picture);
  // The prompt keeps the upper part of the text column; the reason for a
  // refused directory comes between it and the caption, so it is read
  // right above the entry it is about.
  promptLabel = AddTextLabel(150);
  gtk_label_set_text(
      GTK_LABEL(promptLabel),
      MessageCatalog::GetNarrowText(IDS_DESTINATION_PROMPT).CStr());
  problemLabel = gtk_label_new(nullptr);
  gtk_widget_set_size_request(problemLabel, Scaled(kTextWidth), -1);
  gtk_label_set_line_wrap(GTK_LABEL(problemLabel), TRUE);
  gtk_misc_set_alignment(GTK_MISC(problemLabel), 0, 1);
  PangoAttrList* bold = pango_attr_list_new();
  pango_attr_list_insert(bold, pango_attr_weight_new(PANGO_WEIGHT_BOLD));
  gtk_label_set_attributes(GTK_LABEL(problemLabel), bold);
  pango_attr_list_unref(bold);
  AddWidget(problemLabel, kTextX, 165);
  AccessKeySet keys = taken;
  dirLabel = gtk_label_new_with_mnemonic(
      ToNarrow(keys.Mark(MessageCatalog::GetText(IDS_TEMPLATE_CATALOG), "T"))
          .CStr());
  // A caption longer than the text column (a large font on a small screen)
  // wraps instead of running past the window's edge.
  if (NaturalSize(dirLabel).width > Scaled(kTextWidth)) {
    gtk_label_set_line_wrap(GTK_LABEL(dirLabel), TRUE);
    gtk_widget_set_size_request(dirLabel, Scaled(kTextWidth), -1);
  }
  AddWidget(dirLabel, kTextX, 240);
  entry = gtk_entry_new();
  // Also what tells assistive technology that the caption labels the
  // entry; screen readers take the entry's name from the caption as well.
  gtk_label_set_mnemonic_widget(GTK_LABEL(dirLabel), entry);
  atk_object_set_name(Accessible(entry),
                      gtk_label_get_text(GTK_LABEL(dirLabel)));
  atk_object_add_relationship(Accessible(entry), ATK_RELATION_DESCRIBED_BY,
                              Accessible(promptLabel));
  atk_object_add_relationship(Accessible(entry), ATK_RELATION_DESCRIBED_BY,
                              Accessible(problemLabel));
  SetProblem(TextString());
  // Return in the entry presses the window's default button, Next.
  gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
  gtk_widget_set_size_request(entry, Scaled(280), Scaled(30));
  AddWidget(entry, kTextX, 265);
  browseButton = gtk_button_new_with_label("...");
  const TextString chooseTitle = MessageCatalog::GetText(IDS_CHOOSEDIR_TITLE);
  // "..." has no letter to underline: the key is taken from the button's
  // name and given in its tooltip.
  browseKey = keys.Take(chooseTitle, "D");
  NarrowString tooltip = ToNarrow(chooseTitle);
  if (browseKey != 0) {
    gchar* withKey = g_strdup_printf("%s (Alt+%c)", tooltip.CStr(),
                                     g_unichar_toupper(browseKey));
    tooltip = NarrowString(withKey);
    g_free(withKey);
  }
  gtk_widget_set_tooltip_text(browseButton, tooltip.CStr());
  atk_object_set_name(Accessible(browseButton), ToNarrow(chooseTitle).CStr());
  gtk_widget_set_size_request(browseButton, Scaled(30), Scaled(30));
  AddWidget(browseButton, 460, 265);
  g_signal_connect(browseButton, "clicked", G_CALLBACK(OnBrowseClicked), this);
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(layout));
  if (browseKey != 0 && gtk_widget_is_toplevel(top)) {
    gtk_window_add_mnemonic(GTK_WINDOW(top), browseKey, browseButton);
    // The window must not keep the key of a button that is gone.
    g_object_set_data(G_OBJECT(browseButton), "setup-access-key",
                      GUINT_TO_POINTER(browseKey));
    g_signal_connect(browseButton, "destroy", G_CALLBACK(OnBrowseDestroyed),
                     top);
  }
}

void DirSelectPage::OnBrowseDestroyed(GtkWidget* button, gpointer window) {
  const guint key = GPOINTER_TO_UINT(
      g_object_get_data(G_OBJECT(button), "setup-access-key"));
  gtk_window_remove_mnemonic(GTK_WINDOW(window), key, button);
}

void DirSelectPage::SetProblem(const TextString& reason) {
  const NarrowString text = ToolkitText(reason);
  gtk_label_set_text(GTK_LABEL(problemLabel), text.CStr());
  // The reason ends just above the caption and takes the lines it needs,
  // upwards into the room the prompt leaves.
  GtkRequisition size;
  gtk_widget_size_request(problemLabel, &size);
  const int top = Scaled(237) - size.height;
  gtk_fixed_move(layout, problemLabel, Scaled(kTextX), top);
  promptCrowded =
      !reason.Empty() &&
      Scaled(10) + WrappedTextHeight(promptLabel, Scaled(kTextWidth)) > top;
  // Only while the page shows: a hidden page stays hidden.
  if (gtk_widget_get_visible(entry)) {
    if (promptCrowded) {
      gtk_widget_hide(promptLabel);
    } else {
      gtk_widget_show(promptLabel);
    }
  }
  AtkObject* accessible = Accessible(entry);
  const gchar* description =
      reason.Empty() ? gtk_label_get_text(GTK_LABEL(promptLabel)) : text.CStr();
  // Set again unchanged, a reader would speak it again as the page goes.
  const gchar* before = atk_object_get_description(accessible);
  if (before == nullptr || g_strcmp0(before, description) != 0) {
    atk_object_set_description(accessible, description);
  }
  // A reader speaks the focused control's name and description when the
  // focus arrives; telling it the focus arrived again makes it speak the
  // reason without moving the focus away from what is to be corrected.
  if (!reason.Empty() && gtk_widget_has_focus(entry)) {
    atk_object_notify_state_change(accessible, ATK_STATE_FOCUSED, TRUE);
  }
}

TextString DirSelectPage::Problem() const {
  return FromNarrow(NarrowString(gtk_label_get_text(GTK_LABEL(problemLabel))));
}

void DirSelectPage::OnShow() {
  if (promptCrowded) gtk_widget_hide(promptLabel);
  gtk_widget_grab_focus(entry);
}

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

namespace {

// What a folder chooser opened by Browse shows and what accepting it gives.
struct ChooserState {
  TextString proposal;  // the entry's directory, absolute, no final slash
  NarrowString start;   // the folder the chooser opens on
  // The chooser has shown `start` and, since, no other folder or selection.
  bool arrived = false;
  bool untouched = true;
  GtkWidget* shownLabel = nullptr;
};

// The directory that accepting the chooser now would give.
TextString ChooserResult(GtkFileChooser* chooser, const ChooserState& state) {
  gchar* chosen = gtk_file_chooser_get_filename(chooser);
  if (chosen == nullptr) return TextString();
  // A folder typed into the location bar is chosen without any signal.
  const bool asOpened =
      state.arrived && state.untouched && state.start == chosen;
  const TextString result =
      asOpened ? state.proposal : FromNarrow(NarrowString(chosen));
  g_free(chosen);
  return result;
}

void OnChooserChanged(GtkFileChooser* chooser, gpointer data) {
  ChooserState* state = static_cast<ChooserState*>(data);
  gchar* folder = gtk_file_chooser_get_current_folder(chooser);
  gchar* chosen = gtk_file_chooser_get_filename(chooser);
  const bool atStart = folder != nullptr && state->start == folder &&
                       (chosen == nullptr || state->start == chosen);
  // The toolkit may show its own default folder before the one asked for;
  // only what comes after the start folder counts as the user's doing.
  if (atStart) {
    state->arrived = true;
  } else if (state->arrived) {
    state->untouched = false;
  }
  g_free(folder);
  g_free(chosen);
  const NarrowString shown =
      MessageCatalog::GetNarrowText(IDS_BROWSE_SELDIR) + NarrowString(" ") +
      ToolkitText(ChooserResult(chooser, *state));
  gtk_label_set_text(GTK_LABEL(state->shownLabel), shown.CStr());
}

}  // namespace

void DirSelectPage::Browse() {
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(layout));
  GtkWindow* parent = gtk_widget_is_toplevel(top) ? GTK_WINDOW(top) : nullptr;
  // Before the chooser's lists and buttons take their icons.
  ScaleIconSizes(GTK_WIDGET(layout), scale);
  GtkWidget* chooser = gtk_file_chooser_dialog_new(
      MessageCatalog::GetNarrowText(IDS_CHOOSEDIR_TITLE).CStr(), parent,
      GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, GTK_STOCK_CANCEL,
      GTK_RESPONSE_CANCEL, GTK_STOCK_OPEN, GTK_RESPONSE_ACCEPT, nullptr);
  LabelDialogButtons(GTK_DIALOG(chooser),
                     {{GTK_RESPONSE_CANCEL, GTK_STOCK_CANCEL,
                       MessageCatalog::GetText(IDS_BROWSE_CANCEL), "C"},
                      {GTK_RESPONSE_ACCEPT, GTK_STOCK_OPEN,
                       MessageCatalog::GetText(IDS_BROWSE_OK), "S"}},
                     true);
  ScaleDialog(GTK_DIALOG(chooser), scale);
  gtk_window_set_modal(GTK_WINDOW(chooser), TRUE);
  gtk_window_set_position(
      GTK_WINDOW(chooser),
      parent != nullptr ? GTK_WIN_POS_CENTER_ON_PARENT : GTK_WIN_POS_CENTER);
  // The toolkit's own default size is drawn for its default font.
  FitDialogSize(chooser, Scaled(780), Scaled(585));

  NarrowString workingDir;
  GetWorkingDirectory(&workingDir);
  ChooserState state;
  state.proposal = WithoutTrailingSlashes(
      ResolveTargetDir(GetDirectory(), FromNarrow(workingDir),
                       FromNarrow(ExpandHomeDirectory())));
  const TextString start =
      ChooserStartFolder(state.proposal, FromNarrow(workingDir));
  state.start = ToNarrow(start);
  state.shownLabel = gtk_label_new(nullptr);
  gtk_misc_set_alignment(GTK_MISC(state.shownLabel), 0, 0.5);
  gtk_label_set_ellipsize(GTK_LABEL(state.shownLabel),
                          PANGO_ELLIPSIZE_MIDDLE);
  gtk_file_chooser_set_extra_widget(GTK_FILE_CHOOSER(chooser),
                                    state.shownLabel);
  if (!start.Empty()) {
    gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser),
                                        state.start.CStr());
  }
  g_signal_connect(chooser, "current-folder-changed",
                   G_CALLBACK(OnChooserChanged), &state);
  g_signal_connect(chooser, "selection-changed", G_CALLBACK(OnChooserChanged),
                   &state);
  if (gtk_dialog_run(GTK_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT) {
    const TextString chosen =
        ChooserResult(GTK_FILE_CHOOSER(chooser), state);
    if (!chosen.Empty()) SetDirectory(chosen);
  }
  gtk_widget_destroy(chooser);
}

void DirSelectPage::OnBrowseClicked(GtkButton*, gpointer page) {
  static_cast<DirSelectPage*>(page)->Browse();
}

ProgressPage::ProgressPage(GtkFixed* fixed, int barWidth)
    : WizardDialogPage(fixed),
      startText(MessageCatalog::GetNarrowText(IDS_PROGRESS_START)),
      finishText(MessageCatalog::GetNarrowText(IDS_INSTALL_FINISH)),
      waitingText(MessageCatalog::GetNarrowText(IDS_PROGRESS_WAITING)) {
  statusLabel = gtk_label_new(nullptr);
  // Wraps within the bar's width should the font be larger than the
  // layout (a large font on a small screen).
  gtk_label_set_line_wrap(GTK_LABEL(statusLabel), TRUE);
  gtk_misc_set_alignment(GTK_MISC(statusLabel), 0, 0.5);
  gtk_widget_set_size_request(statusLabel, Scaled(barWidth), -1);
  AddWidget(statusLabel, 10, 130);
  progressBar = gtk_progress_bar_new();
  gtk_widget_set_size_request(progressBar, Scaled(barWidth), Scaled(20));
  AddWidget(progressBar, 10, 150);
  // The percentage, under the bar's right end.
  percentLabel = gtk_label_new(nullptr);
  gtk_misc_set_alignment(GTK_MISC(percentLabel), 1, 0);
  gtk_widget_set_size_request(percentLabel, Scaled(barWidth), -1);
  AddWidget(percentLabel, 10, 175);
  // Which file, on the left of the percentage, and its path below.
  countLabel = gtk_label_new(nullptr);
  gtk_misc_set_alignment(GTK_MISC(countLabel), 0, 0);
  AddWidget(countLabel, 10, 175);
  pathLabel = gtk_label_new(nullptr);
  gtk_misc_set_alignment(GTK_MISC(pathLabel), 0, 0);
  gtk_label_set_ellipsize(GTK_LABEL(pathLabel), PANGO_ELLIPSIZE_MIDDLE);
  gtk_widget_set_size_request(pathLabel, Scaled(barWidth), -1);
  AddWidget(pathLabel, 10, 195);
  atk_object_add_relationship(Accessible(progressBar), ATK_RELATION_LABELLED_BY,
                              Accessible(statusLabel));
  atk_object_add_relationship(Accessible(statusLabel), ATK_RELATION_LABEL_FOR,
                              Accessible(progressBar));
  SetProgress(0);
}

const NarrowString& ProgressPage::StatusText(int percent) const {
  if (percent == 100) return finishText;
  return waiting ? waitingText : startText;
}

void ProgressPage::SetProgress(int percent) {
  if (percent == shownPercent) return;
  const NarrowString& text = StatusText(percent);
  if (shownPercent < 0 || &StatusText(shownPercent) != &text) {
    gtk_label_set_text(GTK_LABEL(statusLabel), text.CStr());
    atk_object_set_name(Accessible(progressBar), text.CStr());
    // The text ends just above the bar, however many lines it takes.
    GtkRequisition size;
    gtk_widget_size_request(statusLabel, &size);
    gtk_fixed_move(layout, statusLabel, Scaled(10),
                   std::max(0, Scaled(147) - size.height));
  }
  shownPercent = percent;
  gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(progressBar), percent / 100.0);
  // Once a file is named under the bar, the percentage goes with it.
  if (detailUpdates == 0 || percent == 100) {
    gtk_label_set_text(GTK_LABEL(percentLabel),
                       ToolkitText(PercentText(percent)).CStr());
  }
}

void ProgressPage::SetDetail(size_t number, size_t count,
                             const TextString& path, int percent,
                             int64_t now) {
  const bool due = detailUpdates == 0 || number == count ||
                   now - detailShownAt >=
                       int64_t{kDetailIntervalMilliseconds} * 1000;
  if (!due) return;
  detailShownAt = now;
  ++detailUpdates;
  const TextString counted = MessageCatalog::Format(
      IDS_PROGRESS_COUNT, {NumberText(number), NumberText(count)});
  gtk_label_set_text(GTK_LABEL(countLabel), ToolkitText(counted).CStr());
  gtk_label_set_text(GTK_LABEL(pathLabel), ToolkitText(path).CStr());
  gtk_label_set_text(GTK_LABEL(percentLabel),
                     ToolkitText(PercentText(percent)).CStr());
}

void ProgressPage::ClearDetail() {
  gtk_label_set_text(GTK_LABEL(countLabel), "");
  gtk_label_set_text(GTK_LABEL(pathLabel), "");
  detailUpdates = 0;
  shownPercent = -1;
}

void ProgressPage::SetWaiting(bool wait, int holder) {
  NarrowString text = MessageCatalog::GetNarrowText(IDS_PROGRESS_WAITING);
  if (holder > 0) {
    text = text + NarrowString(" (PID ") +
           NarrowString(std::to_string(holder).c_str()) + NarrowString(")");
  }
  if (wait == waiting && (!wait || text == waitingText)) return;
  const int percent = shownPercent;
  waiting = wait;
  waitingText = text;
  // Shown afresh with the new text.
  shownPercent = -1;
  SetProgress(percent < 0 ? 0 : percent);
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
