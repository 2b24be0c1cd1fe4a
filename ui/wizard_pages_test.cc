#include "ui/wizard_pages.h"

#include <gdk/gdkkeysyms.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "i18n/catalog_test_util.h"
#include "ui/layout_scale.h"
#include "ui/pictures/side_picture.xpm"
#include "ui/wizard_test_support.h"

namespace {

AtkObject* Accessible(GtkWidget* widget) {
  return gtk_widget_get_accessible(widget);
}

// What a screen reader calls `widget`; empty when it has no name.
std::string AccessibleName(GtkWidget* widget) {
  const gchar* name = atk_object_get_name(Accessible(widget));
  return name != nullptr ? name : "";
}

// Whether `widget`'s accessible has a relation of `type` to `target`'s.
bool HasRelation(GtkWidget* widget, AtkRelationType type, GtkWidget* target) {
  AtkRelationSet* relations = atk_object_ref_relation_set(Accessible(widget));
  AtkRelation* relation = atk_relation_set_get_relation_by_type(relations, type);
  bool found = false;
  if (relation != nullptr) {
    GPtrArray* targets = atk_relation_get_target(relation);
    for (guint i = 0; i < targets->len; ++i) {
      if (g_ptr_array_index(targets, i) == Accessible(target)) found = true;
    }
  }
  g_object_unref(relations);
  return found;
}

struct Placement {
  int x, y, width, height;
};

// A window with a 500 x 360 layout, as the controller builds it.
class PagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MessageCatalog::SetLanguage(MessageCatalog::kDefaultLanguage);
    window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_widget_set_size_request(window, 500, 360);
    layout = GTK_FIXED(gtk_fixed_new());
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(layout));
    picture = gdk_pixbuf_new_from_xpm_data(side_picture_xpm);
    gtk_widget_show(GTK_WIDGET(layout));
    gtk_widget_show(window);
  }

  void TearDown() override {
    gtk_widget_destroy(window);
    g_object_unref(picture);
  }

  // Shows every widget of `page` and lays the window out.
  void Show(const WizardDialogPage& page) {
    for (GtkWidget* widget : page.Widgets()) gtk_widget_show(widget);
    // Lays the children out now: the idle resize that would do it need not
    // be due yet when the event queue looks empty.
    gtk_container_check_resize(GTK_CONTAINER(window));
    DrainEvents();
  }

  Placement PlacementOf(GtkWidget* widget) {
    Placement p{};
    gtk_container_child_get(GTK_CONTAINER(layout), widget, "x", &p.x, "y", &p.y,
                            nullptr);
    GtkAllocation allocation;
    gtk_widget_get_allocation(widget, &allocation);
    p.width = allocation.width;
    p.height = allocation.height;
    return p;
  }

  void ExpectPlacement(GtkWidget* widget, Placement expected) {
    const Placement p = PlacementOf(widget);
    EXPECT_EQ(expected.x, p.x);
    EXPECT_EQ(expected.y, p.y);
    if (expected.width > 0) {
      EXPECT_EQ(expected.width, p.width);
    }
    if (expected.height > 0) {
      EXPECT_EQ(expected.height, p.height);
    }
  }

  GtkWidget* window = nullptr;
  GtkFixed* layout = nullptr;
  GdkPixbuf* picture = nullptr;
};

TEST_F(PagesTest, MessagePageLayoutAndHiddenCreation) {
  MessagePage page(layout, picture, TextString(u"Hello"));
  ASSERT_EQ(2u, page.Widgets().size());
  for (GtkWidget* widget : page.Widgets()) {
    EXPECT_FALSE(gtk_widget_get_visible(widget));
  }
  Show(page);
  ExpectPlacement(page.Widgets()[0], {0, 0, 158, 286});
  // The text ends 10 px short of the window's right edge.
  ExpectPlacement(page.TextLabel(), {170, 10, 320, 250});
  EXPECT_STREQ("Hello", gtk_label_get_text(GTK_LABEL(page.TextLabel())));
  // The picture only decorates; screen readers pass over it.
  EXPECT_EQ(ATK_ROLE_REDUNDANT_OBJECT,
            atk_object_get_role(Accessible(page.Widgets()[0])));
  EXPECT_TRUE(gtk_label_get_line_wrap(GTK_LABEL(page.TextLabel())));
  gfloat xalign = 1, yalign = 1;
  gtk_misc_get_alignment(GTK_MISC(page.TextLabel()), &xalign, &yalign);
  EXPECT_EQ(0, xalign);
  EXPECT_EQ(0, yalign);
  page.SetText(TextString(u"Changed"));
  EXPECT_STREQ("Changed", gtk_label_get_text(GTK_LABEL(page.TextLabel())));
}

