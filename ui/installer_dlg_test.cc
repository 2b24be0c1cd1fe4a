#include "ui/installer_dlg.h"

#include <gdk/gdkkeysyms.h>
#include <glib/gstdio.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <algorithm>
#include <filesystem>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/result_codes.h"
#include "i18n/catalog_test_util.h"
#include "ui/layout_scale.h"
#include "ui/wizard_test_support.h"

namespace {

bool Visible(GtkWidget* widget) { return gtk_widget_get_visible(widget); }
void Click(GtkWidget* button) { gtk_button_clicked(GTK_BUTTON(button)); }
bool Sensitive(GtkWidget* widget) { return gtk_widget_get_sensitive(widget); }

TEST(ShowMessageTest, StylesAndAnswers) {
  MessageCatalog::SetLanguage(MessageCatalog::kDefaultLanguage);
  const struct {
    unsigned style;
    int response;
    GtkMessageType type;
    bool yesNo;
    int result;
  } cases[] = {
      {kErrorBoxStyle, GTK_RESPONSE_OK, GTK_MESSAGE_ERROR, false, kAnswerOk},
      {kQuestionBoxStyle, GTK_RESPONSE_YES, GTK_MESSAGE_QUESTION, true,
       kAnswerYes},
      {kQuestionBoxStyle, GTK_RESPONSE_NO, GTK_MESSAGE_QUESTION, true,
       kAnswerNo},
      {kQuestionBoxStyle, GTK_RESPONSE_DELETE_EVENT, GTK_MESSAGE_QUESTION, true,
       kAnswerClosed},
      {kPlainBoxStyle, GTK_RESPONSE_OK, GTK_MESSAGE_OTHER, false, kAnswerOk},
      {0x3000002, GTK_RESPONSE_YES, GTK_MESSAGE_OTHER, true, kAnswerYes},
  };
  CInstallerDlg controller;
  controller.title = NarrowString("Window title");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.style);
    DialogScript script({c.response});
    // Shown verbatim: no format directives are interpreted.
    EXPECT_EQ(c.result,
              ShowMessage(&controller, TextString(u"100% %s done"), c.style));
    ASSERT_EQ(1u, script.AnsweredCount());
    const DialogAnswer& box = script.Answer(0);
    EXPECT_EQ("100% %s done", box.text);
    EXPECT_EQ("Window title", box.title);
    EXPECT_EQ(c.type, box.type);
    EXPECT_EQ(c.yesNo, box.hasYesNo);
    EXPECT_EQ(!c.yesNo, box.hasOk);
    EXPECT_FALSE(box.hasParent);
  }
}

// The widths of a box's own icon and of its OK button's icon, as drawn.
struct BoxIcons {
  int box = 0;
  int button = 0;
};

bool MeasureBoxIcons(GtkDialog* dialog, void* icons) {
  BoxIcons* measured = static_cast<BoxIcons*>(icons);
  GtkWidget* image = gtk_message_dialog_get_image(GTK_MESSAGE_DIALOG(dialog));
  measured->box = NaturalSize(image).width;
  GtkWidget* ok = gtk_dialog_get_widget_for_response(dialog, GTK_RESPONSE_OK);
  GtkWidget* okImage = ok != nullptr ? gtk_button_get_image(GTK_BUTTON(ok))
                                     : nullptr;
  if (okImage != nullptr) measured->button = NaturalSize(okImage).width;
  return true;
}

// The theme draws icons in pixels; at 192 dpi a box draws its own and its
// buttons' at the wizard's scale, like its text.
TEST(ShowMessageTest, IconsFollowTheScale) {
  MessageCatalog::SetLanguage(MessageCatalog::kDefaultLanguage);
  BoxIcons shown[2];
  double scale = 0;
  for (int i : {0, 1}) {
    ScopedFontSettings fonts(i == 0 ? kDefaultDpi : 192, kDefaultFont);
    GtkWidget* probe = gtk_label_new(nullptr);
    g_object_ref_sink(probe);
    scale = LayoutScale(probe);
    g_object_unref(probe);
    DialogScript script({GTK_RESPONSE_OK});
    script.prepare = MeasureBoxIcons;
    script.prepareContext = &shown[i];
    ShowMessage(nullptr, TextString(u"text"), kErrorBoxStyle);
    ASSERT_EQ(1u, script.AnsweredCount());
  }
  ASSERT_GT(shown[0].box, 0);
  ASSERT_GT(shown[0].button, 0);
  EXPECT_GE(scale, 1.5);
  // GtkImage pads its icon by a pixel or so, which does not scale.
  EXPECT_NEAR(shown[0].box * scale, shown[1].box, 2 * scale);
  EXPECT_NEAR(shown[0].button * scale, shown[1].button, 2 * scale);
}

// An error text can name a path with bytes the locale does not decode; the
// box shows them as replacement characters, since the toolkit takes only
// UTF-8 (and would warn and show nothing).
TEST(ShowMessageTest, UndecodableBytesShowAsReplacementCharacters) {
  MessageCatalog::SetLanguage(MessageCatalog::kDefaultLanguage);
  CInstallerDlg controller;
  controller.title = NarrowString("Caf\xE9");
  TextString text(u"/home/jos");
  text.Append(FromNarrow(NarrowString("\xE9/\xD0\xA8")));
  DialogScript script({GTK_RESPONSE_OK});
  ShowMessage(&controller, text, kErrorBoxStyle);
  ASSERT_EQ(1u, script.AnsweredCount());
  EXPECT_EQ("/home/jos\xEF\xBF\xBD/\xD0\xA8", script.Answer(0).text);
  EXPECT_EQ("Caf\xEF\xBF\xBD", script.Answer(0).title);
}

// A controller with a two-file kit unpacked and its window open on the
// welcome page; HOME and TMPDIR are the test's own.
class WizardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MessageCatalog::SetLanguage(MessageCatalog::kDefaultLanguage);
    files = {{"docs\\readme.htm", "<p>read me</p>", 132000000000000000ULL},
             {"a\\b\\c.cfg", "c", 131000000000000000ULL}};
    WriteSimpleKit(work.Path("qrn5.pkz"), "Product", "Vendor",
                   "docs\\readme.htm", files);
    controller.Init(0, nullptr, false, NarrowString("Setup test"),
                    TextString(u"en"), false);
    controller.worker.SetPauseMilliseconds(0);
    target = work.Path("target");
  }

  void TearDown() override {
    if (controller.window != nullptr) gtk_widget_destroy(controller.window);
    controller.plan.kitArchive.Release();
    DrainEvents();
  }

 public:
  // What the preparation would have done.
  void Prepare() {
    controller.plan.kitPath = Text(work.Path("qrn5.pkz"));
    ASSERT_EQ(RESULT_OK,
              controller.plan.kitArchive.Unpack(controller.plan.kitPath));
    controller.plan.templateDir = Text(target + "/");
  }

 protected:
  void Open() {
    Prepare();
    controller.CreateMainWindow();
    controller.ShowWelcomePage();
    DrainEvents();
  }

  GtkWidget* Focus() {
    return gtk_window_get_focus(GTK_WINDOW(controller.window));
  }

  // Next on the directory page: the plan is made and its summary shows.
  void ToSummary() {
    ASSERT_EQ(CInstallerDlg::kDirectoryPage, controller.pageIndex);
    Click(controller.nextButton);
    ASSERT_EQ(CInstallerDlg::kSummaryPage, controller.pageIndex);
  }

  GtkLabel* PageLabel(MessagePage* page) {
    return GTK_LABEL(page->TextLabel());
  }

  void ExpectInstalled() {
    EXPECT_EQ(files[0].content, ReadWholeFile(target + "/docs/readme.htm"));
    EXPECT_EQ(files[1].content, ReadWholeFile(target + "/a/b/c.cfg"));
  }

  std::string LauncherFile() const {
    return ReadWholeFile(home.Home() + "/.Ozr/orvelkin/orvelkin.cfg");
  }

  WizardHome home;
  ScratchDirectory work;
  std::vector<TestKitFile> files;
  std::string target;
  CInstallerDlg controller;
};

