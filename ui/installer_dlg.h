#ifndef UI_INSTALLER_DLG_H_
#define UI_INSTALLER_DLG_H_

#include <gtk/gtk.h>

#include <atomic>
#include <memory>
#include <optional>

#include "base/text_string.h"
#include "i18n/catalog_keys.h"
#include "install/install_file_system.h"
#include "install/install_worker.h"
#include "install/installation_plan.h"
#include "install/progress_channel.h"
#include "ui/plan_tracker.h"
#include "ui/wizard_pages.h"

// Message box styles: the highest byte picks the kind of box, the lowest the
// buttons.
constexpr unsigned kErrorBoxStyle = 0x1000001;     // error, OK
constexpr unsigned kQuestionBoxStyle = 0x2000002;  // question, Yes and No
constexpr unsigned kPlainBoxStyle = 1;             // plain, OK

// What ShowMessage returns.
constexpr int kAnswerClosed = 0;  // closed without a button, or Escape
constexpr int kAnswerYes = 1;
constexpr int kAnswerNo = 2;
constexpr int kAnswerOk = 3;

// How a wizard run ended, for the program's exit status.
enum class WizardOutcome {
  // The last installation succeeded.
  kInstalled,
  // The last installation failed and was rolled back (installResult says
  // why), and the user ended the wizard on its error page.
  kFailed,
  // The user ended the wizard before any installation succeeded (also after
  // going back from a failure), or cancelled the running one, which was
  // rolled back.
  kCancelled,
  // The preparation failed and its error box ended the run before the
  // window opened (preparationError names it).
  kPreparationFailed,
};

// Stands between the install job and the run's own observer: passes every
// decision on, and notes for the progress page whether the job waits for
// another installation's lock, and whose. The job calls it on the worker
// thread; the page reads it on the main thread.
class LockWaitWatcher : public InstallObserver {
 public:
  LockWaitWatcher() = default;
  LockWaitWatcher(const LockWaitWatcher&) = delete;
  LockWaitWatcher& operator=(const LockWaitWatcher&) = delete;

  // Where decisions and lock waits go on to (not owned; null: nowhere);
  // clears what was noted. Set before a job runs.
  void Watch(InstallObserver* observer);

  void OnEntryPlanned(const TextString& path, EntryDecision decision) override;
  // Notes the wait and its holder (LockHolderProcess) at the first call,
  // makes the main loop wake up, and waits on as the next observer says.
  bool OnLockBusy(const TextString& dir) override;

  // Whether the job is waiting now: it found the lock held and has not yet
  // planned its entries.
  bool Waiting() const { return busy.load() && !planned.load(); }
  // The holder's process id, 0 when unknown.
  int Holder() const { return holder.load(); }

 private:
  InstallObserver* next = nullptr;
  std::atomic<bool> busy{false};
  std::atomic<bool> planned{false};
  std::atomic<int> holder{0};
};

// Base of the installer's windows.
class CWnd {
 public:
  CWnd() = default;
  virtual ~CWnd();
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;

  // The title of the message boxes that belong to this window; empty here.
  virtual TextString GetTitle() const;
  // The window that message boxes belong to and are centred on; null here.
  virtual GtkWidget* GetWindow() const;
};

// Shows `text` verbatim in a modal message box and waits for the answer.
// Style: highest byte 0x01 error box, 0x02 question, anything else plain;
// lowest byte 2 Yes and No buttons, anything else OK. With a `controller`
// the box carries its GetTitle() and, while the controller has a window, is
// transient for that window and centred on it; otherwise it is centred on
// the screen, and then listed by the taskbar (a box that falls behind
// another window can be found again). The buttons speak the catalog's
// language (LabelDialogButtons); borders and icon follow the font's
// LayoutScale. Returns kAnswerYes, kAnswerNo, kAnswerOk or kAnswerClosed.
// Main thread only; usable before any window exists (after gtk_init).
int ShowMessage(const CWnd* controller, const TextString& text, unsigned style);

