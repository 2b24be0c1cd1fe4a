// German texts of the message catalog.

#include <iterator>

#include "i18n/language_tables.h"

namespace {

// Holds the German wording for catalog keys and publishes the table together with its entry count
// as kGermanTexts. A text is found through the key string, so the wording may change freely while
// the key must stay exactly as CatalogKey::Name() gives it. Plain texts and patterns stand side by
// side in one table; the patterns get their parts from MessageCatalog::Format, and a size or a
// percentage is itself the result of a pattern. Punctuation and spacing around the parts therefore
// belong to the table and not to the calling code.
const CatalogEntry kEntries[] = {
    {"IDS_WIZARD_BACK", "< Zurück"},
    {"IDS_WIZARD_NEXT", "Weiter >"},
    {"IDS_WIZARD_FINISH", "Fertig"},
    {"IDS_WIZARD_CANCEL", "Abbrechen"},
    {"IDS_ACCEPT_CANCEL", "Möchten Sie die Installation wirklich abbrechen?"},
    {"IDS_TITLE_INSTALLER", "Installation der Konfiguration"},
    {"IDS_PREPARECOPY", "Kopiervorgang wird vorbereitet..."},
    {"IDS_INSTALL_ERROR", "Installationsfehler"},
    {"IDS_ERROR_NOSOURCE",
     "Die Distributionsdatei qrn5.pkz wurde nicht gefunden."},
    {"IDS_ERROR_NOTARGET",
     "Die Installation von Vorlagen in das aktuelle Verzeichnis wird nicht "
     "unterstützt."},
    {"IDS_ERROR_NOSPACE",
     "Im Verzeichnis Temp ist nicht genügend Speicherplatz verfügbar."},
    {"IDS_CHOOSEDIR_FOLDER", "&Ordner:"},
    {"IDS_CHOOSEDIR_TITLE", "Verzeichnis auswählen"},
    {"IDR_MAINFRAME", "Installation der Konfiguration"},
    {"IDS_SETUP_EMPTYTARGET",
     "Geben Sie einen gültigen Pfad zum Vorlagenverzeichnis an."},
    {"IDS_INSTALL_FINISH", "Kopiervorgang abgeschlossen."},
    {"IDS_ERROR_DAMAGEDSOURCE",
     "Die Distributionsdatei qrn5.pkz ist beschädigt oder nicht für dieses "
     "Installationsprogramm bestimmt."},
    {"IDS_DEFPRODUCT", "<Produkt>"},
    {"IDS_DEFPROVIDER", "<Hersteller>"},
    {"IDS_SUCCESS_FINISH", "Konfiguration erfolgreich installiert."},
    {"IDS_SUCCESS_OPENDESCR", "Beschreibung des Distributionspakets öffnen"},
    {"IDS_PROGRESS_START", "Dateien werden kopiert..."},
    {"IDS_ERROR_FINISH",
     "Bei der Installation ist ein Fehler aufgetreten. Die Installation wurde "
     "abgebrochen. Das Vorlagenverzeichnis wurde nicht geändert."},
    {"IDS_CANCEL_FINISH",
     "Die Installation wurde abgebrochen. Das Vorlagenverzeichnis wurde nicht "
     "geändert."},
    {"IDS_BROWSE_SELDIR", "Ausgewähltes Verzeichnis:"},
    {"IDS_BROWSE_OK", "Auswählen"},
    {"IDS_BROWSE_CANCEL", "Abbrechen"},
    {"IDS_WELCOME_TITLE", "Willkommen beim Installationsprogramm des Produkts"},
    {"IDS_SETUP_EXISTEDTARGET",
     "Das Installationsverzeichnis enthält Dateien, die während der "
     "Installation geändert werden können. Möchten Sie fortfahren?"},
    {"IDS_DESTINATION_PROMPT",
     "Geben Sie den Pfad zum Vorlagenverzeichnis an. Das Installationsprogramm "
     "installiert Vorlagen und Konfigurationsdateien in das angegebene "
     "Verzeichnis."},
    {"IDS_TEMPLATE_CATALOG", "Vorlagenverzeichnis:"},
    {"IDS_MSGBOX_YES", "Ja"},
    {"IDS_MSGBOX_NO", "Nein"},
    {"IDS_MSGBOX_OK", "OK"},
    {"IDS_ERROR_REASON_NOSPACE", "Auf dem Datenträger ist nicht genügend Speicherplatz frei. Geben Sie Speicherplatz frei oder wählen Sie einen Ordner auf einem anderen Datenträger und versuchen Sie es erneut."},
    {"IDS_ERROR_REASON_ACCESS", "Sie haben keine Berechtigung, dort zu schreiben. Wählen Sie einen eigenen Ordner oder bitten Sie den Besitzer um Schreibrechte und versuchen Sie es erneut."},
    {"IDS_ERROR_REASON_READONLY", "Das Dateisystem ist schreibgeschützt. Wählen Sie einen Ordner auf einem beschreibbaren Datenträger und versuchen Sie es erneut."},
    {"IDS_ERROR_REASON_DAMAGED", "Die Daten des Distributionspakets sind beschädigt."},
    {"IDS_ERROR_REASON_BADNAME", "Der Dateiname ist nicht zulässig."},
    {"IDS_ERROR_REASON_OTHER", "Die Datei konnte nicht geschrieben werden."},
    {"IDS_TARGET_NOTDIR", "Dieser Pfad ist kein Ordner."},
    {"IDS_TARGET_NOTWRITABLE", "Sie haben keine Berechtigung, in diesem Ordner Dateien anzulegen."},
    {"IDS_TARGET_READONLY", "Dieser Ordner liegt auf einem schreibgeschützten Dateisystem."},
    {"IDS_TARGET_NOSPACE", "Auf diesem Datenträger ist nicht genügend Platz für die Vorlagen frei."},
    {"IDS_TARGET_OTHERUSER", "Dieser Ordner gehört einem anderen Benutzer. Führen Sie die Installation als dieser Benutzer aus."},
    {"IDS_TARGET_UNUSABLE", "Dieser Ordner kann nicht verwendet werden."},
    {"IDS_ERROR_NOTOOLKIT",
     "Dieses Installationsprogramm benötigt GTK+ 2, um sein Fenster "
     "anzuzeigen, und GTK+ 2 ist nicht installiert. Installieren Sie das "
     "Paket, das es bereitstellt: libgtk2.0-0 unter Debian und Ubuntu, "
     "gtk2 unter Fedora und openSUSE. Eine stille Installation (-S) "
     "benötigt kein Fenster."},
    {"IDS_ERROR_NOX11",
     "Das Fenster dieses Installationsprogramms benötigt eine "
     "X11-Anzeige, und es ist keine vorhanden. Auf einem "
     "Wayland-Desktop stellt XWayland sie bereit: Installieren Sie "
     "XWayland oder schalten Sie es in den Einstellungen des Desktops "
     "ein. Eine stille Installation (-S) benötigt kein Fenster."},
    {"IDS_PROGRESS_WAITING", "Es wird gewartet, bis eine andere Installation in diesen Ordner beendet ist ..."},
    {"IDS_WELCOME_TEXT",
     "{1} {2} ({3})."},
    {"IDS_PERCENT",
     "{1} %"},
    {"IDS_ERROR_REASON_DIRINWAY",
     "Ein Ordner trägt den Namen einer zu installierenden Datei. Benennen Sie den Ordner um oder verschieben Sie ihn und versuchen Sie es erneut."},
    {"IDS_ERROR_REASON_FILEINWAY",
     "Eine Datei trägt den Namen eines zu installierenden Ordners. Benennen Sie die Datei um oder verschieben Sie sie und versuchen Sie es erneut."},
    {"IDS_ERROR_REASON_NAMETOOLONG",
     "Ein Name ist für dieses Dateisystem zu lang. Wählen Sie einen Ordner mit kürzerem Pfad oder auf einem anderen Datenträger und versuchen Sie es erneut."},
    {"IDS_ERROR_REASON_IOERROR",
     "Der Datenträger hat einen Fehler gemeldet. Prüfen Sie den Datenträger oder wählen Sie einen Ordner auf einem anderen Datenträger und versuchen Sie es erneut."},
    {"IDS_ERROR_REASON_FOREIGNLINK",
     "Eine symbolische Verknüpfung dort gehört einem anderen Benutzer und wird nicht verfolgt. Bitten Sie diesen Benutzer, sie zu entfernen, oder wählen Sie einen anderen Ordner und versuchen Sie es erneut."},
    {"IDS_WIZARD_CLOSE",
     "Schließen"},
    {"IDS_PROGRESS_COUNT",
     "Datei {1} von {2}"},
    {"IDS_SUMMARY_READY",
     "Die Installation kann beginnen. Bisher wurde nichts geändert."},
    {"IDS_SUMMARY_WRITE",
     "Zu schreibende Dateien: {1} ({2})"},
    {"IDS_SUMMARY_REPLACE",
     "Davon ersetzen ältere Kopien: {1} (die älteren Kopien bleiben bis zum Abschluss der Installation erhalten)"},
    {"IDS_COUNT_KEPT",
     "Beibehaltene Dateien, weil die installierte Kopie neuer ist: {1}"},
    {"IDS_COUNT_UNCHANGED",
     "Bereits aktuelle Dateien: {1}"},
    {"IDS_SUMMARY_SPACE",
     "Benötigter Speicherplatz: {1}, frei: {2}"},
    {"IDS_RESULT_WRITTEN",
     "Geschriebene Dateien: {1}"},
    {"IDS_RESULT_REPLACED",
     "Ersetzte ältere Kopien: {1}"},
    {"IDS_SIZE_KB",
     "{1} KB"},
    {"IDS_SIZE_MB",
     "{1} MB"},
    {"IDS_SIZE_GB",
     "{1} GB"},
    {"IDS_DECIMAL_POINT",
     ","},
    {"IDS_OPEN_FOLDER",
     "Ordner öffnen"},
    {"IDS_CONFIG_NOTRECORDED",
     "Die Vorlagen wurden installiert, aber die Konfiguration des Startprogramms konnte nicht aktualisiert werden: Das Startprogramm findet sie möglicherweise nicht."},
};

}  // namespace

// Both values come from the same array, so the count cannot drift from the table when entries are
// added or removed. The array has to be defined above this line, since std::size needs its
// complete type with the number of elements. An entry can be appended without touching the one
// before it, because the list already ends in a comma, which C++ permits and which adds no empty
// element to the count.
const LanguageTexts kGermanTexts = {kEntries, std::size(kEntries)};
