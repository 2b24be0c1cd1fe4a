#include "ui/installer_dlg.h"

#include <gdk/gdkkeysyms.h>

#include <algorithm>
#include <atomic>
#include <cmath>

#include "base/disk_space.h"
#include "base/file_finder.h"
#include "base/fs_calls.h"
#include "base/home_dir.h"
#include "base/lock_holder.h"
#include "base/path.h"
#include "base/process_environment.h"
#include "base/result_codes.h"
#include "base/shell_ops.h"
#include "base/target_dir.h"
#include "base/thread.h"
#include "i18n/message_catalog.h"
#include "i18n/target_problem_text.h"
#include "kit/description_document.h"
#include "ui/layout_scale.h"
#include "ui/pictures/icon.xpm"
#include "ui/pictures/side_picture.xpm"
#include "ui/pictures/side_picture_2x.xpm"
#include "ui/toolkit_language.h"

namespace {

// The progress channel's notifier: runs on the worker thread after every
// posted status and makes a main loop iteration that waits for events
// return, so the polling loop sees each status without any other event.
void WakeMainContext(void*) { g_main_context_wakeup(nullptr); }

}  // namespace

void LockWaitWatcher::Watch(InstallObserver* observer) {
  next = observer;
  busy = false;
  planned = false;
  holder = 0;
}

void LockWaitWatcher::OnEntryPlanned(const TextString& path,
                                     EntryDecision decision) {
  planned = true;
  if (next != nullptr) next->OnEntryPlanned(path, decision);
}

bool LockWaitWatcher::OnLockBusy(const TextString& dir) {
  if (!busy.load()) {
    holder = LockHolderProcess(dir);
    busy = true;
    g_main_context_wakeup(nullptr);
  }
  return next == nullptr || next->OnLockBusy(dir);
}

namespace {

CInstallerDlg* Controller(gpointer data) {
  return static_cast<CInstallerDlg*>(data);
}

// The side picture at `scale`: the 158 x 286 drawing at 1, otherwise the
// same drawing made at twice that size, resampled to the scaled size.
GdkPixbuf* SidePicture(double scale) {
  if (scale == 1.0) return gdk_pixbuf_new_from_xpm_data(side_picture_xpm);
  GdkPixbuf* large = gdk_pixbuf_new_from_xpm_data(side_picture_2x_xpm);
  GdkPixbuf* picture =
      ScaledPicture(large, Scaled(gdk_pixbuf_get_width(large) / 2, scale),
                    Scaled(gdk_pixbuf_get_height(large) / 2, scale));
  g_object_unref(large);
  return picture;
}

// The button row is drawn for 80 x 30 buttons ending 10 units short of the
// window's right edge: Back and Next 6 units apart, 20 units before Cancel.
// A label wider than its button at the theme's font widens the button
// instead, keeping some room on either side of the text beyond the bare
// frame, and the row stays aligned on the right.
constexpr int kButtonTextRoom = 6;

void LayOutButtonRow(CInstallerDlg& dlg) {
  const double scale = dlg.scale;
  int right = Scaled(dlg.width - 10, scale);
  const struct {
    GtkWidget* button;
    int gapAfter;  // layout units up to the next button on the right
  } row[] = {{dlg.cancelButton, 0}, {dlg.nextButton, 20}, {dlg.backButton, 6}};
  for (const auto& item : row) {
    right -= Scaled(item.gapAfter, scale);
    const GtkRequisition natural = NaturalSize(item.button);
    const int width = std::max(
        Scaled(80, scale), natural.width + 2 * Scaled(kButtonTextRoom, scale));
    const int height = std::max(Scaled(30, scale), natural.height);
    gtk_widget_set_size_request(item.button, width, height);
    right -= width;
    // The row's bottom edge stays put; a font larger than the layout makes
    // the buttons grow upwards.
    gtk_fixed_move(dlg.layout, item.button, right,
                   Scaled(350, scale) - height);
  }
}

// A button's label without its access key mark, as a screen reader names
// the button.
NarrowString WithoutMnemonic(const NarrowString& label) {
  gchar* text = nullptr;
  GString* plain = g_string_new(nullptr);
  const char* p = label.CStr();
  while (*p != '\0') {
    if (*p == '_') {
      ++p;
      if (*p == '\0') break;
    }
    g_string_append_c(plain, *p);
    ++p;
  }
  text = g_string_free(plain, FALSE);
  NarrowString result(text);
  g_free(text);
  return result;
}

// What a screen reader calls a button labelled `label`: without the access
// key mark, and without the arrows of Back and Next, which readers would
// speak as "less" and "greater".
NarrowString SpokenButtonName(const NarrowString& label) {
  const NarrowString plain = WithoutMnemonic(label);
  GString* name = g_string_new(nullptr);
  for (const char* p = plain.CStr(); *p != '\0'; ++p) {
    if (*p != '<' && *p != '>') g_string_append_c(name, *p);
  }
  gchar* text = g_strstrip(g_string_free(name, FALSE));
  NarrowString result(text);
  g_free(text);
  return result;
}

void NameButton(GtkWidget* button, const NarrowString& label) {
  atk_object_set_name(gtk_widget_get_accessible(button),
                      SpokenButtonName(label).CStr());
}

void SetButtonLabel(GtkWidget* button, const NarrowString& label) {
  gtk_button_set_label(GTK_BUTTON(button), label.CStr());
  // The toolkit's accessible name follows the label only when a reader
  // asks again; stating it sends the change, so a reader that keeps names
  // does not go on saying Next.
  NameButton(button, label);
}

// The window that shows while a slow preparation runs, with its bar.
struct PreparingWindow {
  GtkWidget* window = nullptr;
  GtkWidget* bar = nullptr;
  guint pulse = 0;
};

gboolean PulseBar(gpointer data) {
  gtk_progress_bar_pulse(GTK_PROGRESS_BAR(static_cast<PreparingWindow*>(data)->bar));
  return TRUE;
}

// The preparation on its own thread and what it found.
struct PreparationRun {
  CInstallerDlg::Preparation prepare = nullptr;
  InstallationPlan* plan = nullptr;
  std::optional<CatalogKey> error;
  std::atomic<bool> done{false};
  NarrowString title;
  PreparingWindow shown;
};

void RunPreparation(void* data) {
  PreparationRun* run = static_cast<PreparationRun*>(data);
  run->error = run->prepare(run->plan);
  run->done = true;
  g_main_context_wakeup(nullptr);
}

gboolean ShowPreparingWindow(gpointer data) {
  PreparationRun* run = static_cast<PreparationRun*>(data);
  PreparingWindow& shown = run->shown;
  shown.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  const double scale = LayoutScale(shown.window);
  gtk_window_set_title(GTK_WINDOW(shown.window), run->title.CStr());
  gtk_window_set_position(GTK_WINDOW(shown.window), GTK_WIN_POS_CENTER);
  gtk_window_set_resizable(GTK_WINDOW(shown.window), FALSE);
  gtk_container_set_border_width(GTK_CONTAINER(shown.window),
                                 Scaled(12, scale));
  // Closing it would not stop the preparation.
  g_signal_connect(shown.window, "delete_event", G_CALLBACK(gtk_true),
                   nullptr);
  GtkWidget* box = gtk_vbox_new(FALSE, Scaled(8, scale));
  GtkWidget* label =
      gtk_label_new(MessageCatalog::GetNarrowText(IDS_PREPARECOPY).CStr());
  gtk_misc_set_alignment(GTK_MISC(label), 0, 0.5);
  shown.bar = gtk_progress_bar_new();
  gtk_widget_set_size_request(shown.bar, Scaled(300, scale), Scaled(20, scale));
  atk_object_set_name(gtk_widget_get_accessible(shown.bar),
                      gtk_label_get_text(GTK_LABEL(label)));
  gtk_box_pack_start(GTK_BOX(box), label, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), shown.bar, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(shown.window), box);
  gtk_widget_show_all(shown.window);
  shown.pulse = g_timeout_add(100, PulseBar, &shown);
  return FALSE;
}

}  // namespace

