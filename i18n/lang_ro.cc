// Romanian texts of the message catalog.

#include <iterator>

#include "i18n/language_tables.h"

namespace {

// Holds the Romanian wording for each message id the installer may show, and offers it to the rest
// of the program through kRomanianTexts. Long texts are split into adjacent literals, which the
// compiler joins without adding anything, so the space at the end of a piece is part of the
// sentence: without it "nevoie de " and "fereastră." would run together. A comma placed between
// two such pieces would end the text early and start another initializer. Several failure reasons,
// such as those for a full disk or denied access, also tell the user what to do before trying
// again.
const CatalogEntry kEntries[] = {
    {"IDS_WIZARD_BACK", "< Înapoi"},
    {"IDS_WIZARD_NEXT", "Următorul >"},
    {"IDS_WIZARD_FINISH", "Terminare"},
    {"IDS_WIZARD_CANCEL", "Anulare"},
    {"IDS_ACCEPT_CANCEL", "Sigur doriți să anulați instalarea?"},
    {"IDS_TITLE_INSTALLER", "Instalarea configurației"},
    {"IDS_PREPARECOPY", "Se pregătește copierea..."},
    {"IDS_INSTALL_ERROR", "Eroare de instalare"},
    {"IDS_ERROR_NOSOURCE", "Fișierul de distribuție qrn5.pkz nu a fost găsit."},
    {"IDS_ERROR_NOTARGET",
     "Instalarea șabloanelor în directorul curent nu este acceptată."},
    {"IDS_ERROR_NOSPACE", "Spațiu disponibil insuficient în directorul Temp."},
    {"IDS_CHOOSEDIR_FOLDER", "&Dosar:"},
    {"IDS_CHOOSEDIR_TITLE", "Alegeți directorul"},
    {"IDR_MAINFRAME", "Instalarea configurației"},
    {"IDS_SETUP_EMPTYTARGET",
     "Specificați o cale corectă către directorul de șabloane."},
    {"IDS_INSTALL_FINISH", "Copiere finalizată."},
    {"IDS_ERROR_DAMAGEDSOURCE",
     "Fișierul de distribuție qrn5.pkz este deteriorat sau nu este destinat "
     "acestui program de instalare."},
    {"IDS_DEFPRODUCT", "<Produs>"},
    {"IDS_DEFPROVIDER", "<Furnizor>"},
    {"IDS_SUCCESS_FINISH", "Configurația a fost instalată cu succes."},
    {"IDS_SUCCESS_OPENDESCR", "Deschide descrierea pachetului de distribuție"},
    {"IDS_PROGRESS_START", "Se copiază fișierele..."},
    {"IDS_ERROR_FINISH",
     "A apărut o eroare în timpul instalării. Instalarea a fost anulată. "
     "Directorul de șabloane nu a fost modificat."},
    {"IDS_CANCEL_FINISH",
     "Instalarea a fost anulată. Directorul de șabloane nu a fost modificat."},
    {"IDS_BROWSE_SELDIR", "Director selectat:"},
    {"IDS_BROWSE_OK", "Selectare"},
    {"IDS_BROWSE_CANCEL", "Anulare"},
    {"IDS_WELCOME_TITLE", "Bun venit în programul de instalare al produsului"},
    {"IDS_SETUP_EXISTEDTARGET",
     "Directorul de instalare conține fișiere care pot fi modificate în timpul "
     "instalării. Doriți să continuați?"},
    {"IDS_DESTINATION_PROMPT",
     "Specificați calea către directorul de șabloane. Programul de instalare "
     "va instala șabloanele și fișierele de configurare în directorul "
     "specificat."},
    {"IDS_TEMPLATE_CATALOG", "Director de șabloane:"},
    {"IDS_MSGBOX_YES", "Da"},
    {"IDS_MSGBOX_NO", "Nu"},
    {"IDS_MSGBOX_OK", "OK"},
    {"IDS_ERROR_REASON_NOSPACE", "Nu există suficient spațiu liber pe disc. Eliberați spațiu sau alegeți un dosar pe alt disc, apoi încercați din nou."},
    {"IDS_ERROR_REASON_ACCESS", "Nu aveți permisiunea de a scrie acolo. Alegeți un dosar propriu sau cereți proprietarului permisiunea de scriere, apoi încercați din nou."},
    {"IDS_ERROR_REASON_READONLY", "Sistemul de fișiere este doar pentru citire. Alegeți un dosar pe un disc pe care se poate scrie, apoi încercați din nou."},
    {"IDS_ERROR_REASON_DAMAGED", "Datele pachetului de distribuție sunt deteriorate."},
    {"IDS_ERROR_REASON_BADNAME", "Numele fișierului nu este permis."},
    {"IDS_ERROR_REASON_OTHER", "Fișierul nu a putut fi scris."},
    {"IDS_TARGET_NOTDIR", "Această cale nu este un dosar."},
    {"IDS_TARGET_NOTWRITABLE", "Nu aveți permisiunea de a crea fișiere în acest dosar."},
    {"IDS_TARGET_READONLY", "Acest dosar se află pe un sistem de fișiere doar pentru citire."},
    {"IDS_TARGET_NOSPACE", "Pe acest disc nu este suficient spațiu liber pentru șabloane."},
    {"IDS_TARGET_OTHERUSER", "Acest dosar aparține altui utilizator. Rulați instalarea ca utilizatorul respectiv."},
    {"IDS_TARGET_UNUSABLE", "Acest dosar nu poate fi folosit."},
    {"IDS_ERROR_NOTOOLKIT",
     "Acest program de instalare are nevoie de GTK+ 2 pentru a-și afișa "
     "fereastra, iar GTK+ 2 nu este instalat. Instalați pachetul care îl "
     "furnizează: libgtk2.0-0 pe Debian și Ubuntu, gtk2 pe Fedora și "
     "openSUSE. O instalare silențioasă (-S) nu are nevoie de "
     "fereastră."},
    {"IDS_ERROR_NOX11",
     "Fereastra acestui program de instalare are nevoie de un ecran "
     "X11, iar niciunul nu este disponibil. Pe un desktop Wayland, "
     "îl furnizează XWayland: instalați XWayland sau activați-l "
     "în setările desktopului. O instalare silențioasă (-S) nu "
     "are nevoie de fereastră."},
    {"IDS_PROGRESS_WAITING", "Se așteaptă încheierea altei instalări în acest dosar..."},
    {"IDS_WELCOME_TEXT",
     "{1} {2} ({3})."},
    {"IDS_PERCENT",
     "{1}%"},
    {"IDS_ERROR_REASON_DIRINWAY",
     "Un dosar are numele unui fișier care trebuie instalat. Redenumiți sau mutați dosarul, apoi încercați din nou."},
    {"IDS_ERROR_REASON_FILEINWAY",
     "Un fișier are numele unui dosar care trebuie instalat. Redenumiți sau mutați fișierul, apoi încercați din nou."},
    {"IDS_ERROR_REASON_NAMETOOLONG",
     "Un nume este prea lung pentru acest sistem de fișiere. Alegeți un dosar cu o cale mai scurtă sau pe alt disc, apoi încercați din nou."},
    {"IDS_ERROR_REASON_IOERROR",
     "Discul a raportat o eroare. Verificați discul sau alegeți un dosar pe alt disc, apoi încercați din nou."},
    {"IDS_ERROR_REASON_FOREIGNLINK",
     "O legătură simbolică de acolo aparține altui utilizator și nu este urmată. Cereți utilizatorului respectiv să o elimine sau alegeți alt dosar, apoi încercați din nou."},
    {"IDS_WIZARD_CLOSE",
     "Închidere"},
    {"IDS_PROGRESS_COUNT",
     "Fișierul {1} din {2}"},
    {"IDS_SUMMARY_READY",
     "Instalarea este gata să înceapă. Nu s-a modificat nimic până acum."},
    {"IDS_SUMMARY_WRITE",
     "Fișiere de scris: {1} ({2})"},
    {"IDS_SUMMARY_REPLACE",
     "Dintre acestea înlocuiesc copii mai vechi: {1} (copiile vechi se păstrează până la încheierea instalării)"},
    {"IDS_COUNT_KEPT",
     "Fișiere păstrate deoarece copia instalată este mai nouă: {1}"},
    {"IDS_COUNT_UNCHANGED",
     "Fișiere deja actualizate: {1}"},
    {"IDS_SUMMARY_SPACE",
     "Spațiu necesar: {1}, liber: {2}"},
    {"IDS_RESULT_WRITTEN",
     "Fișiere scrise: {1}"},
    {"IDS_RESULT_REPLACED",
     "Copii vechi înlocuite: {1}"},
    {"IDS_SIZE_KB",
     "{1} KB"},
    {"IDS_SIZE_MB",
     "{1} MB"},
    {"IDS_SIZE_GB",
     "{1} GB"},
    {"IDS_DECIMAL_POINT",
     ","},
    {"IDS_OPEN_FOLDER",
     "Deschide dosarul"},
    {"IDS_CONFIG_NOTRECORDED",
     "Șabloanele au fost instalate, dar configurația programului de lansare nu a putut fi actualizată: este posibil să nu le găsească."},
};

}  // namespace

// The anonymous namespace keeps kEntries private to this source, which lets each language use the
// same array name without a clash at link time, while this object stays outside it so that it can
// have external linkage. Moving it inside would hide the Romanian table from the linker. The order
// of the two initializers matters: the array comes first, then its number of rows, 72 at present.
// That number counts rows and not string literals, so IDS_ERROR_NOTOOLKIT, whose text is spread
// over five literals, adds one. The array is defined above, so it is initialized before this
// object.
const LanguageTexts kRomanianTexts = {kEntries, std::size(kEntries)};