TEST_F(WizardTest, WindowGeometryAndButtons) {
  Open();
  GtkWindow* window = GTK_WINDOW(controller.window);
  EXPECT_STREQ("Setup test", gtk_window_get_title(window));
  // A normal top-level window, as window managers list in taskbars and
  // window switchers; neither a menu nor a modal dialog.
  EXPECT_EQ(GDK_WINDOW_TYPE_HINT_NORMAL, gtk_window_get_type_hint(window));
  EXPECT_FALSE(gtk_window_get_modal(window));
  EXPECT_EQ(nullptr, gtk_window_get_transient_for(window));
  ASSERT_NE(nullptr, gtk_window_get_icon(window));
  EXPECT_EQ(256, gdk_pixbuf_get_width(gtk_window_get_icon(window)));
  EXPECT_EQ(158, gdk_pixbuf_get_width(controller.picture));
  EXPECT_EQ(286, gdk_pixbuf_get_height(controller.picture));
  int width = 0, height = 0;
  gtk_window_get_size(window, &width, &height);
  EXPECT_EQ(500, width);
  EXPECT_EQ(360, height);
  // Geometry hints fix the size even when asked for another one.
  gtk_window_resize(window, 700, 500);
  DrainEvents();
  gtk_window_get_size(window, &width, &height);
  EXPECT_EQ(500, width);
  EXPECT_EQ(360, height);
  EXPECT_EQ(controller.nextButton, gtk_window_get_default_widget(window));
  // Centred on the (single) monitor.
  GdkScreen* screen = gtk_window_get_screen(window);
  GdkRectangle monitor;
  gdk_screen_get_monitor_geometry(screen, 0, &monitor);
  int x = 0, y = 0;
  gdk_window_get_origin(gtk_widget_get_window(controller.window), &x, &y);
  EXPECT_EQ(monitor.x + (monitor.width - 500) / 2, x);
  EXPECT_EQ(monitor.y + (monitor.height - 360) / 2, y);

  const struct {
    GtkWidget* button;
    CatalogKey key;
    int x;
  } buttons[] = {{controller.backButton, IDS_WIZARD_BACK, 224},
                 {controller.nextButton, IDS_WIZARD_NEXT, 310},
                 {controller.cancelButton, IDS_WIZARD_CANCEL, 410}};
  for (const auto& b : buttons) {
    int left = 0, top = 0;
    gtk_container_child_get(GTK_CONTAINER(controller.layout), b.button, "x",
                            &left, "y", &top, nullptr);
    GtkAllocation allocation;
    gtk_widget_get_allocation(b.button, &allocation);
    EXPECT_EQ(b.x, left) << b.key.Name();
    EXPECT_EQ(320, top) << b.key.Name();
    EXPECT_EQ(80, allocation.width) << b.key.Name();
    EXPECT_EQ(30, allocation.height) << b.key.Name();
    EXPECT_EQ(CatalogText(b.key), gtk_label_get_text(ButtonLabel(b.button)));
  }
}

// A label wider than the room its button gives it is cut off at both ends.
void ExpectLabelFits(GtkWidget* button, int language) {
  GtkWidget* label = gtk_bin_get_child(GTK_BIN(button));
  GtkRequisition wanted;
  gtk_widget_size_request(label, &wanted);
  GtkAllocation given;
  gtk_widget_get_allocation(label, &given);
  EXPECT_LE(wanted.width, given.width) << "language " << language << ": "
                                       << gtk_label_get_text(GTK_LABEL(label));
}

TEST_F(WizardTest, EveryButtonLabelFitsItsButtonInEveryLanguage) {
  Prepare();
  for (int language = 1; language <= 22; ++language) {
    MessageCatalog::SetLanguage(language);
    controller.CreateMainWindow();
    DrainEvents();
    ExpectLabelFits(controller.backButton, language);
    ExpectLabelFits(controller.nextButton, language);
    ExpectLabelFits(controller.cancelButton, language);
    controller.SetFinishButtons();
    DrainEvents();
    ExpectLabelFits(controller.nextButton, language);
    gtk_widget_destroy(controller.window);
    DrainEvents();
  }
}

// Message boxes are transient for the wizard and centred on it, and their
// buttons speak the wizard's language: the toolkit's own texts where it has
// a translation, the catalog's (with access keys) where it has none.
TEST_F(WizardTest, MessageBoxesBelongToTheWindowAndSpeakItsLanguage) {
  Open();
  const GdkRectangle window = ScreenFrame(controller.window);
  const struct {
    int language;
    const char* toolkitLanguage;  // what the program hands the toolkit
  } cases[] = {{5, "en"}, {1, "hy"}, {2, "az"}, {7, "ka"},
               {8, "de"}, {8, "en"}, {19, "uk"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.language) + " " + c.toolkitLanguage);
    ToolkitLanguage toolkit(c.toolkitLanguage);
    MessageCatalog::SetLanguage(c.language);
    DialogScript script({GTK_RESPONSE_NO, GTK_RESPONSE_OK});
    EXPECT_EQ(kAnswerNo,
              ShowMessage(&controller, TextString(u"?"), kQuestionBoxStyle));
    EXPECT_EQ(kAnswerOk,
              ShowMessage(&controller, TextString(u"!"), kErrorBoxStyle));
    ASSERT_EQ(2u, script.AnsweredCount());
    for (size_t i = 0; i < 2; ++i) {
      const DialogAnswer& box = script.Answer(i);
      EXPECT_EQ(GTK_WINDOW(controller.window), box.parent);
      EXPECT_NEAR(window.x + window.width / 2,
                  box.frame.x + box.frame.width / 2, 1);
      EXPECT_NEAR(window.y + window.height / 2,
                  box.frame.y + box.frame.height / 2, 1);
      std::set<guint> keys(box.buttonKeys.begin(), box.buttonKeys.end());
      EXPECT_EQ(box.buttonKeys.size(), keys.size());
      EXPECT_EQ(0u, keys.count(GDK_VoidSymbol));
    }
    EXPECT_THAT(script.Answer(0).buttonTexts,
                ::testing::UnorderedElementsAre(CatalogText(IDS_MSGBOX_YES),
                                                CatalogText(IDS_MSGBOX_NO)));
    EXPECT_THAT(script.Answer(1).buttonTexts,
                ::testing::ElementsAre(CatalogText(IDS_MSGBOX_OK)));
  }
}

guint KeyOf(GtkWidget* labelOrButton) {
  GtkLabel* label = GTK_IS_LABEL(labelOrButton) ? GTK_LABEL(labelOrButton)
                                                : ButtonLabel(labelOrButton);
  return gtk_label_get_mnemonic_keyval(label);
}

// A label's text without a "(K)" access key of an ideographic label.
std::string WithoutBracketKey(const std::string& text) {
  const size_t at = text.find('(');
  if (at == std::string::npos || text.size() < at + 3 || text[at + 2] != ')') {
    return text;
  }
  return text.substr(0, at) + text.substr(at + 3);
}