CWnd::~CWnd() = default;

TextString CWnd::GetTitle() const { return TextString(); }

GtkWidget* CWnd::GetWindow() const { return nullptr; }

int ShowMessage(const CWnd* controller, const TextString& text,
                unsigned style) {
  GtkMessageType type;
  switch (style >> 24) {
    case 0x01:
      type = GTK_MESSAGE_ERROR;
      break;
    case 0x02:
      type = GTK_MESSAGE_QUESTION;
      break;
    default:
      type = GTK_MESSAGE_OTHER;
      break;
  }
  const GtkButtonsType buttons =
      (style & 0xff) == 2 ? GTK_BUTTONS_YES_NO : GTK_BUTTONS_OK;
  GtkWindow* parent = nullptr;
  if (controller != nullptr && controller->GetWindow() != nullptr) {
    parent = GTK_WINDOW(controller->GetWindow());
  }
  GtkWidget* dialog = gtk_message_dialog_new(
      parent, GTK_DIALOG_MODAL, type, buttons, "%s", ToolkitText(text).CStr());
  gtk_window_set_position(GTK_WINDOW(dialog), parent != nullptr
                                                  ? GTK_WIN_POS_CENTER_ON_PARENT
                                                  : GTK_WIN_POS_CENTER);
  if (parent == nullptr) {
    // Window managers keep dialogs off the taskbar; a box of its own, with
    // no window behind it, would then be lost once something covers it.
    gtk_window_set_type_hint(GTK_WINDOW(dialog), GDK_WINDOW_TYPE_HINT_NORMAL);
    gtk_window_set_skip_taskbar_hint(GTK_WINDOW(dialog), FALSE);
  }
  ScaleDialog(GTK_DIALOG(dialog), LayoutScale(dialog));
  if (controller != nullptr) {
    gtk_window_set_title(GTK_WINDOW(dialog),
                         ToolkitText(controller->GetTitle()).CStr());
  }
  LabelDialogButtons(
      GTK_DIALOG(dialog),
      {{GTK_RESPONSE_NO, GTK_STOCK_NO, MessageCatalog::GetText(IDS_MSGBOX_NO),
        "N"},
       {GTK_RESPONSE_YES, GTK_STOCK_YES,
        MessageCatalog::GetText(IDS_MSGBOX_YES), "Y"},
       {GTK_RESPONSE_OK, GTK_STOCK_OK, MessageCatalog::GetText(IDS_MSGBOX_OK),
        "O"}});
  const gint response = gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  switch (response) {
    case GTK_RESPONSE_YES:
      return kAnswerYes;
    case GTK_RESPONSE_NO:
      return kAnswerNo;
    case GTK_RESPONSE_OK:
      return kAnswerOk;
    default:
      return kAnswerClosed;
  }
}

