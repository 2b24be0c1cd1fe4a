// Polish texts of the message catalog.

#include <iterator>

#include "i18n/language_tables.h"

namespace {

// Maps message ids to the Polish text shown for them, covering the installer's wizard buttons,
// prompts, errors, progress lines and result counts. The rows are plain data: nothing here looks
// up an id or fills in a placeholder, and kPolishTexts at the end passes the table on as one
// object. Each id occurs once, and the rows are not sorted by id, so a binary search over them
// would not work. Numbered marks such as {1} and {2} stand for values supplied later and must
// survive any rewording; with 3 and 12, "Plik {1} z {2}" reads "Plik 3 z 12".
const CatalogEntry kEntries[] = {
    {"IDS_WIZARD_BACK", "< Wstecz"},
    {"IDS_WIZARD_NEXT", "Dalej >"},
    {"IDS_WIZARD_FINISH", "Zakończ"},
    {"IDS_WIZARD_CANCEL", "Anuluj"},
    {"IDS_ACCEPT_CANCEL", "Czy na pewno chcesz anulować instalację?"},
    {"IDS_TITLE_INSTALLER", "Instalacja konfiguracji"},
    {"IDS_PREPARECOPY", "Przygotowywanie do kopiowania..."},
    {"IDS_INSTALL_ERROR", "Błąd instalacji"},
    {"IDS_ERROR_NOSOURCE", "Nie znaleziono pliku dystrybucyjnego qrn5.pkz."},
    {"IDS_ERROR_NOTARGET",
     "Instalacja szablonów w bieżącym katalogu nie jest obsługiwana."},
    {"IDS_ERROR_NOSPACE", "Za mało wolnego miejsca w katalogu Temp."},
    {"IDS_CHOOSEDIR_FOLDER", "&Katalog:"},
    {"IDS_CHOOSEDIR_TITLE", "Wybierz katalog"},
    {"IDR_MAINFRAME", "Instalacja konfiguracji"},
    {"IDS_SETUP_EMPTYTARGET",
     "Podaj prawidłową ścieżkę do katalogu szablonów."},
    {"IDS_INSTALL_FINISH", "Kopiowanie zakończone."},
    {"IDS_ERROR_DAMAGEDSOURCE",
     "Plik dystrybucyjny qrn5.pkz jest uszkodzony lub nie jest przeznaczony "
     "dla tego programu instalacyjnego."},
    {"IDS_DEFPRODUCT", "<Produkt>"},
    {"IDS_DEFPROVIDER", "<Dostawca>"},
    {"IDS_SUCCESS_FINISH", "Konfiguracja została pomyślnie zainstalowana."},
    {"IDS_SUCCESS_OPENDESCR", "Otwórz opis pakietu dystrybucyjnego"},
    {"IDS_PROGRESS_START", "Trwa kopiowanie plików..."},
    {"IDS_ERROR_FINISH",
     "Podczas instalacji wystąpił błąd. Instalacja została anulowana. Katalog "
     "szablonów nie został zmieniony."},
    {"IDS_CANCEL_FINISH",
     "Instalacja została anulowana. Katalog szablonów nie został zmieniony."},
    {"IDS_BROWSE_SELDIR", "Wybrany katalog:"},
    {"IDS_BROWSE_OK", "Wybierz"},
    {"IDS_BROWSE_CANCEL", "Anuluj"},
    {"IDS_WELCOME_TITLE", "Witamy w programie instalacyjnym produktu"},
    {"IDS_SETUP_EXISTEDTARGET",
     "Katalog instalacyjny zawiera pliki, które mogą zostać zmienione podczas "
     "instalacji. Czy chcesz kontynuować?"},
    {"IDS_DESTINATION_PROMPT",
     "Podaj ścieżkę do katalogu szablonów. Program instalacyjny zainstaluje "
     "szablony i pliki konfiguracyjne w podanym katalogu."},
    {"IDS_TEMPLATE_CATALOG", "Katalog szablonów:"},
    {"IDS_MSGBOX_YES", "Tak"},
    {"IDS_MSGBOX_NO", "Nie"},
    {"IDS_MSGBOX_OK", "OK"},
    {"IDS_ERROR_REASON_NOSPACE", "Za mało wolnego miejsca na dysku."},
    {"IDS_ERROR_REASON_ACCESS", "Odmowa dostępu."},
    {"IDS_ERROR_REASON_READONLY", "System plików jest tylko do odczytu."},
    {"IDS_ERROR_REASON_DAMAGED", "Dane pakietu dystrybucyjnego są uszkodzone."},
    {"IDS_ERROR_REASON_BADNAME", "Nazwa pliku jest niedozwolona."},
    {"IDS_ERROR_REASON_OTHER", "Nie można zapisać pliku."},
    {"IDS_TARGET_NOTDIR", "Ta ścieżka nie jest katalogiem."},
    {"IDS_TARGET_NOTWRITABLE", "Nie masz uprawnień do tworzenia plików w tym katalogu."},
    {"IDS_TARGET_READONLY", "Ten katalog znajduje się w systemie plików tylko do odczytu."},
    {"IDS_TARGET_NOSPACE", "Na tym dysku brakuje wolnego miejsca na szablony."},
    {"IDS_TARGET_OTHERUSER", "Ten katalog należy do innego użytkownika. Uruchom instalację jako ten użytkownik."},
    {"IDS_TARGET_UNUSABLE", "Tego katalogu nie można użyć."},
    {"IDS_ERROR_NOTOOLKIT",
     "Ten instalator potrzebuje GTK+ 2, aby wyświetlić swoje okno, a "
     "GTK+ 2 nie jest zainstalowany. Zainstaluj pakiet, który go "
     "dostarcza: libgtk2.0-0 w Debianie i Ubuntu, gtk2 w Fedorze i "
     "openSUSE. Instalacja w trybie cichym (-S) nie wymaga okna."},
    {"IDS_ERROR_NOX11",
     "Okno tego instalatora potrzebuje ekranu X11, a żaden nie jest "
     "dostępny. Na pulpicie Wayland zapewnia go XWayland: zainstaluj "
     "XWayland lub włącz go w ustawieniach pulpitu. Instalacja "
     "w trybie cichym (-S) nie wymaga okna."},
    {"IDS_PROGRESS_WAITING", "Oczekiwanie na zakończenie innej instalacji w tym katalogu..."},
    {"IDS_WELCOME_TEXT",
     "{1} {2} ({3})."},
    {"IDS_PERCENT",
     "{1}%"},
    {"IDS_ERROR_REASON_DIRINWAY",
     "Katalog ma nazwę pliku, który ma zostać zainstalowany. Zmień nazwę katalogu lub przenieś go, a następnie spróbuj ponownie."},
    {"IDS_ERROR_REASON_FILEINWAY",
     "Plik ma nazwę katalogu, który ma zostać zainstalowany. Zmień nazwę pliku lub przenieś go, a następnie spróbuj ponownie."},
    {"IDS_WIZARD_CLOSE",
     "Zamknij"},
    {"IDS_PROGRESS_COUNT",
     "Plik {1} z {2}"},
    {"IDS_SUMMARY_READY",
     "Instalacja jest gotowa do rozpoczęcia. Niczego jeszcze nie zmieniono."},
    {"IDS_SUMMARY_WRITE",
     "Pliki do zapisania: {1} ({2})"},
    {"IDS_SUMMARY_REPLACE",
     "W tym zastępujące starsze kopie: {1} (starsze kopie są zachowywane do zakończenia instalacji)"},
    {"IDS_COUNT_KEPT",
     "Pliki pozostawione, bo zainstalowana kopia jest nowsza: {1}"},
    {"IDS_COUNT_UNCHANGED",
     "Pliki już aktualne: {1}"},
    {"IDS_SUMMARY_SPACE",
     "Potrzebne miejsce: {1}, wolne: {2}"},
    {"IDS_RESULT_WRITTEN",
     "Zapisane pliki: {1}"},
    {"IDS_RESULT_REPLACED",
     "Zastąpione starsze kopie: {1}"},
    {"IDS_SIZE_KB",
     "{1} KB"},
    {"IDS_SIZE_MB",
     "{1} MB"},
    {"IDS_SIZE_GB",
     "{1} GB"},
    {"IDS_DECIMAL_POINT",
     ","},
    {"IDS_OPEN_FOLDER",
     "Otwórz katalog"},
    {"IDS_CONFIG_NOTRECORDED",
     "Szablony zostały zainstalowane, ale nie udało się zaktualizować konfiguracji programu uruchamiającego: może on ich nie znaleźć."},
};

}  // namespace

// Pairs the table with its row count, because an array handed on as a pointer no longer carries
// its length. std::size takes the count from the array type at compile time, here 69, so a row
// added or removed above needs no second edit, and passing a bare pointer by mistake would not
// compile. The array has static storage duration, so its address stays valid for the whole run. A
// const object at namespace scope has internal linkage unless an earlier declaration says extern,
// so the name and type here must agree with such a declaration for other sources to link to it.
const LanguageTexts kPolishTexts = {kEntries, std::size(kEntries)};