TEST_F(PagesTest, SuccessPageHasCheckedBox) {
  SuccessFinalPage page(layout, picture, TextString(u"Done"));
  ASSERT_EQ(4u, page.Widgets().size());
  Show(page);
  ExpectPlacement(page.CheckBox(), {170, 170, 0, 0});
  EXPECT_EQ(CatalogText(IDS_OPEN_FOLDER),
            gtk_label_get_text(ButtonLabel(page.OpenFolderButton())));
  // A text longer than the room above the box moves the box down.
  page.SetText(TextString(u"1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12"));
  page.Arrange(400);
  Show(page);
  EXPECT_GT(PlacementOf(page.CheckBox()).y, 170);
  EXPECT_EQ(CatalogText(IDS_SUCCESS_OPENDESCR),
            gtk_label_get_text(ButtonLabel(page.CheckBox())));
  EXPECT_TRUE(page.IsOpenDescriptionChecked());
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(page.CheckBox()), FALSE);
  EXPECT_FALSE(page.IsOpenDescriptionChecked());
}

TEST_F(PagesTest, DirSelectPageLayoutAndEntry) {
  DirSelectPage page(layout, picture);
  ASSERT_EQ(6u, page.Widgets().size());
  Show(page);
  ExpectPlacement(page.Widgets()[0], {0, 0, 158, 286});
  ExpectPlacement(page.Widgets()[1], {170, 10, 320, 150});
  ExpectPlacement(page.CaptionLabel(), {170, 240, 0, 0});
  // 15 units above the separator at 310.
  ExpectPlacement(page.Entry(), {170, 265, 280, 30});
  ExpectPlacement(page.BrowseButton(), {460, 265, 30, 30});
  EXPECT_EQ(CatalogText(IDS_DESTINATION_PROMPT),
            gtk_label_get_text(GTK_LABEL(page.Widgets()[1])));
  EXPECT_EQ(CatalogText(IDS_TEMPLATE_CATALOG),
            gtk_label_get_text(GTK_LABEL(page.CaptionLabel())));
  EXPECT_STREQ("", gtk_label_get_text(GTK_LABEL(page.ProblemLabel())));
  EXPECT_STREQ("...", gtk_button_get_label(GTK_BUTTON(page.BrowseButton())));
  EXPECT_TRUE(gtk_entry_get_activates_default(GTK_ENTRY(page.Entry())));
  EXPECT_EQ(ATK_ROLE_REDUNDANT_OBJECT,
            atk_object_get_role(Accessible(page.Widgets()[0])));

  // The caption labels the entry, and its access key leads there.
  EXPECT_EQ(page.Entry(),
            gtk_label_get_mnemonic_widget(GTK_LABEL(page.CaptionLabel())));
  EXPECT_EQ(CatalogText(IDS_TEMPLATE_CATALOG),
            AccessibleName(page.Entry()));
  EXPECT_NE(GDK_VoidSymbol,
            gtk_label_get_mnemonic_keyval(GTK_LABEL(page.CaptionLabel())));
  // "..." says nothing to a screen reader or a new user; the tooltip also
  // gives the key that presses it.
  gchar* tooltip = gtk_widget_get_tooltip_text(page.BrowseButton());
  EXPECT_EQ(CatalogText(IDS_CHOOSEDIR_TITLE) + " (Alt+" +
                static_cast<char>(g_unichar_toupper(page.BrowseKey())) + ")",
            tooltip ? tooltip : "");
  g_free(tooltip);
  EXPECT_NE(0u, page.BrowseKey());
  EXPECT_EQ(CatalogText(IDS_CHOOSEDIR_TITLE),
            AccessibleName(page.BrowseButton()));
  page.OnShow();
  EXPECT_EQ(page.Entry(), gtk_window_get_focus(GTK_WINDOW(window)));

  EXPECT_TRUE(page.GetDirectory().Empty());
  page.SetDirectory(TextString(u" /a\\b/ "));
  EXPECT_TRUE(page.GetDirectory() == TextString(u" /a\\b/ "));
}

