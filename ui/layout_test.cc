#include "ui/layout_scale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "i18n/catalog_keys.h"
#include "i18n/language_tables.h"
#include "i18n/message_catalog.h"
#include "ui/installer_dlg.h"
#include "ui/pictures/side_picture.xpm"
#include "ui/pictures/side_picture_2x.xpm"
#include "ui/wizard_test_support.h"

namespace {

// The font settings the wizard must work at: the toolkit's default, a
// larger theme font and a doubled resolution, plus one in between.
struct FontSetting {
  const char* name;  // names the test case
  int dpi;
  const char* font;
  double scale;  // what the window's scale comes out as
  // The monitor's work area, when the test gives one instead of the
  // screen's.
  int workWidth = 0;
  int workHeight = 0;
};

void PrintTo(const FontSetting& setting, std::ostream* out) {
  *out << setting.name;
}

constexpr FontSetting kDefault{"DefaultFont", kDefaultDpi, kDefaultFont, 1.0};
constexpr FontSetting kSans14{"Sans14", kDefaultDpi, "Sans 14", 1.4};
constexpr FontSetting kDpi144{"Dpi144", 144, kDefaultFont, 1.5};
constexpr FontSetting kDpi192{"Dpi192", 192, kDefaultFont, 2.0};
// 192 dpi on an 800 x 600 screen: the window is held to the screen with
// room for a frame, and the texts, larger than the layout, wrap.
constexpr FontSetting kDpi192Small{"Dpi192Screen800x600", 192, kDefaultFont,
                                   1.5, 800, 600};

struct Rect {
  int x, y, width, height;
  int Right() const { return x + width; }
  int Bottom() const { return y + height; }
  bool Overlaps(const Rect& other) const {
    return x < other.Right() && other.x < Right() && y < other.Bottom() &&
           other.y < Bottom();
  }
};

std::ostream& operator<<(std::ostream& out, const Rect& r) {
  return out << r.width << "x" << r.height << "+" << r.x << "+" << r.y;
}

Rect Allocation(GtkWidget* widget) {
  GtkAllocation a;
  gtk_widget_get_allocation(widget, &a);
  return {a.x, a.y, a.width, a.height};
}

// Where a label's text is drawn, as laid out at its current allocation;
// rounded to pixels as the label rounds its own size request.
Rect TextRect(GtkLabel* label) {
  PangoRectangle logical;
  pango_layout_get_extents(gtk_label_get_layout(label), nullptr, &logical);
  gint x = 0;
  gint y = 0;
  gtk_label_get_layout_offsets(label, &x, &y);
  return {x + PANGO_PIXELS(logical.x), y + PANGO_PIXELS(logical.y),
          PANGO_PIXELS(logical.width), PANGO_PIXELS(logical.height)};
}

std::string Describe(GtkWidget* widget) {
  std::string out = G_OBJECT_TYPE_NAME(widget);
  if (GTK_IS_LABEL(widget)) {
    out += std::string(" \"") + gtk_label_get_text(GTK_LABEL(widget)) + "\"";
  } else if (GTK_IS_BUTTON(widget) &&
             gtk_button_get_label(GTK_BUTTON(widget)) != nullptr) {
    out += std::string(" \"") + gtk_button_get_label(GTK_BUTTON(widget)) + "\"";
  }
  return out;
}

void CollectLabels(GtkWidget* widget, gpointer labels) {
  if (!gtk_widget_get_visible(widget)) return;
  if (GTK_IS_LABEL(widget)) {
    static_cast<std::vector<GtkWidget*>*>(labels)->push_back(widget);
  } else if (GTK_IS_CONTAINER(widget)) {
    gtk_container_forall(GTK_CONTAINER(widget), CollectLabels, labels);
  }
}

void CollectChildren(GtkWidget* widget, gpointer children) {
  if (gtk_widget_get_visible(widget)) {
    static_cast<std::vector<GtkWidget*>*>(children)->push_back(widget);
  }
}

// Lays the window out and returns what is wrong with the page on show: a
// widget or a text that needs more room than it gets, a text running into
// another widget, or anything but the side picture closer than 10 units to
// the window's right or bottom edge. Empty when nothing is.
std::string LayoutFaults(const CInstallerDlg& dlg) {
  gtk_container_check_resize(GTK_CONTAINER(dlg.window));
  DrainEvents();
  std::ostringstream faults;
  int windowWidth = 0;
  int windowHeight = 0;
  gtk_window_get_size(GTK_WINDOW(dlg.window), &windowWidth, &windowHeight);
  const int right = windowWidth - Scaled(10, dlg.scale);
  const int bottom = windowHeight - Scaled(10, dlg.scale);

  std::vector<GtkWidget*> children;
  gtk_container_forall(GTK_CONTAINER(dlg.layout), CollectChildren, &children);
  // What each child covers: a label its text, any other widget its area.
  std::vector<Rect> used;
  for (GtkWidget* child : children) {
    const Rect area = Allocation(child);
    used.push_back(GTK_IS_LABEL(child) ? TextRect(GTK_LABEL(child)) : area);
    if (GTK_IS_IMAGE(child)) continue;
    if (!GTK_IS_LABEL(child)) {
      const GtkRequisition natural = NaturalSize(child);
      if (natural.width > area.width || natural.height > area.height) {
        faults << Describe(child) << " needs " << natural.width << "x"
               << natural.height << " but gets " << area << "\n";
      }
    }
    if (used.back().x < 0 || used.back().y < 0 ||
        used.back().Right() > right || used.back().Bottom() > bottom) {
      faults << Describe(child) << " at " << used.back()
             << " is not inside the window's margins (" << right << ", "
             << bottom << ")\n";
    }
  }
  for (size_t i = 0; i < used.size(); ++i) {
    for (size_t j = i + 1; j < used.size(); ++j) {
      if (used[i].Overlaps(used[j])) {
        faults << Describe(children[i]) << " at " << used[i] << " runs into "
               << Describe(children[j]) << " at " << used[j] << "\n";
      }
    }
  }
  std::vector<GtkWidget*> labels;
  gtk_container_forall(GTK_CONTAINER(dlg.layout), CollectLabels, &labels);
  for (GtkWidget* label : labels) {
    const Rect text = TextRect(GTK_LABEL(label));
    const Rect area = Allocation(label);
    if (text.x < area.x || text.y < area.y || text.Right() > area.Right() ||
        text.Bottom() > area.Bottom()) {
      faults << Describe(label) << ": its text at " << text
             << " is cut by its area " << area << "\n";
    }
  }
  return faults.str();
}

// The English wizard at each font setting: every position and size is the
// default layout's times the setting's factor, the window and the side
// picture included.
TEST(LayoutScaleTest, EveryPositionAndSizeScalesByOneFactor) {
  WizardHome home;
  MessageCatalog::SetLanguage(MessageCatalog::kDefaultLanguage);
  for (const FontSetting& setting : {kDefault, kSans14, kDpi144, kDpi192}) {
    SCOPED_TRACE(setting.name);
    ScopedFontSettings fonts(setting.dpi, setting.font);
    const auto px = [&](int units) { return Scaled(units, setting.scale); };
    CInstallerDlg dlg;
    dlg.Init(0, nullptr, false, NarrowString("Setup test"), TextString(u"en"),
             false);
    dlg.CreateMainWindow();
    EXPECT_DOUBLE_EQ(setting.scale, dlg.scale);
    EXPECT_DOUBLE_EQ(setting.scale, LayoutScale(dlg.window));
    dlg.ShowDirSelectPage();
    gtk_container_check_resize(GTK_CONTAINER(dlg.window));
    DrainEvents();

    int width = 0;
    int height = 0;
    gtk_window_get_size(GTK_WINDOW(dlg.window), &width, &height);
    EXPECT_EQ(px(500), width);
    EXPECT_EQ(px(360), height);
    EXPECT_EQ(px(158), gdk_pixbuf_get_width(dlg.picture));
    EXPECT_EQ(px(286), gdk_pixbuf_get_height(dlg.picture));

    const struct {
      GtkWidget* widget;
      Rect expected;  // layout units
    } cases[] = {
        {dlg.dirSelectPage->Widgets()[0], {0, 0, 158, 286}},
        {dlg.dirSelectPage->Widgets()[1], {170, 10, 320, 150}},
        {dlg.dirSelectPage->Entry(), {170, 265, 280, 30}},
        {dlg.dirSelectPage->BrowseButton(), {460, 265, 30, 30}},
        {dlg.backButton, {224, 320, 80, 30}},
        {dlg.nextButton, {310, 320, 80, 30}},
        {dlg.cancelButton, {410, 320, 80, 30}},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(Describe(c.widget));
      const Rect area = Allocation(c.widget);
      EXPECT_EQ(px(c.expected.x), area.x);
      EXPECT_EQ(px(c.expected.y), area.y);
      EXPECT_EQ(px(c.expected.width), area.width);
      EXPECT_EQ(px(c.expected.height), area.height);
    }

    // The check box's indicator, sized in pixels by the theme, too.
    dlg.ShowSuccessPage();
    GtkWidget* plain = gtk_check_button_new();
    gtk_fixed_put(dlg.layout, plain, 0, 0);
    gint themeSize = 0;
    gint themeSpacing = 0;
    gtk_widget_style_get(plain, "indicator-size", &themeSize,
                         "indicator-spacing", &themeSpacing, nullptr);
    gint size = 0;
    gint spacing = 0;
    gtk_widget_style_get(dlg.successPage->CheckBox(), "indicator-size", &size,
                         "indicator-spacing", &spacing, nullptr);
    EXPECT_EQ(px(themeSize), size);
    EXPECT_EQ(px(themeSpacing), spacing);
    gtk_widget_destroy(dlg.window);
    DrainEvents();
  }
}

bool SamePixels(GdkPixbuf* a, GdkPixbuf* b) {
  if (gdk_pixbuf_get_width(a) != gdk_pixbuf_get_width(b) ||
      gdk_pixbuf_get_height(a) != gdk_pixbuf_get_height(b) ||
      gdk_pixbuf_get_n_channels(a) != gdk_pixbuf_get_n_channels(b)) {
    return false;
  }
  const int rowBytes = gdk_pixbuf_get_width(a) * gdk_pixbuf_get_n_channels(a);
  for (int y = 0; y < gdk_pixbuf_get_height(a); ++y) {
    const guchar* rowA =
        gdk_pixbuf_get_pixels(a) + y * gdk_pixbuf_get_rowstride(a);
    const guchar* rowB =
        gdk_pixbuf_get_pixels(b) + y * gdk_pixbuf_get_rowstride(b);
    if (std::memcmp(rowA, rowB, rowBytes) != 0) return false;
  }
  return true;
}

// The side picture is the 1x drawing at the default font and the drawing
// made at twice the size at 192 dpi, not an enlarged copy of the small one.
TEST(LayoutScaleTest, SidePictureIsDrawnForTheScale) {
  WizardHome home;
  MessageCatalog::SetLanguage(MessageCatalog::kDefaultLanguage);
  const struct {
    FontSetting setting;
    const char** drawing;
  } cases[] = {{kDefault, side_picture_xpm}, {kDpi192, side_picture_2x_xpm}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting.name);
    ScopedFontSettings fonts(c.setting.dpi, c.setting.font);
    CInstallerDlg dlg;
    dlg.Init(0, nullptr, false, NarrowString("Setup test"), TextString(u"en"),
             false);
    dlg.CreateMainWindow();
    GdkPixbuf* drawing = gdk_pixbuf_new_from_xpm_data(c.drawing);
    EXPECT_TRUE(SamePixels(drawing, dlg.picture));
    g_object_unref(drawing);
    gtk_widget_destroy(dlg.window);
    DrainEvents();
  }
}

