#include "ui/toolkit_language.h"

#include "i18n/message_catalog.h"
#include "ui/access_keys.h"

NarrowString ToolkitText(const TextString& text) {
  const NarrowString narrow = ToNarrow(text);
  if (g_utf8_validate(narrow.CStr(), narrow.Length(), nullptr)) return narrow;
  gchar* valid = g_utf8_make_valid(narrow.CStr(), narrow.Length());
  const NarrowString result(valid);
  g_free(valid);
  return result;
}

bool StockButtonsSpeakWizardLanguage() {
  GtkStockItem yes;
  if (!gtk_stock_lookup(GTK_STOCK_YES, &yes)) return false;
  // The toolkit's untranslated label, access key included.
  static const char kEnglishYes[] = "_Yes";
  if (g_strcmp0(yes.label, kEnglishYes) != 0) return true;
  return MessageCatalog::GetNarrowText(IDS_MSGBOX_YES) ==
         NarrowString(kEnglishYes + 1);
}

void LabelDialogButtons(GtkDialog* dialog,
                        std::initializer_list<DialogButtonText> buttons) {
  if (StockButtonsSpeakWizardLanguage()) return;
  AccessKeySet keys;
  for (const DialogButtonText& button : buttons) {
    GtkWidget* widget =
        gtk_dialog_get_widget_for_response(dialog, button.response);
    if (widget == nullptr) continue;
    gtk_button_set_use_stock(GTK_BUTTON(widget), FALSE);
    gtk_button_set_use_underline(GTK_BUTTON(widget), TRUE);
    gtk_button_set_label(GTK_BUTTON(widget),
                         ToNarrow(keys.Mark(button.text)).CStr());
    gtk_button_set_image(
        GTK_BUTTON(widget),
        gtk_image_new_from_stock(button.stockId, GTK_ICON_SIZE_BUTTON));
  }
}
