// Ukrainian texts of the message catalog.

#include <iterator>

#include "i18n/language_tables.h"

namespace {

// Provides the Ukrainian texts for the installer's messages, with kUkrainianTexts as the way in
// from other sources. Two similar rows are easy to swap: IDS_ERROR_REASON_DIRINWAY is for a
// directory that has the name of a file to be installed, and IDS_ERROR_REASON_FILEINWAY is for the
// reverse. If the package holds a file a/b and the target already has a directory a/b, the first
// one applies, and it asks the user to rename or move the directory. Similarly, the IDS_TARGET_
// rows describe the chosen directory, while the IDS_ERROR_REASON_ rows describe why an operation
// failed.
const CatalogEntry kEntries[] = {
    {"IDS_WIZARD_BACK", "< Назад"},
    {"IDS_WIZARD_NEXT", "Далі >"},
    {"IDS_WIZARD_FINISH", "Готово"},
    {"IDS_WIZARD_CANCEL", "Скасувати"},
    {"IDS_ACCEPT_CANCEL", "Ви справді бажаєте скасувати встановлення?"},
    {"IDS_TITLE_INSTALLER", "Встановлення конфігурації"},
    {"IDS_PREPARECOPY", "Підготовка до копіювання..."},
    {"IDS_INSTALL_ERROR", "Помилка встановлення"},
    {"IDS_ERROR_NOSOURCE", "Файл дистрибутива qrn5.pkz не знайдено."},
    {"IDS_ERROR_NOTARGET",
     "Встановлення шаблонів у поточний каталог не підтримується."},
    {"IDS_ERROR_NOSPACE", "Недостатньо вільного місця в каталозі Temp."},
    {"IDS_CHOOSEDIR_FOLDER", "&Папка:"},
    {"IDS_CHOOSEDIR_TITLE", "Вибір каталогу"},
    {"IDR_MAINFRAME", "Встановлення конфігурації"},
    {"IDS_SETUP_EMPTYTARGET", "Вкажіть правильний шлях до каталогу шаблонів."},
    {"IDS_INSTALL_FINISH", "Копіювання завершено."},
    {"IDS_ERROR_DAMAGEDSOURCE",
     "Файл дистрибутива qrn5.pkz пошкоджено або він не призначений для цієї "
     "програми встановлення."},
    {"IDS_DEFPRODUCT", "<Продукт>"},
    {"IDS_DEFPROVIDER", "<Постачальник>"},
    {"IDS_SUCCESS_FINISH", "Конфігурацію успішно встановлено."},
    {"IDS_SUCCESS_OPENDESCR", "Відкрити опис дистрибутива"},
    {"IDS_PROGRESS_START", "Триває копіювання файлів..."},
    {"IDS_ERROR_FINISH",
     "Під час встановлення сталася помилка. Встановлення скасовано. Каталог "
     "шаблонів не змінено."},
    {"IDS_CANCEL_FINISH",
     "Встановлення скасовано. Каталог шаблонів не змінено."},
    {"IDS_BROWSE_SELDIR", "Вибраний каталог:"},
    {"IDS_BROWSE_OK", "Вибрати"},
    {"IDS_BROWSE_CANCEL", "Скасувати"},
    {"IDS_WELCOME_TITLE", "Вас вітає програма встановлення продукту"},
    {"IDS_SETUP_EXISTEDTARGET",
     "Каталог встановлення містить файли, які можуть бути змінені під час "
     "встановлення. Продовжити?"},
    {"IDS_DESTINATION_PROMPT",
     "Вкажіть шлях до каталогу шаблонів. Програма встановлення встановить "
     "шаблони та файли конфігурації у вказаний каталог."},
    {"IDS_TEMPLATE_CATALOG", "Каталог шаблонів:"},
    {"IDS_MSGBOX_YES", "Так"},
    {"IDS_MSGBOX_NO", "Ні"},
    {"IDS_MSGBOX_OK", "Гаразд"},
    {"IDS_ERROR_REASON_NOSPACE", "Недостатньо вільного місця на диску."},
    {"IDS_ERROR_REASON_ACCESS", "Доступ заборонено."},
    {"IDS_ERROR_REASON_READONLY", "Файлова система доступна лише для читання."},
    {"IDS_ERROR_REASON_DAMAGED", "Дані дистрибутива пошкоджено."},
    {"IDS_ERROR_REASON_BADNAME", "Неприпустиме ім'я файлу."},
    {"IDS_ERROR_REASON_OTHER", "Не вдалося записати файл."},
    {"IDS_TARGET_NOTDIR", "Цей шлях не є текою."},
    {"IDS_TARGET_NOTWRITABLE", "У вас немає прав на створення файлів у цій теці."},
    {"IDS_TARGET_READONLY", "Ця тека розташована у файловій системі лише для читання."},
    {"IDS_TARGET_NOSPACE", "На цьому диску недостатньо вільного місця для шаблонів."},
    {"IDS_TARGET_OTHERUSER", "Ця тека належить іншому користувачеві. Запустіть встановлення від імені цього користувача."},
    {"IDS_TARGET_UNUSABLE", "Цю теку неможливо використати."},
    {"IDS_ERROR_NOTOOLKIT",
     "Щоб показати вікно, програмі "
     "встановлення потрібен GTK+ 2, а його не "
     "встановлено. Встановіть пакет, який "
     "його містить: libgtk2.0-0 у Debian та Ubuntu, gtk2 у "
     "Fedora та openSUSE. Тихому встановленню (-S) "
     "вікно не потрібне."},
    {"IDS_ERROR_NOX11",
     "Вікну програми встановлення "
     "потрібен дисплей X11, а його немає. "
     "На робочому столі Wayland його надає "
     "XWayland: встановіть XWayland або "
     "увімкніть його в налаштуваннях "
     "робочого столу. Тихому "
     "встановленню (-S) вікно не потрібне."},
    {"IDS_PROGRESS_WAITING", "Очікування завершення іншого встановлення в цю теку..."},
    {"IDS_WELCOME_TEXT",
     "{1} {2} ({3})."},
    {"IDS_PERCENT",
     "{1}%"},
    {"IDS_ERROR_REASON_DIRINWAY",
     "Тека має ім’я файлу, який треба встановити. Перейменуйте або перемістіть теку і спробуйте ще раз."},
    {"IDS_ERROR_REASON_FILEINWAY",
     "Файл має ім’я теки, яку треба встановити. Перейменуйте або перемістіть файл і спробуйте ще раз."},
    {"IDS_WIZARD_CLOSE",
     "Закрити"},
    {"IDS_PROGRESS_COUNT",
     "Файл {1} з {2}"},
    {"IDS_SUMMARY_READY",
     "Усе готово до початку встановлення. Поки що нічого не змінено."},
    {"IDS_SUMMARY_WRITE",
     "Буде записано файлів: {1} ({2})"},
    {"IDS_SUMMARY_REPLACE",
     "З них замінять старі копії: {1} (старі копії зберігаються до завершення встановлення)"},
    {"IDS_COUNT_KEPT",
     "Залишено файлів (встановлена копія новіша): {1}"},
    {"IDS_COUNT_UNCHANGED",
     "Уже актуальних файлів: {1}"},
    {"IDS_SUMMARY_SPACE",
     "Потрібно місця: {1}, вільно: {2}"},
    {"IDS_RESULT_WRITTEN",
     "Записано файлів: {1}"},
    {"IDS_RESULT_REPLACED",
     "Замінено старих копій: {1}"},
    {"IDS_SIZE_KB",
     "{1} КБ"},
    {"IDS_SIZE_MB",
     "{1} МБ"},
    {"IDS_SIZE_GB",
     "{1} ГБ"},
    {"IDS_DECIMAL_POINT",
     ","},
    {"IDS_OPEN_FOLDER",
     "Відкрити теку"},
    {"IDS_CONFIG_NOTRECORDED",
     "Шаблони встановлено, але оновити конфігурацію програми запуску не вдалося: вона може їх не знайти."},
};

}  // namespace

// Ties the Ukrainian rows to their count in one constant, so the two cannot drift apart when a
// message is added. A new message takes one more braced pair in the array above, and its position
// there does not affect the count. Its placeholders should use the same numbers as in the other
// languages, because a number names a value and not a place in the sentence: in IDS_SUMMARY_SPACE
// {1} is the space needed and {2} the space free, so swapping them would produce a fluent sentence
// with the wrong meaning. The numbering starts at 1, not 0.
const LanguageTexts kUkrainianTexts = {kEntries, std::size(kEntries)};