// A label wider than its 80-unit button widens the button at the normal
// font size; the row keeps its right edge and its gaps.
TEST(LayoutScaleTest, ButtonsWidenToTheLeftForLongLabels) {
  WizardHome home;
  int widened = 0;
  for (const LanguageDefinition& language : kLanguages) {
    SCOPED_TRACE(language.code);
    MessageCatalog::SetLanguage(language.id);
    CInstallerDlg dlg;
    dlg.Init(0, nullptr, false, NarrowString("Setup test"),
             FromNarrow(NarrowString(language.code)), false);
    dlg.CreateMainWindow();
    for (bool finish : {false, true}) {
      if (finish) dlg.SetFinishButtons();
      gtk_container_check_resize(GTK_CONTAINER(dlg.window));
      DrainEvents();
      const Rect back = Allocation(dlg.backButton);
      const Rect next = Allocation(dlg.nextButton);
      const Rect cancel = Allocation(dlg.cancelButton);
      EXPECT_EQ(490, cancel.Right());
      EXPECT_EQ(cancel.x - 20, next.Right());
      if (!finish) {
        EXPECT_EQ(next.x - 6, back.Right());
      }
      for (GtkWidget* button :
           {dlg.backButton, dlg.nextButton, dlg.cancelButton}) {
        const Rect area = Allocation(button);
        EXPECT_EQ(320, area.y);
        EXPECT_EQ(30, area.height);
        EXPECT_GE(area.width, 80);
        if (area.width > 80) ++widened;
        GtkWidget* label = gtk_bin_get_child(GTK_BIN(button));
        EXPECT_EQ(nullptr, gtk_label_get_attributes(GTK_LABEL(label)))
            << "label set at another size";
      }
    }
    gtk_widget_destroy(dlg.window);
    DrainEvents();
  }
  // Some translations are wider than 80 pixels at the default font.
  EXPECT_GT(widened, 0);
}