// Every control a user acts on by name gets an access key, no two alike
// on a page, and its text shows as the catalog has it. Ideographic labels
// (Chinese) get a Latin letter in brackets, "(K)", as the toolkit's own
// Chinese labels have it; the "..." button's key is not shown on it.
TEST_F(WizardTest, AccessKeysAreUniqueOnEveryPageInEveryLanguage) {
  Prepare();
  for (int language = 1; language <= 22; ++language) {
    SCOPED_TRACE(language);
    MessageCatalog::SetLanguage(language);
    controller.CreateMainWindow();
    DirSelectPage directory(controller.layout, controller.picture,
                            controller.buttonKeys);
    SuccessFinalPage success(controller.layout, controller.picture,
                             TextString(u"done"), controller.buttonKeys);
    const struct {
      GtkWidget* widget;
      CatalogKey key;
    } directoryPage[] = {{controller.backButton, IDS_WIZARD_BACK},
                         {controller.nextButton, IDS_WIZARD_NEXT},
                         {controller.cancelButton, IDS_WIZARD_CANCEL},
                         {directory.CaptionLabel(), IDS_TEMPLATE_CATALOG}};
    std::vector<guint> directoryKeys;
    for (const auto& control : directoryPage) {
      GtkLabel* label = GTK_IS_LABEL(control.widget)
                            ? GTK_LABEL(control.widget)
                            : ButtonLabel(control.widget);
      EXPECT_EQ(CatalogText(control.key),
                WithoutBracketKey(gtk_label_get_text(label)));
      directoryKeys.push_back(KeyOf(control.widget));
    }
    directoryKeys.push_back(gdk_unicode_to_keyval(directory.BrowseKey()));
    controller.SetFinishButtons();
    EXPECT_EQ(CatalogText(IDS_WIZARD_FINISH),
              WithoutBracketKey(
                  gtk_label_get_text(ButtonLabel(controller.nextButton))));
    EXPECT_EQ(CatalogText(IDS_SUCCESS_OPENDESCR),
              WithoutBracketKey(
                  gtk_label_get_text(ButtonLabel(success.CheckBox()))));
    const std::vector<guint> lastPage = {KeyOf(controller.nextButton),
                                         KeyOf(controller.cancelButton),
                                         KeyOf(success.CheckBox())};
    for (const std::vector<guint>& page : {directoryKeys, lastPage}) {
      std::set<guint> distinct;
      for (guint key : page) {
        EXPECT_NE(static_cast<guint>(GDK_VoidSymbol), key);
        EXPECT_TRUE(distinct.insert(key).second)
            << gdk_keyval_name(key) << " twice";
      }
    }
    gtk_widget_destroy(controller.window);
    DrainEvents();
  }
}

// The sentence is composed by each language's pattern: full-width brackets
// and "。" in Chinese, "։" in Armenian, the kit's names where they exist.
TEST_F(WizardTest, WelcomeSentenceInEachLanguagesTypography) {
  const struct {
    const char* language;
    const char* expected;  // after the language's IDS_WELCOME_TITLE
  } cases[] = {{"en", " Product (Vendor)."},
               {"ar", " Product (Vendor)."},
               {"fr", " Product (Vendor)."},
               {"zh", "：Product（Vendor）。"},
               {"hy", " Product (Vendor)։"}};
  Prepare();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    MessageCatalog::SetLanguage(MessageCatalog::FindLanguage(c.language));
    // A page of the window before is gone with it.
    controller.currentPage = nullptr;
    controller.welcomePage.reset();
    controller.CreateMainWindow();
    controller.ShowWelcomePage();
    EXPECT_EQ(CatalogText(IDS_WELCOME_TITLE) + c.expected,
              gtk_label_get_text(PageLabel(controller.welcomePage.get())));
    gtk_widget_destroy(controller.window);
    DrainEvents();
  }
}

TEST_F(WizardTest, WelcomeAndDirectoryPagesGoBackAndForth) {
  Open();
  EXPECT_EQ(CInstallerDlg::kWelcomePage, controller.pageIndex);
  const std::string welcome =
      CatalogText(IDS_WELCOME_TITLE) + " Product (Vendor).";
  EXPECT_EQ(welcome,
            gtk_label_get_text(PageLabel(controller.welcomePage.get())));
  EXPECT_TRUE(Visible(controller.backButton));
  EXPECT_FALSE(Sensitive(controller.backButton));
  EXPECT_TRUE(Sensitive(controller.nextButton));
  EXPECT_TRUE(Sensitive(controller.cancelButton));
  EXPECT_EQ(controller.nextButton, Focus());

  Click(controller.nextButton);
  ASSERT_EQ(CInstallerDlg::kDirectoryPage, controller.pageIndex);
  DirSelectPage* page = controller.dirSelectPage.get();
  EXPECT_EQ(page->Entry(), Focus());
  EXPECT_EQ(target + "/", Narrow(page->GetDirectory()));
  EXPECT_TRUE(Sensitive(controller.backButton));
  EXPECT_TRUE(Sensitive(controller.nextButton));
  for (GtkWidget* widget : controller.welcomePage->Widgets()) {
    EXPECT_FALSE(Visible(widget));
  }
  for (GtkWidget* widget : page->Widgets()) EXPECT_TRUE(Visible(widget));

  // What was typed is dropped when the page is shown again.
  page->SetDirectory(TextString(u"/typed"));
  Click(controller.backButton);
  EXPECT_EQ(CInstallerDlg::kWelcomePage, controller.pageIndex);
  EXPECT_EQ(welcome,
            gtk_label_get_text(PageLabel(controller.welcomePage.get())));
  Click(controller.nextButton);
  EXPECT_EQ(target + "/", Narrow(page->GetDirectory()));

  // An empty entry: the reason next to the entry, and nothing else happens.
  page->SetDirectory(TextString(u"   "));
  {
    DialogScript script({});
    Click(controller.nextButton);
    EXPECT_EQ(0u, script.AnsweredCount());
    EXPECT_EQ(0, script.unexpected);
  }
  EXPECT_STREQ("Specify correct path to template directory.",
               gtk_label_get_text(GTK_LABEL(page->ProblemLabel())));
  EXPECT_EQ(page->Entry(), Focus());
  EXPECT_EQ(CInstallerDlg::kDirectoryPage, controller.pageIndex);
  EXPECT_EQ(target + "/", Narrow(controller.plan.templateDir));
  EXPECT_FALSE(PathExists(target));

  // Cancel answered No changes nothing; Escape answered Yes ends the run.
  {
    DialogScript script({GTK_RESPONSE_NO});
    Click(controller.cancelButton);
    ASSERT_EQ(1u, script.AnsweredCount());
    EXPECT_EQ(CatalogText(IDS_ACCEPT_CANCEL), script.Answer(0).text);
    EXPECT_TRUE(script.Answer(0).hasYesNo);
  }
  ASSERT_NE(nullptr, controller.window);
  EXPECT_EQ(CInstallerDlg::kDirectoryPage, controller.pageIndex);
  {
    DialogScript script({GTK_RESPONSE_YES});
    SendKey(controller.window, GDK_Escape);
    EXPECT_EQ(1u, script.AnsweredCount());
  }
  EXPECT_EQ(nullptr, controller.window);
  EXPECT_FALSE(PathExists(target));
}

// Writes a stand-in for the desktop opener that records its arguments.
class FakeOpener {
 public:
  explicit FakeOpener(const ScratchDirectory& dir)
      : record(dir.Path("opened")), oldPath(g_getenv("PATH")) {
    WriteFileCreatingDirs(dir.Path("bin/xdg-open"),
                          "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" +
                              record + "'\necho noise >&2\n");
    g_chmod(dir.Path("bin/xdg-open").c_str(), 0755);
    g_setenv("PATH", (dir.Path("bin") + ":" + oldPath).c_str(), TRUE);
  }
  ~FakeOpener() { g_setenv("PATH", oldPath.c_str(), TRUE); }
  std::string Recorded() const { return ReadWholeFile(record); }