CInstallerDlg::CInstallerDlg() = default;

CInstallerDlg::~CInstallerDlg() {
  // The worker may still be leaving the channel after its final status;
  // the channel and the kit must outlive it.
  worker.Wait();
  ReleaseButtons();
}

void CInstallerDlg::ReleaseButtons() {
  for (GtkWidget** button : {&backButton, &nextButton, &cancelButton}) {
    if (*button != nullptr) g_object_unref(*button);
    *button = nullptr;
  }
}

void CInstallerDlg::Init(int argCount, char** args, bool silent,
                         const NarrowString& windowTitle,
                         const TextString& languageCode, bool useCurrentDir) {
  plan.templateLocations.clear();
  plan.templateDir = TextString();
  plan.kitPath = TextString();
  plan.languageCode = languageCode;
  pageIndex = 0;
  pollWakeups = 0;
  currentPage = nullptr;
  plan.useCurrentDir = useCurrentDir;
  argc = argCount;
  argv = args;
  width = 500;
  height = 360;
  title = windowTitle;
  gtk_init(&argc, &argv);
  plan.locationsFromAltConfig = false;
  plan.altConfigExists = false;
  plan.silent = silent;
  channel.SetNotifier(WakeMainContext, nullptr,
                      ProgressChannel::kCoalescedInterval);
  channel.PostStatus(RESULT_OK, MessageCatalog::GetText(IDS_PREPARECOPY), 0);
}

WizardOutcome CInstallerDlg::Run(Preparation prepare) {
  outcome = WizardOutcome::kCancelled;
  // Before any window: the boxes of the preparation carry it too.
  if (icon == nullptr) icon = gdk_pixbuf_new_from_xpm_data(icon_xpm);
  gtk_window_set_default_icon(icon);
  if (Prepare(prepare)) {
    // After a failed installation Back leads to another attempt from the
    // same unpacking, so a job must not give the staged kit up.
    if (!plan.silent) plan.kitArchive.SetSingleInstallation(false);
    CreateMainWindow();
    ShowWelcomePage();
    if (plan.silent) {
      StartInstall();
    } else {
      gtk_main();
    }
  } else {
    outcome = WizardOutcome::kPreparationFailed;
  }
  plan.kitArchive.Release();
  return outcome;
}

bool CInstallerDlg::Prepare(Preparation prepare) {
  PreparationRun run;
  run.prepare = prepare;
  run.plan = &plan;
  run.title = title;
  Thread thread;
  if (thread.Start(RunPreparation, &run) != 0) {
    RunPreparation(&run);
  } else {
    const guint timer =
        g_timeout_add(kPreparingWindowDelay, ShowPreparingWindow, &run);
    // The thread wakes the loop when it is done.
    while (!run.done) gtk_main_iteration();
    thread.Join();
    if (run.shown.window == nullptr) g_source_remove(timer);
  }
  if (run.shown.window != nullptr) {
    g_source_remove(run.shown.pulse);
    gtk_widget_destroy(run.shown.window);
  }
  preparationError = run.error;
  if (!run.error) return true;
  ShowMessage(this, MessageCatalog::GetText(*run.error), kErrorBoxStyle);
  return false;
}

double CInstallerDlg::FittingScale(double natural, int layoutWidth,
                                   int layoutHeight, const GdkRectangle& area) {
  // Room for a window manager's frame, which is not known before the
  // window is shown: a title bar and thin borders.
  constexpr int kFrameWidth = 12;
  constexpr int kFrameHeight = 40;
  const double fit =
      std::min(static_cast<double>(area.width - kFrameWidth) / layoutWidth,
               static_cast<double>(area.height - kFrameHeight) / layoutHeight);
  // Tenths keep the scaled positions and sizes from rounding apart.
  const double stepped = std::floor(fit * 10 + 1e-9) / 10;
  return std::max(0.1, std::min(natural, stepped));
}

