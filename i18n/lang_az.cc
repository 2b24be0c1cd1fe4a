// Azerbaijani texts of the message catalog.

#include <iterator>

#include "i18n/language_tables.h"

namespace {

// Pairs catalog keys with their Azerbaijani wording and hands the pairs over, with their number,
// as kAzerbaijaniTexts. The rest of the program asks for a text by CatalogKey, whose Name() is the
// string that the first member of an entry has to spell. Some texts are finished sentences or
// button labels; others are patterns in which "{1}" to "{9}" mark the places that
// MessageCatalog::Format fills. Patterns build on each other: a number written with
// IDS_DECIMAL_POINT goes into a size pattern, and that size goes into a summary line.
const CatalogEntry kEntries[] = {
    {"IDS_WIZARD_BACK", "< Geri"},
    {"IDS_WIZARD_NEXT", "İrəli >"},
    {"IDS_WIZARD_FINISH", "Bitir"},
    {"IDS_WIZARD_CANCEL", "Ləğv et"},
    {"IDS_ACCEPT_CANCEL", "Quraşdırmanı həqiqətən ləğv etmək istəyirsiniz?"},
    {"IDS_TITLE_INSTALLER", "Konfiqurasiyanın quraşdırılması"},
    {"IDS_PREPARECOPY", "Köçürməyə hazırlıq..."},
    {"IDS_INSTALL_ERROR", "Quraşdırma xətası"},
    {"IDS_ERROR_NOSOURCE", "Paylama faylı qrn5.pkz tapılmadı."},
    {"IDS_ERROR_NOTARGET",
     "Şablonların cari qovluğa quraşdırılması dəstəklənmir."},
    {"IDS_ERROR_NOSPACE", "Temp qovluğunda kifayət qədər boş yer yoxdur."},
    {"IDS_CHOOSEDIR_FOLDER", "&Qovluq:"},
    {"IDS_CHOOSEDIR_TITLE", "Qovluğu seçin"},
    {"IDR_MAINFRAME", "Konfiqurasiyanın quraşdırılması"},
    {"IDS_SETUP_EMPTYTARGET", "Şablon qovluğuna düzgün yolu göstərin."},
    {"IDS_INSTALL_FINISH", "Köçürmə başa çatdı."},
    {"IDS_ERROR_DAMAGEDSOURCE",
     "Paylama faylı qrn5.pkz zədələnib və ya bu quraşdırma proqramı üçün "
     "nəzərdə tutulmayıb."},
    {"IDS_DEFPRODUCT", "<Məhsul>"},
    {"IDS_DEFPROVIDER", "<Təchizatçı>"},
    {"IDS_SUCCESS_FINISH", "Konfiqurasiya uğurla quraşdırıldı."},
    {"IDS_SUCCESS_OPENDESCR", "Paylama paketinin təsvirini aç"},
    {"IDS_PROGRESS_START", "Fayllar köçürülür..."},
    {"IDS_ERROR_FINISH",
     "Quraşdırma zamanı xəta baş verdi. Quraşdırma ləğv edildi. Şablon qovluğu "
     "dəyişdirilmədi."},
    {"IDS_CANCEL_FINISH",
     "Quraşdırma ləğv edildi. Şablon qovluğu dəyişdirilmədi."},
    {"IDS_BROWSE_SELDIR", "Seçilmiş qovluq:"},
    {"IDS_BROWSE_OK", "Seç"},
    {"IDS_BROWSE_CANCEL", "Ləğv et"},
    {"IDS_WELCOME_TITLE", "Məhsulun quraşdırma proqramına xoş gəlmisiniz:"},
    {"IDS_SETUP_EXISTEDTARGET",
     "Quraşdırma qovluğunda quraşdırma zamanı dəyişdirilə bilən fayllar var. "
     "Davam etmək istəyirsiniz?"},
    {"IDS_DESTINATION_PROMPT",
     "Şablon qovluğuna yolu göstərin. Quraşdırma proqramı şablonları və "
     "konfiqurasiya fayllarını göstərilən qovluğa quraşdıracaq."},
    {"IDS_TEMPLATE_CATALOG", "Şablon qovluğu:"},
    {"IDS_MSGBOX_YES", "Bəli"},
    {"IDS_MSGBOX_NO", "Xeyr"},
    {"IDS_MSGBOX_OK", "OK"},
    {"IDS_ERROR_REASON_NOSPACE", "Diskdə kifayət qədər boş yer yoxdur. Yer boşaldın və ya başqa diskdə qovluq seçin, sonra yenidən cəhd edin."},
    {"IDS_ERROR_REASON_ACCESS", "Ora yazmağa icazəniz yoxdur. Öz qovluğunuzu seçin və ya sahibindən yazma icazəsi istəyin, sonra yenidən cəhd edin."},
    {"IDS_ERROR_REASON_READONLY", "Fayl sistemi yalnız oxumaq üçündür. Yazıla bilən diskdə qovluq seçin, sonra yenidən cəhd edin."},
    {"IDS_ERROR_REASON_DAMAGED", "Paylama dəstinin məlumatları zədələnib."},
    {"IDS_ERROR_REASON_BADNAME", "Fayl adına icazə verilmir."},
    {"IDS_ERROR_REASON_OTHER", "Faylı yazmaq mümkün olmadı."},
    {"IDS_TARGET_NOTDIR", "Bu yol qovluq deyil."},
    {"IDS_TARGET_NOTWRITABLE", "Bu qovluqda fayl yaratmağa icazəniz yoxdur."},
    {"IDS_TARGET_READONLY", "Bu qovluq yalnız oxumaq üçün olan fayl sistemindədir."},
    {"IDS_TARGET_NOSPACE", "Bu diskdə şablonlar üçün kifayət qədər boş yer yoxdur."},
    {"IDS_TARGET_OTHERUSER", "Bu qovluq başqa istifadəçiyə məxsusdur. Quraşdırmanı həmin istifadəçi adından işə salın."},
    {"IDS_TARGET_UNUSABLE", "Bu qovluqdan istifadə etmək mümkün deyil."},
    {"IDS_ERROR_NOTOOLKIT",
     "Bu quraşdırma proqramının pəncərəsini göstərmək üçün "
     "GTK+ 2 lazımdır, lakin GTK+ 2 quraşdırılmayıb. Onu təmin "
     "edən paketi quraşdırın: Debian və Ubuntu-da libgtk2.0-0, Fedora "
     "və openSUSE-də gtk2. Səssiz quraşdırma (-S) üçün pəncərə "
     "lazım deyil."},
    {"IDS_ERROR_NOX11",
     "Bu quraşdırma proqramının pəncərəsi üçün X11 ekranı "
     "lazımdır, lakin heç biri yoxdur. Wayland masaüstündə onu "
     "XWayland təmin edir: XWayland-i quraşdırın və ya "
     "masaüstünün ayarlarında onu işə salın. Səssiz "
     "quraşdırma (-S) üçün pəncərə lazım deyil."},
    {"IDS_PROGRESS_WAITING", "Bu qovluğa başqa quraşdırmanın bitməsi gözlənilir..."},
    {"IDS_WELCOME_TEXT",
     "{1} {2} ({3})."},
    {"IDS_PERCENT",
     "{1}%"},
    {"IDS_ERROR_REASON_DIRINWAY",
     "Qovluqlardan birinin adı quraşdırılacaq faylın adı ilə eynidir. Qovluğun adını dəyişin və ya onu köçürün, sonra yenidən cəhd edin."},
    {"IDS_ERROR_REASON_FILEINWAY",
     "Fayllardan birinin adı quraşdırılacaq qovluğun adı ilə eynidir. Faylın adını dəyişin və ya onu köçürün, sonra yenidən cəhd edin."},
    {"IDS_ERROR_REASON_NAMETOOLONG",
     "Ad bu fayl sistemi üçün çox uzundur. Yolu daha qısa olan və ya başqa diskdə olan qovluq seçin, sonra yenidən cəhd edin."},
    {"IDS_ERROR_REASON_IOERROR",
     "Disk xəta bildirdi. Diski yoxlayın və ya başqa diskdə qovluq seçin, sonra yenidən cəhd edin."},
    {"IDS_ERROR_REASON_FOREIGNLINK",
     "Oradakı simvolik keçid başqa istifadəçiyə məxsusdur və izlənilmir. Həmin istifadəçidən onu silməsini xahiş edin və ya başqa qovluq seçin, sonra yenidən cəhd edin."},
    {"IDS_WIZARD_CLOSE",
     "Bağla"},
    {"IDS_PROGRESS_COUNT",
     "Fayl {1} / {2}"},
    {"IDS_SUMMARY_READY",
     "Quraşdırma başlamağa hazırdır. Hələ heç nə dəyişdirilməyib."},
    {"IDS_SUMMARY_WRITE",
     "Yazılacaq fayllar: {1} ({2})"},
    {"IDS_SUMMARY_REPLACE",
     "Onlardan köhnə nüsxələri əvəz edənlər: {1} (köhnə nüsxələr quraşdırma başa çatana qədər saxlanılır)"},
    {"IDS_COUNT_KEPT",
     "Quraşdırılmış nüsxə daha yeni olduğu üçün saxlanılan fayllar: {1}"},
    {"IDS_COUNT_UNCHANGED",
     "Artıq aktual olan fayllar: {1}"},
    {"IDS_SUMMARY_SPACE",
     "Lazım olan yer: {1}, boş yer: {2}"},
    {"IDS_RESULT_WRITTEN",
     "Yazılmış fayllar: {1}"},
    {"IDS_RESULT_REPLACED",
     "Əvəz edilmiş köhnə nüsxələr: {1}"},
    {"IDS_SIZE_KB",
     "{1} KB"},
    {"IDS_SIZE_MB",
     "{1} MB"},
    {"IDS_SIZE_GB",
     "{1} GB"},
    {"IDS_DECIMAL_POINT",
     ","},
    {"IDS_OPEN_FOLDER",
     "Qovluğu aç"},
    {"IDS_CONFIG_NOTRECORDED",
     "Şablonlar quraşdırıldı, lakin başladıcının konfiqurasiyasını yeniləmək mümkün olmadı: başladıcı onları tapmaya bilər."},
};

}  // namespace

// std::size takes the count from the array type at compile time, so a new entry is counted without
// a number to update here. It accepts an array but not a bare pointer, so turning kEntries into a
// pointer would stop the build rather than yield a wrong count. The definition stands outside the
// unnamed namespace because a name inside it cannot be reached from another source file. A const
// object at namespace scope is also private to its source file by default, so it is an earlier
// extern declaration of the same name that makes it visible elsewhere.
const LanguageTexts kAzerbaijaniTexts = {kEntries, std::size(kEntries)};