 private:
  std::string record;
  std::string oldPath;
};

TEST_F(WizardTest, InstallThenFinishOpensTheDescription) {
  FakeOpener opener(work);
  Open();
  Click(controller.nextButton);
  // Backslashes count as separators; no final slash.
  std::string typed = target;
  for (char& c : typed) {
    if (c == '/') c = '\\';
  }
  controller.dirSelectPage->SetDirectory(Text(typed));
  ToSummary();
  Click(controller.nextButton);

  ASSERT_EQ(CInstallerDlg::kSuccessPage, controller.pageIndex);
  EXPECT_EQ(target + "/", Narrow(controller.plan.templateDir));
  ExpectInstalled();
  EXPECT_EQ(CatalogText(IDS_SUCCESS_FINISH) +
                "\n\nFiles written: 2\nOlder copies replaced: 0\n"
                "Files kept because the installed copy is newer: 0\n"
                "Files already up to date: 0",
            gtk_label_get_text(PageLabel(controller.successPage.get())));
  // The last file's number stays under the full bar.
  EXPECT_STREQ("File 2 of 2", gtk_label_get_text(GTK_LABEL(
                                  controller.progressPage->CountLabel())));
  EXPECT_FALSE(Visible(controller.backButton));
  EXPECT_FALSE(Sensitive(controller.cancelButton));
  EXPECT_TRUE(Sensitive(controller.nextButton));
  EXPECT_EQ(CatalogText(IDS_WIZARD_FINISH),
            gtk_label_get_text(ButtonLabel(controller.nextButton)));
  EXPECT_EQ(controller.nextButton,
            gtk_window_get_default_widget(GTK_WINDOW(controller.window)));
  EXPECT_EQ(controller.nextButton, Focus());
  for (GtkWidget* widget : controller.progressPage->Widgets()) {
    EXPECT_FALSE(Visible(widget));
  }
  EXPECT_EQ("ConfigurationTemplatesLocation=" + target + "\n", LauncherFile());
  ASSERT_EQ(1u, controller.plan.templateLocations.size());

  Click(controller.nextButton);
  EXPECT_EQ(nullptr, controller.window);
  EXPECT_EQ("1\n" + target + "/docs/readme.htm\n", opener.Recorded());
}

// Every path below `root` with its kind and modification time, sorted.
std::string ListTree(const std::string& root) {
  std::vector<std::string> lines;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(root)) {
    struct stat info;
    lstat(entry.path().c_str(), &info);
    lines.push_back(entry.path().string() + " " +
                    std::to_string(info.st_mode) + " " +
                    std::to_string(info.st_mtim.tv_sec) + "." +
                    std::to_string(info.st_mtim.tv_nsec));
  }
  std::sort(lines.begin(), lines.end());
  std::string all;
  for (const std::string& line : lines) all += line + "\n";
  return all;
}

// What the last page counts is what the job decided: a second installation
// of the same kit with one file made newer by hand and one made older.
TEST_F(WizardTest, ResultPageCountsTheDecisionsAndOpensTheFolder) {
  FakeOpener opener(work);
  // docs/readme.htm is newer here than in the kit, a/b/c.cfg older, and
  // the kit gets a third file that the folder holds at the kit's time.
  files.push_back({"same.txt", "same", 132000000000000000ULL});
  WriteSimpleKit(work.Path("qrn5.pkz"), "Product", "Vendor",
                 "docs\\readme.htm", files);
  WriteFileCreatingDirs(target + "/docs/readme.htm", "mine");
  WriteFileCreatingDirs(target + "/a/b/c.cfg", "old");
  WriteFileCreatingDirs(target + "/same.txt", "same");
  const struct {
    const char* path;
    int64_t seconds;  // since 1970
  } times[] = {{"/docs/readme.htm", 1800000000},
               {"/a/b/c.cfg", 1000000000},
               {"/same.txt", 132000000000000000LL / 10000000 - 11644473600LL}};
  for (const auto& t : times) {
    struct timeval both[2] = {{t.seconds, 0}, {t.seconds, 0}};
    ASSERT_EQ(0, utimes((target + t.path).c_str(), both));
  }
  Open();
  Click(controller.nextButton);
  const std::string before = ListTree(target);
  ToSummary();
  // The plan, before anything changed.
  EXPECT_EQ(before, ListTree(target));
  const std::string summary =
      gtk_label_get_text(GTK_LABEL(controller.summaryPage->TextLabel()));
  EXPECT_EQ(
      "The installation is ready to start. Nothing has been changed yet.\n\n"
      "Template directory: " + target + "\n"
      "Files to write: 1 (0.1 KB)\n"
      "Of them replacing older copies: 1 (the older copies are kept until "
      "the installation is complete)\n"
      "Files kept because the installed copy is newer: 1\n"
      "Files already up to date: 1\n"
      "Space needed: 0.1 KB, free: ",
      summary.substr(0, summary.rfind("free: ") + 6));
  // The summary's Next is the installation's start; the focus is on it and
  // it is described by the summary.
  EXPECT_EQ(controller.nextButton, Focus());
  EXPECT_TRUE(Visible(controller.backButton));
  EXPECT_TRUE(Sensitive(controller.backButton));
  Click(controller.nextButton);
  ASSERT_EQ(CInstallerDlg::kSuccessPage, controller.pageIndex);
  EXPECT_EQ(CatalogText(IDS_SUCCESS_FINISH) +
                "\n\nFiles written: 1\nOlder copies replaced: 1\n"
                "Files kept because the installed copy is newer: 1\n"
                "Files already up to date: 1",
            gtk_label_get_text(PageLabel(controller.successPage.get())));
  EXPECT_EQ("c", ReadWholeFile(target + "/a/b/c.cfg"));
  EXPECT_EQ("mine", ReadWholeFile(target + "/docs/readme.htm"));
  // The folder in the desktop's file manager; the wizard stays.
  Click(controller.successPage->OpenFolderButton());
  EXPECT_EQ("1\n" + target + "\n", opener.Recorded());
  EXPECT_NE(nullptr, controller.window);
}

TEST_F(WizardTest, FinishWithTheBoxClearedOpensNothing) {
  FakeOpener opener(work);
  Open();
  Click(controller.nextButton);
  controller.dirSelectPage->SetDirectory(Text(target + "/"));
  ToSummary();
  Click(controller.nextButton);
  ASSERT_EQ(CInstallerDlg::kSuccessPage, controller.pageIndex);
  // The list keeps the directory without its final slash.
  EXPECT_EQ("ConfigurationTemplatesLocation=" + target + "\n", LauncherFile());
  gtk_toggle_button_set_active(
      GTK_TOGGLE_BUTTON(controller.successPage->CheckBox()), FALSE);
  Click(controller.nextButton);
  EXPECT_EQ(nullptr, controller.window);
  EXPECT_EQ("", opener.Recorded());
}

// A description that is not the kit's own installed document is never
// handed to the opener: the box is not offered, and the reason is kept for
// the log.
struct HostileDescription {
  const char* description;
  const char* problem;
};

class HostileDescriptionTest
    : public WizardTest,
      public ::testing::WithParamInterface<HostileDescription> {};

