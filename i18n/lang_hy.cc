// Armenian texts of the message catalog.

#include <iterator>

#include "i18n/language_tables.h"

namespace {

// Rows of message id and Armenian text. Sentences end with the Armenian full stop, which looks
// like a colon but is another character; labels such as IDS_TEMPLATE_CATALOG end with an ordinary
// colon, so the two must not be swapped by search and replace. The question mark sits inside the
// word, as in IDS_ACCEPT_CANCEL, and not at the end. In IDS_PROGRESS_COUNT the ending after the
// hyphen belongs to the second number: 3 and 12 give "Ֆայլ 3՝ 12-ից". The long GTK+ and X11
// messages are cut into many short literals, and each piece but the last needs its closing space.
const CatalogEntry kEntries[] = {
    {"IDS_WIZARD_BACK", "< Հետ"},
    {"IDS_WIZARD_NEXT", "Առաջ >"},
    {"IDS_WIZARD_FINISH", "Ավարտ"},
    {"IDS_WIZARD_CANCEL", "Չեղարկել"},
    {"IDS_ACCEPT_CANCEL", "Իսկապե՞ս ցանկանում եք չեղարկել տեղադրումը։"},
    {"IDS_TITLE_INSTALLER", "Կոնֆիգուրացիայի տեղադրում"},
    {"IDS_PREPARECOPY", "Պատճենման նախապատրաստում..."},
    {"IDS_INSTALL_ERROR", "Տեղադրման սխալ"},
    {"IDS_ERROR_NOSOURCE", "Բաշխման qrn5.pkz ֆայլը չի գտնվել։"},
    {"IDS_ERROR_NOTARGET",
     "Ձևանմուշների տեղադրումն ընթացիկ գրացուցակում չի աջակցվում։"},
    {"IDS_ERROR_NOSPACE", "Temp գրացուցակում բավարար ազատ տեղ չկա։"},
    {"IDS_CHOOSEDIR_FOLDER", "&Թղթապանակ:"},
    {"IDS_CHOOSEDIR_TITLE", "Գրացուցակի ընտրություն"},
    {"IDR_MAINFRAME", "Կոնֆիգուրացիայի տեղադրում"},
    {"IDS_SETUP_EMPTYTARGET", "Նշեք ձևանմուշների գրացուցակի ճիշտ ուղին։"},
    {"IDS_INSTALL_FINISH", "Պատճենումն ավարտված է։"},
    {"IDS_ERROR_DAMAGEDSOURCE",
     "Բաշխման qrn5.pkz ֆայլը վնասված է կամ նախատեսված չէ այս տեղադրման ծրագրի "
     "համար։"},
    {"IDS_DEFPRODUCT", "<Արտադրանք>"},
    {"IDS_DEFPROVIDER", "<Մատակարար>"},
    {"IDS_SUCCESS_FINISH", "Կոնֆիգուրացիան հաջողությամբ տեղադրվեց։"},
    {"IDS_SUCCESS_OPENDESCR", "Բացել բաշխման փաթեթի նկարագրությունը"},
    {"IDS_PROGRESS_START", "Ֆայլերը պատճենվում են..."},
    {"IDS_ERROR_FINISH",
     "Տեղադրման ընթացքում սխալ է տեղի ունեցել։ Տեղադրումը չեղարկվեց։ "
     "Ձևանմուշների գրացուցակը չի փոխվել։"},
    {"IDS_CANCEL_FINISH",
     "Տեղադրումը չեղարկվեց։ Ձևանմուշների գրացուցակը չի փոխվել։"},
    {"IDS_BROWSE_SELDIR", "Ընտրված գրացուցակ:"},
    {"IDS_BROWSE_OK", "Ընտրել"},
    {"IDS_BROWSE_CANCEL", "Չեղարկել"},
    {"IDS_WELCOME_TITLE", "Բարի գալուստ արտադրանքի տեղադրման ծրագիր"},
    {"IDS_SETUP_EXISTEDTARGET",
     "Տեղադրման գրացուցակը պարունակում է ֆայլեր, որոնք կարող են փոխվել "
     "տեղադրման ընթացքում։ Շարունակե՞լ։"},
    {"IDS_DESTINATION_PROMPT",
     "Նշեք ձևանմուշների գրացուցակի ուղին։ Տեղադրման ծրագիրը ձևանմուշները և "
     "կոնֆիգուրացիայի ֆայլերը կտեղադրի նշված գրացուցակում։"},
    {"IDS_TEMPLATE_CATALOG", "Ձևանմուշների գրացուցակ:"},
    {"IDS_MSGBOX_YES", "Այո"},
    {"IDS_MSGBOX_NO", "Ոչ"},
    {"IDS_MSGBOX_OK", "Լավ"},
    {"IDS_ERROR_REASON_NOSPACE", "Սկավառակի վրա բավարար ազատ տեղ չկա։"},
    {"IDS_ERROR_REASON_ACCESS", "Մուտքը մերժված է։"},
    {"IDS_ERROR_REASON_READONLY", "Ֆայլային համակարգը միայն ընթերցման համար է։"},
    {"IDS_ERROR_REASON_DAMAGED", "Բաշխման փաթեթի տվյալները վնասված են։"},
    {"IDS_ERROR_REASON_BADNAME", "Ֆայլի անունը թույլատրված չէ։"},
    {"IDS_ERROR_REASON_OTHER", "Չհաջողվեց գրել ֆայլը։"},
    {"IDS_TARGET_NOTDIR", "Այս ուղին թղթապանակ չէ։"},
    {"IDS_TARGET_NOTWRITABLE", "Դուք այս թղթապանակում ֆայլեր ստեղծելու թույլտվություն չունեք։"},
    {"IDS_TARGET_READONLY", "Այս թղթապանակը միայն ընթերցման ֆայլային համակարգում է։"},
    {"IDS_TARGET_NOSPACE", "Այս սկավառակում ձևանմուշների համար բավարար ազատ տեղ չկա։"},
    {"IDS_TARGET_OTHERUSER", "Այս թղթապանակը պատկանում է այլ օգտատիրոջ։ Գործարկեք տեղադրումը այդ օգտատիրոջ անունից։"},
    {"IDS_TARGET_UNUSABLE", "Այս թղթապանակը հնարավոր չէ օգտագործել։"},
    {"IDS_ERROR_NOTOOLKIT",
     "Պատուհանը ցուցադրելու համար "
     "տեղադրման ծրագրին անհրաժեշտ է GTK+ 2, "
     "որը տեղադրված չէ։ Տեղադրեք այն "
     "պարունակող փաթեթը՝ libgtk2.0-0 Debian-ում և "
     "Ubuntu-ում, gtk2 Fedora-ում և openSUSE-ում։ Լուռ "
     "տեղադրմանը (-S) պատուհան պետք չէ։"},
    {"IDS_ERROR_NOX11",
     "Տեղադրման ծրագրի պատուհանին "
     "անհրաժեշտ է X11 էկրան, որը չկա։ Wayland "
     "աշխատասեղանին այն տրամադրում է "
     "XWayland-ը՝ տեղադրեք XWayland-ը կամ "
     "միացրեք այն աշխատասեղանի "
     "կարգավորումներում։ Լուռ "
     "տեղադրմանը (-S) պատուհան պետք չէ։"},
    {"IDS_PROGRESS_WAITING", "Սպասում ենք այս թղթապանակում մեկ այլ տեղադրման ավարտին..."},
    {"IDS_WELCOME_TEXT",
     "{1} {2} ({3})։"},
    {"IDS_PERCENT",
     "{1}%"},
    {"IDS_ERROR_REASON_DIRINWAY",
     "Թղթապանակներից մեկն ունի տեղադրվող ֆայլի անունը։ Վերանվանեք կամ տեղափոխեք թղթապանակը, ապա նորից փորձեք։"},
    {"IDS_ERROR_REASON_FILEINWAY",
     "Ֆայլերից մեկն ունի տեղադրվող թղթապանակի անունը։ Վերանվանեք կամ տեղափոխեք ֆայլը, ապա նորից փորձեք։"},
    {"IDS_WIZARD_CLOSE",
     "Փակել"},
    {"IDS_PROGRESS_COUNT",
     "Ֆայլ {1}՝ {2}-ից"},
    {"IDS_SUMMARY_READY",
     "Տեղադրումը պատրաստ է սկսելու։ Դեռ ոչինչ չի փոխվել։"},
    {"IDS_SUMMARY_WRITE",
     "Գրվող ֆայլեր՝ {1} ({2})"},
    {"IDS_SUMMARY_REPLACE",
     "Որոնցից հին պատճենները փոխարինող՝ {1} (հին պատճենները պահվում են մինչև տեղադրման ավարտը)"},
    {"IDS_COUNT_KEPT",
     "Պահպանված ֆայլեր, քանի որ տեղադրված պատճենն ավելի նոր է՝ {1}"},
    {"IDS_COUNT_UNCHANGED",
     "Արդեն արդիական ֆայլեր՝ {1}"},
    {"IDS_SUMMARY_SPACE",
     "Անհրաժեշտ տեղ՝ {1}, ազատ՝ {2}"},
    {"IDS_RESULT_WRITTEN",
     "Գրված ֆայլեր՝ {1}"},
    {"IDS_RESULT_REPLACED",
     "Փոխարինված հին պատճեններ՝ {1}"},
    {"IDS_SIZE_KB",
     "{1} ԿԲ"},
    {"IDS_SIZE_MB",
     "{1} ՄԲ"},
    {"IDS_SIZE_GB",
     "{1} ԳԲ"},
    {"IDS_DECIMAL_POINT",
     ","},
    {"IDS_OPEN_FOLDER",
     "Բացել թղթապանակը"},
};

}  // namespace

// Exposes the Armenian rows under the one name this file defines outside the anonymous namespace.
// To add a message, put its row inside kEntries and leave this line alone: going from 68 to 69
// rows changes the count on the next build. The texts are ordinary char literals, so std::size
// counts rows here and says nothing about the length of a text. An Armenian letter takes two bytes
// in UTF-8, which makes the three letters of "Այո" six bytes long, so a buffer or a column width
// must not be worked out from the number of letters.
const LanguageTexts kArmenianTexts = {kEntries, std::size(kEntries)};