void CInstallerDlg::CreateMainWindow() {
  window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  scale = FittingScale(LayoutScale(window), width, height,
                       workArea ? *workArea : WorkArea(window));
  const int pixelWidth = Scaled(width, scale);
  const int pixelHeight = Scaled(height, scale);
  gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
  GdkGeometry geometry = {};
  geometry.min_width = geometry.max_width = geometry.base_width = pixelWidth;
  geometry.min_height = geometry.max_height = geometry.base_height =
      pixelHeight;
  geometry.win_gravity = GDK_GRAVITY_NORTH_WEST;
  gtk_window_set_geometry_hints(
      GTK_WINDOW(window), window, &geometry,
      static_cast<GdkWindowHints>(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE |
                                  GDK_HINT_BASE_SIZE));
  // A normal top-level window: window managers leave a menu out of the
  // taskbar and the window list, and a modal flag would declare the wizard
  // a dialog of some other window.
  gtk_window_set_type_hint(GTK_WINDOW(window), GDK_WINDOW_TYPE_HINT_NORMAL);
  // What it is to a screen reader: a wizard is a dialog, and readers speak a
  // dialog's text when it opens.
  atk_object_set_role(gtk_widget_get_accessible(window), ATK_ROLE_DIALOG);
  if (icon == nullptr) icon = gdk_pixbuf_new_from_xpm_data(icon_xpm);
  gtk_window_set_icon(GTK_WINDOW(window), icon);
  layout = GTK_FIXED(gtk_fixed_new());
  SetLayoutScale(GTK_WIDGET(layout), scale);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(layout));
  g_signal_connect(window, "destroy", G_CALLBACK(OnWindowDestroy), this);
  g_signal_connect(window, "key_press_event", G_CALLBACK(OnKeyPress), this);
  g_signal_connect(window, "delete_event", G_CALLBACK(OnDeleteEvent), this);
  gtk_window_set_title(GTK_WINDOW(window), title.CStr());

  GtkWidget* separator = gtk_hseparator_new();
  // Both ends scaled as positions, so that rounding cannot move the right
  // end into the window's margin.
  gtk_widget_set_size_request(
      separator, Scaled(width - 10, scale) - Scaled(10, scale),
      Scaled(5, scale));
  gtk_fixed_put(layout, separator, Scaled(10, scale), Scaled(310, scale));

  ReleaseButtons();
  describedControl = nullptr;
  describingText = nullptr;
  buttonKeys = AccessKeySet();
  const NarrowString backLabel =
      ToNarrow(buttonKeys.Mark(MessageCatalog::GetText(IDS_WIZARD_BACK), "B"));
  backButton = gtk_button_new_with_mnemonic(backLabel.CStr());
  NameButton(backButton, backLabel);
  nextLabel =
      ToNarrow(buttonKeys.Mark(MessageCatalog::GetText(IDS_WIZARD_NEXT), "N"));
  nextButton = gtk_button_new_with_mnemonic(nextLabel.CStr());
  NameButton(nextButton, nextLabel);
  const NarrowString cancelLabel = ToNarrow(
      buttonKeys.Mark(MessageCatalog::GetText(IDS_WIZARD_CANCEL), "C"));
  cancelButton = gtk_button_new_with_mnemonic(cancelLabel.CStr());
  NameButton(cancelButton, cancelLabel);
  finishLabel = ToNarrow(
      buttonKeys.Mark(MessageCatalog::GetText(IDS_WIZARD_FINISH), "F"));
  closeLabel = ToNarrow(
      buttonKeys.Mark(MessageCatalog::GetText(IDS_WIZARD_CLOSE), "L"));
  gtk_fixed_put(layout, backButton, 0, 0);
  gtk_fixed_put(layout, nextButton, 0, 0);
  gtk_fixed_put(layout, cancelButton, 0, 0);
  // A screen reader presses a button from an idle callback that goes on
  // sending the button events after its "clicked" handler has returned, and
  // Finish or a confirmed cancel destroys the window in that handler. Our
  // own references keep the destroyed buttons valid objects until the
  // controller goes.
  g_object_ref(backButton);
  g_object_ref(nextButton);
  g_object_ref(cancelButton);
  gtk_widget_set_can_default(nextButton, TRUE);
  gtk_window_set_default(GTK_WINDOW(window), nextButton);
  // After the default flag, which widens the frame around Next's label.
  LayOutButtonRow(*this);
  g_signal_connect(backButton, "clicked", G_CALLBACK(OnBackClicked), this);
  g_signal_connect(nextButton, "clicked", G_CALLBACK(OnNextClicked), this);
  g_signal_connect(cancelButton, "clicked", G_CALLBACK(OnCancelClicked), this);
  gtk_widget_show_all(GTK_WIDGET(layout));

  picture = SidePicture(scale);
  gtk_widget_show(window);
}

void CInstallerDlg::ShowPage(WizardDialogPage* page) {
  if (currentPage != nullptr) {
    for (GtkWidget* widget : currentPage->Widgets()) gtk_widget_hide(widget);
  }
  currentPage = page;
  if (page == nullptr) return;
  for (GtkWidget* widget : page->Widgets()) gtk_widget_show(widget);
  page->OnShow();
}

void CInstallerDlg::SetFinishButtons(bool back, bool close) {
  gtk_widget_set_sensitive(nextButton, TRUE);
  gtk_widget_set_sensitive(cancelButton, FALSE);
  if (back) {
    gtk_widget_show(backButton);
    gtk_widget_set_sensitive(backButton, TRUE);
  } else {
    gtk_widget_hide(backButton);
  }
  gtk_widget_show(nextButton);
  SetButtonLabel(nextButton, close ? closeLabel : finishLabel);
  gtk_widget_set_can_default(nextButton, TRUE);
  gtk_window_set_default(GTK_WINDOW(window), nextButton);
  LayOutButtonRow(*this);
}

TextString CInstallerDlg::GetTitle() const { return FromNarrow(title); }

GtkWidget* CInstallerDlg::GetWindow() const { return window; }

