// Latvian texts of the message catalog.

#include <iterator>

#include "i18n/language_tables.h"

namespace {

// Defines the Latvian wording for the installer's messages and hands it out as kLatvianTexts. A
// message is identified by its key, and the row holds the sentence, caption or pattern to display
// for it. The table lives in the unnamed namespace and is reached from outside through the object
// at the end, which adds the number of rows. The rows fall into loose groups: wizard buttons and
// dialogs first, then causes of failure and problems with the target folder, then help for a
// missing window system, and finally progress, summary, result and size patterns.
const CatalogEntry kEntries[] = {
    {"IDS_WIZARD_BACK", "< Atpakaļ"},
    {"IDS_WIZARD_NEXT", "Tālāk >"},
    {"IDS_WIZARD_FINISH", "Pabeigt"},
    {"IDS_WIZARD_CANCEL", "Atcelt"},
    {"IDS_ACCEPT_CANCEL", "Vai tiešām vēlaties atcelt instalēšanu?"},
    {"IDS_TITLE_INSTALLER", "Konfigurācijas instalēšana"},
    {"IDS_PREPARECOPY", "Gatavošanās kopēšanai..."},
    {"IDS_INSTALL_ERROR", "Instalēšanas kļūda"},
    {"IDS_ERROR_NOSOURCE", "Distribūcijas fails qrn5.pkz nav atrasts."},
    {"IDS_ERROR_NOTARGET",
     "Veidņu instalēšana pašreizējā direktorijā netiek atbalstīta."},
    {"IDS_ERROR_NOSPACE",
     "Direktorijā Temp nav pietiekami daudz brīvas vietas."},
    {"IDS_CHOOSEDIR_FOLDER", "&Mape:"},
    {"IDS_CHOOSEDIR_TITLE", "Direktorija izvēle"},
    {"IDR_MAINFRAME", "Konfigurācijas instalēšana"},
    {"IDS_SETUP_EMPTYTARGET", "Norādiet pareizu ceļu uz veidņu direktoriju."},
    {"IDS_INSTALL_FINISH", "Kopēšana pabeigta."},
    {"IDS_ERROR_DAMAGEDSOURCE",
     "Distribūcijas fails qrn5.pkz ir bojāts vai nav paredzēts šai "
     "instalēšanas programmai."},
    {"IDS_DEFPRODUCT", "<Produkts>"},
    {"IDS_DEFPROVIDER", "<Piegādātājs>"},
    {"IDS_SUCCESS_FINISH", "Konfigurācija ir veiksmīgi instalēta."},
    {"IDS_SUCCESS_OPENDESCR", "Atvērt distribūcijas pakotnes aprakstu"},
    {"IDS_PROGRESS_START", "Notiek failu kopēšana..."},
    {"IDS_ERROR_FINISH",
     "Instalēšanas laikā radās kļūda. Instalēšana atcelta. Veidņu direktorijs "
     "netika mainīts."},
    {"IDS_CANCEL_FINISH",
     "Instalēšana atcelta. Veidņu direktorijs netika mainīts."},
    {"IDS_BROWSE_SELDIR", "Izvēlētais direktorijs:"},
    {"IDS_BROWSE_OK", "Izvēlēties"},
    {"IDS_BROWSE_CANCEL", "Atcelt"},
    {"IDS_WELCOME_TITLE", "Laipni lūdzam produkta instalēšanas programmā:"},
    {"IDS_SETUP_EXISTEDTARGET",
     "Instalēšanas direktorijā ir faili, kas instalēšanas laikā var tikt "
     "mainīti. Vai vēlaties turpināt?"},
    {"IDS_DESTINATION_PROMPT",
     "Norādiet ceļu uz veidņu direktoriju. Instalēšanas programma instalēs "
     "veidnes un konfigurācijas failus norādītajā direktorijā."},
    {"IDS_TEMPLATE_CATALOG", "Veidņu direktorijs:"},
    {"IDS_MSGBOX_YES", "Jā"},
    {"IDS_MSGBOX_NO", "Nē"},
    {"IDS_MSGBOX_OK", "Labi"},
    {"IDS_ERROR_REASON_NOSPACE", "Diskā nav pietiekami daudz brīvas vietas. Atbrīvojiet vietu vai izvēlieties mapi citā diskā un mēģiniet vēlreiz."},
    {"IDS_ERROR_REASON_ACCESS", "Jums nav tiesību tur rakstīt. Izvēlieties savu mapi vai palūdziet tās īpašniekam rakstīšanas tiesības un mēģiniet vēlreiz."},
    {"IDS_ERROR_REASON_READONLY", "Failu sistēma ir tikai lasāma. Izvēlieties mapi diskā, kurā var rakstīt, un mēģiniet vēlreiz."},
    {"IDS_ERROR_REASON_DAMAGED", "Distribūcijas pakotnes dati ir bojāti."},
    {"IDS_ERROR_REASON_BADNAME", "Faila nosaukums nav atļauts."},
    {"IDS_ERROR_REASON_OTHER", "Failu neizdevās ierakstīt."},
    {"IDS_TARGET_NOTDIR", "Šis ceļš nav mape."},
    {"IDS_TARGET_NOTWRITABLE", "Jums nav tiesību veidot failus šajā mapē."},
    {"IDS_TARGET_READONLY", "Šī mape atrodas tikai lasāmā failu sistēmā."},
    {"IDS_TARGET_NOSPACE", "Šajā diskā nepietiek brīvas vietas veidnēm."},
    {"IDS_TARGET_OTHERUSER", "Šī mape pieder citam lietotājam. Palaidiet instalēšanu šī lietotāja vārdā."},
    {"IDS_TARGET_UNUSABLE", "Šo mapi nevar izmantot."},
    {"IDS_ERROR_NOTOOLKIT",
     "Lai parādītu savu logu, šai instalēšanas programmai ir "
     "nepieciešams GTK+ 2, bet GTK+ 2 nav instalēts. Instalējiet "
     "pakotni, kas to nodrošina: libgtk2.0-0 Debian un Ubuntu, gtk2 "
     "Fedora un openSUSE. Klusajai instalēšanai (-S) logs nav "
     "vajadzīgs."},
    {"IDS_ERROR_NOX11",
     "Šīs instalēšanas programmas logam ir nepieciešams X11 "
     "displejs, bet tāda nav. Wayland darbvirsmā to nodrošina "
     "XWayland: instalējiet XWayland vai ieslēdziet to darbvirsmas "
     "iestatījumos. Klusajai instalēšanai (-S) logs nav vajadzīgs."},
    {"IDS_PROGRESS_WAITING", "Gaida, līdz beigsies cita instalēšana šajā mapē..."},
    {"IDS_WELCOME_TEXT",
     "{1} {2} ({3})."},
    {"IDS_PERCENT",
     "{1}%"},
    {"IDS_ERROR_REASON_DIRINWAY",
     "Mapei ir instalējamā faila nosaukums. Pārdēvējiet vai pārvietojiet mapi un mēģiniet vēlreiz."},
    {"IDS_ERROR_REASON_FILEINWAY",
     "Failam ir instalējamās mapes nosaukums. Pārdēvējiet vai pārvietojiet failu un mēģiniet vēlreiz."},
    {"IDS_ERROR_REASON_NAMETOOLONG",
     "Nosaukums šai failu sistēmai ir par garu. Izvēlieties mapi ar īsāku ceļu vai citā diskā un mēģiniet vēlreiz."},
    {"IDS_ERROR_REASON_IOERROR",
     "Disks ziņoja par kļūdu. Pārbaudiet disku vai izvēlieties mapi citā diskā un mēģiniet vēlreiz."},
    {"IDS_ERROR_REASON_FOREIGNLINK",
     "Simboliskā saite tur pieder citam lietotājam, tāpēc tai neseko. Palūdziet šim lietotājam to noņemt vai izvēlieties citu mapi un mēģiniet vēlreiz."},
    {"IDS_WIZARD_CLOSE",
     "Aizvērt"},
    {"IDS_PROGRESS_COUNT",
     "Fails {1} no {2}"},
    {"IDS_SUMMARY_READY",
     "Instalēšana ir gatava sākties. Pagaidām nekas nav mainīts."},
    {"IDS_SUMMARY_WRITE",
     "Rakstāmie faili: {1} ({2})"},
    {"IDS_SUMMARY_REPLACE",
     "No tiem aizstāj vecākas kopijas: {1} (vecākās kopijas tiek saglabātas līdz instalēšanas beigām)"},
    {"IDS_COUNT_KEPT",
     "Saglabātie faili, jo instalētā kopija ir jaunāka: {1}"},
    {"IDS_COUNT_UNCHANGED",
     "Jau aktuālie faili: {1}"},
    {"IDS_SUMMARY_SPACE",
     "Nepieciešamā vieta: {1}, brīvā vieta: {2}"},
    {"IDS_RESULT_WRITTEN",
     "Ierakstītie faili: {1}"},
    {"IDS_RESULT_REPLACED",
     "Aizstātās vecākās kopijas: {1}"},
    {"IDS_SIZE_KB",
     "{1} KB"},
    {"IDS_SIZE_MB",
     "{1} MB"},
    {"IDS_SIZE_GB",
     "{1} GB"},
    {"IDS_DECIMAL_POINT",
     ","},
    {"IDS_OPEN_FOLDER",
     "Atvērt mapi"},
    {"IDS_CONFIG_NOTRECORDED",
     "Veidnes ir instalētas, taču palaidēja konfigurāciju neizdevās atjaunināt: palaidējs tās var neatrast."},
};

}  // namespace

// Pairs the table with its length, which std::size computes as 72 from the rows above. That
// happens to equal the Italian count, but the two are independent, and a row added to one table
// changes nothing in the other. A new message therefore needs its own row in each language that is
// to show it, under the same key. A misspelled key still compiles, because keys are ordinary
// strings to the compiler; the row is then simply not the one a search for the intended key finds.
// The trailing comma after the last row lets a new one be appended without touching its neighbour.
const LanguageTexts kLatvianTexts = {kEntries, std::size(kEntries)};
