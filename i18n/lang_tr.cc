// Turkish texts of the message catalog.

#include <iterator>

#include "i18n/language_tables.h"

namespace {

// Gives the installer its Turkish texts, keyed by message id and exported as kTurkishTexts.
// Turkish writes the percent sign before the number, so IDS_PERCENT is "%{1}" and 40 reads "%40";
// code that appended its own sign after a number would get this wrong. Some names carry a case
// ending after an apostrophe, as in "GTK+ 2'ye" and "XWayland'i", and the ending follows the sound
// of the name, so replacing the name may mean changing the ending too. Words such as "İptal" start
// with a dotted capital İ, which case conversion that ignores the Turkish rules does not handle
// correctly.
const CatalogEntry kEntries[] = {
    {"IDS_WIZARD_BACK", "< Geri"},
    {"IDS_WIZARD_NEXT", "İleri >"},
    {"IDS_WIZARD_FINISH", "Son"},
    {"IDS_WIZARD_CANCEL", "İptal"},
    {"IDS_ACCEPT_CANCEL", "Kurulumu iptal etmek istediğinizden emin misiniz?"},
    {"IDS_TITLE_INSTALLER", "Yapılandırma kuruluyor"},
    {"IDS_PREPARECOPY", "Kopyalama için hazırlanıyor..."},
    {"IDS_INSTALL_ERROR", "Kurulum hatası"},
    {"IDS_ERROR_NOSOURCE", "Dağıtım paketi dosyası qrn5.pkz bulunamadı."},
    {"IDS_ERROR_NOTARGET",
     "Şablonların geçerli dizine yüklenmesi desteklenmiyor."},
    {"IDS_ERROR_NOSPACE", "Temp dizininde yeterli boş alan yok."},
    {"IDS_CHOOSEDIR_FOLDER", "&Klasör:"},
    {"IDS_CHOOSEDIR_TITLE", "Dizin seçin"},
    {"IDR_MAINFRAME", "Yapılandırma kuruluyor"},
    {"IDS_SETUP_EMPTYTARGET", "Şablon dizini için doğru bir yol belirtin."},
    {"IDS_INSTALL_FINISH", "Kopyalama tamamlandı."},
    {"IDS_ERROR_DAMAGEDSOURCE",
     "Dağıtım paketi dosyası qrn5.pkz bozuk veya bu kurulum programı için "
     "tasarlanmamış."},
    {"IDS_DEFPRODUCT", "<Ürün>"},
    {"IDS_DEFPROVIDER", "<Satıcı>"},
    {"IDS_SUCCESS_FINISH", "Yapılandırma başarıyla kuruldu."},
    {"IDS_SUCCESS_OPENDESCR", "Dağıtım paketinin açıklamasını aç"},
    {"IDS_PROGRESS_START", "Dosyalar kopyalanıyor..."},
    {"IDS_ERROR_FINISH",
     "Kurulum sırasında bir hata oluştu. Kurulum iptal edildi. Şablon dizini "
     "değiştirilmedi."},
    {"IDS_CANCEL_FINISH",
     "Kurulum iptal edildi. Şablon dizini değiştirilmedi."},
    {"IDS_BROWSE_SELDIR", "Seçilen dizin:"},
    {"IDS_BROWSE_OK", "Seç"},
    {"IDS_BROWSE_CANCEL", "İptal"},
    {"IDS_WELCOME_TITLE", "Ürün kurulum programına hoş geldiniz:"},
    {"IDS_SETUP_EXISTEDTARGET",
     "Kurulum dizini, kurulum sırasında değiştirilebilecek dosyalar içeriyor. "
     "Devam etmek istiyor musunuz?"},
    {"IDS_DESTINATION_PROMPT",
     "Şablon dizininin yolunu belirtin. Kurulum programı, şablonları ve "
     "yapılandırma dosyalarını belirtilen dizine kuracaktır."},
    {"IDS_TEMPLATE_CATALOG", "Şablon dizini:"},
    {"IDS_MSGBOX_YES", "Evet"},
    {"IDS_MSGBOX_NO", "Hayır"},
    {"IDS_MSGBOX_OK", "Tamam"},
    {"IDS_ERROR_REASON_NOSPACE", "Diskte yeterli boş alan yok."},
    {"IDS_ERROR_REASON_ACCESS", "Erişim reddedildi."},
    {"IDS_ERROR_REASON_READONLY", "Dosya sistemi salt okunur."},
    {"IDS_ERROR_REASON_DAMAGED", "Dağıtım paketinin verileri bozuk."},
    {"IDS_ERROR_REASON_BADNAME", "Dosya adına izin verilmiyor."},
    {"IDS_ERROR_REASON_OTHER", "Dosya yazılamadı."},
    {"IDS_TARGET_NOTDIR", "Bu yol bir klasör değil."},
    {"IDS_TARGET_NOTWRITABLE", "Bu klasörde dosya oluşturma izniniz yok."},
    {"IDS_TARGET_READONLY", "Bu klasör salt okunur bir dosya sisteminde."},
    {"IDS_TARGET_NOSPACE", "Bu diskte şablonlar için yeterli boş alan yok."},
    {"IDS_TARGET_OTHERUSER", "Bu klasör başka bir kullanıcıya ait. Kurulumu o kullanıcı olarak çalıştırın."},
    {"IDS_TARGET_UNUSABLE", "Bu klasör kullanılamaz."},
    {"IDS_ERROR_NOTOOLKIT",
     "Bu kurulum programı penceresini göstermek için GTK+ 2'ye ihtiyaç "
     "duyuyor, ancak GTK+ 2 kurulu değil. Onu sağlayan paketi kurun: Debian ve "
     "Ubuntu'da libgtk2.0-0, Fedora ve openSUSE'de gtk2. Sessiz kurulum "
     "(-S) pencere gerektirmez."},
    {"IDS_ERROR_NOX11",
     "Bu kurulum programının penceresi bir X11 ekranına ihtiyaç "
     "duyuyor, ancak hiçbiri yok. Wayland masaüstünde bunu XWayland "
     "sağlar: XWayland'i kurun veya masaüstünün ayarlarından "
     "açın. Sessiz kurulum (-S) pencere gerektirmez."},
    {"IDS_PROGRESS_WAITING", "Bu klasöre yapılan başka bir kurulumun bitmesi bekleniyor..."},
    {"IDS_WELCOME_TEXT",
     "{1} {2} ({3})."},
    {"IDS_PERCENT",
     "%{1}"},
    {"IDS_ERROR_REASON_DIRINWAY",
     "Bir klasör, kurulacak bir dosyayla aynı adı taşıyor. Klasörü yeniden adlandırın veya taşıyın, ardından yeniden deneyin."},
    {"IDS_ERROR_REASON_FILEINWAY",
     "Bir dosya, kurulacak bir klasörle aynı adı taşıyor. Dosyayı yeniden adlandırın veya taşıyın, ardından yeniden deneyin."},
    {"IDS_WIZARD_CLOSE",
     "Kapat"},
    {"IDS_PROGRESS_COUNT",
     "Dosya {1} / {2}"},
    {"IDS_SUMMARY_READY",
     "Kurulum başlamaya hazır. Henüz hiçbir şey değiştirilmedi."},
    {"IDS_SUMMARY_WRITE",
     "Yazılacak dosyalar: {1} ({2})"},
    {"IDS_SUMMARY_REPLACE",
     "Bunlardan eski kopyaların yerini alacaklar: {1} (eski kopyalar kurulum tamamlanana kadar saklanır)"},
    {"IDS_COUNT_KEPT",
     "Kurulu kopya daha yeni olduğu için korunan dosyalar: {1}"},
    {"IDS_COUNT_UNCHANGED",
     "Zaten güncel olan dosyalar: {1}"},
    {"IDS_SUMMARY_SPACE",
     "Gereken alan: {1}, boş alan: {2}"},
    {"IDS_RESULT_WRITTEN",
     "Yazılan dosyalar: {1}"},
    {"IDS_RESULT_REPLACED",
     "Yerine yenisi yazılan eski kopyalar: {1}"},
    {"IDS_SIZE_KB",
     "{1} KB"},
    {"IDS_SIZE_MB",
     "{1} MB"},
    {"IDS_SIZE_GB",
     "{1} GB"},
    {"IDS_DECIMAL_POINT",
     ","},
    {"IDS_OPEN_FOLDER",
     "Klasörü aç"},
    {"IDS_CONFIG_NOTRECORDED",
     "Şablonlar kuruldu, ancak başlatıcının yapılandırması güncellenemedi: başlatıcı onları bulamayabilir."},
};

}  // namespace

// Hands over the Turkish table as a start and a length, so a reader can walk the rows without an
// end marker; the table has no empty closing row, and stepping past the count would read beyond
// the array. Some texts make promises that the installer has to keep. IDS_ERROR_FINISH and
// IDS_CANCEL_FINISH say the template directory was not changed, so they are true only once
// whatever was written has been undone, and IDS_SUMMARY_REPLACE says old copies are kept until the
// installation is complete. A change to how files are replaced or restored therefore calls for a
// look at these rows.
const LanguageTexts kTurkishTexts = {kEntries, std::size(kEntries)};
