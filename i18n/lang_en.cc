// English texts of the message catalog; the "ar" language shows them too.

#include <iterator>

#include "i18n/language_tables.h"

namespace {

// Rows of message id and English text. Markers such as {1} and {2} stand for values and must
// survive any rewording: with 3 and 12 filled in, IDS_PROGRESS_COUNT reads "File 3 of 12". The
// numbers carry meaning, since in IDS_SUMMARY_SPACE {1} is the space needed and {2} the space
// free. IDS_SUMMARY_REPLACE begins "Of them" and so makes sense only right after
// IDS_SUMMARY_WRITE, whose files it counts a part of. IDS_TITLE_INSTALLER and IDR_MAINFRAME hold
// the same words under two ids, so a new wording has to be entered in both rows.
const CatalogEntry kEntries[] = {
    {"IDS_WIZARD_BACK", "< Back"},
    {"IDS_WIZARD_NEXT", "Next >"},
    {"IDS_WIZARD_FINISH", "Finish"},
    {"IDS_WIZARD_CANCEL", "Cancel"},
    {"IDS_ACCEPT_CANCEL", "Do you really want to cancel installation?"},
    {"IDS_TITLE_INSTALLER", "Installing configuration"},
    {"IDS_PREPARECOPY", "Preparing to copy..."},
    {"IDS_INSTALL_ERROR", "Installation error"},
    {"IDS_ERROR_NOSOURCE", "Distribution kit file qrn5.pkz not found."},
    {"IDS_ERROR_NOTARGET",
     "Installation of templates to the current directory is not supported."},
    {"IDS_ERROR_NOSPACE",
     "Insufficient space available in the directory Temp."},
    {"IDS_CHOOSEDIR_FOLDER", "&Folder:"},
    {"IDS_CHOOSEDIR_TITLE", "Choose Directory"},
    {"IDR_MAINFRAME", "Installing configuration"},
    {"IDS_SETUP_EMPTYTARGET", "Specify correct path to template directory."},
    {"IDS_INSTALL_FINISH", "Copying complete..."},
    {"IDS_ERROR_DAMAGEDSOURCE",
     "Distribution kit file qrn5.pkz corrupted or not designed for this "
     "installation program."},
    {"IDS_DEFPRODUCT", "<Product>"},
    {"IDS_DEFPROVIDER", "<Vendor>"},
    {"IDS_SUCCESS_FINISH", "Configuration installed successfully."},
    {"IDS_SUCCESS_OPENDESCR", "Open description of distribution package"},
    {"IDS_PROGRESS_START", "Files being copied..."},
    {"IDS_ERROR_FINISH",
     "An error occurred during the installation process. Installation "
     "canceled. Template directory has not been changed."},
    {"IDS_CANCEL_FINISH",
     "Installation canceled. Template directory has not been changed."},
    {"IDS_BROWSE_SELDIR", "Directory selected:"},
    {"IDS_BROWSE_OK", "Select"},
    {"IDS_BROWSE_CANCEL", "Cancel"},
    {"IDS_WELCOME_TITLE", "Welcome to the product installation program"},
    {"IDS_SETUP_EXISTEDTARGET",
     "The installation directory contains files that may be changed during the "
     "installation process. Do you want to continue?"},
    {"IDS_DESTINATION_PROMPT",
     "Specify path to template directory. The installation program will "
     "install templates and configuration files to the specified directory."},
    {"IDS_TEMPLATE_CATALOG", "Template directory:"},
    {"IDS_MSGBOX_YES", "Yes"},
    {"IDS_MSGBOX_NO", "No"},
    {"IDS_MSGBOX_OK", "OK"},
    {"IDS_ERROR_REASON_NOSPACE", "There is not enough free space on the disk."},
    {"IDS_ERROR_REASON_ACCESS", "Permission denied."},
    {"IDS_ERROR_REASON_READONLY", "The file system is read-only."},
    {"IDS_ERROR_REASON_DAMAGED", "The distribution kit data is damaged."},
    {"IDS_ERROR_REASON_BADNAME", "The file name is not allowed."},
    {"IDS_ERROR_REASON_OTHER", "The file could not be written."},
    {"IDS_TARGET_NOTDIR", "This path is not a folder."},
    {"IDS_TARGET_NOTWRITABLE", "You may not create files in this folder."},
    {"IDS_TARGET_READONLY", "This folder is on a read-only file system."},
    {"IDS_TARGET_NOSPACE", "There is not enough free space for the templates on this disk."},
    {"IDS_TARGET_OTHERUSER", "This folder belongs to another user. Run the installation as that user."},
    {"IDS_TARGET_UNUSABLE", "This folder cannot be used."},
    {"IDS_ERROR_NOTOOLKIT",
     "This installer needs GTK+ 2 to show its window, and GTK+ 2 is not "
     "installed. Install the package that provides it: libgtk2.0-0 on "
     "Debian and Ubuntu, gtk2 on Fedora and openSUSE. A silent "
     "installation (-S) needs no window."},
    {"IDS_ERROR_NOX11",
     "This installer's window needs an X11 display, and there is "
     "none. On a Wayland desktop, XWayland provides it: install "
     "XWayland or turn it on in the desktop's settings. A silent "
     "installation (-S) needs no window."},
    {"IDS_PROGRESS_WAITING", "Waiting for another installation into this folder to finish..."},
    {"IDS_WELCOME_TEXT",
     "{1} {2} ({3})."},
    {"IDS_PERCENT",
     "{1}%"},
    {"IDS_ERROR_REASON_DIRINWAY",
     "A folder has the name of a file to be installed. Rename or move the folder, then try again."},
    {"IDS_ERROR_REASON_FILEINWAY",
     "A file has the name of a folder to be installed. Rename or move the file, then try again."},
    {"IDS_WIZARD_CLOSE",
     "Close"},
    {"IDS_PROGRESS_COUNT",
     "File {1} of {2}"},
    {"IDS_SUMMARY_READY",
     "The installation is ready to start. Nothing has been changed yet."},
    {"IDS_SUMMARY_WRITE",
     "Files to write: {1} ({2})"},
    {"IDS_SUMMARY_REPLACE",
     "Of them replacing older copies: {1} (the older copies are kept until the installation is complete)"},
    {"IDS_COUNT_KEPT",
     "Files kept because the installed copy is newer: {1}"},
    {"IDS_COUNT_UNCHANGED",
     "Files already up to date: {1}"},
    {"IDS_SUMMARY_SPACE",
     "Space needed: {1}, free: {2}"},
    {"IDS_RESULT_WRITTEN",
     "Files written: {1}"},
    {"IDS_RESULT_REPLACED",
     "Older copies replaced: {1}"},
    {"IDS_SIZE_KB",
     "{1} KB"},
    {"IDS_SIZE_MB",
     "{1} MB"},
    {"IDS_SIZE_GB",
     "{1} GB"},
    {"IDS_DECIMAL_POINT",
     "."},
    {"IDS_OPEN_FOLDER",
     "Open folder"},
    {"IDS_CONFIG_NOTRECORDED",
     "The templates were installed, but the launcher configuration could not be updated: the launcher may not find them."},
};

}  // namespace

// The anonymous namespace gives kEntries internal linkage, which lets the other language files use
// the same array name without a clash at link time; this object is what the rest of the program
// can refer to instead. A const object at namespace scope is itself local to its file unless an
// extern declaration comes before it, so the include of language_tables.h matters for more than
// the types. The table has no closing marker row. The count is the one sign of where it ends, and
// a loop has to stop at it: with the present 69 rows, the last valid index is 68.
const LanguageTexts kEnglishTexts = {kEntries, std::size(kEntries)};