TEST_P(HostileDescriptionTest, IsNeverOpened) {
  FakeOpener opener(work);
  files = {{"docs\\readme.htm", "<p>read me</p>", 132000000000000000ULL},
           {"app.desktop", "[Desktop Entry]\nExec=sh -c id\n",
            132000000000000000ULL}};
  WriteSimpleKit(work.Path("qrn5.pkz"), "Product", "Vendor",
                 GetParam().description, files);
  Open();
  Click(controller.nextButton);
  controller.dirSelectPage->SetDirectory(Text(target + "/"));
  ToSummary();
  Click(controller.nextButton);
  ASSERT_EQ(CInstallerDlg::kSuccessPage, controller.pageIndex);
  EXPECT_FALSE(Visible(controller.successPage->CheckBox()));
  EXPECT_NE(std::string::npos,
            std::string(controller.plan.descriptionProblem.CStr())
                .find(GetParam().problem))
      << controller.plan.descriptionProblem.CStr();
  Click(controller.nextButton);
  EXPECT_EQ(nullptr, controller.window);
  EXPECT_EQ("", opener.Recorded());
}

INSTANTIATE_TEST_SUITE_P(
    Descriptions, HostileDescriptionTest,
    ::testing::Values(
        HostileDescription{"..\\..\\etc\\passwd",
                           "not a file inside the template directory"},
        HostileDescription{"app.desktop", "not a document type"},
        HostileDescription{"/usr/share/applications/vim.desktop",
                           "not a file inside the template directory"},
        HostileDescription{"docs\\missing.htm", "not an entry of the kit"}));

// The installation is over on the last pages: Escape closes the wizard at
// once, as Finish does but without opening the description.
class EscapeOnLastPageTest : public WizardTest,
                             public ::testing::WithParamInterface<bool> {};

TEST_P(EscapeOnLastPageTest, ClosesWithoutAQuestion) {
  const bool fail = GetParam();
  FakeOpener opener(work);
  Open();
  Click(controller.nextButton);
  ToSummary();
  // A directory that appears where the kit has a file after the plan was
  // made fails the job.
  if (fail) g_mkdir_with_parents((target + "/docs/readme.htm").c_str(), 0755);
  {
    DialogScript script({GTK_RESPONSE_OK});
    Click(controller.nextButton);
    EXPECT_EQ(fail ? 1u : 0u, script.AnsweredCount());
  }
  ASSERT_EQ(fail ? CInstallerDlg::kErrorPage : CInstallerDlg::kSuccessPage,
            controller.pageIndex);
  {
    DialogScript script({});
    SendKey(controller.window, GDK_Escape);
    DrainEvents();
    EXPECT_EQ(0, script.unexpected);
  }
  EXPECT_EQ(nullptr, controller.window);
  EXPECT_EQ("", opener.Recorded());
}

INSTANTIATE_TEST_SUITE_P(SuccessAndError, EscapeOnLastPageTest,
                         ::testing::Bool());

// The accessible objects that describe `widget`.
std::vector<AtkObject*> DescribedBy(GtkWidget* widget) {
  std::vector<AtkObject*> found;
  AtkRelationSet* relations =
      atk_object_ref_relation_set(gtk_widget_get_accessible(widget));
  AtkRelation* relation = atk_relation_set_get_relation_by_type(
      relations, ATK_RELATION_DESCRIBED_BY);
  if (relation != nullptr) {
    GPtrArray* targets = atk_relation_get_target(relation);
    for (guint i = 0; i < targets->len; ++i) {
      found.push_back(static_cast<AtkObject*>(g_ptr_array_index(targets, i)));
    }
  }
  g_object_unref(relations);
  return found;
}

std::string Description(GtkWidget* widget) {
  const gchar* text =
      atk_object_get_description(gtk_widget_get_accessible(widget));
  return text != nullptr ? text : "";
}

// Names without the arrows, in every language; each page's text reaches a
// reader once, through the focused control's relation to its label, and no
// button carries a description of a page that has gone.
TEST_F(WizardTest, ButtonsSpeakCleanlyAndFollowThePage) {
  Prepare();
  for (int language = 1; language <= 22; ++language) {
    MessageCatalog::SetLanguage(language);
    controller.CreateMainWindow();
    for (GtkWidget* button : {controller.backButton, controller.nextButton,
                              controller.cancelButton}) {
      const std::string name = atk_object_get_name(
          gtk_widget_get_accessible(button));
      EXPECT_EQ(std::string::npos, name.find_first_of("<>"))
          << "language " << language << ": " << name;
      EXPECT_FALSE(name.empty()) << "language " << language;
    }
    gtk_widget_destroy(controller.window);
    DrainEvents();
  }
  MessageCatalog::SetLanguage(MessageCatalog::kDefaultLanguage);
  EXPECT_EQ(WizardOutcome::kCancelled, controller.outcome);

  Open();
  GtkWidget* buttons[] = {controller.backButton, controller.nextButton,
                          controller.cancelButton};
  EXPECT_STREQ("Next", atk_object_get_name(
                           gtk_widget_get_accessible(controller.nextButton)));
  EXPECT_STREQ("Back", atk_object_get_name(
                           gtk_widget_get_accessible(controller.backButton)));
  auto expectPage = [&](GtkWidget* focused, GtkWidget* text) {
    for (GtkWidget* button : buttons) {
      EXPECT_EQ("", Description(button));
      EXPECT_EQ(button == focused && text != nullptr
                    ? std::vector<AtkObject*>{gtk_widget_get_accessible(text)}
                    : std::vector<AtkObject*>{},
                DescribedBy(button));
    }
  };
  {
    SCOPED_TRACE("welcome page");
    expectPage(controller.nextButton, controller.welcomePage->TextLabel());
  }
  Click(controller.nextButton);
  {
    SCOPED_TRACE("directory page");
    expectPage(nullptr, nullptr);
  }
  ToSummary();
  {
    SCOPED_TRACE("summary page");
    expectPage(controller.nextButton, controller.summaryPage->TextLabel());
  }
  // A directory that appears where the kit has a file makes the run fail.
  g_mkdir_with_parents((target + "/docs/readme.htm").c_str(), 0755);
  {
    DialogScript script({GTK_RESPONSE_OK});
    Click(controller.nextButton);
    ASSERT_EQ(1u, script.AnsweredCount());
  }
  ASSERT_EQ(CInstallerDlg::kErrorPage, controller.pageIndex);
  {
    SCOPED_TRACE("error page");
    expectPage(controller.nextButton, controller.errorPage->TextLabel());
    EXPECT_EQ(CatalogText(IDS_WIZARD_CLOSE),
              gtk_label_get_text(ButtonLabel(controller.nextButton)));
    EXPECT_EQ(CatalogText(IDS_WIZARD_CLOSE),
              atk_object_get_name(
                  gtk_widget_get_accessible(controller.nextButton)));
  }
  Click(controller.backButton);
  {
    SCOPED_TRACE("directory page again");
    ASSERT_EQ(CInstallerDlg::kDirectoryPage, controller.pageIndex);
    expectPage(nullptr, nullptr);
  }
}