void CInstallerDlg::ShowWelcomePage() {
  TextString product;
  TextString vendor;
  plan.kitArchive.GetProductInfo(plan.languageCode, &product, &vendor);
  if (product.Empty()) product = MessageCatalog::GetText(IDS_DEFPRODUCT);
  if (vendor.Empty()) vendor = MessageCatalog::GetText(IDS_DEFPROVIDER);
  const TextString text = MessageCatalog::Format(
      IDS_WELCOME_TEXT,
      {MessageCatalog::GetText(IDS_WELCOME_TITLE), product, vendor});
  if (!welcomePage) {
    welcomePage = std::make_unique<MessagePage>(layout, picture, text);
  }
  if (plan.silent) {
    gtk_widget_hide(backButton);
    gtk_widget_hide(nextButton);
  } else {
    gtk_widget_set_sensitive(backButton, FALSE);
  }
  pageIndex = kWelcomePage;
  ShowPage(welcomePage.get());
  FocusDescribedBy(plan.silent ? cancelButton : nextButton,
                   welcomePage->TextLabel());
}

void CInstallerDlg::ShowDirSelectPage() {
  pageIndex = kDirectoryPage;
  if (!dirSelectPage) {
    dirSelectPage =
        std::make_unique<DirSelectPage>(layout, picture, buttonKeys);
  }
  dirSelectPage->SetDirectory(plan.templateDir);
  dirSelectPage->SetProblem(TextString());
  // Also on the way back from the error page.
  SetButtonLabel(nextButton, nextLabel);
  gtk_widget_show(backButton);
  gtk_widget_set_sensitive(backButton, TRUE);
  gtk_widget_set_sensitive(nextButton, TRUE);
  gtk_widget_set_sensitive(cancelButton, TRUE);
  LayOutButtonRow(*this);
  ShowPage(dirSelectPage.get());
  // The entry, which has the focus now, is described by the page itself.
  FocusDescribedBy(nullptr, nullptr);
}

uint64_t CInstallerDlg::KitBytes() const {
  uint64_t bytes = 0;
  const KitEntryTable& entries = plan.kitArchive.Entries();
  for (size_t i = 0; i < plan.kitArchive.EntryCount(); ++i) {
    bytes += entries.Size(i);
  }
  return bytes;
}

bool CInstallerDlg::AcceptDirectory() {
  NarrowString workingDir;
  GetWorkingDirectory(&workingDir);
  const TextString dir =
      ResolveTargetDir(dirSelectPage->GetDirectory(), FromNarrow(workingDir),
                       FromNarrow(ExpandHomeDirectory()));
  TargetCheck check;
  if (dir.Empty()) {
    check.problem = TargetProblem::kBlank;
  } else {
    // The path as it will be used and recorded.
    dirSelectPage->SetDirectory(dir);
    check = CheckTargetDir(dir, KitBytes());
  }
  if (check.problem != TargetProblem::kNone) {
    dirSelectPage->SetProblem(
        MessageCatalog::GetText(TargetProblemKey(check.problem)));
    gtk_widget_grab_focus(dirSelectPage->Entry());
    return false;
  }
  dirSelectPage->SetProblem(TextString());
  plan.templateDir = dir;
  // The space the check measured where the directory is or will be, as the
  // user may use it.
  freeBytes = check.freeBytes;
  if (!PlanInstallation()) return false;
  ShowSummaryPage();
  return true;
}

bool CInstallerDlg::PlanInstallation() {
  planning = true;
  gtk_widget_set_sensitive(backButton, FALSE);
  gtk_widget_set_sensitive(nextButton, FALSE);
  tracker.Reset(&plan.kitArchive, nullptr);
  // A dry run waits, as the installation would, for another installation
  // into the same folder; the job says when it does.
  lockWatcher.Watch(&tracker);
  JobOptions options;
  options.dryRun = true;
  options.observer = &lockWatcher;
  channel.SubmitJob(&plan.kitArchive, plan.templateDir, options);
  worker.Start(&channel);
  ResultCode code = RESULT_OK;
  TextString text;
  int percent = 0;
  bool waiting = false;
  for (;;) {
    channel.ReadStatus(&code, &text, &percent);
    if (ProgressChannel::IsFinal(code, percent)) break;
    if (!waiting && lockWatcher.Waiting()) {
      waiting = true;
      dirSelectPage->SetProblem(MessageCatalog::GetText(IDS_PROGRESS_WAITING));
    }
    ++pollWakeups;
    gtk_main_iteration();
  }
  planning = false;
  gtk_widget_set_sensitive(backButton, TRUE);
  gtk_widget_set_sensitive(nextButton, TRUE);
  if (code == RESULT_OK) {
    dirSelectPage->SetProblem(TextString());
    return true;
  }
  // What stands in the way, and where, next to the entry; the job's
  // heading says only that the installation failed, which it has not.
  TextString reason;
  if (code != RESULT_CANCELLED) {
    reason = text;
    const TextString heading =
        MessageCatalog::GetText(IDS_INSTALL_ERROR) + u"\n";
    if (reason.Length() > heading.Length() &&
        TextString(reason.CStr(), heading.Length()) == heading) {
      reason = TextString(reason.CStr() + heading.Length(),
                          reason.Length() - heading.Length());
    }
  }
  dirSelectPage->SetProblem(reason);
  gtk_widget_grab_focus(dirSelectPage->Entry());
  return false;
}

