#ifndef UI_WIZARD_PAGES_H_
#define UI_WIZARD_PAGES_H_

#include <gtk/gtk.h>

#include <cstdint>
#include <vector>

#include "base/text_string.h"
#include "ui/access_keys.h"

// The wizard's pages. Every page puts its widgets, hidden, on the window's
// one GtkFixed and remembers them in creation order so that the controller
// can hide one page and show another; pages overlap freely. Positions and
// sizes are given in layout units, which the page multiplies by the
// layout's scale (LayoutScale of the GtkFixed, taken at construction): at
// the default font they are pixels. All of it runs on the main thread. The layout owns the widgets; a page object only keeps
// pointers to them and is never copied.
class WizardDialogPage {
 public:
  explicit WizardDialogPage(GtkFixed* layout);
  virtual ~WizardDialogPage();
  WizardDialogPage(const WizardDialogPage&) = delete;
  WizardDialogPage& operator=(const WizardDialogPage&) = delete;

  // Called by the controller after the page's widgets have been shown.
  virtual void OnShow();

  const std::vector<GtkWidget*>& Widgets() const { return widgets; }

 protected:
  // Appends `widget` to the page's list; when `x` is not negative also puts
  // it on the layout at (x, y) in layout units.
  void AddWidget(GtkWidget* widget, int x = -1, int y = 0);
  // `pixels` layout units in pixels at the page's scale.
  int Scaled(int pixels) const;
  // The wrapped, top-left aligned text label at (170, 10), 320 units wide
  // and `height` high: it ends 10 units short of the window's right edge.
  GtkWidget* AddTextLabel(int height = 250);
  // An image of the side picture added to the layout as a plain child. It
  // only decorates, so assistive technology is told to pass over it.
  GtkWidget* AddImage(GdkPixbuf* picture);

  GtkFixed* layout;
  const double scale;
  std::vector<GtkWidget*> widgets;
};

// The side picture with a text: the welcome and the error page.
class MessagePage : public WizardDialogPage {
 public:
  MessagePage(GtkFixed* layout, GdkPixbuf* picture, const TextString& text);

  // Replaces the page's text.
  void SetText(const TextString& text);
  // Places the text for its length: in the column beside the picture when
  // it fits there, else across the page's whole width down to the button
  // row, with the picture left out (a failure's path and reason at a large
  // font on a small screen).
  void FitText();
  void OnShow() override;

  GtkWidget* TextLabel() const { return textLabel; }

 protected:
  GtkWidget* image;
  GtkWidget* textLabel;
  bool wide = false;
};

// What the installation will do, before it starts: a text of many lines
// that takes the page's whole width and height above the button row (as
// the progress page does, without the side picture), so that it fits a
// large font in every language.
class SummaryPage : public WizardDialogPage {
 public:
  SummaryPage(GtkFixed* layout, const TextString& text);

  void SetText(const TextString& text);

  GtkWidget* TextLabel() const { return textLabel; }

 private:
  GtkWidget* textLabel;
};

// The last page after a successful installation, with the check box that
// asks to open the kit's description (checked at creation) and a button,
// IDS_OPEN_FOLDER, that the controller connects to showing the template
// directory. Their access keys are ones that `taken` (the window's
// buttons) does not hold.
class SuccessFinalPage : public MessagePage {
 public:
  SuccessFinalPage(GtkFixed* layout, GdkPixbuf* picture,
                   const TextString& text,
                   const AccessKeySet& taken = AccessKeySet());

  // Whether the box to open the description is offered; when it is not,
  // it stays hidden and counts as unchecked. Offered at first.
  void OfferDescription(bool offer);
  bool IsOpenDescriptionChecked() const;
  void OnShow() override;
  // Places the check box under the page's text as it now reads (at 170
  // units or lower), and the button at the left end of the button row,
  // its label wrapped where it would come closer than 20 units to
  // `rowLeft`, the pixel position of the leftmost button shown on the right.
  void Arrange(int rowLeft);

  GtkWidget* CheckBox() const { return checkBox; }
  GtkWidget* OpenFolderButton() const { return openFolderButton; }

 private:
  GtkWidget* checkBox;
  bool offered = true;
  GtkWidget* openFolderButton;
};

// The choice of the target directory: a prompt, a line for the reason a
// directory was refused, a caption, an entry that activates the window's
// default button on Return, and a "..." button that opens a folder chooser.
// The caption labels the entry (its access key, one that `taken` does not
// hold, moves the focus there); the "..." button is named and tooltipped
// with IDS_CHOOSEDIR_TITLE and has an access key of its own (shown in the
// tooltip). The entry's accessible description is the prompt, or the
// reason when one is shown, so a screen reader speaks it with the entry.
class DirSelectPage : public WizardDialogPage {
 public:
  DirSelectPage(GtkFixed* layout, GdkPixbuf* picture,
                const AccessKeySet& taken = AccessKeySet());

  // Shows `reason` (empty: none) next to the entry and makes it the
  // entry's description; a non-empty reason is announced to assistive
  // technology at once, as if the entry had just been focused. A reason
  // that needs the prompt's room too (a large font on a small screen)
  // takes it: the prompt is left out while the reason shows.
  void SetProblem(const TextString& reason);
  TextString Problem() const;

  // Puts the keyboard focus into the entry.
  void OnShow() override;