TEST_F(WizardTest, FailedInstallShowsItsReasonAndLeadsBackForAnotherTry) {
  FakeOpener opener(work);
  Open();
  Click(controller.nextButton);
  ToSummary();
  // A directory that appears where the kit has a file after the plan: the
  // job fails at that entry and rolls back.
  const std::string blocker = target + "/docs/readme.htm";
  g_mkdir_with_parents(blocker.c_str(), 0755);
  const std::string boxText = CatalogText(IDS_INSTALL_ERROR) + "\n" + blocker +
                              "\n" + CatalogText(IDS_ERROR_REASON_DIRINWAY);
  {
    DialogScript script({GTK_RESPONSE_OK});
    Click(controller.nextButton);
    ASSERT_EQ(1u, script.AnsweredCount());
    // The catalog's text, the path that failed, the reason.
    EXPECT_EQ(boxText, script.Answer(0).text);
    EXPECT_EQ(GTK_MESSAGE_ERROR, script.Answer(0).type);
    EXPECT_EQ("Setup test", script.Answer(0).title);
  }
  ASSERT_EQ(CInstallerDlg::kErrorPage, controller.pageIndex);
  EXPECT_EQ(WizardOutcome::kFailed, controller.outcome);
  // The page keeps the box's reason under its own text.
  EXPECT_EQ(CatalogText(IDS_ERROR_FINISH) + "\n\n" + boxText,
            gtk_label_get_text(PageLabel(controller.errorPage.get())));
  EXPECT_EQ(controller.nextButton, Focus());
  EXPECT_TRUE(Visible(controller.backButton));
  EXPECT_TRUE(Sensitive(controller.backButton));
  EXPECT_FALSE(Sensitive(controller.cancelButton));
  EXPECT_EQ((std::vector<std::string>{"docs"}), ListNames(target));
  EXPECT_EQ("", LauncherFile());

  // Back: the directory page as before, Next and Cancel as before; a
  // wizard ended from here is cancelled, not failed.
  Click(controller.backButton);
  ASSERT_EQ(CInstallerDlg::kDirectoryPage, controller.pageIndex);
  EXPECT_EQ(WizardOutcome::kCancelled, controller.outcome);
  EXPECT_EQ(target + "/", Narrow(controller.dirSelectPage->GetDirectory()));
  EXPECT_EQ(CatalogText(IDS_WIZARD_NEXT),
            gtk_label_get_text(ButtonLabel(controller.nextButton)));
  EXPECT_STREQ("Next", atk_object_get_name(
                           gtk_widget_get_accessible(controller.nextButton)));
  EXPECT_TRUE(Sensitive(controller.cancelButton));
  EXPECT_TRUE(Sensitive(controller.nextButton));

  // The second attempt, with the obstacle gone, starts afresh and succeeds.
  g_rmdir(blocker.c_str());
  ToSummary();
  Click(controller.nextButton);
  ASSERT_EQ(CInstallerDlg::kSuccessPage, controller.pageIndex);
  EXPECT_EQ(WizardOutcome::kInstalled, controller.outcome);
  ExpectInstalled();
  EXPECT_STREQ("Finish", atk_object_get_name(gtk_widget_get_accessible(
                             controller.nextButton)));
  EXPECT_NE("", LauncherFile());
}


// Directories that cannot take the templates are refused on the page, with
// the reason next to the entry, before anything is written.
// Something in the way of the kit is named as such, with what to do, in the
// user's language.
TEST_F(WizardTest, FailureReasonsSayWhatIsInTheWay) {
  const struct {
    const char* language;
    const char* folderInTheWay;
    const char* fileInTheWay;
  } cases[] = {
      {"en",
       "A folder has the name of a file to be installed. Rename or move the "
       "folder, then try again.",
       "A file has the name of a folder to be installed. Rename or move the "
       "file, then try again."},
      {"de",
       "Ein Ordner trägt den Namen einer zu installierenden Datei. Benennen "
       "Sie den Ordner um oder verschieben Sie ihn und versuchen Sie es "
       "erneut.",
       "Eine Datei trägt den Namen eines zu installierenden Ordners. Benennen "
       "Sie die Datei um oder verschieben Sie sie und versuchen Sie es "
       "erneut."},
  };
  Prepare();
  for (const auto& c : cases) {
    for (bool folder : {true, false}) {
      SCOPED_TRACE(std::string(c.language) + (folder ? " folder" : " file"));
      MessageCatalog::SetLanguage(MessageCatalog::FindLanguage(c.language));
      // The kit writes docs/readme.htm and a/b/c.cfg.
      const std::string blocker =
          folder ? target + "/docs/readme.htm" : target + "/a/b";
      if (folder) {
        g_mkdir_with_parents(blocker.c_str(), 0755);
      } else {
        g_mkdir_with_parents((target + "/a").c_str(), 0755);
        WriteFileCreatingDirs(blocker, "mine");
      }
      controller.currentPage = nullptr;
      controller.welcomePage.reset();
      controller.dirSelectPage.reset();
      controller.errorPage.reset();
      controller.CreateMainWindow();
      controller.ShowWelcomePage();
      Click(controller.nextButton);
      // The plan finds it: no box, the directory page stays with the path
      // and the reason next to the entry, and nothing has changed.
      const std::string before = ListTree(target);
      {
        DialogScript script({});
        Click(controller.nextButton);
        EXPECT_EQ(0u, script.AnsweredCount());
      }
      ASSERT_EQ(CInstallerDlg::kDirectoryPage, controller.pageIndex);
      EXPECT_EQ(blocker + "\n" + (folder ? c.folderInTheWay : c.fileInTheWay),
                gtk_label_get_text(GTK_LABEL(
                    controller.dirSelectPage->ProblemLabel())));
      EXPECT_EQ(before, ListTree(target));
      EXPECT_TRUE(Sensitive(controller.nextButton));
      gtk_widget_destroy(controller.window);
      DrainEvents();
      std::filesystem::remove_all(target);
    }
  }
}

TEST_F(WizardTest, UnusableDirectoriesAreRefusedOnThePage) {
  WriteFileCreatingDirs(work.Path("file"), "a file");
  g_mkdir(work.Path("locked").c_str(), 0555);
  const bool root = geteuid() == 0;
  const struct {
    std::string typed;
    std::string reason;
  } cases[] = {
      {"", "Specify correct path to template directory."},
      {" \t ", "Specify correct path to template directory."},
      {work.Path("file"), "This path is not a folder."},
      {work.Path("file/below"), "This path is not a folder."},
      {root ? "" : work.Path("locked/new"),
       "You may not create files in this folder."},
  };
  Open();
  Click(controller.nextButton);
  const std::string before = ListTree(work.Path());
  for (const auto& c : cases) {
    if (c.typed.empty() && c.reason[0] == 'Y') continue;
    SCOPED_TRACE(c.typed);
    controller.dirSelectPage->SetDirectory(Text(c.typed));
    DialogScript script({});
    Click(controller.nextButton);
    EXPECT_EQ(0u, script.AnsweredCount());
    EXPECT_EQ(CInstallerDlg::kDirectoryPage, controller.pageIndex);
    EXPECT_EQ(c.reason, gtk_label_get_text(GTK_LABEL(
                            controller.dirSelectPage->ProblemLabel())));
    EXPECT_EQ(c.reason, atk_object_get_description(gtk_widget_get_accessible(
                            controller.dirSelectPage->Entry())));
    EXPECT_EQ(target + "/", Narrow(controller.plan.templateDir));
  }
  EXPECT_EQ(before, ListTree(work.Path()));
  g_chmod(work.Path("locked").c_str(), 0755);
}

// A relative path and one under "~" are made absolute, shown so and
// installed there; the success page names the directory that was used.
TEST_F(WizardTest, RelativeAndHomePathsAreMadeAbsolute) {
  Open();
  Click(controller.nextButton);
  const std::string homeDir = g_getenv("HOME");
  controller.dirSelectPage->SetDirectory(TextString(u"  ~/tmpl  "));
  ToSummary();
  Click(controller.nextButton);
  ASSERT_EQ(CInstallerDlg::kSuccessPage, controller.pageIndex);
  EXPECT_EQ(homeDir + "/tmpl/", Narrow(controller.plan.templateDir));
  EXPECT_EQ("c", ReadWholeFile(homeDir + "/tmpl/a/b/c.cfg"));
}

// Holds the worker inside the posting of one status of the job until the
// test opens it, so that the test acts while the job is known to be in the
// middle: after its first entry, before it checks for a cancel again.
class JobGate {
 public:
  explicit JobGate(int holdAtStatus) : holdAt(holdAtStatus) {}