bool ChooseFolder(GtkDialog* dialog, void* folder) {
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  const char* wanted = static_cast<const char*>(folder);
  gchar* current = gtk_file_chooser_get_current_folder(chooser);
  const bool there = current != nullptr && std::string(current) == wanted;
  g_free(current);
  if (there) {
    gtk_file_chooser_select_filename(chooser, wanted);
    return true;
  }
  // The chooser changes folder asynchronously; look again on the next tick.
  gtk_file_chooser_set_current_folder(chooser, wanted);
  return false;
}

// Opens the page's folder chooser and accepts `folder` in it.
void BrowseAndChoose(DirSelectPage* page, const std::string& folder) {
  DialogScript script({GTK_RESPONSE_ACCEPT});
  script.prepare = ChooseFolder;
  script.prepareContext = const_cast<char*>(folder.c_str());
  page->Browse();
  EXPECT_EQ(1u, script.AnsweredCount());
  EXPECT_EQ(0, script.unexpected);
}

TEST_F(PagesTest, BrowseFillsTheEntryOnlyWhenAFolderIsChosen) {
  DirSelectPage page(layout, picture);
  Show(page);
  page.SetDirectory(TextString(u"/before"));
  {
    DialogScript script({GTK_RESPONSE_CANCEL});
    gtk_button_clicked(GTK_BUTTON(page.BrowseButton()));
    EXPECT_EQ(1u, script.AnsweredCount());
  }
  EXPECT_TRUE(page.GetDirectory() == TextString(u"/before"));

  ScratchDirectory dir;
  const std::string folder = dir.Path();
  BrowseAndChoose(&page, folder);
  EXPECT_EQ(folder, ToNarrow(page.GetDirectory()).CStr());
}

// A folder whose name is not UTF-8 is shown with replacement characters and
// still comes back byte for byte, from the chooser as from SetDirectory,
// until the user edits the text.
TEST_F(PagesTest, DirectoryNotInUtf8ComesBackWhole) {
  DirSelectPage page(layout, picture);
  Show(page);
  ScratchDirectory dir;
  const std::string folder = dir.Path("caf\xE9 \xD0\x96");
  ASSERT_EQ(0, g_mkdir(folder.c_str(), 0700));
  BrowseAndChoose(&page, folder);
  EXPECT_EQ(folder, Narrow(page.GetDirectory()));
  const char* shown = gtk_entry_get_text(GTK_ENTRY(page.Entry()));
  EXPECT_TRUE(g_utf8_validate(shown, -1, nullptr)) << shown;

  const std::string other = "/srv/\xFFx";
  page.SetDirectory(Text(other));
  EXPECT_EQ(other, Narrow(page.GetDirectory()));
  EXPECT_TRUE(g_utf8_validate(gtk_entry_get_text(GTK_ENTRY(page.Entry())), -1,
                              nullptr));

  // What the user types is taken as typed.
  gtk_entry_set_text(GTK_ENTRY(page.Entry()), "/typed/\xC3\xA9");
  EXPECT_EQ("/typed/\xC3\xA9", Narrow(page.GetDirectory()));
}

// Responds once the chooser shows the folder given as context.
bool ShowsFolder(GtkDialog* dialog, void* folder) {
  gchar* current =
      gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(dialog));
  const bool there =
      current != nullptr && std::string(current) == static_cast<char*>(folder);
  g_free(current);
  return there;
}

