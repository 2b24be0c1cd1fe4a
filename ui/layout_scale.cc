#include "ui/layout_scale.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

namespace {

// The font and resolution the layout's pixel units were drawn for.
constexpr char kReferenceFont[] = "Sans 10";
constexpr double kReferenceDpi = 96.0;

// Factors come in steps of this size; a factor this close above a step
// counts as that step, which absorbs the rounding of a screen's reported
// resolution (an X server asked for 96 dpi may report 96.09).
constexpr double kStep = 0.05;
constexpr double kTolerance = 0.01;

struct FontSize {
  double height;     // ascent + descent, Pango units
  double charWidth;  // approximate character width, Pango units
};

FontSize Measure(PangoContext* context, const PangoFontDescription* font) {
  // Metrics depend on the language's sample text; a fixed one keeps the
  // factor the same whatever language the wizard speaks.
  PangoFontMetrics* metrics = pango_context_get_metrics(
      context, font, pango_language_from_string("en"));
  FontSize size{static_cast<double>(pango_font_metrics_get_ascent(metrics) +
                                    pango_font_metrics_get_descent(metrics)),
                static_cast<double>(
                    pango_font_metrics_get_approximate_char_width(metrics))};
  pango_font_metrics_unref(metrics);
  return size;
}

}  // namespace

double LayoutScale(GtkWidget* widget) {
  gtk_widget_ensure_style(widget);
  PangoContext* context = gtk_widget_get_pango_context(widget);
  const FontSize current =
      Measure(context, gtk_widget_get_style(widget)->font_desc);

  // The reference is measured through the same font map with the same
  // rendering options (hinting changes metrics), only the font and the
  // resolution differ.
  PangoContext* reference =
      pango_font_map_create_context(pango_context_get_font_map(context));
  pango_cairo_context_set_font_options(
      reference, pango_cairo_context_get_font_options(context));
  pango_cairo_context_set_resolution(reference, kReferenceDpi);
  PangoFontDescription* referenceFont =
      pango_font_description_from_string(kReferenceFont);
  const FontSize base = Measure(reference, referenceFont);
  pango_font_description_free(referenceFont);
  g_object_unref(reference);

  if (base.height <= 0 || base.charWidth <= 0) return 1.0;
  const double ratio = std::max(current.height / base.height,
                                current.charWidth / base.charWidth);
  const double steps = std::ceil((ratio - kTolerance) / kStep);
  return std::max(1.0, steps * kStep);
}

namespace {
constexpr char kScaleKey[] = "setup-layout-scale";
}  // namespace

void SetLayoutScale(GtkWidget* layout, double scale) {
  // Kept as a multiple of 1/1000, which every factor made here is.
  g_object_set_data(G_OBJECT(layout), kScaleKey,
                    GINT_TO_POINTER(static_cast<int>(std::lround(scale * 1000))));
}

double LayoutScaleOf(GtkWidget* layout) {
  const int thousandths =
      GPOINTER_TO_INT(g_object_get_data(G_OBJECT(layout), kScaleKey));
  if (thousandths > 0) return thousandths / 1000.0;
  return LayoutScale(layout);
}

int Scaled(int pixels, double scale) {
  return static_cast<int>(std::lround(pixels * scale));
}

GtkRequisition NaturalSize(GtkWidget* widget) {
  gint width = -1;
  gint height = -1;
  gtk_widget_get_size_request(widget, &width, &height);
  gtk_widget_set_size_request(widget, -1, -1);
  GtkRequisition natural;
  gtk_widget_size_request(widget, &natural);
  gtk_widget_set_size_request(widget, width, height);
  return natural;
}

GdkPixbuf* ScaledPicture(GdkPixbuf* picture, int width, int height) {
  if (gdk_pixbuf_get_width(picture) == width &&
      gdk_pixbuf_get_height(picture) == height) {
    return GDK_PIXBUF(g_object_ref(picture));
  }
  return gdk_pixbuf_scale_simple(picture, width, height, GDK_INTERP_HYPER);
}
