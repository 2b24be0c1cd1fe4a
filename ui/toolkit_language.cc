/*
 * Adapts GTK dialogs to the wizard's language, layout scale and screen. Button labels are replaced
 * from the catalog only after a check of the toolkit's own Yes label, unless the caller forces it.
 * Scaling goes through the settings of the widget's screen for icon sizes and through a generated
 * rc style for one dialog's borders. Fitting works in two stages: the wanted size is stored on the
 * window, and a map handler later reads it back and places the window within its monitor's area.
 */
#include "ui/toolkit_language.h"

#include <gdk/gdkx.h>

#include <algorithm>
#include <string>

#include "i18n/message_catalog.h"
#include "ui/access_keys.h"
#include "ui/layout_scale.h"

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
  // With no stock Yes to compare, the answer is no, so LabelDialogButtons uses the catalog's
  // texts.
  if (!gtk_stock_lookup(GTK_STOCK_YES, &yes)) return false;
  // The toolkit's untranslated label, access key included.
  static const char kEnglishYes[] = "_Yes";
  // Any label other than the English one counts as a translation, whichever language it is in.
  if (g_strcmp0(yes.label, kEnglishYes) != 0) return true;
  // The + 1 skips the underscore, so the catalog's text is compared with "Yes".
  return MessageCatalog::GetNarrowText(IDS_MSGBOX_YES) ==
         NarrowString(kEnglishYes + 1);
}

void LabelDialogButtons(GtkDialog* dialog,
                        std::initializer_list<DialogButtonText> buttons,
                        bool always) {
  if (!always && StockButtonsSpeakWizardLanguage()) return;
  AccessKeySet keys;
  for (const DialogButtonText& button : buttons) {
    GtkWidget* widget =
        gtk_dialog_get_widget_for_response(dialog, button.response);
    // Skipped before Mark is called, so an absent button uses up no access key.
    if (widget == nullptr) continue;
    // While this flag is set, GTK takes the label for a stock id and looks it up instead of
    // showing it as text.
    gtk_button_set_use_stock(GTK_BUTTON(widget), FALSE);
    gtk_button_set_use_underline(GTK_BUTTON(widget), TRUE);
    gtk_button_set_label(GTK_BUTTON(widget),
                         ToNarrow(keys.Mark(button.text, button.fallbackKeys))
                             .CStr());
    // The icon came with the stock id, so it has to be set again once the button has a plain
    // label.
    gtk_button_set_image(
        GTK_BUTTON(widget),
        gtk_image_new_from_stock(button.stockId, GTK_ICON_SIZE_BUTTON));
  }
}

void ScaleIconSizes(GtkWidget* widget, double scale) {
  struct Size {
    GtkIconSize size;
    const char* name;
    gint width;
    gint height;
  };
  // Filled once and then kept, because later lookups would return sizes this function has already
  // changed: 16 pixels at 1.5 become 24, and scaling that again would give 36.
  static Size sizes[] = {{GTK_ICON_SIZE_MENU, "gtk-menu", 0, 0},
                         {GTK_ICON_SIZE_SMALL_TOOLBAR, "gtk-small-toolbar", 0, 0},
                         {GTK_ICON_SIZE_LARGE_TOOLBAR, "gtk-large-toolbar", 0, 0},
                         {GTK_ICON_SIZE_BUTTON, "gtk-button", 0, 0},
                         {GTK_ICON_SIZE_DND, "gtk-dnd", 0, 0}};
  static bool themeSizesKnown = false;
  GtkSettings* settings = gtk_widget_get_settings(widget);
  if (!themeSizesKnown) {
    for (Size& size : sizes) {
      if (!gtk_icon_size_lookup_for_settings(settings, size.size, &size.width,
                                             &size.height)) {
        // The flag stays unset and no setting is written, so the next call looks up every size
        // again.
        return;
      }
    }
    themeSizesKnown = true;
  }
  std::string iconSizes;
  // Theme sizes of 16x16 and 18x18 at 1.5 begin the string as
  // "gtk-menu=24,24:gtk-small-toolbar=27,27".
  for (const Size& size : sizes) {
    if (!iconSizes.empty()) iconSizes += ':';
    iconSizes += std::string(size.name) + '=' +
            std::to_string(Scaled(size.width, scale)) + ',' +
            std::to_string(Scaled(size.height, scale));
  }
  gtk_settings_set_string_property(settings, "gtk-icon-sizes",
                                   iconSizes.c_str(), "setup");
}

