// Kazakh texts of the message catalog.

#include <iterator>

#include "i18n/language_tables.h"

namespace {

// Provides the Kazakh side of the message catalog: a constant table that maps string keys to the
// texts an installer shows, from the wizard buttons to the final result lines. The table stays
// hidden inside the unnamed namespace, and kKazakhTexts below is the handle that carries it out
// together with its length. The keys tie the rows to the same messages in the other languages, so
// a key has to be spelled exactly as it is there, while the text may be reworded freely within the
// limits of its marks.
const CatalogEntry kEntries[] = {
    {"IDS_WIZARD_BACK", "< Артқа"},
    {"IDS_WIZARD_NEXT", "Келесі >"},
    {"IDS_WIZARD_FINISH", "Дайын"},
    {"IDS_WIZARD_CANCEL", "Бас тарту"},
    {"IDS_ACCEPT_CANCEL", "Орнатудан шынымен бас тартасыз ба?"},
    {"IDS_TITLE_INSTALLER", "Конфигурацияны орнату"},
    {"IDS_PREPARECOPY", "Көшіруге дайындалуда..."},
    {"IDS_INSTALL_ERROR", "Орнату қатесі"},
    {"IDS_ERROR_NOSOURCE", "Дистрибутив файлы qrn5.pkz табылмады."},
    {"IDS_ERROR_NOTARGET",
     "Үлгілерді ағымдағы каталогқа орнатуға қолдау көрсетілмейді."},
    {"IDS_ERROR_NOSPACE", "Temp каталогында бос орын жеткіліксіз."},
    {"IDS_CHOOSEDIR_FOLDER", "&Бума:"},
    {"IDS_CHOOSEDIR_TITLE", "Каталогты таңдау"},
    {"IDR_MAINFRAME", "Конфигурацияны орнату"},
    {"IDS_SETUP_EMPTYTARGET", "Үлгілер каталогына дұрыс жолды көрсетіңіз."},
    {"IDS_INSTALL_FINISH", "Көшіру аяқталды."},
    {"IDS_ERROR_DAMAGEDSOURCE",
     "Дистрибутив файлы qrn5.pkz зақымдалған немесе осы орнату бағдарламасына "
     "арналмаған."},
    {"IDS_DEFPRODUCT", "<Өнім>"},
    {"IDS_DEFPROVIDER", "<Жеткізуші>"},
    {"IDS_SUCCESS_FINISH", "Конфигурация сәтті орнатылды."},
    {"IDS_SUCCESS_OPENDESCR", "Дистрибутив сипаттамасын ашу"},
    {"IDS_PROGRESS_START", "Файлдар көшірілуде..."},
    {"IDS_ERROR_FINISH",
     "Орнату барысында қате орын алды. Орнату тоқтатылды. Үлгілер каталогы "
     "өзгертілмеді."},
    {"IDS_CANCEL_FINISH", "Орнату тоқтатылды. Үлгілер каталогы өзгертілмеді."},
    {"IDS_BROWSE_SELDIR", "Таңдалған каталог:"},
    {"IDS_BROWSE_OK", "Таңдау"},
    {"IDS_BROWSE_CANCEL", "Бас тарту"},
    {"IDS_WELCOME_TITLE", "Өнімді орнату бағдарламасына қош келдіңіз:"},
    {"IDS_SETUP_EXISTEDTARGET",
     "Орнату каталогында орнату барысында өзгертілуі мүмкін файлдар бар. "
     "Жалғастырасыз ба?"},
    {"IDS_DESTINATION_PROMPT",
     "Үлгілер каталогына жолды көрсетіңіз. Орнату бағдарламасы үлгілер мен "
     "конфигурация файлдарын көрсетілген каталогқа орнатады."},
    {"IDS_TEMPLATE_CATALOG", "Үлгілер каталогы:"},
    {"IDS_MSGBOX_YES", "Иә"},
    {"IDS_MSGBOX_NO", "Жоқ"},
    {"IDS_MSGBOX_OK", "Жарайды"},
    {"IDS_ERROR_REASON_NOSPACE", "Дискіде бос орын жеткіліксіз."},
    {"IDS_ERROR_REASON_ACCESS", "Қатынауға тыйым салынған."},
    {"IDS_ERROR_REASON_READONLY", "Файлдық жүйе тек оқуға арналған."},
    {"IDS_ERROR_REASON_DAMAGED", "Дистрибутив деректері зақымдалған."},
    {"IDS_ERROR_REASON_BADNAME", "Файл атауына рұқсат етілмейді."},
    {"IDS_ERROR_REASON_OTHER", "Файлды жазу мүмкін болмады."},
    {"IDS_TARGET_NOTDIR", "Бұл жол бума емес."},
    {"IDS_TARGET_NOTWRITABLE", "Бұл бумада файл жасауға рұқсатыңыз жоқ."},
    {"IDS_TARGET_READONLY", "Бұл бума тек оқуға арналған файлдық жүйеде орналасқан."},
    {"IDS_TARGET_NOSPACE", "Бұл дискіде үлгілер үшін бос орын жеткіліксіз."},
    {"IDS_TARGET_OTHERUSER", "Бұл бума басқа пайдаланушыға тиесілі. Орнатуды сол пайдаланушы атынан іске қосыңыз."},
    {"IDS_TARGET_UNUSABLE", "Бұл буманы пайдалану мүмкін емес."},
    {"IDS_ERROR_NOTOOLKIT",
     "Терезесін көрсету үшін орнату "
     "бағдарламасына GTK+ 2 қажет, бірақ ол "
     "орнатылмаған. Оны қамтитын пакетті "
     "орнатыңыз: Debian мен Ubuntu-да libgtk2.0-0, Fedora "
     "мен openSUSE-де gtk2. Үнсіз орнатуға (-S) "
     "терезе қажет емес."},
    {"IDS_ERROR_NOX11",
     "Орнату бағдарламасының "
     "терезесіне X11 дисплейі қажет, "
     "бірақ ол жоқ. Wayland жұмыс үстелінде "
     "оны XWayland береді: XWayland-ды орнатыңыз "
     "немесе жұмыс үстелінің "
     "баптауларында қосыңыз. Үнсіз "
     "орнатуға (-S) терезе қажет емес."},
    {"IDS_PROGRESS_WAITING", "Осы бумаға басқа орнатудың аяқталуы күтілуде..."},
    {"IDS_WELCOME_TEXT",
     "{1} {2} ({3})."},
    {"IDS_PERCENT",
     "{1}%"},
    {"IDS_ERROR_REASON_DIRINWAY",
     "Бір буманың аты орнатылатын файлдың атымен бірдей. Буманың атын өзгертіңіз немесе оны жылжытыңыз, содан кейін қайталап көріңіз."},
    {"IDS_ERROR_REASON_FILEINWAY",
     "Бір файлдың аты орнатылатын буманың атымен бірдей. Файлдың атын өзгертіңіз немесе оны жылжытыңыз, содан кейін қайталап көріңіз."},
    {"IDS_WIZARD_CLOSE",
     "Жабу"},
    {"IDS_PROGRESS_COUNT",
     "Файл {1} / {2}"},
    {"IDS_SUMMARY_READY",
     "Орнатуды бастауға дайын. Әзірге ештеңе өзгертілген жоқ."},
    {"IDS_SUMMARY_WRITE",
     "Жазылатын файлдар: {1} ({2})"},
    {"IDS_SUMMARY_REPLACE",
     "Олардың ішінде ескі көшірмелерді алмастыратындары: {1} (ескі көшірмелер орнату аяқталғанша сақталады)"},
    {"IDS_COUNT_KEPT",
     "Орнатылған көшірмесі жаңарақ болғандықтан қалдырылған файлдар: {1}"},
    {"IDS_COUNT_UNCHANGED",
     "Жаңартуды қажет етпейтін файлдар: {1}"},
    {"IDS_SUMMARY_SPACE",
     "Қажет орын: {1}, бос орын: {2}"},
    {"IDS_RESULT_WRITTEN",
     "Жазылған файлдар: {1}"},
    {"IDS_RESULT_REPLACED",
     "Алмастырылған ескі көшірмелер: {1}"},
    {"IDS_SIZE_KB",
     "{1} КБ"},
    {"IDS_SIZE_MB",
     "{1} МБ"},
    {"IDS_SIZE_GB",
     "{1} ГБ"},
    {"IDS_DECIMAL_POINT",
     ","},
    {"IDS_OPEN_FOLDER",
     "Буманы ашу"},
    {"IDS_CONFIG_NOTRECORDED",
     "Үлгілер орнатылды, бірақ іске қосқыштың конфигурациясын жаңарту мүмкін болмады: іске қосқыш оларды таппауы мүмкін."},
};

}  // namespace

// This definition has to come after the table, since std::size needs an array whose bound is
// already known, and that bound is worked out from the initializer list. For the rows above it
// yields 69. The value counts rows, not bytes or string pieces: a text written as several adjacent
// literals, such as IDS_ERROR_NOX11, is still a single row. The unqualified name kEntries refers
// to the array of this file, so the Kazakh object can't pick up another language's rows by
// accident.
const LanguageTexts kKazakhTexts = {kEntries, std::size(kEntries)};