  // Shows the directory `text` in the entry. The entry holds UTF-8, so a
  // name whose bytes are not UTF-8 is shown with replacement characters; the
  // page keeps the exact directory behind the shown text.
  void SetDirectory(const TextString& text);
  // The directory last set (by SetDirectory or the chooser) while the entry
  // still shows its text; otherwise the entry's text, unchanged (no
  // trimming); empty for an empty entry.
  TextString GetDirectory() const;
  // Runs a modal select-folder chooser titled IDS_CHOOSEDIR_TITLE,
  // transient for the page's window and centred on it, sized for the
  // page's scale, its accept button labelled IDS_BROWSE_OK. The proposal is
  // the entry's directory made absolute (ResolveTargetDir); the chooser
  // starts at ChooserStartFolder of it and shows, under IDS_BROWSE_SELDIR,
  // the directory that accepting would give. Accepted while it still shows
  // the folder it opened on (the user went nowhere else), the proposal is
  // kept, missing levels included; otherwise the chosen folder replaces
  // the entry's directory. Any other answer leaves the entry alone.
  void Browse();

  GtkWidget* Entry() const { return entry; }
  GtkWidget* BrowseButton() const { return browseButton; }
  GtkWidget* CaptionLabel() const { return dirLabel; }
  GtkWidget* ProblemLabel() const { return problemLabel; }
  // The access key of the "..." button, lower case.
  gunichar BrowseKey() const { return browseKey; }

 private:
  static void OnBrowseClicked(GtkButton* button, gpointer page);
  static void OnBrowseDestroyed(GtkWidget* button, gpointer window);

  GtkWidget* image;
  GtkWidget* promptLabel;
  GtkWidget* problemLabel;
  bool promptCrowded = false;
  gunichar browseKey = 0;
  GtkWidget* dirLabel;
  GtkWidget* entry;
  GtkWidget* browseButton;
  // The exact directory behind the entry's text as last set, and that text.
  TextString shownDirectory;
  NarrowString shownText;
};

// The installation under way: a status label and a progress bar. The bar
// is labelled by the status label and named with its text, and reports its
// value (the percent) to assistive technology.
class ProgressPage : public WizardDialogPage {
 public:
  // `barWidth` in layout units.
  ProgressPage(GtkFixed* layout, int barWidth);

  // Shows the finish text at exactly 100, the start text (or, while
  // waiting, IDS_PROGRESS_WAITING) otherwise, ending just above the bar,
  // and the fraction percent / 100 with the percentage under the bar. Widgets are only
  // touched when the shown values change, so that calling it once per
  // main-loop iteration queues no redraw of its own and the loop can go
  // idle.
  void SetProgress(int percent);
  // Whether the job waits for another installation into the same folder,
  // and that installation's process id (0: unknown), which the waiting text
  // then ends with as " (PID n)"; takes effect at once.
  void SetWaiting(bool waiting, int holder = 0);
  // Under the bar: IDS_PROGRESS_COUNT with `number` and `count` on the
  // left, `percent` on the right (from now on SetProgress leaves that to
  // this, but for 100), and the file's `path` on a line of its own
  // (shortened in the middle when it does not fit). Redrawn at most every
  // kDetailIntervalMilliseconds, as `now` (microseconds, monotonic) tells,
  // except that the last file (`number` == `count`) shows at once; the
  // labels keep what they show until the next update, so that the three
  // always belong together.
  void SetDetail(size_t number, size_t count, const TextString& path,
                 int percent, int64_t now);
  static constexpr int kDetailIntervalMilliseconds = 250;
  // Empties the count and the path, for a new installation; the next
  // SetProgress shows its percentage again.
  void ClearDetail();

  GtkWidget* StatusLabel() const { return statusLabel; }
  GtkWidget* ProgressBar() const { return progressBar; }
  GtkWidget* PercentLabel() const { return percentLabel; }
  GtkWidget* CountLabel() const { return countLabel; }
  GtkWidget* PathLabel() const { return pathLabel; }
  // How many times SetDetail changed the labels, for tests.
  int DetailUpdates() const { return detailUpdates; }

 private:
  GtkWidget* statusLabel;
  GtkWidget* progressBar;
  GtkWidget* percentLabel;
  GtkWidget* countLabel;
  GtkWidget* pathLabel;
  int64_t detailShownAt = 0;
  int detailUpdates = 0;
  // The label's text for `percent` in the current state.
  const NarrowString& StatusText(int percent) const;

  const NarrowString startText;
  const NarrowString finishText;
  NarrowString waitingText;
  bool waiting = false;
  int shownPercent = -1;
};

// `number` in decimal digits.
TextString NumberText(uint64_t number);
// `percent` as the current language writes a percentage (IDS_PERCENT).
TextString PercentText(int percent);
// `bytes` in kilo-, mega- or gigabytes of 1000 (IDS_SIZE_KB, _MB, _GB),
// with one decimal below 100 of the unit, rounded up so that a few bytes
// are not shown as none: "0.1 KB" for 1 byte, "45.2 MB", "120 GB".
TextString SizeText(uint64_t bytes);

// The folder a folder chooser opens in for the typed directory `typed`:
// with backslashes read as slashes and a relative path taken from
// `workingDir`, the directory itself when it exists (a link to one counts),
// else its nearest existing parent. Empty when a relative path meets an
// empty `workingDir`.
TextString ChooserStartFolder(const TextString& typed,
                              const TextString& workingDir);

#endif  // UI_WIZARD_PAGES_H_