TextString CInstallerDlg::SummaryText() const {
  const PlanCounts& counts = tracker.Counts();
  return MessageCatalog::GetText(IDS_SUMMARY_READY) + u"\n\n" +
         MessageCatalog::GetText(IDS_TEMPLATE_CATALOG) + u" " +
         WithoutTrailingSlashes(plan.templateDir) + u"\n" +
         MessageCatalog::Format(IDS_SUMMARY_WRITE,
                                {NumberText(counts.written),
                                 SizeText(counts.bytes)}) +
         u"\n" +
         MessageCatalog::Format(IDS_SUMMARY_REPLACE,
                                {NumberText(counts.replaced)}) +
         u"\n" +
         MessageCatalog::Format(IDS_COUNT_KEPT, {NumberText(counts.kept)}) +
         u"\n" +
         MessageCatalog::Format(IDS_COUNT_UNCHANGED,
                                {NumberText(counts.unchanged)}) +
         u"\n" +
         MessageCatalog::Format(IDS_SUMMARY_SPACE,
                                {SizeText(counts.bytes), SizeText(freeBytes)});
}

void CInstallerDlg::ShowSummaryPage() {
  pageIndex = kSummaryPage;
  if (!summaryPage) {
    summaryPage = std::make_unique<SummaryPage>(layout, SummaryText());
  } else {
    summaryPage->SetText(SummaryText());
  }
  SetButtonLabel(nextButton, nextLabel);
  gtk_widget_show(backButton);
  gtk_widget_set_sensitive(backButton, TRUE);
  gtk_widget_set_sensitive(nextButton, TRUE);
  gtk_widget_set_sensitive(cancelButton, TRUE);
  LayOutButtonRow(*this);
  ShowPage(summaryPage.get());
  FocusDescribedBy(nextButton, summaryPage->TextLabel());
}

void CInstallerDlg::StopPlanning() {
  channel.RequestCancel();
  worker.RequestStop();
}

void CInstallerDlg::StartInstall() {
  if (!progressPage) {
    progressPage = std::make_unique<ProgressPage>(layout, width - 20);
  }
  gtk_widget_set_sensitive(backButton, FALSE);
  gtk_widget_set_sensitive(nextButton, FALSE);
  // The tracker hears the job's plan and passes it on to whoever watches
  // the run; before it, the lock watcher notes a wait for another
  // installation into the same folder.
  tracker.Reset(&plan.kitArchive, plan.jobOptions.observer);
  lockWatcher.Watch(&tracker);
  JobOptions options = plan.jobOptions;
  options.observer = &lockWatcher;
  channel.SubmitJob(&plan.kitArchive, plan.templateDir, options);
  ResultCode code = RESULT_OK;
  TextString text;
  int percent = 0;
  channel.ReadStatus(&code, &text, &percent);
  const TextString textBefore = text;
  bool waiting = false;
  progressPage->ClearDetail();
  progressPage->SetWaiting(false);
  progressPage->SetProgress(0);
  ShowPage(progressPage.get());
  pageIndex = kProgressPage;
  FocusDescribedBy(cancelButton, progressPage->StatusLabel());
  // A thread that cannot start posts a failure itself, so the loop below
  // always reaches a final status.
  worker.Start(&channel);

  for (;;) {
    channel.ReadStatus(&code, &text, &percent);
    // Another installation into the same folder holds its lock: the page
    // says so until the job has it (it plans its entries, or posts a file).
    const bool waitingNow = lockWatcher.Waiting() && text == textBefore;
    if (waitingNow != waiting) {
      waiting = waitingNow;
      progressPage->SetWaiting(waiting, lockWatcher.Holder());
    }
    progressPage->SetProgress(ShownPercent(code, text, percent));
    // The outcome is judged before waiting again: the wake-up of a final
    // status may already have been used up by the iteration that ran while
    // it was posted, and a wait after reading it could last forever.
    if (ProgressChannel::IsFinal(code, percent)) break;
    // Blocks until an event arrives; the channel's notifier makes one of a
    // changed status at most every few hundredths of a second, and of a
    // final status at once.
    ++pollWakeups;
    gtk_main_iteration();
  }
  installResult = code;
  if (code == RESULT_CANCELLED) {
    // The user asked for this: no error box, the page says what happened.
    outcome = WizardOutcome::kCancelled;
    ShowErrorPage(MessageCatalog::GetText(IDS_CANCEL_FINISH), !plan.silent);
    return;
  }
  if (code != RESULT_OK) {
    outcome = WizardOutcome::kFailed;
    ShowMessage(this, text, kErrorBoxStyle);
    // The box's text stays on the page under the outcome, for reading
    // again before choosing another folder.
    ShowErrorPage(
        MessageCatalog::GetText(IDS_ERROR_FINISH) + u"\n\n" + text,
        !plan.silent);
    return;
  }
  outcome = WizardOutcome::kInstalled;
  ShowSuccessPage();
  if (!RecordTemplateDir(&plan)) {
    ShowMessage(this,
                MessageCatalog::GetText(IDS_CONFIG_NOTRECORDED) + u"\n\n" +
                    FromNarrow(DescribeConfigFileError(*plan.recordFailure)),
                kErrorBoxStyle);
  }
}