void ScaleDialog(GtkDialog* dialog, double scale) {
  GtkWidget* widget = GTK_WIDGET(dialog);
  // Comes before the early return, so that a scale of 1 also undoes icon sizes set by an earlier
  // call.
  ScaleIconSizes(widget, scale);
  if (scale == 1.0) return;
  gint contentBorder = 0;
  gint buttonSpacing = 0;
  gint actionBorder = 0;
  gtk_widget_style_get(widget, "content-area-border", &contentBorder,
                       "button-spacing", &buttonSpacing, "action-area-border",
                       &actionBorder, nullptr);
  // Only message dialogs have this style property; for others the 12 merely fills the rc text.
  gint messageBorder = 12;
  if (GTK_IS_MESSAGE_DIALOG(dialog)) {
    gtk_widget_style_get(widget, "message-border", &messageBorder, nullptr);
  }
  // The scale is part of the name, so dialogs of different scales get separate styles: 1.5 gives
  // "setup-dialog-150".
  gchar* name = g_strdup_printf("setup-dialog-%d", Scaled(100, scale));
  gchar* rc = g_strdup_printf(
      "style \"%s\" { GtkDialog::content-area-border = %d\n"
      "GtkDialog::button-spacing = %d\n"
      "GtkDialog::action-area-border = %d\n"
      "GtkMessageDialog::message-border = %d }\n"
      "widget \"%s\" style \"%s\"\n",
      name, Scaled(contentBorder, scale), Scaled(buttonSpacing, scale),
      Scaled(actionBorder, scale), Scaled(messageBorder, scale), name, name);
  // Parsed before the dialog takes the name, so that the style is there when the new name is
  // matched.
  gtk_rc_parse_string(rc);
  gtk_widget_set_name(widget, name);
  g_free(rc);
  g_free(name);
  if (!GTK_IS_MESSAGE_DIALOG(dialog)) return;
  // The box's icon, drawn at the dialog icon size and scaled like the rest.
  GtkWidget* image = gtk_message_dialog_get_image(GTK_MESSAGE_DIALOG(dialog));
  if (image == nullptr || !GTK_IS_IMAGE(image) ||
      gtk_image_get_storage_type(GTK_IMAGE(image)) != GTK_IMAGE_STOCK) {
    return;
  }
  // The id belongs to the image: it is not freed here, and must not be used once the pixbuf
  // replaces the stock icon.
  gchar* stockId = nullptr;
  gtk_image_get_stock(GTK_IMAGE(image), &stockId, nullptr);
  // The dialog icon size is not in ScaleIconSizes' table, so the icon is scaled only here: 48
  // pixels at 1.5 become 72.
  GdkPixbuf* icon =
      gtk_widget_render_icon(widget, stockId, GTK_ICON_SIZE_DIALOG, nullptr);
  if (icon == nullptr) return;
  GdkPixbuf* scaled =
      ScaledPicture(icon, Scaled(gdk_pixbuf_get_width(icon), scale),
                    Scaled(gdk_pixbuf_get_height(icon), scale));
  gtk_image_set_from_pixbuf(GTK_IMAGE(image), scaled);
  // The image holds its own reference to the picture.
  g_object_unref(scaled);
  g_object_unref(icon);
}