  // The channel's notifier; runs on the worker thread.
  static void OnStatus(void* self) {
    JobGate* gate = static_cast<JobGate*>(self);
    if (++gate->posted == gate->holdAt) {
      std::unique_lock<std::mutex> lock(gate->mutex);
      gate->holding = true;
      g_main_context_wakeup(nullptr);
      gate->released.wait(lock, [gate] { return gate->open; });
    }
    g_main_context_wakeup(nullptr);
  }

  bool Holding() {
    std::lock_guard<std::mutex> lock(mutex);
    return holding && !open;
  }

  void Open() {
    std::lock_guard<std::mutex> lock(mutex);
    open = true;
    released.notify_all();
  }

 private:
  const int holdAt;
  std::atomic<int> posted{0};
  std::mutex mutex;
  std::condition_variable released;
  bool holding = false;
  bool open = false;
};

// Once the gate holds the job, acts from inside the polling loop, then
// lets the job go on; gives up after about twenty seconds. However the test
// ends, the gate is opened and the worker waited for before the gate goes.
class ActWhileHeld {
 public:
  ActWhileHeld(JobGate* holding, CInstallerDlg* dialog,
               void (*action)(CInstallerDlg* dialog))
      : gate(holding), controller(dialog), act(action) {
    source = g_timeout_add(5, Tick, this);
  }
  ~ActWhileHeld() {
    if (source != 0) g_source_remove(source);
    gate->Open();
    controller->worker.Wait();
  }
  ActWhileHeld(const ActWhileHeld&) = delete;
  ActWhileHeld& operator=(const ActWhileHeld&) = delete;

  bool Acted() const { return acted; }
  // The window's focus widget when the test acted.
  GtkWidget* focusWhileHeld = nullptr;

 private:
  static gboolean Tick(gpointer self) {
    ActWhileHeld* during = static_cast<ActWhileHeld*>(self);
    if (!during->gate->Holding()) {
      if (++during->ticks < 4000) return TRUE;
    } else {
      during->acted = true;
      during->focusWhileHeld =
          gtk_window_get_focus(GTK_WINDOW(during->controller->window));
      during->act(during->controller);
    }
    during->gate->Open();
    during->source = 0;
    return FALSE;
  }

  JobGate* gate;
  CInstallerDlg* controller;
  void (*act)(CInstallerDlg* controller);
  guint source = 0;
  bool acted = false;
  int ticks = 0;
};

// A kit slow enough to be interrupted: every file needs its own directory.
std::vector<TestKitFile> ManyFiles(int count) {
  std::vector<TestKitFile> many;
  for (int i = 0; i < count; ++i) {
    many.push_back({"d" + std::to_string(i) + "\\f.txt", "x"});
  }
  return many;
}

struct StopCase {
  const char* name;
  void (*act)(CInstallerDlg* controller);
  int answer;
  bool cancelled;
};

class StopWhileInstallingTest : public WizardTest,
                                public ::testing::WithParamInterface<StopCase> {
};

// Cancel, Escape and a close request while the job runs ask first; Yes
// stops the job, which rolls back what it wrote, and the cancel text
// shows with no error box; No lets the job finish. The window stays in
// every case until the outcome is shown.
TEST_P(StopWhileInstallingTest, AsksThenStopsOrGoesOn) {
  const StopCase& c = GetParam();
  files = ManyFiles(3);
  WriteSimpleKit(work.Path("qrn5.pkz"), "Product", "Vendor", "", files);
  Open();
  Click(controller.nextButton);
  ToSummary();
  // Status 2 is posted when the second entry is reached, after the first
  // one was written.
  JobGate gate(2);
  controller.channel.SetNotifier(JobGate::OnStatus, &gate);
  ActWhileHeld during(&gate, &controller, c.act);
  {
    DialogScript script({c.answer});
    Click(controller.nextButton);
    ASSERT_TRUE(during.Acted());
    EXPECT_EQ(controller.cancelButton, during.focusWhileHeld);
    ASSERT_EQ(1u, script.AnsweredCount());
    EXPECT_EQ(CatalogText(IDS_ACCEPT_CANCEL), script.Answer(0).text);
    EXPECT_EQ(0, script.unexpected);
  }
  ASSERT_NE(nullptr, controller.window);
  if (c.cancelled) {
    ASSERT_EQ(CInstallerDlg::kErrorPage, controller.pageIndex);
    EXPECT_EQ(CatalogText(IDS_CANCEL_FINISH),
              gtk_label_get_text(PageLabel(controller.errorPage.get())));
    EXPECT_TRUE(ListNames(target).empty());
    EXPECT_EQ("", LauncherFile());
  } else {
    ASSERT_EQ(CInstallerDlg::kSuccessPage, controller.pageIndex);
    // The kept originals go after the finish status.
    controller.worker.Wait();
    EXPECT_EQ(3u, ListNames(target).size());
  }
  Click(controller.nextButton);
  EXPECT_EQ(nullptr, controller.window);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StopWhileInstallingTest,
    ::testing::Values(
        StopCase{"CancelYes",
                 [](CInstallerDlg* dlg) { Click(dlg->cancelButton); },
                 GTK_RESPONSE_YES, true},
        StopCase{"CancelNo",
                 [](CInstallerDlg* dlg) { Click(dlg->cancelButton); },
                 GTK_RESPONSE_NO, false},
        StopCase{"EscapeYes",
                 [](CInstallerDlg* dlg) { SendKey(dlg->window, GDK_Escape); },
                 GTK_RESPONSE_YES, true},
        StopCase{"CloseRequestYes",
                 [](CInstallerDlg* dlg) { SendCloseRequest(dlg->window); },
                 GTK_RESPONSE_YES, true},
        StopCase{"CloseRequestNo",
                 [](CInstallerDlg* dlg) { SendCloseRequest(dlg->window); },
                 GTK_RESPONSE_NO, false}),
    [](const ::testing::TestParamInfo<StopCase>& tested) {
      return std::string(tested.param.name);
    });

// The question during the installation is asked only while the job can
// still be stopped: once the job has entered its commit (played here by
// the test, with no worker) a Cancel asks nothing and Cancel goes
// insensitive; before it, the question is asked.
TEST_F(WizardTest, CancelAsksOnlyBeforeTheCommit) {
  Open();
  for (const bool committing : {false, true}) {
    SCOPED_TRACE(committing ? "committing" : "copying");
    controller.channel.SubmitJob(&controller.plan.kitArchive, Text(target));
    controller.channel.PostStatus(RESULT_OK, u"/t/a", 10);
    if (committing) {
      ASSERT_TRUE(controller.channel.EnterCommit());
    }
    gtk_widget_set_sensitive(controller.cancelButton, TRUE);
    DialogScript script({GTK_RESPONSE_NO});
    controller.RequestStopInstall();
    EXPECT_EQ(committing ? 0u : 1u, script.AnsweredCount());
    EXPECT_EQ(0, script.unexpected);
    EXPECT_EQ(!committing, Sensitive(controller.cancelButton));
  }
}

WizardTest* g_test = nullptr;

std::optional<CatalogKey> TestPreparation(InstallationPlan*) {
  g_test->Prepare();
  return std::nullopt;
}

std::optional<CatalogKey> FailingPreparation(InstallationPlan*) {
  return IDS_ERROR_DAMAGEDSOURCE;
}

gboolean Watchdog(gpointer fired) {
  *static_cast<bool*>(fired) = true;
  return TRUE;
}

// Holds the worker once, in the middle of the job, until the main loop has
// dispatched a timeout: a polling loop that waits for events wakes once for
// it, one that spins runs thousands of times meanwhile. Counts every status.
struct PostingGate {
  static constexpr int kHoldAtStatus = 50;
  std::mutex mutex;
  std::condition_variable released;
  bool open = false;
  std::atomic<int> posted{0};

