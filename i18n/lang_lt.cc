// Lithuanian texts of the message catalog.

#include <iterator>

#include "i18n/language_tables.h"

namespace {

// Gives the installer its Lithuanian texts, stored as constant pairs of key and wording, and
// exposes them through kLithuanianTexts. The rows cover the whole course of an installation:
// choosing a directory, the summary before copying, progress, the result, and the reasons a step
// can fail. They are plain data with no logic of their own, so filling in the marks and choosing
// which message to show is left to the code that reads them. Order among the rows carries no
// meaning that this file relies on.
const CatalogEntry kEntries[] = {
    {"IDS_WIZARD_BACK", "< Atgal"},
    {"IDS_WIZARD_NEXT", "Toliau >"},
    {"IDS_WIZARD_FINISH", "Baigti"},
    {"IDS_WIZARD_CANCEL", "Atšaukti"},
    {"IDS_ACCEPT_CANCEL", "Ar tikrai norite atšaukti diegimą?"},
    {"IDS_TITLE_INSTALLER", "Konfigūracijos diegimas"},
    {"IDS_PREPARECOPY", "Ruošiamasi kopijuoti..."},
    {"IDS_INSTALL_ERROR", "Diegimo klaida"},
    {"IDS_ERROR_NOSOURCE", "Distribucinis failas qrn5.pkz nerastas."},
    {"IDS_ERROR_NOTARGET",
     "Šablonų diegimas į dabartinį katalogą nepalaikomas."},
    {"IDS_ERROR_NOSPACE", "Kataloge Temp nepakanka laisvos vietos."},
    {"IDS_CHOOSEDIR_FOLDER", "&Aplankas:"},
    {"IDS_CHOOSEDIR_TITLE", "Katalogo pasirinkimas"},
    {"IDR_MAINFRAME", "Konfigūracijos diegimas"},
    {"IDS_SETUP_EMPTYTARGET", "Nurodykite teisingą šablonų katalogo kelią."},
    {"IDS_INSTALL_FINISH", "Kopijavimas baigtas."},
    {"IDS_ERROR_DAMAGEDSOURCE",
     "Distribucinis failas qrn5.pkz sugadintas arba nėra skirtas šiai diegimo "
     "programai."},
    {"IDS_DEFPRODUCT", "<Produktas>"},
    {"IDS_DEFPROVIDER", "<Tiekėjas>"},
    {"IDS_SUCCESS_FINISH", "Konfigūracija sėkmingai įdiegta."},
    {"IDS_SUCCESS_OPENDESCR", "Atverti distribucinio paketo aprašą"},
    {"IDS_PROGRESS_START", "Kopijuojami failai..."},
    {"IDS_ERROR_FINISH",
     "Diegimo metu įvyko klaida. Diegimas atšauktas. Šablonų katalogas "
     "nepakeistas."},
    {"IDS_CANCEL_FINISH", "Diegimas atšauktas. Šablonų katalogas nepakeistas."},
    {"IDS_BROWSE_SELDIR", "Pasirinktas katalogas:"},
    {"IDS_BROWSE_OK", "Pasirinkti"},
    {"IDS_BROWSE_CANCEL", "Atšaukti"},
    {"IDS_WELCOME_TITLE", "Sveiki atvykę į produkto diegimo programą:"},
    {"IDS_SETUP_EXISTEDTARGET",
     "Diegimo kataloge yra failų, kurie diegimo metu gali būti pakeisti. Ar "
     "norite tęsti?"},
    {"IDS_DESTINATION_PROMPT",
     "Nurodykite šablonų katalogo kelią. Diegimo programa įdiegs šablonus ir "
     "konfigūracijos failus į nurodytą katalogą."},
    {"IDS_TEMPLATE_CATALOG", "Šablonų katalogas:"},
    {"IDS_MSGBOX_YES", "Taip"},
    {"IDS_MSGBOX_NO", "Ne"},
    {"IDS_MSGBOX_OK", "Gerai"},
    {"IDS_ERROR_REASON_NOSPACE", "Diske nepakanka laisvos vietos."},
    {"IDS_ERROR_REASON_ACCESS", "Prieiga uždrausta."},
    {"IDS_ERROR_REASON_READONLY", "Failų sistema skirta tik skaityti."},
    {"IDS_ERROR_REASON_DAMAGED", "Distribucinio paketo duomenys sugadinti."},
    {"IDS_ERROR_REASON_BADNAME", "Failo vardas neleistinas."},
    {"IDS_ERROR_REASON_OTHER", "Nepavyko įrašyti failo."},
    {"IDS_TARGET_NOTDIR", "Šis kelias nėra aplankas."},
    {"IDS_TARGET_NOTWRITABLE", "Neturite teisių kurti failų šiame aplanke."},
    {"IDS_TARGET_READONLY", "Šis aplankas yra tik skaitymui skirtoje failų sistemoje."},
    {"IDS_TARGET_NOSPACE", "Šiame diske nepakanka laisvos vietos šablonams."},
    {"IDS_TARGET_OTHERUSER", "Šis aplankas priklauso kitam naudotojui. Paleiskite diegimą to naudotojo vardu."},
    {"IDS_TARGET_UNUSABLE", "Šio aplanko naudoti negalima."},
    {"IDS_ERROR_NOTOOLKIT",
     "Kad parodytų savo langą, šiai diegimo programai reikia GTK+ 2, o "
     "GTK+ 2 neįdiegta. Įdiekite ją teikiantį paketą: libgtk2.0-0 "
     "Debian ir Ubuntu sistemose, gtk2 Fedora ir openSUSE sistemose. "
     "Tyliam diegimui (-S) langas nereikalingas."},
    {"IDS_ERROR_NOX11",
     "Šios diegimo programos langui reikia X11 ekrano, o jo nėra. "
     "Wayland darbalaukyje jį teikia XWayland: įdiekite XWayland "
     "arba įjunkite jį darbalaukio nustatymuose. Tyliam diegimui "
     "(-S) langas nereikalingas."},
    {"IDS_PROGRESS_WAITING", "Laukiama, kol baigsis kitas diegimas į šį aplanką..."},
    {"IDS_WELCOME_TEXT",
     "{1} {2} ({3})."},
    {"IDS_PERCENT",
     "{1} %"},
    {"IDS_ERROR_REASON_DIRINWAY",
     "Aplankas turi diegiamo failo pavadinimą. Pervardykite arba perkelkite aplanką ir bandykite dar kartą."},
    {"IDS_ERROR_REASON_FILEINWAY",
     "Failas turi diegiamo aplanko pavadinimą. Pervardykite arba perkelkite failą ir bandykite dar kartą."},
    {"IDS_WIZARD_CLOSE",
     "Uždaryti"},
    {"IDS_PROGRESS_COUNT",
     "Failas {1} iš {2}"},
    {"IDS_SUMMARY_READY",
     "Diegimas paruoštas pradėti. Kol kas niekas nepakeista."},
    {"IDS_SUMMARY_WRITE",
     "Įrašomi failai: {1} ({2})"},
    {"IDS_SUMMARY_REPLACE",
     "Iš jų pakeičia senesnes kopijas: {1} (senesnės kopijos saugomos, kol diegimas baigsis)"},
    {"IDS_COUNT_KEPT",
     "Palikti failai, nes įdiegta kopija naujesnė: {1}"},
    {"IDS_COUNT_UNCHANGED",
     "Jau naujausi failai: {1}"},
    {"IDS_SUMMARY_SPACE",
     "Reikia vietos: {1}, laisva: {2}"},
    {"IDS_RESULT_WRITTEN",
     "Įrašyti failai: {1}"},
    {"IDS_RESULT_REPLACED",
     "Pakeistos senesnės kopijos: {1}"},
    {"IDS_SIZE_KB",
     "{1} KB"},
    {"IDS_SIZE_MB",
     "{1} MB"},
    {"IDS_SIZE_GB",
     "{1} GB"},
    {"IDS_DECIMAL_POINT",
     ","},
    {"IDS_OPEN_FOLDER",
     "Atverti aplanką"},
    {"IDS_CONFIG_NOTRECORDED",
     "Šablonai įdiegti, tačiau nepavyko atnaujinti paleidimo programos konfigūracijos: ji gali jų nerasti."},
};

}  // namespace

// Joins the Lithuanian rows with their number, 69, in the member order that LanguageTexts expects:
// first the table, then the count. The braces initialize by position, so a change to the order of
// those members in the header has to be matched here and in the other language files. Since the
// object and the rows are both const, code that uses them can read the texts but must not write a
// filled-in value back; a pattern such as "Failas {1} iš {2}" has to be expanded in a separate
// buffer.
const LanguageTexts kLithuanianTexts = {kEntries, std::size(kEntries)};
