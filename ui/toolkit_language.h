#ifndef UI_TOOLKIT_LANGUAGE_H_
#define UI_TOOLKIT_LANGUAGE_H_

#include <gtk/gtk.h>

#include <initializer_list>

#include "base/text_string.h"

// The toolkit labels its stock buttons (Yes, No, OK, Open, Cancel) in the
// language the program hands it, but it has no texts for some of the
// wizard's languages (Armenian, Azerbaijani and Georgian among them) and
// then shows English ones. These helpers put the catalog's texts on such
// buttons instead, so that a dialog speaks one language. Main thread only.

// `text` in UTF-8, the only encoding the toolkit takes. A byte that the
// locale did not decode (carried in `text` as an escape unit, e.g. from a
// path) shows as U+FFFD instead of making the whole text invalid.
NarrowString ToolkitText(const TextString& text);

// Whether the stock buttons speak the wizard's language: the toolkit has a
// translation of its Yes button, or the catalog's Yes is the toolkit's
// English one (the English texts are current).
bool StockButtonsSpeakWizardLanguage();

// One button of a dialog and the text it gets when the toolkit cannot
// label it.
struct DialogButtonText {
  int response;
  const char* stockId;  // the icon the button keeps
  TextString text;
  // Latin letters for the access key of a text that has none of its own
  // (AccessKeySet::Mark).
  const char* fallbackKeys = "";
};

// Unless StockButtonsSpeakWizardLanguage (or with `always`), relabels each
// listed button of `dialog` with its catalog text, with access keys unique
// within the dialog and the stock icon kept. Responses the dialog lacks are
// skipped.
void LabelDialogButtons(GtkDialog* dialog,
                        std::initializer_list<DialogButtonText> buttons,
                        bool always = false);

// Sizes and spaces `dialog` for `scale` (LayoutScale): the borders and
// spacing of the dialog and, for a message box, its icon, which the theme
// gives in pixels whatever the font; the icons of its buttons as
// ScaleIconSizes does. Nothing else at a scale of 1.
void ScaleDialog(GtkDialog* dialog, double scale);

// Makes the icon sizes of menus, toolbars, buttons and dragged items (what
// a folder chooser and dialog buttons draw) those of the theme times
// `scale` for every widget on `widget`'s screen styled from now on; at a
// scale of 1 the theme's own sizes come back. The theme gives them in
// pixels whatever the font. The sizes of the theme are those the first
// call finds.
void ScaleIconSizes(GtkWidget* widget, double scale);

// Gives the dialog `window` the size `width` x `height` in pixels, or as
// much of it as fits the work area, once it is mapped (a folder chooser
// sizes itself for its font then, whatever default it was given), and
// keeps it centred on its parent and inside the work area.
void FitDialogSize(GtkWidget* window, int width, int height);

// The usable part of the monitor that `widget`'s window is on (or, before
// it has one, the monitor under the pointer): the monitor's area less the
// panels the window manager reserves (_NET_WORKAREA), or the whole monitor
// when no manager says.
GdkRectangle WorkArea(GtkWidget* widget);

#endif  // UI_TOOLKIT_LANGUAGE_H_