// The installer's controller and its one window: it owns everything a run
// needs (the progress channel and the worker, the unpacked kit, the template
// locations, the target directory, the pages) and drives the wizard. Every
// member function runs on the main thread; the worker thread reaches the
// controller's data only through `channel`.
//
// The data members are public: the installation preparation (app/) fills
// the plan before the window exists, and the page flow reads it.
class CInstallerDlg : public CWnd {
 public:
  // Readies the plan before the window opens, without the toolkit; returns
  // nothing, or the catalog key of the error that ends the run.
  // PrepareInstallation (app/installation_preparation.h) is the real one.
  using Preparation = std::optional<CatalogKey> (*)(InstallationPlan* plan);

  // Page indexes.
  static constexpr int kWelcomePage = 1;
  static constexpr int kDirectoryPage = 2;
  static constexpr int kProgressPage = 3;
  static constexpr int kSuccessPage = 4;
  static constexpr int kErrorPage = 5;
  // Between the directory and the progress page: what the installation
  // will do.
  static constexpr int kSummaryPage = 6;

  CInstallerDlg();
  // Waits for a worker thread that may still be ending, then releases the
  // members. Widgets are left to the toolkit: by now the window is either
  // destroyed or the process is about to end.
  ~CInstallerDlg() override;

  // Sets the members to their starting values (the plan's silent flag,
  // language code and kit directory choice from the arguments), calls
  // gtk_init on copies of argc and argv, makes every status posted to the
  // channel wake the GLib main context, and posts the first status
  // (IDS_PREPARECOPY).
  void Init(int argc, char** argv, bool silent, const NarrowString& title,
            const TextString& languageCode, bool useCurrentDir);
  // The whole run after Init: makes the program's icon the default of every
  // window, Prepare, then the window and the welcome page, then either the
  // installation at once (silent) or the GTK main loop until the window is
  // destroyed. Releases the kit's staging file before it returns, however
  // the run ended. Returns how the run ended (also in `outcome`).
  WizardOutcome Run(Preparation prepare);
  // Runs `prepare` on the plan on a thread of its own while the main loop
  // runs; when it takes longer than kPreparingWindowDelay milliseconds a
  // small window (the title, IDS_PREPARECOPY and a moving bar) shows until
  // it ends. When it names an error, shows that text in an error box (also
  // in a silent run), sets `preparationError` and returns false after OK.
  // `prepare` must not touch the toolkit.
  bool Prepare(Preparation prepare);
  static constexpr int kPreparingWindowDelay = 500;

  // Builds and shows the fixed window with its three buttons: 500 x 360
  // layout units (`width` x `height`) at the window font's LayoutScale,
  // lowered where needed so that the window and its frame fit the work
  // area (`workArea` when set, else WorkArea of the window), which it
  // stores in `scale`; the side picture is drawn at that scale. A normal
  // top-level window (listed by the taskbar and window switchers) that
  // assistive technology is told is a dialog. Back, Next, Cancel and
  // Finish get access keys unique among them (`buttonKeys`).
  void CreateMainWindow();
  // The largest scale, in steps of 0.1 and never above `natural`, at which
  // `width` x `height` layout units and a window frame fit into `area`.
  static double FittingScale(double natural, int width, int height,
                             const GdkRectangle& area);
  // Hides the current page's widgets and shows `page`'s (null: none).
  void ShowPage(WizardDialogPage* page);
  // Buttons of the last pages: Back hidden (or, with `back`, shown and
  // sensitive), Cancel insensitive, Next labelled Finish (Close with
  // `close`; its accessible name too), sensitive and the default.
  void SetFinishButtons(bool back = false, bool close = false);
  TextString GetTitle() const override;
  GtkWidget* GetWindow() const override;

