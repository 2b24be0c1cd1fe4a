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
};

// Unless StockButtonsSpeakWizardLanguage, relabels each listed button of
// `dialog` with its catalog text, with access keys unique within the
// dialog and the stock icon kept. Responses the dialog lacks are skipped.
void LabelDialogButtons(GtkDialog* dialog,
                        std::initializer_list<DialogButtonText> buttons);

#endif  // UI_TOOLKIT_LANGUAGE_H_