// The chooser belongs to the wizard: its title, centred on the window, and
// it opens where the entry points, or at the nearest folder that exists.
TEST_F(PagesTest, ChooserStartsAtTheEntrysFolderOnTheWindow) {
  DirSelectPage page(layout, picture);
  Show(page);
  // Away from the screen's corner, so that the larger chooser fits around
  // the window's centre.
  gtk_window_move(GTK_WINDOW(window), 262, 204);
  gdk_display_sync(gdk_display_get_default());
  DrainEvents();
  ScratchDirectory dir;
  std::string start = dir.Path("exists");
  g_mkdir(start.c_str(), 0755);
  page.SetDirectory(Text(start + "/missing/deeper/"));
  DialogScript script({GTK_RESPONSE_CANCEL});
  script.prepare = ShowsFolder;
  script.prepareContext = &start[0];
  page.Browse();
  ASSERT_EQ(1u, script.AnsweredCount());
  EXPECT_EQ(0, script.unexpected);
  const DialogAnswer& chooser = script.Answer(0);
  EXPECT_EQ(CatalogText(IDS_CHOOSEDIR_TITLE), chooser.title);
  EXPECT_EQ(GTK_WINDOW(window), chooser.parent);
  const GdkRectangle frame = ScreenFrame(window);
  EXPECT_NEAR(frame.x + frame.width / 2,
              chooser.frame.x + chooser.frame.width / 2, 1);
  EXPECT_NEAR(frame.y + frame.height / 2,
              chooser.frame.y + chooser.frame.height / 2, 1);
}

// The widths of two icons as the open chooser draws them: a folder in its
// lists (the menu size) and that of its Cancel button.
struct ChooserIcons {
  int folder = 0;
  int button = 0;
};

bool MeasureIcons(GtkDialog* dialog, void* icons) {
  ChooserIcons* measured = static_cast<ChooserIcons*>(icons);
  for (auto [stock, size, width] :
       {std::tuple{GTK_STOCK_DIRECTORY, GTK_ICON_SIZE_MENU, &measured->folder},
        std::tuple{GTK_STOCK_CANCEL, GTK_ICON_SIZE_BUTTON,
                   &measured->button}}) {
    GdkPixbuf* icon =
        gtk_widget_render_icon(GTK_WIDGET(dialog), stock, size, nullptr);
    *width = icon != nullptr ? gdk_pixbuf_get_width(icon) : 0;
    if (icon != nullptr) g_object_unref(icon);
  }
  return true;
}

// The icons of a chooser opened at `dpi`, and the wizard's scale there.
ChooserIcons IconsOfAChooserAt(int dpi, GdkPixbuf* picture, double* scale) {
  ScopedFontSettings fonts(dpi, kDefaultFont);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget* fixed = gtk_fixed_new();
  gtk_container_add(GTK_CONTAINER(window), fixed);
  *scale = LayoutScaleOf(fixed);
  ChooserIcons icons;
  {
    DirSelectPage page(GTK_FIXED(fixed), picture);
    DialogScript script({GTK_RESPONSE_CANCEL});
    script.prepare = MeasureIcons;
    script.prepareContext = &icons;
    page.Browse();
    EXPECT_EQ(1u, script.AnsweredCount());
  }
  gtk_widget_destroy(window);
  DrainEvents();
  return icons;
}

// The theme gives icons in pixels; at 192 dpi the chooser draws them at the
// wizard's scale like everything else, and at 96 dpi at the theme's size
// again.
TEST_F(PagesTest, ChooserIconsFollowTheScale) {
  double scale = 0;
  const ChooserIcons theme = IconsOfAChooserAt(kDefaultDpi, picture, &scale);
  ASSERT_EQ(1.0, scale);
  ASSERT_GT(theme.folder, 0);
  ASSERT_GT(theme.button, 0);
  const ChooserIcons large = IconsOfAChooserAt(192, picture, &scale);
  EXPECT_GE(scale, 1.5);
  EXPECT_EQ(Scaled(theme.folder, scale), large.folder);
  EXPECT_EQ(Scaled(theme.button, scale), large.button);
  const ChooserIcons again = IconsOfAChooserAt(kDefaultDpi, picture, &scale);
  EXPECT_EQ(theme.folder, again.folder);
  EXPECT_EQ(theme.button, again.button);
}