int CInstallerDlg::ShowDetail(const TextString& text) {
  size_t index = 0;
  uint64_t bytesBefore = 0;
  if (!tracker.Complete() || !tracker.Locate(text, &index, &bytesBefore)) {
    return -1;
  }
  const PlanCounts& counts = tracker.Counts();
  // By bytes, so that one large file moves the bar as much as it weighs;
  // by files when nothing is written.
  const int percent =
      std::min(99, static_cast<int>(counts.bytes > 0
                                        ? bytesBefore * 100 / counts.bytes
                                        : index * 100 / tracker.EntryCount()));
  progressPage->SetDetail(index + 1, tracker.EntryCount(), text, percent,
                          g_get_monotonic_time());
  return percent;
}

int CInstallerDlg::ShownPercent(ResultCode code, const TextString& text,
                                int percent) {
  if (ProgressChannel::IsFinal(code, percent)) {
    if (code == RESULT_OK && tracker.Complete()) {
      progressPage->SetDetail(tracker.EntryCount(), tracker.EntryCount(),
                              TextString(), 100, g_get_monotonic_time());
    }
    return percent;
  }
  const int byBytes = ShowDetail(text);
  return byBytes < 0 ? percent : byBytes;
}

TextString CInstallerDlg::ResultText() const {
  TextString text = MessageCatalog::GetText(IDS_SUCCESS_FINISH);
  if (!tracker.Complete()) return text;
  const PlanCounts& counts = tracker.Counts();
  return text + u"\n\n" +
         MessageCatalog::Format(IDS_RESULT_WRITTEN,
                                {NumberText(counts.written)}) +
         u"\n" +
         MessageCatalog::Format(IDS_RESULT_REPLACED,
                                {NumberText(counts.replaced)}) +
         u"\n" +
         MessageCatalog::Format(IDS_COUNT_KEPT, {NumberText(counts.kept)}) +
         u"\n" +
         MessageCatalog::Format(IDS_COUNT_UNCHANGED,
                                {NumberText(counts.unchanged)});
}

void CInstallerDlg::OpenTemplateDir() {
  RunProgram({NarrowString("xdg-open"),
              ToNarrow(WithoutTrailingSlashes(plan.templateDir))},
             true);
}

void CInstallerDlg::OnOpenFolderClicked(GtkButton*, gpointer controller) {
  Controller(controller)->OpenTemplateDir();
}

void CInstallerDlg::ArrangeSuccessPage() {
  gint x = 0;
  gtk_container_child_get(GTK_CONTAINER(layout), nextButton, "x", &x,
                          nullptr);
  successPage->Arrange(x);
}

void CInstallerDlg::ShowSuccessPage() {
  pageIndex = kSuccessPage;
  if (!successPage) {
    successPage = std::make_unique<SuccessFinalPage>(
        layout, picture, ResultText(), buttonKeys);
    g_signal_connect(successPage->OpenFolderButton(), "clicked",
                     G_CALLBACK(OnOpenFolderClicked), this);
  } else {
    successPage->SetText(ResultText());
  }
  const DescriptionDocument document = FindDescriptionDocument(
      plan.kitArchive, plan.languageCode, plan.templateDir);
  descriptionPath = document.path;
  plan.descriptionProblem = document.problem;
  successPage->OfferDescription(!descriptionPath.Empty());
  SetFinishButtons();
  ArrangeSuccessPage();
  ShowPage(successPage.get());
  FocusDescribedBy(nextButton, successPage->TextLabel());
}

void CInstallerDlg::ShowErrorPage(const TextString& text, bool back) {
  if (!errorPage) {
    errorPage = std::make_unique<MessagePage>(layout, picture, text);
  } else {
    errorPage->SetText(text);
  }
  errorPage->FitText();
  pageIndex = kErrorPage;
  // Nothing is finished here: the button only closes the wizard.
  SetFinishButtons(back, true);
  ShowPage(errorPage.get());
  FocusDescribedBy(nextButton, errorPage->TextLabel());
}

void CInstallerDlg::FocusDescribedBy(GtkWidget* widget, GtkWidget* text) {
  if (describedControl != nullptr && describingText != nullptr) {
    AtkObject* control = gtk_widget_get_accessible(describedControl);
    AtkObject* label = gtk_widget_get_accessible(describingText);
    atk_object_remove_relationship(control, ATK_RELATION_DESCRIBED_BY, label);
    atk_object_remove_relationship(label, ATK_RELATION_DESCRIPTION_FOR,
                                   control);
  }
  // Nothing of an earlier page stays on a button: a reader speaks a
  // description with the name, wherever the focus comes back to it.
  for (GtkWidget* button : {backButton, nextButton, cancelButton}) {
    atk_object_set_description(gtk_widget_get_accessible(button), "");
  }
  describedControl = widget;
  describingText = text;
  if (widget == nullptr) return;
  AtkObject* accessible = gtk_widget_get_accessible(widget);
  if (text != nullptr) {
    // The page's text stays where it is, in its label, and is spoken once:
    // with the control it describes, not again as a text of the window.
    AtkObject* label = gtk_widget_get_accessible(text);
    atk_object_add_relationship(accessible, ATK_RELATION_DESCRIBED_BY, label);
    atk_object_add_relationship(label, ATK_RELATION_DESCRIPTION_FOR,
                                accessible);
  }
  if (gtk_widget_has_focus(widget)) {
    atk_object_notify_state_change(accessible, ATK_STATE_FOCUSED, TRUE);
  } else {
    gtk_widget_grab_focus(widget);
  }
}