  // The page flow. Each page puts the keyboard focus on its natural
  // control: Next on the welcome page (Cancel in a silent run), the entry
  // on the directory page, Cancel while installing, Finish or Close at the
  // end; that control is described by the page's text label (an accessible
  // relation, not a copy of the text), so a screen reader speaks the text
  // once, as the page appears. No button keeps a description from an
  // earlier page.
  void ShowWelcomePage();
  // Next labelled Next again, Back, Next and Cancel sensitive; the entry
  // shows `plan.templateDir`, no reason shown.
  void ShowDirSelectPage();
  // Next on the directory page: the typed directory made absolute
  // (ResolveTargetDir, the working and home directory) is shown in the
  // entry and checked (CheckTargetDir, the kit's size). A usable one
  // becomes `plan.templateDir` and is planned (PlanInstallation); a plan
  // that the job accepts shows the summary page. Otherwise the page stays
  // with the reason (TargetProblemKey, or the job's) next to the entry.
  // Returns whether the summary page shows.
  bool AcceptDirectory();
  // Runs the job as a dry run into `plan.templateDir` on the worker and
  // polls it, Back and Next insensitive meanwhile (Cancel, Escape and a
  // close request only stop it): the job decides every entry, as the
  // installation will, and changes nothing. Returns true when it found
  // nothing in the way (the tracker then holds its decisions;
  // AcceptDirectory has set `freeBytes` from the directory's check);
  // otherwise shows
  // the job's path and reason on the directory page (nothing when it was
  // stopped) and returns false.
  bool PlanInstallation();
  // The summary page: IDS_SUMMARY_READY, the directory, the counts of the
  // plan and the space it needs and has (SummaryText). Back leads to the
  // directory page, Next starts the installation.
  void ShowSummaryPage();
  TextString SummaryText() const;
  // Asks a running dry run to stop.
  void StopPlanning();
  // Submits the job, shows the progress page, starts the worker and polls
  // the channel until the job's outcome, then shows the success page (and
  // records the template directory in the launcher configuration, with an
  // error box, IDS_CONFIG_NOTRECORDED and the file's reason, when that
  // fails) or the error page. From the moment the job finds another
  // installation holding the target directory until it has planned its
  // entries (or its status moves on), the page says that it waits, with the
  // holder's process id where it is known; Cancel works as ever.
  void StartInstall();
  // The success page: IDS_SUCCESS_FINISH and the counts of the job's
  // decisions (ResultText), the button that opens the template directory
  // (OpenTemplateDir), and the box to open the description, offered only
  // for the kit's own installed document (FindDescriptionDocument), whose
  // path goes to `descriptionPath`; otherwise the reason goes to
  // plan.descriptionProblem.
  void ShowSuccessPage();
  TextString ResultText() const;
  // The success page's Arrange for its text and the button row as shown.
  void ArrangeSuccessPage();
  // Runs the desktop's opener on the template directory and waits for it.
  void OpenTemplateDir();
  static void OnOpenFolderClicked(GtkButton* button, gpointer controller);
  // The error page, with `text` as its text; `back` shows Back, which
  // leads to the directory page for another attempt.
  void ShowErrorPage(const TextString& text, bool back = false);
  // Asks IDS_ACCEPT_CANCEL; Yes destroys the window, ending the run.
  void RequestCancel();
  // Cancel while the installation runs: holds the job at its next stop
  // between two files or before its commit (ProgressChannel::Hold) and asks
  // IDS_ACCEPT_CANCEL; Yes asks the job to roll back and stop, any other
  // answer lets it go on. Nothing is asked once the job has posted its
  // outcome, nor once it has entered its commit (the hold is refused), when
  // Cancel becomes insensitive. The window stays; the polling goes on.
  void RequestStopInstall();
  // The Finish button: on the success page opens the kit's description
  // (`descriptionPath`) with the desktop's opener when the check box asks
  // for it, then destroys the window.
  void Finish();
  // Escape on the success and error pages: destroys the window as Finish
  // does, without opening anything and without a question.
  void CloseWizard();

  // Signal handlers; `controller` is the CInstallerDlg.
  static void OnBackClicked(GtkButton* button, gpointer controller);
  static void OnNextClicked(GtkButton* button, gpointer controller);
  static void OnCancelClicked(GtkButton* button, gpointer controller);
  static gboolean OnKeyPress(GtkWidget* widget, GdkEventKey* event,
                             gpointer controller);
  static gboolean OnDeleteEvent(GtkWidget* widget, GdkEvent* event,
                                gpointer controller);
  static void OnWindowDestroy(GtkWidget* widget, gpointer controller);

