#ifndef UI_LAYOUT_SCALE_H_
#define UI_LAYOUT_SCALE_H_

#include <gtk/gtk.h>

// The wizard is laid out in fixed pixel units drawn for the toolkit's
// default font ("Sans 10") at 96 dpi. A larger theme font or a higher
// resolution multiplies every position and size by one factor, so that the
// texts keep the room the layout was drawn with. Main thread only.

// The factor for `widget`'s font at its screen's resolution: the larger of
// the ratios of its line height and of its average character width to
// those of "Sans 10" at 96 dpi, rounded up to a multiple of 0.05 (within a
// hundredth, so that a screen reporting 96.1 dpi stays at 1) and never
// below 1. Exactly 1 for the default font at 96 dpi. Ensures the widget's
// style; the widget need not be realized.
double LayoutScale(GtkWidget* widget);

// Makes `scale` the factor of everything put on `layout` from now on
// (LayoutScaleOf), where the window had to be smaller than the font asks.
void SetLayoutScale(GtkWidget* layout, double scale);
// The factor set for `layout` by SetLayoutScale, else LayoutScale(layout).
double LayoutScaleOf(GtkWidget* layout);

// `pixels` layout units at `scale`, rounded to the nearest pixel.
int Scaled(int pixels, double scale);

// The size `widget` asks for when nothing fixes it: its requisition with
// its own size request cleared for the measurement and then restored.
GtkRequisition NaturalSize(GtkWidget* widget);

// A new reference to `picture` at `width` x `height`: the picture itself
// when it has that size, otherwise a smoothly resampled copy. The caller
// owns the result.
GdkPixbuf* ScaledPicture(GdkPixbuf* picture, int width, int height);

#endif  // UI_LAYOUT_SCALE_H_