void CInstallerDlg::RequestCancel() {
  if (ShowMessage(this, MessageCatalog::GetText(IDS_ACCEPT_CANCEL),
                  kQuestionBoxStyle) == kAnswerYes &&
      window != nullptr) {
    gtk_widget_destroy(window);
  }
}

void CInstallerDlg::RequestStopInstall() {
  // The job stands at its next stop between two files, or before its
  // commit, while the question is open, so it cannot finish behind the box
  // and make a Yes come too late. A job that has entered its commit can no
  // longer be stopped: nothing is asked, and Cancel stays insensitive until
  // the outcome shows. Nor is a job asked about that has posted its outcome.
  if (!channel.Hold()) {
    gtk_widget_set_sensitive(cancelButton, FALSE);
    return;
  }
  ResultCode code = RESULT_OK;
  TextString text;
  int percent = 0;
  channel.ReadStatus(&code, &text, &percent);
  const bool ask = !ProgressChannel::IsFinal(code, percent);
  if (ask && ShowMessage(this, MessageCatalog::GetText(IDS_ACCEPT_CANCEL),
                         kQuestionBoxStyle) == kAnswerYes) {
    channel.RequestCancel();
    worker.RequestStop();
  }
  channel.Release();
}

void CInstallerDlg::Finish() {
  if (pageIndex == kSuccessPage && !descriptionPath.Empty() &&
      successPage->IsOpenDescriptionChecked()) {
    // Looked at again: the page may have stood open for a long time.
    const DescriptionDocument document = FindDescriptionDocument(
        plan.kitArchive, plan.languageCode, plan.templateDir);
    if (document.path == descriptionPath) {
      RunProgram({NarrowString("xdg-open"), ToNarrow(descriptionPath)}, true);
    }
  }
  CloseWizard();
}

void CInstallerDlg::CloseWizard() {
  if (window != nullptr) gtk_widget_destroy(window);
}

void CInstallerDlg::OnBackClicked(GtkButton*, gpointer controller) {
  CInstallerDlg* dlg = Controller(controller);
  if (dlg->planning) return;
  if (dlg->pageIndex == kDirectoryPage) dlg->ShowWelcomePage();
  if (dlg->pageIndex == kSummaryPage) dlg->ShowDirSelectPage();
  // After a failed or cancelled installation, which was rolled back: the
  // directory page again, for another attempt. Ending the wizard there is
  // cancelling it, whatever the attempt before.
  if (dlg->pageIndex == kErrorPage) {
    dlg->outcome = WizardOutcome::kCancelled;
    dlg->ShowDirSelectPage();
  }
}

void CInstallerDlg::OnNextClicked(GtkButton*, gpointer controller) {
  CInstallerDlg* dlg = Controller(controller);
  switch (dlg->pageIndex) {
    case kWelcomePage:
      dlg->ShowDirSelectPage();
      break;
    case kDirectoryPage:
      if (!dlg->planning) dlg->AcceptDirectory();
      break;
    case kSummaryPage:
      dlg->StartInstall();
      break;
    case kSuccessPage:
    case kErrorPage:
      dlg->Finish();
      break;
    default:
      break;
  }
}

void CInstallerDlg::OnCancelClicked(GtkButton*, gpointer controller) {
  CInstallerDlg* dlg = Controller(controller);
  if (dlg->planning) {
    dlg->StopPlanning();
  } else if (dlg->pageIndex == kProgressPage) {
    dlg->RequestStopInstall();
  } else {
    dlg->RequestCancel();
  }
}

gboolean CInstallerDlg::OnKeyPress(GtkWidget*, GdkEventKey* event,
                                   gpointer controller) {
  if (event->keyval != GDK_Escape) return FALSE;
  CInstallerDlg* dlg = Controller(controller);
  if (dlg->planning) {
    dlg->StopPlanning();
    return TRUE;
  }
  switch (dlg->pageIndex) {
    case kProgressPage:
      dlg->RequestStopInstall();
      break;
    case kSuccessPage:
    case kErrorPage:
      // The installation is over; there is nothing left to cancel.
      dlg->CloseWizard();
      break;
    default:
      dlg->RequestCancel();
      break;
  }
  return TRUE;
}

gboolean CInstallerDlg::OnDeleteEvent(GtkWidget*, GdkEvent*,
                                      gpointer controller) {
  CInstallerDlg* dlg = Controller(controller);
  if (dlg->planning) {
    dlg->StopPlanning();
    return TRUE;
  }
  // The polling loop keeps using the progress page until the job ends: a
  // close request then only asks to cancel, like the Cancel button.
  if (dlg->pageIndex != kProgressPage) return FALSE;
  dlg->RequestStopInstall();
  return TRUE;
}

void CInstallerDlg::OnWindowDestroy(GtkWidget*, gpointer controller) {
  Controller(controller)->window = nullptr;
  // A silent run never enters the main loop.
  if (gtk_main_level() > 0) gtk_main_quit();
}