// The chooser's buttons take the catalog's texts, with access keys, also
// where the toolkit would label them in the wizard's language ("Open").
TEST_F(PagesTest, ChooserButtonsSpeakTheWizardsLanguage) {
  const struct {
    int language;
    const char* toolkitLanguage;
    std::vector<std::string> texts;  // Open, then Cancel, as packed
  } cases[] = {{5, "en", {"Select", "Cancel"}},
               {1, "hy", {"Ընտրել", "Չեղարկել"}},
               {7, "ka", {"არჩევა", "გაუქმება"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.toolkitLanguage);
    ToolkitLanguage toolkit(c.toolkitLanguage);
    MessageCatalog::SetLanguage(c.language);
    DirSelectPage page(layout, picture);
    DialogScript script({GTK_RESPONSE_CANCEL});
    page.Browse();
    ASSERT_EQ(1u, script.AnsweredCount());
    EXPECT_EQ(c.texts, script.Answer(0).buttonTexts);
    for (guint key : script.Answer(0).buttonKeys) {
      EXPECT_NE(static_cast<guint>(GDK_VoidSymbol), key);
    }
  }
}

// Where the sign goes and whether a space comes before it is the
// language's own.
TEST_F(PagesTest, PercentageInTheLanguagesOwnTypography) {
  const struct {
    const char* language;
    const char* shown;
  } cases[] = {{"en", "85%"},         {"ru", "85%"},
               {"fr", "85\u00a0%"},  {"de", "85\u00a0%"},
               {"es", "85\u00a0%"},  {"lt", "85\u00a0%"},
               {"tr", "%85"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    MessageCatalog::SetLanguage(MessageCatalog::FindLanguage(c.language));
    ProgressPage page(layout, 480);
    page.SetProgress(85);
    EXPECT_STREQ(c.shown, gtk_label_get_text(GTK_LABEL(page.PercentLabel())));
  }
}

// The file's number and path under the bar change at most every
// kDetailIntervalMilliseconds, by the clock the caller passes; the last
// file shows at once.
TEST_F(PagesTest, ProgressDetailIsThrottledButShowsTheLastFile) {
  ProgressPage page(layout, 480);
  const int64_t interval =
      int64_t{ProgressPage::kDetailIntervalMilliseconds} * 1000;
  GtkLabel* count = GTK_LABEL(page.CountLabel());
  GtkLabel* path = GTK_LABEL(page.PathLabel());
  page.SetDetail(1, 120, TextString(u"/t/a.tpl"), 0, 1000);
  EXPECT_EQ(1, page.DetailUpdates());
  EXPECT_STREQ("File 1 of 120", gtk_label_get_text(count));
  EXPECT_STREQ("/t/a.tpl", gtk_label_get_text(path));
  // Statuses that come sooner change nothing on the page.
  for (size_t number = 2; number < 40; ++number) {
    page.SetDetail(number, 120, TextString(u"/t/b.tpl"),
                   static_cast<int>(number), 1000 + interval - 1);
    // The bar follows every status; the percentage stays with the file.
    page.SetProgress(static_cast<int>(number));
  }
  EXPECT_EQ(1, page.DetailUpdates());
  EXPECT_STREQ("File 1 of 120", gtk_label_get_text(count));
  EXPECT_STREQ("0%", gtk_label_get_text(GTK_LABEL(page.PercentLabel())));
  EXPECT_DOUBLE_EQ(0.39, gtk_progress_bar_get_fraction(
                             GTK_PROGRESS_BAR(page.ProgressBar())));
  page.SetDetail(40, 120, TextString(u"/t/c.tpl"), 33, 1000 + interval);
  EXPECT_EQ(2, page.DetailUpdates());
  EXPECT_STREQ("File 40 of 120", gtk_label_get_text(count));
  EXPECT_STREQ("/t/c.tpl", gtk_label_get_text(path));
  EXPECT_STREQ("33%", gtk_label_get_text(GTK_LABEL(page.PercentLabel())));
  page.SetDetail(120, 120, TextString(u"/t/z.tpl"), 99, 1000 + interval + 1);
  EXPECT_EQ(3, page.DetailUpdates());
  EXPECT_STREQ("File 120 of 120", gtk_label_get_text(count));
}

TEST_F(PagesTest, SizesInTheLanguagesUnitsRoundedUp) {
  const struct {
    const char* language;
    uint64_t bytes;
    const char* shown;
  } cases[] = {{"en", 0, "0.0 KB"},
               {"en", 1, "0.1 KB"},
               {"en", 1000, "1.0 KB"},
               {"en", 1001, "1.1 KB"},
               {"en", 999999, "1000 KB"},
               {"en", 45200000, "45.2 MB"},
               {"en", 45200001, "45.3 MB"},
               {"en", 120000000000ULL, "120 GB"},
               {"en", UINT64_MAX, "18446744073 GB"},
               {"de", 45200000, "45,2 MB"},
               {"fr", 45200000, "45,2 Mo"},
               {"ru", 1500, "1,5 КБ"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.language) + " " + std::to_string(c.bytes));
    MessageCatalog::SetLanguage(MessageCatalog::FindLanguage(c.language));
    EXPECT_EQ(c.shown, Narrow(SizeText(c.bytes)));
  }
}

TEST(ChooserStartFolderTest, TheFolderOrItsNearestExistingParent) {
  ScratchDirectory dir;
  const std::string root = dir.Path();
  g_mkdir(dir.Path("a").c_str(), 0755);
  WriteFileCreatingDirs(dir.Path("a/file.txt"), "x");
  std::filesystem::create_directory_symlink(dir.Path("a"), dir.Path("link"));
  std::string backslashed = dir.Path("a/missing");
  for (char& c : backslashed) {
    if (c == '/') c = '\\';
  }
  const struct {
    std::string typed;
    std::string workingDir;
    std::string start;
  } cases[] = {
      {root + "/a", "/", root + "/a"},
      {root + "/a//", "/", root + "/a"},
      {root + "/a/missing/deeper", "/", root + "/a"},
      {root + "/a/file.txt", "/", root + "/a"},
      {root + "/link", "/", root + "/link"},
      {backslashed, "/", root + "/a"},
      {"a/missing", root, root + "/a"},
      {"", root, root},
      {"/nowhere-" + std::to_string(g_random_int()) + "/x", root, "/"},
      {"relative", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(c.start,
              Narrow(ChooserStartFolder(Text(c.typed), Text(c.workingDir))));
  }
}

TEST_F(PagesTest, ProgressPageTextsAndBar) {
  ProgressPage page(layout, 480);
  ASSERT_EQ(5u, page.Widgets().size());
  Show(page);
  ExpectPlacement(page.StatusLabel(), {10, 130, 480, 0});
  ExpectPlacement(page.ProgressBar(), {10, 150, 480, 20});
  ExpectPlacement(page.PercentLabel(), {10, 175, 480, 0});
  EXPECT_STREQ("0%", gtk_label_get_text(GTK_LABEL(page.PercentLabel())));
  GtkLabel* label = GTK_LABEL(page.StatusLabel());
  GtkProgressBar* bar = GTK_PROGRESS_BAR(page.ProgressBar());
  EXPECT_EQ(CatalogText(IDS_PROGRESS_START), gtk_label_get_text(label));
  // The bar is named by the status label, and follows its text.
  EXPECT_TRUE(HasRelation(page.ProgressBar(), ATK_RELATION_LABELLED_BY,
                          page.StatusLabel()));
  EXPECT_EQ(CatalogText(IDS_PROGRESS_START),
            AccessibleName(page.ProgressBar()));
  EXPECT_EQ(0.0, gtk_progress_bar_get_fraction(bar));
  page.SetProgress(99);
  EXPECT_EQ(CatalogText(IDS_PROGRESS_START), gtk_label_get_text(label));
  EXPECT_DOUBLE_EQ(0.99, gtk_progress_bar_get_fraction(bar));
  page.SetProgress(100);
  EXPECT_EQ(CatalogText(IDS_INSTALL_FINISH), gtk_label_get_text(label));
  EXPECT_EQ(CatalogText(IDS_INSTALL_FINISH),
            AccessibleName(page.ProgressBar()));
  EXPECT_DOUBLE_EQ(1.0, gtk_progress_bar_get_fraction(bar));
  page.SetProgress(40);
  EXPECT_EQ(CatalogText(IDS_PROGRESS_START), gtk_label_get_text(label));
  EXPECT_DOUBLE_EQ(0.4, gtk_progress_bar_get_fraction(bar));
  EXPECT_STREQ("40%", gtk_label_get_text(GTK_LABEL(page.PercentLabel())));
  // Waiting for another installation, then going on.
  page.SetWaiting(true);
  EXPECT_EQ(CatalogText(IDS_PROGRESS_WAITING), gtk_label_get_text(label));
  EXPECT_EQ(CatalogText(IDS_PROGRESS_WAITING),
            AccessibleName(page.ProgressBar()));
  page.SetWaiting(false);
  EXPECT_EQ(CatalogText(IDS_PROGRESS_START), gtk_label_get_text(label));
}

}  // namespace
