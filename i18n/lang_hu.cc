// Hungarian texts of the message catalog.

#include <iterator>

#include "i18n/language_tables.h"

namespace {

// Rows of message id and Hungarian text. IDS_PROGRESS_COUNT uses a slash instead of a word,
// because Hungarian would need an ending on the number that changes with its value: 3 and 12 give
// "Fájl: 3 / 12". Product names do take endings inside sentences, as in "Fedorán" or "XWaylandet",
// so a search for the bare name can miss them. The package names libgtk2.0-0 and gtk2 and the
// option -S are typed by the user and must stay exactly as written. The name qrn5.pkz stands in
// two rows, IDS_ERROR_NOSOURCE and IDS_ERROR_DAMAGEDSOURCE, which have to change together.
const CatalogEntry kEntries[] = {
    {"IDS_WIZARD_BACK", "< Vissza"},
    {"IDS_WIZARD_NEXT", "Következő>"},
    {"IDS_WIZARD_FINISH", "Befejezés"},
    {"IDS_WIZARD_CANCEL", "Mégse"},
    {"IDS_ACCEPT_CANCEL", "Biztosan megszakítja a telepítést?"},
    {"IDS_TITLE_INSTALLER", "Konfiguráció telepítése"},
    {"IDS_PREPARECOPY", "Másolás előkészítése..."},
    {"IDS_INSTALL_ERROR", "Telepítési hiba"},
    {"IDS_ERROR_NOSOURCE", "A qrn5.pkz telepítőcsomag-fájl nem található."},
    {"IDS_ERROR_NOTARGET",
     "A sablonok telepítése az aktuális könyvtárba nem támogatott."},
    {"IDS_ERROR_NOSPACE", "Nincs elég szabad hely a Temp könyvtárban."},
    {"IDS_CHOOSEDIR_FOLDER", "&Mappa:"},
    {"IDS_CHOOSEDIR_TITLE", "Könyvtár kiválasztása"},
    {"IDR_MAINFRAME", "Konfiguráció telepítése"},
    {"IDS_SETUP_EMPTYTARGET",
     "Adja meg a sablonkönyvtár helyes elérési útját."},
    {"IDS_INSTALL_FINISH", "A másolás befejeződött."},
    {"IDS_ERROR_DAMAGEDSOURCE",
     "A qrn5.pkz telepítőcsomag-fájl sérült, vagy nem ehhez a "
     "telepítőprogramhoz készült."},
    {"IDS_DEFPRODUCT", "<Termék>"},
    {"IDS_DEFPROVIDER", "<Gyártó>"},
    {"IDS_SUCCESS_FINISH", "A konfiguráció telepítése sikeresen befejeződött."},
    {"IDS_SUCCESS_OPENDESCR", "A telepítőcsomag leírásának megnyitása"},
    {"IDS_PROGRESS_START", "Fájlok másolása folyamatban..."},
    {"IDS_ERROR_FINISH",
     "Hiba történt a telepítés során. A telepítés megszakadt. A sablonkönyvtár "
     "nem változott."},
    {"IDS_CANCEL_FINISH", "A telepítés megszakítva. A sablonkönyvtár nem változott."},
    {"IDS_BROWSE_SELDIR", "Kiválasztott könyvtár:"},
    {"IDS_BROWSE_OK", "Kiválasztás"},
    {"IDS_BROWSE_CANCEL", "Mégse"},
    {"IDS_WELCOME_TITLE", "Üdvözöljük a termék telepítőprogramjában:"},
    {"IDS_SETUP_EXISTEDTARGET",
     "A telepítési könyvtár olyan fájlokat tartalmaz, amelyek a telepítés "
     "során módosulhatnak. Folytatja?"},
    {"IDS_DESTINATION_PROMPT",
     "Adja meg a sablonkönyvtár elérési útját. A telepítőprogram a megadott "
     "könyvtárba telepíti a sablonokat és a konfigurációs fájlokat."},
    {"IDS_TEMPLATE_CATALOG", "Sablonkönyvtár:"},
    {"IDS_MSGBOX_YES", "Igen"},
    {"IDS_MSGBOX_NO", "Nem"},
    {"IDS_MSGBOX_OK", "OK"},
    {"IDS_ERROR_REASON_NOSPACE", "Nincs elég szabad hely a lemezen."},
    {"IDS_ERROR_REASON_ACCESS", "Hozzáférés megtagadva."},
    {"IDS_ERROR_REASON_READONLY", "A fájlrendszer csak olvasható."},
    {"IDS_ERROR_REASON_DAMAGED", "A telepítőcsomag adatai sérültek."},
    {"IDS_ERROR_REASON_BADNAME", "A fájlnév nem megengedett."},
    {"IDS_ERROR_REASON_OTHER", "A fájlt nem sikerült írni."},
    {"IDS_TARGET_NOTDIR", "Ez az elérési út nem mappa."},
    {"IDS_TARGET_NOTWRITABLE", "Ebben a mappában nem hozhat létre fájlokat."},
    {"IDS_TARGET_READONLY", "Ez a mappa csak olvasható fájlrendszeren van."},
    {"IDS_TARGET_NOSPACE", "Ezen a lemezen nincs elég szabad hely a sablonok számára."},
    {"IDS_TARGET_OTHERUSER", "Ez a mappa egy másik felhasználóé. Futtassa a telepítést annak a felhasználónak a nevében."},
    {"IDS_TARGET_UNUSABLE", "Ez a mappa nem használható."},
    {"IDS_ERROR_NOTOOLKIT",
     "A telepítőnek az ablaka megjelenítéséhez GTK+ 2 szükséges, de "
     "a GTK+ 2 nincs telepítve. Telepítse az azt biztosító csomagot: "
     "Debianon és Ubuntun libgtk2.0-0, Fedorán és openSUSE-n gtk2. A "
     "csendes telepítéshez (-S) nem kell ablak."},
    {"IDS_ERROR_NOX11",
     "A telepítő ablakához X11-megjelenítő szükséges, de nincs "
     "ilyen. Wayland-asztalon ezt az XWayland biztosítja: telepítse "
     "az XWaylandet, vagy kapcsolja be az asztal beállításaiban. A "
     "csendes telepítéshez (-S) nem kell ablak."},
    {"IDS_PROGRESS_WAITING", "Várakozás egy másik, ebbe a mappába történő telepítés befejeződésére..."},
    {"IDS_WELCOME_TEXT",
     "{1} {2} ({3})."},
    {"IDS_PERCENT",
     "{1}%"},
    {"IDS_ERROR_REASON_DIRINWAY",
     "Egy mappa neve megegyezik egy telepítendő fájl nevével. Nevezze át vagy helyezze át a mappát, majd próbálja újra."},
    {"IDS_ERROR_REASON_FILEINWAY",
     "Egy fájl neve megegyezik egy telepítendő mappa nevével. Nevezze át vagy helyezze át a fájlt, majd próbálja újra."},
    {"IDS_WIZARD_CLOSE",
     "Bezárás"},
    {"IDS_PROGRESS_COUNT",
     "Fájl: {1} / {2}"},
    {"IDS_SUMMARY_READY",
     "A telepítés indításra kész. Eddig semmi sem változott."},
    {"IDS_SUMMARY_WRITE",
     "Írandó fájlok: {1} ({2})"},
    {"IDS_SUMMARY_REPLACE",
     "Ebből régebbi példányt cserél: {1} (a régebbi példányok a telepítés befejezéséig megmaradnak)"},
    {"IDS_COUNT_KEPT",
     "Megtartott fájlok, mert a telepített példány újabb: {1}"},
    {"IDS_COUNT_UNCHANGED",
     "Már naprakész fájlok: {1}"},
    {"IDS_SUMMARY_SPACE",
     "Szükséges hely: {1}, szabad: {2}"},
    {"IDS_RESULT_WRITTEN",
     "Kiírt fájlok: {1}"},
    {"IDS_RESULT_REPLACED",
     "Lecserélt régebbi példányok: {1}"},
    {"IDS_SIZE_KB",
     "{1} KB"},
    {"IDS_SIZE_MB",
     "{1} MB"},
    {"IDS_SIZE_GB",
     "{1} GB"},
    {"IDS_DECIMAL_POINT",
     ","},
    {"IDS_OPEN_FOLDER",
     "Mappa megnyitása"},
    {"IDS_CONFIG_NOTRECORDED",
     "A sablonok telepítése megtörtént, de az indítóprogram beállításait nem sikerült frissíteni: lehet, hogy nem találja meg őket."},
};

}  // namespace

// Hands out the Hungarian rows with their number. Both parts are read from the same array, so they
// cannot drift apart when rows are added or removed; a number typed by hand would either hide the
// new rows at the end or let a reader run past the last one. The object and the rows are const, so
// they can be read from several threads without a lock. The count says nothing about the ids
// themselves: if an id were entered twice, both rows would be counted and the compiler would
// accept it.
const LanguageTexts kHungarianTexts = {kEntries, std::size(kEntries)};
