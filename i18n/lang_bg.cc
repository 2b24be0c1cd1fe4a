// Bulgarian texts of the message catalog.

#include <iterator>

#include "i18n/language_tables.h"

namespace {

// Supplies the Bulgarian wording for catalog keys as a constant table and exposes it, with its
// length, as kBulgarianTexts. Lookup goes by the key string in the first member of an entry, while
// the second member is what the user reads. Entries with numbered braces are not shown as they
// stand: MessageCatalog::Format first puts the parts in. The welcome sentence is built this way
// from another entry, since IDS_WELCOME_TITLE becomes part {1} of IDS_WELCOME_TEXT.
const CatalogEntry kEntries[] = {
    {"IDS_WIZARD_BACK", "< Назад"},
    {"IDS_WIZARD_NEXT", "Напред >"},
    {"IDS_WIZARD_FINISH", "Готово"},
    {"IDS_WIZARD_CANCEL", "Отказ"},
    {"IDS_ACCEPT_CANCEL", "Наистина ли искате да прекратите инсталирането?"},
    {"IDS_TITLE_INSTALLER", "Инсталиране на конфигурацията"},
    {"IDS_PREPARECOPY", "Подготовка за копиране..."},
    {"IDS_INSTALL_ERROR", "Грешка при инсталирането"},
    {"IDS_ERROR_NOSOURCE", "Дистрибутивният файл qrn5.pkz не е намерен."},
    {"IDS_ERROR_NOTARGET",
     "Инсталирането на шаблони в текущата директория не се поддържа."},
    {"IDS_ERROR_NOSPACE",
     "Няма достатъчно свободно място в директорията Temp."},
    {"IDS_CHOOSEDIR_FOLDER", "&Папка:"},
    {"IDS_CHOOSEDIR_TITLE", "Избор на директория"},
    {"IDR_MAINFRAME", "Инсталиране на конфигурацията"},
    {"IDS_SETUP_EMPTYTARGET",
     "Въведете правилен път до директорията с шаблони."},
    {"IDS_INSTALL_FINISH", "Копирането завърши."},
    {"IDS_ERROR_DAMAGEDSOURCE",
     "Дистрибутивният файл qrn5.pkz е повреден или не е предназначен за тази "
     "инсталационна програма."},
    {"IDS_DEFPRODUCT", "<Продукт>"},
    {"IDS_DEFPROVIDER", "<Доставчик>"},
    {"IDS_SUCCESS_FINISH", "Конфигурацията е инсталирана успешно."},
    {"IDS_SUCCESS_OPENDESCR", "Отваряне на описанието на дистрибутивния пакет"},
    {"IDS_PROGRESS_START", "Копиране на файловете..."},
    {"IDS_ERROR_FINISH",
     "По време на инсталирането възникна грешка. Инсталирането е прекратено. "
     "Директорията с шаблони не е променена."},
    {"IDS_CANCEL_FINISH",
     "Инсталирането е прекратено. Директорията с шаблони не е променена."},
    {"IDS_BROWSE_SELDIR", "Избрана директория:"},
    {"IDS_BROWSE_OK", "Избор"},
    {"IDS_BROWSE_CANCEL", "Отказ"},
    {"IDS_WELCOME_TITLE", "Добре дошли в инсталационната програма на продукта"},
    {"IDS_SETUP_EXISTEDTARGET",
     "Инсталационната директория съдържа файлове, които може да бъдат "
     "променени по време на инсталирането. Искате ли да продължите?"},
    {"IDS_DESTINATION_PROMPT",
     "Въведете пътя до директорията с шаблони. Инсталационната програма ще "
     "инсталира шаблоните и конфигурационните файлове в посочената "
     "директория."},
    {"IDS_TEMPLATE_CATALOG", "Директория с шаблони:"},
    {"IDS_MSGBOX_YES", "Да"},
    {"IDS_MSGBOX_NO", "Не"},
    {"IDS_MSGBOX_OK", "Добре"},
    {"IDS_ERROR_REASON_NOSPACE", "На диска няма достатъчно свободно място."},
    {"IDS_ERROR_REASON_ACCESS", "Достъпът е отказан."},
    {"IDS_ERROR_REASON_READONLY", "Файловата система е само за четене."},
    {"IDS_ERROR_REASON_DAMAGED", "Данните на дистрибутивния пакет са повредени."},
    {"IDS_ERROR_REASON_BADNAME", "Името на файла не е разрешено."},
    {"IDS_ERROR_REASON_OTHER", "Файлът не може да бъде записан."},
    {"IDS_TARGET_NOTDIR", "Този път не е папка."},
    {"IDS_TARGET_NOTWRITABLE", "Нямате право да създавате файлове в тази папка."},
    {"IDS_TARGET_READONLY", "Тази папка е във файлова система само за четене."},
    {"IDS_TARGET_NOSPACE", "На този диск няма достатъчно свободно място за шаблоните."},
    {"IDS_TARGET_OTHERUSER", "Тази папка принадлежи на друг потребител. Стартирайте инсталацията от името на този потребител."},
    {"IDS_TARGET_UNUSABLE", "Тази папка не може да се използва."},
    {"IDS_ERROR_NOTOOLKIT",
     "За да покаже своя прозорец, "
     "инсталаторът се нуждае от GTK+ 2, който "
     "не е инсталиран. Инсталирайте пакета, "
     "който го съдържа: libgtk2.0-0 в Debian и Ubuntu, "
     "gtk2 във Fedora и openSUSE. Тихата инсталация "
     "(-S) не се нуждае от прозорец."},
    {"IDS_PROGRESS_WAITING", "Изчакване да завърши друга инсталация в тази папка..."},
    {"IDS_WELCOME_TEXT",
     "{1} {2} ({3})."},
    {"IDS_PERCENT",
     "{1}%"},
    {"IDS_ERROR_REASON_DIRINWAY",
     "Папка носи името на файл, който трябва да се инсталира. Преименувайте или преместете папката и опитайте отново."},
    {"IDS_ERROR_REASON_FILEINWAY",
     "Файл носи името на папка, която трябва да се инсталира. Преименувайте или преместете файла и опитайте отново."},
    {"IDS_WIZARD_CLOSE",
     "Затваряне"},
    {"IDS_PROGRESS_COUNT",
     "Файл {1} от {2}"},
    {"IDS_SUMMARY_READY",
     "Инсталирането е готово за начало. Досега нищо не е променено."},
    {"IDS_SUMMARY_WRITE",
     "Файлове за записване: {1} ({2})"},
    {"IDS_SUMMARY_REPLACE",
     "От тях заменят по-стари копия: {1} (по-старите копия се пазят до завършване на инсталирането)"},
    {"IDS_COUNT_KEPT",
     "Запазени файлове, защото инсталираното копие е по-ново: {1}"},
    {"IDS_COUNT_UNCHANGED",
     "Файлове, които вече са актуални: {1}"},
    {"IDS_SUMMARY_SPACE",
     "Необходимо място: {1}, свободно: {2}"},
    {"IDS_RESULT_WRITTEN",
     "Записани файлове: {1}"},
    {"IDS_RESULT_REPLACED",
     "Заменени по-стари копия: {1}"},
    {"IDS_SIZE_KB",
     "{1} КБ"},
    {"IDS_SIZE_MB",
     "{1} МБ"},
    {"IDS_SIZE_GB",
     "{1} ГБ"},
    {"IDS_DECIMAL_POINT",
     ","},
    {"IDS_OPEN_FOLDER",
     "Отваряне на папката"},
};

}  // namespace

// The name kEntries can be the same in several language files because the unnamed namespace gives
// each source file its own array; only the name defined here has to be unique. The count passed
// along is the number of entries, not of bytes or letters. Those differ for the texts too: "Да" is
// two letters but four bytes in UTF-8, so a length in bytes says nothing direct about the width of
// a label.
const LanguageTexts kBulgarianTexts = {kEntries, std::size(kEntries)};