namespace {

// The size FitDialogSize asked for, packed into a pointer's bits.
constexpr char kFitSizeKey[] = "setup-fit-size";

void OnFittedDialogMapped(GtkWidget* window, gpointer) {
  const guint packed = GPOINTER_TO_UINT(
      g_object_get_data(G_OBJECT(window), kFitSizeKey));
  const GdkRectangle area = WorkArea(window);
  // Room for a window manager's frame.
  const int width = std::min<int>(packed >> 16, area.width - 12);
  // In an area of 1024x600, a request for 780x585 keeps its width but is cut to a height of 560.
  const int height = std::min<int>(packed & 0xffff, area.height - 40);
  gtk_window_resize(GTK_WINDOW(window), width, height);
  GtkWindow* parent = gtk_window_get_transient_for(GTK_WINDOW(window));
  int x = area.x + (area.width - width) / 2;
  int y = area.y + (area.height - height) / 2;
  if (parent != nullptr) {
    int parentX = 0;
    int parentY = 0;
    int parentWidth = 0;
    int parentHeight = 0;
    gtk_window_get_position(parent, &parentX, &parentY);
    gtk_window_get_size(parent, &parentWidth, &parentHeight);
    x = parentX + (parentWidth - width) / 2;
    y = parentY + (parentHeight - height) / 2;
  }
  // Centring on a smaller parent can give a position off the screen: a parent 500 wide at 0 puts a
  // dialog of 780 at -140, which becomes 0 when the area starts there.
  x = std::max(area.x, std::min(x, area.x + area.width - width));
  y = std::max(area.y, std::min(y, area.y + area.height - height));
  gtk_window_move(GTK_WINDOW(window), x, y);
}

}  // namespace

void FitDialogSize(GtkWidget* window, int width, int height) {
  // Width goes in the upper 16 bits and height in the lower. The cap at 0xffff keeps a large
  // height from spilling into the width. Neither may be negative.
  const guint packed = (static_cast<guint>(std::min(width, 0xffff)) << 16) |
                       static_cast<guint>(std::min(height, 0xffff));
  g_object_set_data(G_OBJECT(window), kFitSizeKey, GUINT_TO_POINTER(packed));
  // Connected after the default handler, so the window is already mapped and the size set here
  // comes last. It runs again each time the window is mapped.
  g_signal_connect_after(window, "map", G_CALLBACK(OnFittedDialogMapped),
                         nullptr);
}

GdkRectangle WorkArea(GtkWidget* widget) {
  GdkScreen* screen = gtk_widget_get_screen(widget);
  int monitor = 0;
  GdkWindow* window = gtk_widget_get_window(widget);
  // A widget not yet realized has no GdkWindow to locate.
  if (window != nullptr) {
    monitor = gdk_screen_get_monitor_at_window(screen, window);
  } else {
    gint x = 0;
    gint y = 0;
    gdk_display_get_pointer(gdk_screen_get_display(screen), nullptr, &x, &y,
                            nullptr);
    monitor = gdk_screen_get_monitor_at_point(screen, x, y);
  }
  GdkRectangle area;
  gdk_screen_get_monitor_geometry(screen, monitor, &area);

  GdkAtom type = GDK_NONE;
  gint format = 0;
  gint length = 0;
  guchar* data = nullptr;
  if (gdk_property_get(gdk_screen_get_root_window(screen),
                       gdk_atom_intern_static_string("_NET_WORKAREA"),
                       gdk_atom_intern_static_string("CARDINAL"), 0, 4, FALSE,
                       &type, &format, &length, &data) &&
      format == 32 && length >= 4 * static_cast<gint>(sizeof(long))) {
    // Format-32 properties come as longs. The desktop's work area, as large
    // as the whole screen with several monitors, is cut to this monitor.
    const long* values = reinterpret_cast<const long*>(data);
    GdkRectangle work = {static_cast<int>(values[0]),
                         static_cast<int>(values[1]),
                         static_cast<int>(values[2]),
                         static_cast<int>(values[3])};
    GdkRectangle both;
    // Without an overlap the whole monitor is kept rather than an empty rectangle.
    if (gdk_rectangle_intersect(&area, &work, &both)) area = both;
  }
  // Still null if the property could not be read, which g_free accepts.
  g_free(data);
  return area;
}
