#ifndef I18N_CATALOG_KEYS_H_
#define I18N_CATALOG_KEYS_H_

#include <stddef.h>

// A key of the message catalog. Code names a text only through the constants
// below, so a mistyped key fails to compile instead of showing an empty text.
class CatalogKey {
 public:
  explicit constexpr CatalogKey(const char* key) : name(key) {}
  // The key as the language tables spell it; never null.
  constexpr const char* Name() const { return name; }

 private:
  const char* name;
};

inline constexpr CatalogKey IDS_WIZARD_BACK{"IDS_WIZARD_BACK"};
inline constexpr CatalogKey IDS_WIZARD_NEXT{"IDS_WIZARD_NEXT"};
inline constexpr CatalogKey IDS_WIZARD_FINISH{"IDS_WIZARD_FINISH"};
inline constexpr CatalogKey IDS_WIZARD_CANCEL{"IDS_WIZARD_CANCEL"};
inline constexpr CatalogKey IDS_ACCEPT_CANCEL{"IDS_ACCEPT_CANCEL"};
inline constexpr CatalogKey IDS_TITLE_INSTALLER{"IDS_TITLE_INSTALLER"};
inline constexpr CatalogKey IDS_PREPARECOPY{"IDS_PREPARECOPY"};
inline constexpr CatalogKey IDS_INSTALL_ERROR{"IDS_INSTALL_ERROR"};
inline constexpr CatalogKey IDS_ERROR_NOSOURCE{"IDS_ERROR_NOSOURCE"};
inline constexpr CatalogKey IDS_ERROR_NOTARGET{"IDS_ERROR_NOTARGET"};
inline constexpr CatalogKey IDS_ERROR_NOSPACE{"IDS_ERROR_NOSPACE"};
inline constexpr CatalogKey IDS_CHOOSEDIR_FOLDER{"IDS_CHOOSEDIR_FOLDER"};
inline constexpr CatalogKey IDS_CHOOSEDIR_TITLE{"IDS_CHOOSEDIR_TITLE"};
inline constexpr CatalogKey IDR_MAINFRAME{"IDR_MAINFRAME"};
inline constexpr CatalogKey IDS_SETUP_EMPTYTARGET{"IDS_SETUP_EMPTYTARGET"};
inline constexpr CatalogKey IDS_INSTALL_FINISH{"IDS_INSTALL_FINISH"};
inline constexpr CatalogKey IDS_ERROR_DAMAGEDSOURCE{"IDS_ERROR_DAMAGEDSOURCE"};
inline constexpr CatalogKey IDS_DEFPRODUCT{"IDS_DEFPRODUCT"};
inline constexpr CatalogKey IDS_DEFPROVIDER{"IDS_DEFPROVIDER"};
inline constexpr CatalogKey IDS_SUCCESS_FINISH{"IDS_SUCCESS_FINISH"};
inline constexpr CatalogKey IDS_SUCCESS_OPENDESCR{"IDS_SUCCESS_OPENDESCR"};
inline constexpr CatalogKey IDS_PROGRESS_START{"IDS_PROGRESS_START"};
inline constexpr CatalogKey IDS_ERROR_FINISH{"IDS_ERROR_FINISH"};
inline constexpr CatalogKey IDS_CANCEL_FINISH{"IDS_CANCEL_FINISH"};
inline constexpr CatalogKey IDS_BROWSE_SELDIR{"IDS_BROWSE_SELDIR"};
inline constexpr CatalogKey IDS_BROWSE_OK{"IDS_BROWSE_OK"};
inline constexpr CatalogKey IDS_BROWSE_CANCEL{"IDS_BROWSE_CANCEL"};
inline constexpr CatalogKey IDS_WELCOME_TITLE{"IDS_WELCOME_TITLE"};
inline constexpr CatalogKey IDS_SETUP_EXISTEDTARGET{"IDS_SETUP_EXISTEDTARGET"};
inline constexpr CatalogKey IDS_DESTINATION_PROMPT{"IDS_DESTINATION_PROMPT"};
inline constexpr CatalogKey IDS_TEMPLATE_CATALOG{"IDS_TEMPLATE_CATALOG"};
// The buttons of the message boxes, for languages the toolkit cannot label
// them in.
inline constexpr CatalogKey IDS_MSGBOX_YES{"IDS_MSGBOX_YES"};
inline constexpr CatalogKey IDS_MSGBOX_NO{"IDS_MSGBOX_NO"};
inline constexpr CatalogKey IDS_MSGBOX_OK{"IDS_MSGBOX_OK"};
// Why an installation failed, shown under the path that failed.
inline constexpr CatalogKey IDS_ERROR_REASON_NOSPACE{"IDS_ERROR_REASON_NOSPACE"};
inline constexpr CatalogKey IDS_ERROR_REASON_ACCESS{"IDS_ERROR_REASON_ACCESS"};
inline constexpr CatalogKey IDS_ERROR_REASON_READONLY{
    "IDS_ERROR_REASON_READONLY"};
