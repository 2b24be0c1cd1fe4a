// Italian texts of the message catalog.

#include <iterator>

#include "i18n/language_tables.h"

namespace {

// Supplies the installer's visible wording in Italian as pairs of a string key and its text:
// button captions, prompts, progress lines, summaries and error explanations. The table is private
// to this file through the unnamed namespace, so the language files can all use the name kEntries
// without a clash at link time. What other code is meant to use is kItalianTexts at the end, which
// joins the table with its row count. Nothing here runs a lookup or changes state, so maintaining
// the Italian wording means editing rows. Some texts are finished sentences, while others are
// patterns whose numbered marks, such as {1}, leave room for values.
const CatalogEntry kEntries[] = {
    {"IDS_WIZARD_BACK", "< Indietro"},
    {"IDS_WIZARD_NEXT", "Avanti >"},
    {"IDS_WIZARD_FINISH", "Fine"},
    {"IDS_WIZARD_CANCEL", "Annulla"},
    {"IDS_ACCEPT_CANCEL", "Annullare l'installazione?"},
    {"IDS_TITLE_INSTALLER", "Installazione della configurazione"},
    {"IDS_PREPARECOPY", "Preparazione della copia..."},
    {"IDS_INSTALL_ERROR", "Errore di installazione"},
    {"IDS_ERROR_NOSOURCE", "File di distribuzione qrn5.pkz non trovato."},
    {"IDS_ERROR_NOTARGET",
     "L'installazione dei modelli nella directory corrente non è supportata."},
    {"IDS_ERROR_NOSPACE", "Spazio insufficiente nella directory Temp."},
    {"IDS_CHOOSEDIR_FOLDER", "&Cartella:"},
    {"IDS_CHOOSEDIR_TITLE", "Scegliere la directory"},
    {"IDR_MAINFRAME", "Installazione della configurazione"},
    {"IDS_SETUP_EMPTYTARGET",
     "Specificare un percorso valido per la directory dei modelli."},
    {"IDS_INSTALL_FINISH", "Copia completata."},
    {"IDS_ERROR_DAMAGEDSOURCE",
     "Il file di distribuzione qrn5.pkz è danneggiato o non è destinato a "
     "questo programma di installazione."},
    {"IDS_DEFPRODUCT", "<Prodotto>"},
    {"IDS_DEFPROVIDER", "<Fornitore>"},
    {"IDS_SUCCESS_FINISH", "Configurazione installata correttamente."},
    {"IDS_SUCCESS_OPENDESCR",
     "Apri la descrizione del pacchetto di distribuzione"},
    {"IDS_PROGRESS_START", "Copia dei file in corso..."},
    {"IDS_ERROR_FINISH",
     "Si è verificato un errore durante l'installazione. Installazione "
     "annullata. La directory dei modelli non è stata modificata."},
    {"IDS_CANCEL_FINISH",
     "Installazione annullata. La directory dei modelli non è stata "
     "modificata."},
    {"IDS_BROWSE_SELDIR", "Directory selezionata:"},
    {"IDS_BROWSE_OK", "Seleziona"},
    {"IDS_BROWSE_CANCEL", "Annulla"},
    {"IDS_WELCOME_TITLE",
     "Benvenuti nel programma di installazione del prodotto"},
    {"IDS_SETUP_EXISTEDTARGET",
     "La directory di installazione contiene file che potrebbero essere "
     "modificati durante l'installazione. Continuare?"},
    {"IDS_DESTINATION_PROMPT",
     "Specificare il percorso della directory dei modelli. Il programma di "
     "installazione installerà i modelli e i file di configurazione nella "
     "directory specificata."},
    {"IDS_TEMPLATE_CATALOG", "Directory dei modelli:"},
    {"IDS_MSGBOX_YES", "Sì"},
    {"IDS_MSGBOX_NO", "No"},
    {"IDS_MSGBOX_OK", "OK"},
    {"IDS_ERROR_REASON_NOSPACE", "Spazio libero su disco insufficiente. Liberare spazio o scegliere una cartella su un altro disco, quindi riprovare."},
    {"IDS_ERROR_REASON_ACCESS", "Non si dispone dei permessi per scrivere in questa posizione. Scegliere una cartella propria o chiedere al proprietario il permesso di scrittura, quindi riprovare."},
    {"IDS_ERROR_REASON_READONLY", "Il file system è di sola lettura. Scegliere una cartella su un disco scrivibile, quindi riprovare."},
    {"IDS_ERROR_REASON_DAMAGED", "I dati del pacchetto di distribuzione sono danneggiati."},
    {"IDS_ERROR_REASON_BADNAME", "Il nome del file non è consentito."},
    {"IDS_ERROR_REASON_OTHER", "Impossibile scrivere il file."},
    {"IDS_TARGET_NOTDIR", "Questo percorso non è una cartella."},
    {"IDS_TARGET_NOTWRITABLE", "Non si dispone dei permessi per creare file in questa cartella."},
    {"IDS_TARGET_READONLY", "Questa cartella si trova su un file system di sola lettura."},
    {"IDS_TARGET_NOSPACE", "Su questo disco non c'è abbastanza spazio libero per i modelli."},
    {"IDS_TARGET_OTHERUSER", "Questa cartella appartiene a un altro utente. Eseguire l'installazione come quell'utente."},
    {"IDS_TARGET_UNUSABLE", "Questa cartella non può essere usata."},
    {"IDS_ERROR_NOTOOLKIT",
     "Questo programma di installazione ha bisogno di GTK+ 2 per mostrare "
     "la sua finestra, e GTK+ 2 non è installato. Installare il pacchetto "
     "che lo fornisce: libgtk2.0-0 su Debian e Ubuntu, gtk2 su Fedora e "
     "openSUSE. Un'installazione silenziosa (-S) non ha bisogno di una "
     "finestra."},
    {"IDS_ERROR_NOX11",
     "La finestra di questo programma di installazione ha bisogno di "
     "un display X11, e non ce n'è nessuno. Su un desktop Wayland lo "
     "fornisce XWayland: installare XWayland o attivarlo nelle "
     "impostazioni del desktop. Un'installazione silenziosa (-S) non "
     "ha bisogno di una finestra."},
    {"IDS_PROGRESS_WAITING", "In attesa che termini un'altra installazione in questa cartella..."},
    {"IDS_WELCOME_TEXT",
     "{1} {2} ({3})."},
    {"IDS_PERCENT",
     "{1}%"},
    {"IDS_ERROR_REASON_DIRINWAY",
     "Una cartella ha il nome di un file da installare. Rinominare o spostare la cartella, quindi riprovare."},
    {"IDS_ERROR_REASON_FILEINWAY",
     "Un file ha il nome di una cartella da installare. Rinominare o spostare il file, quindi riprovare."},
    {"IDS_ERROR_REASON_NAMETOOLONG",
     "Un nome è troppo lungo per questo file system. Scegliere una cartella con un percorso più breve o su un altro disco, quindi riprovare."},
    {"IDS_ERROR_REASON_IOERROR",
     "Il disco ha segnalato un errore. Controllare il disco o scegliere una cartella su un altro disco, quindi riprovare."},
    {"IDS_ERROR_REASON_FOREIGNLINK",
     "Un collegamento simbolico in questa posizione appartiene a un altro utente e non viene seguito. Chiedere a quell'utente di rimuoverlo o scegliere un'altra cartella, quindi riprovare."},
    {"IDS_WIZARD_CLOSE",
     "Chiudi"},
    {"IDS_PROGRESS_COUNT",
     "File {1} di {2}"},
    {"IDS_SUMMARY_READY",
     "L'installazione è pronta per iniziare. Finora non è stato modificato nulla."},
    {"IDS_SUMMARY_WRITE",
     "File da scrivere: {1} ({2})"},
    {"IDS_SUMMARY_REPLACE",
     "Di cui sostituiscono copie precedenti: {1} (le copie precedenti vengono conservate fino al termine dell'installazione)"},
    {"IDS_COUNT_KEPT",
     "File mantenuti perché la copia installata è più recente: {1}"},
    {"IDS_COUNT_UNCHANGED",
     "File già aggiornati: {1}"},
    {"IDS_SUMMARY_SPACE",
     "Spazio necessario: {1}, disponibile: {2}"},
    {"IDS_RESULT_WRITTEN",
     "File scritti: {1}"},
    {"IDS_RESULT_REPLACED",
     "Copie precedenti sostituite: {1}"},
    {"IDS_SIZE_KB",
     "{1} KB"},
    {"IDS_SIZE_MB",
     "{1} MB"},
    {"IDS_SIZE_GB",
     "{1} GB"},
    {"IDS_DECIMAL_POINT",
     ","},
    {"IDS_OPEN_FOLDER",
     "Apri cartella"},
    {"IDS_CONFIG_NOTRECORDED",
     "I modelli sono stati installati, ma non è stato possibile aggiornare la configurazione del programma di avvio, che potrebbe non trovarli."},
};

}  // namespace

// std::size takes the element count from the array type at compile time, 72 for the rows above, so
// adding or removing a row needs no change here. It needs the real array: a plain pointer to the
// first row would not compile. The table has no closing sentinel row, so the count marks its end,
// and valid indexes run from 0 to 71. A const object at namespace scope has internal linkage
// unless an earlier declaration says extern, so other files can link to this one only if such a
// declaration is seen before this line.
const LanguageTexts kItalianTexts = {kEntries, std::size(kEntries)};
