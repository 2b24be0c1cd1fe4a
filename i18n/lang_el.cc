// Greek texts of the message catalog.

#include <iterator>

#include "i18n/language_tables.h"

namespace {

// Each row pairs a message id with its Greek text. The ids are plain strings, so the compiler does
// not notice a misspelled one, and the rows are not in alphabetical order, so a search cannot
// assume sorted ids. The semicolons that end IDS_ACCEPT_CANCEL and IDS_SETUP_EXISTEDTARGET are
// Greek question marks and belong to the text. Long texts are split into adjacent literals that
// the compiler joins with nothing between them: the space after "για" in IDS_ERROR_DAMAGEDSOURCE
// keeps it apart from "αυτό". None of these rows has a numbered marker such as {1}, so the texts
// read as they stand.
const CatalogEntry kEntries[] = {
    {"IDS_WIZARD_BACK", "< Πίσω"},
    {"IDS_WIZARD_NEXT", "Επόμενο >"},
    {"IDS_WIZARD_FINISH", "Τέλος"},
    {"IDS_WIZARD_CANCEL", "Άκυρο"},
    {"IDS_ACCEPT_CANCEL", "Θέλετε σίγουρα να ακυρώσετε την εγκατάσταση;"},
    {"IDS_TITLE_INSTALLER", "Εγκατάσταση διαμόρφωσης"},
    {"IDS_PREPARECOPY", "Προετοιμασία αντιγραφής..."},
    {"IDS_INSTALL_ERROR", "Σφάλμα εγκατάστασης"},
    {"IDS_ERROR_NOSOURCE", "Το αρχείο διανομής qrn5.pkz δεν βρέθηκε."},
    {"IDS_ERROR_NOTARGET",
     "Η εγκατάσταση προτύπων στον τρέχοντα κατάλογο δεν υποστηρίζεται."},
    {"IDS_ERROR_NOSPACE", "Ο διαθέσιμος χώρος στον κατάλογο Temp δεν επαρκεί."},
    {"IDS_CHOOSEDIR_FOLDER", "&Φάκελος:"},
    {"IDS_CHOOSEDIR_TITLE", "Επιλογή καταλόγου"},
    {"IDR_MAINFRAME", "Εγκατάσταση διαμόρφωσης"},
    {"IDS_SETUP_EMPTYTARGET",
     "Καθορίστε μια σωστή διαδρομή για τον κατάλογο προτύπων."},
    {"IDS_INSTALL_FINISH", "Η αντιγραφή ολοκληρώθηκε..."},
    {"IDS_ERROR_DAMAGEDSOURCE",
     "Το αρχείο διανομής qrn5.pkz είναι κατεστραμμένο ή δεν προορίζεται για "
     "αυτό το πρόγραμμα εγκατάστασης."},
    {"IDS_DEFPRODUCT", "<Προϊόν>"},
    {"IDS_DEFPROVIDER", "<Προμηθευτής>"},
    {"IDS_SUCCESS_FINISH", "Η διαμόρφωση εγκαταστάθηκε με επιτυχία."},
    {"IDS_SUCCESS_OPENDESCR", "Άνοιγμα της περιγραφής του πακέτου διανομής"},
    {"IDS_PROGRESS_START", "Αντιγραφή αρχείων σε εξέλιξη..."},
    {"IDS_ERROR_FINISH",
     "Παρουσιάστηκε σφάλμα κατά τη διαδικασία εγκατάστασης. Η εγκατάσταση "
     "ακυρώθηκε. Ο κατάλογος προτύπων δεν άλλαξε."},
    {"IDS_CANCEL_FINISH",
     "Η εγκατάσταση ακυρώθηκε. Ο κατάλογος προτύπων δεν άλλαξε."},
    {"IDS_BROWSE_SELDIR", "Επιλεγμένος κατάλογος:"},
    {"IDS_BROWSE_OK", "Επιλογή"},
    {"IDS_BROWSE_CANCEL", "Άκυρο"},
    {"IDS_WELCOME_TITLE",
     "Καλώς ορίσατε στο πρόγραμμα εγκατάστασης του προϊόντος"},
    {"IDS_SETUP_EXISTEDTARGET",
     "Ο κατάλογος εγκατάστασης περιέχει αρχεία που ενδέχεται να αλλάξουν κατά "
     "τη διαδικασία εγκατάστασης. Θέλετε να συνεχίσετε;"},
    {"IDS_DESTINATION_PROMPT",
     "Καθορίστε τη διαδρομή του καταλόγου προτύπων. Το πρόγραμμα εγκατάστασης "
     "θα εγκαταστήσει τα πρότυπα και τα αρχεία διαμόρφωσης στον καθορισμένο "
     "κατάλογο."},
    {"IDS_TEMPLATE_CATALOG", "Κατάλογος προτύπων:"},
    {"IDS_MSGBOX_YES", "Ναι"},
    {"IDS_MSGBOX_NO", "Όχι"},
    {"IDS_MSGBOX_OK", "Εντάξει"},
    {"IDS_ERROR_REASON_NOSPACE", "Δεν υπάρχει αρκετός ελεύθερος χώρος στον δίσκο."},
    {"IDS_ERROR_REASON_ACCESS", "Δεν επιτρέπεται η πρόσβαση."},
    {"IDS_ERROR_REASON_READONLY", "Το σύστημα αρχείων είναι μόνο για ανάγνωση."},
    {"IDS_ERROR_REASON_DAMAGED", "Τα δεδομένα του πακέτου διανομής είναι κατεστραμμένα."},
    {"IDS_ERROR_REASON_BADNAME", "Το όνομα αρχείου δεν επιτρέπεται."},
    {"IDS_ERROR_REASON_OTHER", "Δεν ήταν δυνατή η εγγραφή του αρχείου."},
    {"IDS_TARGET_NOTDIR", "Αυτή η διαδρομή δεν είναι φάκελος."},
    {"IDS_TARGET_NOTWRITABLE", "Δεν επιτρέπεται να δημιουργήσετε αρχεία σε αυτόν τον φάκελο."},
    {"IDS_TARGET_READONLY", "Αυτός ο φάκελος βρίσκεται σε σύστημα αρχείων μόνο για ανάγνωση."},
    {"IDS_TARGET_NOSPACE", "Δεν υπάρχει αρκετός ελεύθερος χώρος στον δίσκο για τα πρότυπα."},
    {"IDS_TARGET_OTHERUSER", "Αυτός ο φάκελος ανήκει σε άλλον χρήστη. Εκτελέστε την εγκατάσταση ως αυτός ο χρήστης."},
    {"IDS_TARGET_UNUSABLE", "Αυτός ο φάκελος δεν μπορεί να χρησιμοποιηθεί."},
};

}  // namespace

// Makes the private table above reachable under a name of its own. The array loses its length once
// it is handed on as a pointer, so the row count goes with it. std::size takes that count from the
// array type at compile time, and a new row is counted without a second edit. With the present 46
// rows, the valid indexes run from 0 (IDS_WIZARD_BACK) to 45 (IDS_TARGET_UNUSABLE).
const LanguageTexts kGreekTexts = {kEntries, std::size(kEntries)};