inline constexpr CatalogKey IDS_ERROR_REASON_DAMAGED{"IDS_ERROR_REASON_DAMAGED"};
inline constexpr CatalogKey IDS_ERROR_REASON_BADNAME{"IDS_ERROR_REASON_BADNAME"};
inline constexpr CatalogKey IDS_ERROR_REASON_OTHER{"IDS_ERROR_REASON_OTHER"};
// Why a directory cannot be the template directory (TargetProblemKey).
inline constexpr CatalogKey IDS_TARGET_NOTDIR{"IDS_TARGET_NOTDIR"};
inline constexpr CatalogKey IDS_TARGET_NOTWRITABLE{"IDS_TARGET_NOTWRITABLE"};
inline constexpr CatalogKey IDS_TARGET_READONLY{"IDS_TARGET_READONLY"};
inline constexpr CatalogKey IDS_TARGET_NOSPACE{"IDS_TARGET_NOSPACE"};
inline constexpr CatalogKey IDS_TARGET_OTHERUSER{"IDS_TARGET_OTHERUSER"};
inline constexpr CatalogKey IDS_TARGET_UNUSABLE{"IDS_TARGET_UNUSABLE"};
// The window cannot be shown because its toolkit is missing.
inline constexpr CatalogKey IDS_ERROR_NOTOOLKIT{"IDS_ERROR_NOTOOLKIT"};
// The window cannot be shown because the session offers no X11 display
// (a Wayland desktop without XWayland).
inline constexpr CatalogKey IDS_ERROR_NOX11{"IDS_ERROR_NOX11"};
// The progress page while another installation into the same folder runs.
inline constexpr CatalogKey IDS_PROGRESS_WAITING{"IDS_PROGRESS_WAITING"};
// The templates are installed, but the launcher configuration could not be
// written.
inline constexpr CatalogKey IDS_CONFIG_NOTRECORDED{"IDS_CONFIG_NOTRECORDED"};
// Patterns: "{1}" to "{9}" stand for the parts that code fills in
// (MessageCatalog::Format), so each language orders and punctuates them.
// The welcome sentence: IDS_WELCOME_TITLE, the product, the vendor.
inline constexpr CatalogKey IDS_WELCOME_TEXT{"IDS_WELCOME_TEXT"};
// A percentage: the number.
inline constexpr CatalogKey IDS_PERCENT{"IDS_PERCENT"};
// Why an installation failed: something else stands where the kit puts a
// file (a folder) or a folder (a file), with what to do about it.
inline constexpr CatalogKey IDS_ERROR_REASON_DIRINWAY{
    "IDS_ERROR_REASON_DIRINWAY"};
inline constexpr CatalogKey IDS_ERROR_REASON_FILEINWAY{
    "IDS_ERROR_REASON_FILEINWAY"};
// Why an installation failed, with what to do about it: a name longer than
// the file system takes, an error the device reported, a symbolic link of
// another user that is not followed.
inline constexpr CatalogKey IDS_ERROR_REASON_NAMETOOLONG{
    "IDS_ERROR_REASON_NAMETOOLONG"};
inline constexpr CatalogKey IDS_ERROR_REASON_IOERROR{
    "IDS_ERROR_REASON_IOERROR"};
inline constexpr CatalogKey IDS_ERROR_REASON_FOREIGNLINK{
    "IDS_ERROR_REASON_FOREIGNLINK"};