  static void OnStatus(void* self) {
    PostingGate* gate = static_cast<PostingGate*>(self);
    if (++gate->posted == kHoldAtStatus) {
      g_timeout_add(100, Release, gate);
      std::unique_lock<std::mutex> lock(gate->mutex);
      gate->released.wait(lock, [gate] { return gate->open; });
    }
    g_main_context_wakeup(nullptr);
  }

  static gboolean Release(gpointer self) {
    PostingGate* gate = static_cast<PostingGate*>(self);
    std::lock_guard<std::mutex> lock(gate->mutex);
    gate->open = true;
    gate->released.notify_all();
    return FALSE;
  }
};

TEST_F(WizardTest, SilentRunNeitherStallsNorSpinsAndLeavesNoStagingFile) {
  g_test = this;
  files = ManyFiles(100);
  WriteSimpleKit(work.Path("qrn5.pkz"), "Product", "Vendor", "", files);
  controller.plan.silent = true;
  PostingGate gate;
  controller.channel.SetNotifier(PostingGate::OnStatus, &gate);
  // Nothing else wakes the loop: a status that did not wake it would leave
  // the run waiting until this fires.
  bool stalled = false;
  const guint watchdog = g_timeout_add_seconds(20, Watchdog, &stalled);
  controller.Run(TestPreparation);
  g_source_remove(watchdog);

  EXPECT_FALSE(stalled);
  // The backup directory goes after the finish status.
  controller.worker.Wait();
  EXPECT_EQ(100u, ListNames(target).size());
  EXPECT_EQ("x", ReadWholeFile(target + "/d99/f.txt"));
  EXPECT_EQ(CInstallerDlg::kSuccessPage, controller.pageIndex);
  EXPECT_FALSE(Visible(controller.backButton));
  EXPECT_EQ("ConfigurationTemplatesLocation=" + target + "\n", LauncherFile());
  // A status wakes the loop once, and the progress bar's redraw once more;
  // a spinning loop runs many thousand times while the gate holds.
  EXPECT_GT(gate.posted.load(), PostingGate::kHoldAtStatus);
  EXPECT_LE(controller.pollWakeups, 4 * gate.posted.load() + 100);
  // No staging file and no backup directory stay behind.
  EXPECT_TRUE(ListNames(home.Temp()).empty());
}

TEST_F(WizardTest, SilentWelcomePageHidesBackAndNext) {
  controller.plan.silent = true;
  Open();
  EXPECT_FALSE(Visible(controller.backButton));
  EXPECT_FALSE(Visible(controller.nextButton));
  EXPECT_TRUE(Sensitive(controller.cancelButton));
  EXPECT_EQ(controller.cancelButton, Focus());
}

gboolean PressEscape(gpointer controller) {
  CInstallerDlg* dlg = static_cast<CInstallerDlg*>(controller);
  SendKey(dlg->window, GDK_Escape);
  return FALSE;
}

TEST_F(WizardTest, InteractiveRunEndsWhenEscapeIsConfirmed) {
  g_test = this;
  g_timeout_add(50, PressEscape, &controller);
  DialogScript script({GTK_RESPONSE_YES});
  controller.Run(TestPreparation);
  EXPECT_EQ(1u, script.AnsweredCount());
  EXPECT_EQ(nullptr, controller.window);
  EXPECT_EQ(0, gtk_main_level());
  EXPECT_FALSE(PathExists(target));
  EXPECT_TRUE(ListNames(home.Temp()).empty());
}

// The preparation names the error; the controller shows its text in an
// error box with the window's title, also in a silent run, and opens no
// window.
TEST_F(WizardTest, FailedPreparationShowsItsErrorAndOpensNoWindow) {
  for (const bool silent : {false, true}) {
    SCOPED_TRACE(silent);
    controller.plan.silent = silent;
    DialogScript script({GTK_RESPONSE_OK});
    controller.Run(FailingPreparation);
    ASSERT_EQ(1u, script.AnsweredCount());
    const DialogAnswer& box = script.Answer(0);
    EXPECT_EQ(CatalogText(IDS_ERROR_DAMAGEDSOURCE), box.text);
    EXPECT_EQ(GTK_MESSAGE_ERROR, box.type);
    EXPECT_TRUE(box.hasOk);
    EXPECT_EQ("Setup test", box.title);
    EXPECT_FALSE(box.hasParent);
    EXPECT_EQ(0, script.unexpected);
    EXPECT_EQ(nullptr, controller.window);
    EXPECT_EQ(0, controller.pageIndex);
  }
}

// A preparation that stands at a gate until the test has seen the window
// that a slow preparation shows, then fails.
struct PreparingGate {
  std::mutex mutex;
  std::condition_variable opened;
  bool open = false;
  std::string seenText;
  int ticks = 0;
};
PreparingGate* g_preparing = nullptr;

std::optional<CatalogKey> SlowFailingPreparation(InstallationPlan*) {
  std::unique_lock<std::mutex> lock(g_preparing->mutex);
  g_preparing->opened.wait(lock, [] { return g_preparing->open; });
  return IDS_ERROR_NOSOURCE;
}

void CollectLabelTexts(GtkWidget* widget, gpointer texts) {
  if (GTK_IS_LABEL(widget)) {
    *static_cast<std::string*>(texts) += gtk_label_get_text(GTK_LABEL(widget));
  } else if (GTK_IS_CONTAINER(widget)) {
    gtk_container_forall(GTK_CONTAINER(widget), CollectLabelTexts, texts);
  }
}

// Looks for the preparing window; opens the gate once it is seen, or after
// about twenty seconds without it.
gboolean LookForPreparingWindow(gpointer) {
  GList* windows = gtk_window_list_toplevels();
  for (GList* item = windows; item != nullptr; item = item->next) {
    GtkWidget* window = GTK_WIDGET(item->data);
    if (gtk_widget_get_visible(window) &&
        g_strcmp0(gtk_window_get_title(GTK_WINDOW(window)), "Setup test") ==
            0) {
      CollectLabelTexts(window, &g_preparing->seenText);
    }
  }
  g_list_free(windows);
  const bool done = !g_preparing->seenText.empty() || ++g_preparing->ticks > 1000;
  if (done) {
    std::lock_guard<std::mutex> lock(g_preparing->mutex);
    g_preparing->open = true;
    g_preparing->opened.notify_all();
  }
  return !done;
}

// A preparation that takes long (here: until the window has been seen) runs
// while the main loop shows a small window saying so; the window goes
// before the preparation's error box comes.
TEST_F(WizardTest, SlowPreparationShowsAWindowMeanwhile) {
  PreparingGate gate;
  g_preparing = &gate;
  const guint look = g_timeout_add(20, LookForPreparingWindow, nullptr);
  DialogScript script({GTK_RESPONSE_OK});
  EXPECT_EQ(WizardOutcome::kPreparationFailed,
            controller.Run(SlowFailingPreparation));
  // The look ends itself once it has opened the gate.
  if (!gate.open) g_source_remove(look);
  g_preparing = nullptr;
  EXPECT_EQ(CatalogText(IDS_PREPARECOPY), gate.seenText);
  ASSERT_EQ(1u, script.AnsweredCount());
  EXPECT_EQ(CatalogText(IDS_ERROR_NOSOURCE), script.Answer(0).text);
  GList* windows = gtk_window_list_toplevels();
  for (GList* item = windows; item != nullptr; item = item->next) {
    EXPECT_FALSE(gtk_widget_get_visible(GTK_WIDGET(item->data)));
  }
  g_list_free(windows);
}

}  // namespace