// Every page of the wizard in every language at one font setting.
class LayoutClipTest : public ::testing::TestWithParam<FontSetting> {};

TEST_P(LayoutClipTest, NoTextIsCutOnAnyPageInAnyLanguage) {
  const FontSetting& setting = GetParam();
  ScopedFontSettings fonts(setting.dpi, setting.font);
  WizardHome home;
  for (const LanguageDefinition& language : kLanguages) {
    SCOPED_TRACE(language.code);
    MessageCatalog::SetLanguage(language.id);
    CInstallerDlg dlg;
    dlg.Init(0, nullptr, false, MessageCatalog::GetNarrowText(IDR_MAINFRAME),
             FromNarrow(NarrowString(language.code)), false);
    if (setting.workWidth > 0) {
      dlg.workArea = GdkRectangle{0, 0, setting.workWidth, setting.workHeight};
    }
    dlg.CreateMainWindow();
    EXPECT_DOUBLE_EQ(setting.scale, dlg.scale);

    dlg.ShowWelcomePage();
    EXPECT_EQ("", LayoutFaults(dlg)) << "welcome page";
    dlg.plan.templateDir = TextString(u"/home/user/templates/");
    dlg.ShowDirSelectPage();
    EXPECT_EQ("", LayoutFaults(dlg)) << "directory page";
    // The longest reason a directory is refused for.
    dlg.dirSelectPage->SetProblem(MessageCatalog::GetText(IDS_TARGET_OTHERUSER));
    EXPECT_EQ("", LayoutFaults(dlg)) << "directory page with a reason";
    // A failure the plan meets, with its path.
    for (CatalogKey reason :
         {IDS_ERROR_REASON_NOSPACE, IDS_ERROR_REASON_ACCESS,
          IDS_ERROR_REASON_FILEINWAY, IDS_ERROR_REASON_NAMETOOLONG,
          IDS_ERROR_REASON_IOERROR, IDS_ERROR_REASON_FOREIGNLINK}) {
      dlg.dirSelectPage->SetProblem(
          TextString(u"/home/user/templates/docs\n") +
          MessageCatalog::GetText(reason));
      EXPECT_EQ("", LayoutFaults(dlg))
          << "directory page with a failure, " << reason.Name();
    }
    // Without a reason the prompt is there again, whatever gave way before.
    dlg.dirSelectPage->SetProblem(TextString());
    EXPECT_TRUE(gtk_widget_get_visible(dlg.dirSelectPage->Widgets()[1]));
    // The summary of a plan, for a long path.
    dlg.plan.templateDir = TextString(
        u"/home/a-user-with-a-long-name/.config/templates/of-the-product/");
    dlg.ShowSummaryPage();
    EXPECT_EQ("", LayoutFaults(dlg)) << "summary page";
    // The progress page as StartInstall shows it, without a job.
    dlg.progressPage =
        std::make_unique<ProgressPage>(dlg.layout, dlg.width - 20);
    gtk_widget_set_sensitive(dlg.backButton, FALSE);
    gtk_widget_set_sensitive(dlg.nextButton, FALSE);
    dlg.ShowPage(dlg.progressPage.get());
    EXPECT_EQ("", LayoutFaults(dlg)) << "progress page";
    dlg.progressPage->SetWaiting(true);
    EXPECT_EQ("", LayoutFaults(dlg)) << "progress page, waiting";
    dlg.progressPage->SetWaiting(false);
    dlg.progressPage->SetProgress(100);
    EXPECT_EQ("", LayoutFaults(dlg)) << "progress page at 100 %";
    dlg.ShowSuccessPage();
    EXPECT_EQ("", LayoutFaults(dlg)) << "success page";
    // With the counts of a large installation.
    const TextString many(u"1000000");
    dlg.successPage->SetText(
        MessageCatalog::GetText(IDS_SUCCESS_FINISH) + u"\n\n" +
        MessageCatalog::Format(IDS_RESULT_WRITTEN, {many}) + u"\n" +
        MessageCatalog::Format(IDS_RESULT_REPLACED, {many}) + u"\n" +
        MessageCatalog::Format(IDS_COUNT_KEPT, {many}) + u"\n" +
        MessageCatalog::Format(IDS_COUNT_UNCHANGED, {many}));
    dlg.ArrangeSuccessPage();
    EXPECT_EQ("", LayoutFaults(dlg)) << "success page with its counts";
    // Every reason that tells the user what to do, the longest texts.
    for (CatalogKey reason :
         {IDS_ERROR_REASON_NOSPACE, IDS_ERROR_REASON_ACCESS,
          IDS_ERROR_REASON_READONLY, IDS_ERROR_REASON_DIRINWAY,
          IDS_ERROR_REASON_FILEINWAY, IDS_ERROR_REASON_NAMETOOLONG,
          IDS_ERROR_REASON_IOERROR, IDS_ERROR_REASON_FOREIGNLINK}) {
      dlg.ShowErrorPage(MessageCatalog::GetText(IDS_ERROR_FINISH) + u"\n\n" +
                            MessageCatalog::GetText(IDS_INSTALL_ERROR) +
                            u"\n/home/user/templates/docs/readme.htm\n" +
                            MessageCatalog::GetText(reason),
                        true);
      EXPECT_EQ("", LayoutFaults(dlg)) << "error page, " << reason.Name();
    }
    dlg.ShowErrorPage(MessageCatalog::GetText(IDS_CANCEL_FINISH));
    EXPECT_EQ("", LayoutFaults(dlg)) << "cancelled page";
    gtk_widget_destroy(dlg.window);
    DrainEvents();
  }
}

INSTANTIATE_TEST_SUITE_P(
    FontSettings, LayoutClipTest,
    ::testing::Values(kDefault, kSans14, kDpi144, kDpi192, kDpi192Small),
    [](const ::testing::TestParamInfo<FontSetting>& tested) {
      return std::string(tested.param.name);
    });

}  // namespace