// The last button after a cancelled or failed installation.
inline constexpr CatalogKey IDS_WIZARD_CLOSE{"IDS_WIZARD_CLOSE"};
// Under the progress bar: the file's number, the number of files.
inline constexpr CatalogKey IDS_PROGRESS_COUNT{"IDS_PROGRESS_COUNT"};
// The page before copying: what the installation will do.
inline constexpr CatalogKey IDS_SUMMARY_READY{"IDS_SUMMARY_READY"};
// Files to write and their size.
inline constexpr CatalogKey IDS_SUMMARY_WRITE{"IDS_SUMMARY_WRITE"};
// Of the files to write, those that replace a file.
inline constexpr CatalogKey IDS_SUMMARY_REPLACE{"IDS_SUMMARY_REPLACE"};
// Files left alone, on the page before copying and on the last page.
inline constexpr CatalogKey IDS_COUNT_KEPT{"IDS_COUNT_KEPT"};
inline constexpr CatalogKey IDS_COUNT_UNCHANGED{"IDS_COUNT_UNCHANGED"};
// The space the files need, the space that is free.
inline constexpr CatalogKey IDS_SUMMARY_SPACE{"IDS_SUMMARY_SPACE"};
// The last page after a successful installation.
inline constexpr CatalogKey IDS_RESULT_WRITTEN{"IDS_RESULT_WRITTEN"};
inline constexpr CatalogKey IDS_RESULT_REPLACED{"IDS_RESULT_REPLACED"};
// A size: the number of units, with IDS_DECIMAL_POINT between its whole
// and its tenths.
inline constexpr CatalogKey IDS_SIZE_KB{"IDS_SIZE_KB"};
inline constexpr CatalogKey IDS_SIZE_MB{"IDS_SIZE_MB"};
inline constexpr CatalogKey IDS_SIZE_GB{"IDS_SIZE_GB"};
inline constexpr CatalogKey IDS_DECIMAL_POINT{"IDS_DECIMAL_POINT"};
// The button of the last page that shows the template directory in the
// desktop's file manager.
inline constexpr CatalogKey IDS_OPEN_FOLDER{"IDS_OPEN_FOLDER"};

// Every key above; each language table holds a text for each of them.
inline constexpr CatalogKey kAllCatalogKeys[] = {
    IDS_WIZARD_BACK,      IDS_WIZARD_NEXT,         IDS_WIZARD_FINISH,
    IDS_WIZARD_CANCEL,    IDS_ACCEPT_CANCEL,       IDS_TITLE_INSTALLER,
    IDS_PREPARECOPY,      IDS_INSTALL_ERROR,       IDS_ERROR_NOSOURCE,
    IDS_ERROR_NOTARGET,   IDS_ERROR_NOSPACE,       IDS_CHOOSEDIR_FOLDER,
    IDS_CHOOSEDIR_TITLE,  IDR_MAINFRAME,           IDS_SETUP_EMPTYTARGET,
    IDS_INSTALL_FINISH,   IDS_ERROR_DAMAGEDSOURCE, IDS_DEFPRODUCT,
    IDS_DEFPROVIDER,      IDS_SUCCESS_FINISH,      IDS_SUCCESS_OPENDESCR,
    IDS_PROGRESS_START,   IDS_ERROR_FINISH,        IDS_CANCEL_FINISH,
    IDS_BROWSE_SELDIR,    IDS_BROWSE_OK,           IDS_BROWSE_CANCEL,
    IDS_WELCOME_TITLE,    IDS_SETUP_EXISTEDTARGET, IDS_DESTINATION_PROMPT,
    IDS_TEMPLATE_CATALOG, IDS_MSGBOX_YES,          IDS_MSGBOX_NO,
    IDS_MSGBOX_OK,        IDS_ERROR_REASON_NOSPACE, IDS_ERROR_REASON_ACCESS,
    IDS_ERROR_REASON_READONLY, IDS_ERROR_REASON_DAMAGED,
    IDS_ERROR_REASON_BADNAME, IDS_ERROR_REASON_OTHER,
    IDS_TARGET_NOTDIR,    IDS_TARGET_NOTWRITABLE,  IDS_TARGET_READONLY,
    IDS_TARGET_NOSPACE,   IDS_TARGET_OTHERUSER,    IDS_TARGET_UNUSABLE,
    IDS_ERROR_NOTOOLKIT,  IDS_ERROR_NOX11,
    IDS_PROGRESS_WAITING, IDS_WELCOME_TEXT,    IDS_PERCENT,
    IDS_ERROR_REASON_DIRINWAY, IDS_ERROR_REASON_FILEINWAY,
    IDS_WIZARD_CLOSE,     IDS_PROGRESS_COUNT,      IDS_SUMMARY_READY,
    IDS_SUMMARY_WRITE,    IDS_SUMMARY_REPLACE,     IDS_COUNT_KEPT,
    IDS_COUNT_UNCHANGED,  IDS_SUMMARY_SPACE,       IDS_RESULT_WRITTEN,
    IDS_RESULT_REPLACED,  IDS_SIZE_KB,             IDS_SIZE_MB,
    IDS_SIZE_GB,          IDS_DECIMAL_POINT,       IDS_OPEN_FOLDER,
    IDS_CONFIG_NOTRECORDED, IDS_ERROR_REASON_NAMETOOLONG,
    IDS_ERROR_REASON_IOERROR, IDS_ERROR_REASON_FOREIGNLINK,
};
inline constexpr size_t kCatalogKeyCount =
    sizeof(kAllCatalogKeys) / sizeof(kAllCatalogKeys[0]);

#endif  // I18N_CATALOG_KEYS_H_
