// Russian texts of the message catalog.

#include <iterator>

#include "i18n/language_tables.h"

namespace {

// Supplies the Russian side of the installer's messages as id and text pairs, which leave this
// source through kRussianTexts. Count messages put the number after a colon, as in "Записано
// файлов: {1}", so the noun does not have to agree with it: the same text fits 1, 3 and 5, where a
// number before the noun would need three different forms. The size units are in Cyrillic and the
// decimal separator is a comma, so both have to be taken from this table and not fixed in code.
// The literals have no encoding prefix, so their bytes depend on the source and compiler character
// sets.
const CatalogEntry kEntries[] = {
    {"IDS_WIZARD_BACK", "< Назад"},
    {"IDS_WIZARD_NEXT", "Далее >"},
    {"IDS_WIZARD_FINISH", "Готово"},
    {"IDS_WIZARD_CANCEL", "Отмена"},
    {"IDS_ACCEPT_CANCEL", "Вы действительно хотите прервать установку?"},
    {"IDS_TITLE_INSTALLER", "Установка конфигурации"},
    {"IDS_PREPARECOPY", "Подготовка к копированию..."},
    {"IDS_INSTALL_ERROR", "Ошибка установки"},
    {"IDS_ERROR_NOSOURCE", "Файл дистрибутива qrn5.pkz не найден."},
    {"IDS_ERROR_NOTARGET",
     "Установка шаблонов в текущий каталог не поддерживается."},
    {"IDS_ERROR_NOSPACE", "Недостаточно свободного места в каталоге Temp."},
    {"IDS_CHOOSEDIR_FOLDER", "&Папка:"},
    {"IDS_CHOOSEDIR_TITLE", "Выбор каталога"},
    {"IDR_MAINFRAME", "Установка конфигурации"},
    {"IDS_SETUP_EMPTYTARGET", "Укажите правильный путь к каталогу шаблонов."},
    {"IDS_INSTALL_FINISH", "Копирование завершено."},
    {"IDS_ERROR_DAMAGEDSOURCE",
     "Файл дистрибутива qrn5.pkz поврежден или не предназначен для этой "
     "программы установки."},
    {"IDS_DEFPRODUCT", "<Продукт>"},
    {"IDS_DEFPROVIDER", "<Поставщик>"},
    {"IDS_SUCCESS_FINISH", "Конфигурация успешно установлена."},
    {"IDS_SUCCESS_OPENDESCR", "Открыть описание дистрибутива"},
    {"IDS_PROGRESS_START", "Идет копирование файлов..."},
    {"IDS_ERROR_FINISH",
     "Во время установки произошла ошибка. Установка прервана. Каталог "
     "шаблонов не изменен."},
    {"IDS_CANCEL_FINISH", "Установка прервана. Каталог шаблонов не изменен."},
    {"IDS_BROWSE_SELDIR", "Выбранный каталог:"},
    {"IDS_BROWSE_OK", "Выбрать"},
    {"IDS_BROWSE_CANCEL", "Отмена"},
    {"IDS_WELCOME_TITLE", "Вас приветствует программа установки продукта"},
    {"IDS_SETUP_EXISTEDTARGET",
     "Каталог установки содержит файлы, которые могут быть изменены в процессе "
     "установки. Продолжить?"},
    {"IDS_DESTINATION_PROMPT",
     "Укажите путь к каталогу шаблонов. Программа установки установит шаблоны "
     "и файлы конфигурации в указанный каталог."},
    {"IDS_TEMPLATE_CATALOG", "Каталог шаблонов:"},
    {"IDS_MSGBOX_YES", "Да"},
    {"IDS_MSGBOX_NO", "Нет"},
    {"IDS_MSGBOX_OK", "ОК"},
    {"IDS_ERROR_REASON_NOSPACE", "Недостаточно свободного места на диске."},
    {"IDS_ERROR_REASON_ACCESS", "Доступ запрещён."},
    {"IDS_ERROR_REASON_READONLY", "Файловая система доступна только для чтения."},
    {"IDS_ERROR_REASON_DAMAGED", "Данные дистрибутива повреждены."},
    {"IDS_ERROR_REASON_BADNAME", "Недопустимое имя файла."},
    {"IDS_ERROR_REASON_OTHER", "Не удалось записать файл."},
    {"IDS_TARGET_NOTDIR", "Этот путь не является папкой."},
    {"IDS_TARGET_NOTWRITABLE", "У вас нет прав на создание файлов в этой папке."},
    {"IDS_TARGET_READONLY", "Эта папка находится в файловой системе только для чтения."},
    {"IDS_TARGET_NOSPACE", "На этом диске недостаточно свободного места для шаблонов."},
    {"IDS_TARGET_OTHERUSER", "Эта папка принадлежит другому пользователю. Запустите установку от имени этого пользователя."},
    {"IDS_TARGET_UNUSABLE", "Эту папку нельзя использовать."},
    {"IDS_ERROR_NOTOOLKIT",
     "Для показа окна программе установки "
     "нужен GTK+ 2, а он не установлен. "
     "Установите пакет, который его "
     "содержит: libgtk2.0-0 в Debian и Ubuntu, gtk2 в Fedora и "
     "openSUSE. Для тихой установки (-S) окно не "
     "требуется."},
    {"IDS_ERROR_NOX11",
     "Окну программы установки нужен "
     "дисплей X11, а его нет. На рабочем "
     "столе Wayland его предоставляет XWayland: "
     "установите XWayland или включите его в "
     "настройках рабочего стола. Для тихой "
     "установки (-S) окно не требуется."},
    {"IDS_PROGRESS_WAITING", "Ожидание завершения другой установки в эту папку..."},
    {"IDS_WELCOME_TEXT",
     "{1} {2} ({3})."},
    {"IDS_PERCENT",
     "{1}%"},
    {"IDS_ERROR_REASON_DIRINWAY",
     "Папка носит имя устанавливаемого файла. Переименуйте или переместите папку и повторите попытку."},
    {"IDS_ERROR_REASON_FILEINWAY",
     "Файл носит имя устанавливаемой папки. Переименуйте или переместите файл и повторите попытку."},
    {"IDS_WIZARD_CLOSE",
     "Закрыть"},
    {"IDS_PROGRESS_COUNT",
     "Файл {1} из {2}"},
    {"IDS_SUMMARY_READY",
     "Всё готово к началу установки. Пока ничего не изменено."},
    {"IDS_SUMMARY_WRITE",
     "Будет записано файлов: {1} ({2})"},
    {"IDS_SUMMARY_REPLACE",
     "Из них заменят старые копии: {1} (старые копии сохраняются до завершения установки)"},
    {"IDS_COUNT_KEPT",
     "Оставлено файлов (установленная копия новее): {1}"},
    {"IDS_COUNT_UNCHANGED",
     "Уже актуальных файлов: {1}"},
    {"IDS_SUMMARY_SPACE",
     "Требуется места: {1}, свободно: {2}"},
    {"IDS_RESULT_WRITTEN",
     "Записано файлов: {1}"},
    {"IDS_RESULT_REPLACED",
     "Заменено старых копий: {1}"},
    {"IDS_SIZE_KB",
     "{1} КБ"},
    {"IDS_SIZE_MB",
     "{1} МБ"},
    {"IDS_SIZE_GB",
     "{1} ГБ"},
    {"IDS_DECIMAL_POINT",
     ","},
    {"IDS_OPEN_FOLDER",
     "Открыть папку"},
    {"IDS_CONFIG_NOTRECORDED",
     "Шаблоны установлены, но обновить конфигурацию программы запуска не удалось: она может их не найти."},
};

}  // namespace

// Makes the Russian rows reachable from outside, since the array itself has internal linkage. The
// ids are strings, so the compiler does not notice a misspelled one: the row still counts towards
// std::size, but it no longer matches the id that calling code uses. When an id is renamed, the
// same string has to change in each language table. Two texts, IDS_ERROR_NOSOURCE and
// IDS_ERROR_DAMAGEDSOURCE, spell out the package file name qrn5.pkz instead of using a
// placeholder, so a new file name also means editing both of them here and in the other tables.
const LanguageTexts kRussianTexts = {kEntries, std::size(kEntries)};