  InstallationPlan plan;
  // The document Finish may open; empty when none may be.
  TextString descriptionPath;
  // The job's observer while it runs; outlives the worker.
  LockWaitWatcher lockWatcher;
  ProgressChannel channel;
  WizardOutcome outcome = WizardOutcome::kCancelled;
  std::optional<CatalogKey> preparationError;
  // The code of the last installation's final status.
  ResultCode installResult = RESULT_OK;
  // The area the window must fit; read from the screen when not set
  // (tests set it).
  std::optional<GdkRectangle> workArea;
  int pageIndex = 0;
  std::unique_ptr<MessagePage> welcomePage;
  std::unique_ptr<DirSelectPage> dirSelectPage;
  WizardDialogPage* currentPage = nullptr;
  std::unique_ptr<ProgressPage> progressPage;
  std::unique_ptr<SuccessFinalPage> successPage;
  std::unique_ptr<MessagePage> errorPage;
  std::unique_ptr<SummaryPage> summaryPage;
  // A dry run is being polled (PlanInstallation).
  bool planning = false;
  // The free space that the last plan found.
  uint64_t freeBytes = 0;
  GdkPixbuf* picture = nullptr;
  // The three buttons; the controller holds a reference to each from
  // CreateMainWindow on, so they stay valid objects after the window is
  // destroyed.
  GtkWidget* backButton = nullptr;
  GtkWidget* nextButton = nullptr;
  GtkWidget* cancelButton = nullptr;
  // The access keys of the window's buttons, which every page avoids.
  AccessKeySet buttonKeys;
  // The labels of Next, and of Next on the last pages, access keys
  // included.
  NarrowString nextLabel;
  NarrowString finishLabel;
  // After a cancelled or failed installation.
  NarrowString closeLabel;
  int argc = 0;
  char** argv = nullptr;
  // The window's size in layout units; `scale` turns them into pixels.
  int width = 500;
  int height = 360;
  double scale = 1.0;
  NarrowString title;
  // Null once the window has been destroyed.
  GtkWidget* window = nullptr;
  GtkFixed* layout = nullptr;
  GdkPixbuf* icon = nullptr;
  // The disk as the installation sees it; the worker's jobs use it.
  RealInstallFileSystem fileSystem;
  InstallWorker worker{&fileSystem};
  // The decisions of the last job submitted.
  PlanTracker tracker;
  // How many times the polling loop of StartInstall waited for an event, for
  // tests: a loop that neither stalls nor spins wakes about once per posted
  // status.
  int pollWakeups = 0;

 private:
  // Drops the controller's references to the three buttons (taken by
  // CreateMainWindow) and clears the pointers.
  void ReleaseButtons();
  // Clears the buttons' descriptions and the relation made for the page
  // before, makes `widget` described by the label `text` (none when null)
  // and gives it the keyboard focus; when it has the focus already, tells
  // assistive technology it arrived again, so the text is spoken. A null
  // `widget` only clears.
  void FocusDescribedBy(GtkWidget* widget, GtkWidget* text);
  GtkWidget* describedControl = nullptr;
  GtkWidget* describingText = nullptr;
  // The total size of the kit's entries, what the target must have room
  // for.
  uint64_t KitBytes() const;
  // The percentage the progress page shows for a status: the job's own for
  // a final one (and then the last file's number), otherwise, once the
  // tracker knows the plan and finds the entry the status names, the share
  // of the bytes to write that come before that entry (at most 99), with
  // the entry's number and path under the bar.
  int ShownPercent(ResultCode code, const TextString& text, int percent);
  // The entry's number and path for a status text; the percentage by bytes,
  // or -1 when the entry is not known.
  int ShowDetail(const TextString& text);
};

#endif  // UI_INSTALLER_DLG_H_
