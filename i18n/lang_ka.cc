// Georgian texts of the message catalog.

#include <iterator>

#include "i18n/language_tables.h"

namespace {

// Holds the Georgian wording of the installer as constant key and text pairs and publishes it as
// one object, kGeorgianTexts. The keys are language-neutral identifiers shared with the other
// tables, and the text beside a key is what changes from language to language. Data flows one way:
// the rows are fixed when the program is built, the closing definition bundles them with their
// number, and whoever holds that bundle can walk the rows. The array name itself can't be reached
// from other files.
const CatalogEntry kEntries[] = {
    {"IDS_WIZARD_BACK", "< უკან"},
    {"IDS_WIZARD_NEXT", "შემდეგი >"},
    {"IDS_WIZARD_FINISH", "დასრულება"},
    {"IDS_WIZARD_CANCEL", "გაუქმება"},
    {"IDS_ACCEPT_CANCEL", "ნამდვილად გსურთ ინსტალაციის გაუქმება?"},
    {"IDS_TITLE_INSTALLER", "კონფიგურაციის ინსტალაცია"},
    {"IDS_PREPARECOPY", "კოპირებისთვის მომზადება..."},
    {"IDS_INSTALL_ERROR", "ინსტალაციის შეცდომა"},
    {"IDS_ERROR_NOSOURCE", "სადისტრიბუციო ფაილი qrn5.pkz ვერ მოიძებნა."},
    {"IDS_ERROR_NOTARGET",
     "შაბლონების ინსტალაცია მიმდინარე კატალოგში არ არის მხარდაჭერილი."},
    {"IDS_ERROR_NOSPACE",
     "კატალოგში Temp არ არის საკმარისი თავისუფალი ადგილი."},
    {"IDS_CHOOSEDIR_FOLDER", "&საქაღალდე:"},
    {"IDS_CHOOSEDIR_TITLE", "კატალოგის არჩევა"},
    {"IDR_MAINFRAME", "კონფიგურაციის ინსტალაცია"},
    {"IDS_SETUP_EMPTYTARGET", "მიუთითეთ შაბლონების კატალოგის სწორი გზა."},
    {"IDS_INSTALL_FINISH", "კოპირება დასრულდა."},
    {"IDS_ERROR_DAMAGEDSOURCE",
     "სადისტრიბუციო ფაილი qrn5.pkz დაზიანებულია ან არ არის განკუთვნილი ამ "
     "საინსტალაციო პროგრამისთვის."},
    {"IDS_DEFPRODUCT", "<პროდუქტი>"},
    {"IDS_DEFPROVIDER", "<მომწოდებელი>"},
    {"IDS_SUCCESS_FINISH", "კონფიგურაცია წარმატებით დაინსტალირდა."},
    {"IDS_SUCCESS_OPENDESCR", "სადისტრიბუციო პაკეტის აღწერის გახსნა"},
    {"IDS_PROGRESS_START", "მიმდინარეობს ფაილების კოპირება..."},
    {"IDS_ERROR_FINISH",
     "ინსტალაციის დროს მოხდა შეცდომა. ინსტალაცია გაუქმდა. შაბლონების კატალოგი "
     "არ შეცვლილა."},
    {"IDS_CANCEL_FINISH",
     "ინსტალაცია გაუქმდა. შაბლონების კატალოგი არ შეცვლილა."},
    {"IDS_BROWSE_SELDIR", "არჩეული კატალოგი:"},
    {"IDS_BROWSE_OK", "არჩევა"},
    {"IDS_BROWSE_CANCEL", "გაუქმება"},
    {"IDS_WELCOME_TITLE", "მოგესალმებათ პროდუქტის საინსტალაციო პროგრამა:"},
    {"IDS_SETUP_EXISTEDTARGET",
     "საინსტალაციო კატალოგი შეიცავს ფაილებს, რომლებიც შეიძლება შეიცვალოს "
     "ინსტალაციის დროს. გსურთ გაგრძელება?"},
    {"IDS_DESTINATION_PROMPT",
     "მიუთითეთ შაბლონების კატალოგის გზა. საინსტალაციო პროგრამა შაბლონებსა და "
     "კონფიგურაციის ფაილებს დააინსტალირებს მითითებულ კატალოგში."},
    {"IDS_TEMPLATE_CATALOG", "შაბლონების კატალოგი:"},
    {"IDS_MSGBOX_YES", "დიახ"},
    {"IDS_MSGBOX_NO", "არა"},
    {"IDS_MSGBOX_OK", "კარგი"},
    {"IDS_ERROR_REASON_NOSPACE", "დისკზე საკმარისი თავისუფალი ადგილი არ არის."},
    {"IDS_ERROR_REASON_ACCESS", "წვდომა აკრძალულია."},
    {"IDS_ERROR_REASON_READONLY", "ფაილური სისტემა მხოლოდ წაკითხვადია."},
    {"IDS_ERROR_REASON_DAMAGED", "სადისტრიბუციო პაკეტის მონაცემები დაზიანებულია."},
    {"IDS_ERROR_REASON_BADNAME", "ფაილის სახელი დაუშვებელია."},
    {"IDS_ERROR_REASON_OTHER", "ფაილის ჩაწერა ვერ მოხერხდა."},
    {"IDS_TARGET_NOTDIR", "ეს გზა საქაღალდე არ არის."},
    {"IDS_TARGET_NOTWRITABLE", "ამ საქაღალდეში ფაილების შექმნის უფლება არ გაქვთ."},
    {"IDS_TARGET_READONLY", "ეს საქაღალდე მხოლოდ წაკითხვად ფაილურ სისტემაზეა."},
    {"IDS_TARGET_NOSPACE", "ამ დისკზე შაბლონებისთვის საკმარისი თავისუფალი ადგილი არ არის."},
    {"IDS_TARGET_OTHERUSER", "ეს საქაღალდე სხვა მომხმარებელს ეკუთვნის. გაუშვით ინსტალაცია ამ მომხმარებლის სახელით."},
    {"IDS_TARGET_UNUSABLE", "ამ საქაღალდის გამოყენება შეუძლებელია."},
    {"IDS_ERROR_NOTOOLKIT",
     "ფანჯრის საჩვენებლად "
     "ინსტალერს სჭირდება GTK+ 2, "
     "რომელიც არ არის "
     "დაინსტალირებული. დააინსტალირეთ პაკეტი, "
     "რომელიც მას შეიცავს: libgtk2.0-0 "
     "Debian-სა და Ubuntu-ში, gtk2 Fedora-სა და "
     "openSUSE-ში. ჩუმ ინსტალაციას (-S) "
     "ფანჯარა არ სჭირდება."},
    {"IDS_PROGRESS_WAITING", "ველოდებით ამ საქაღალდეში სხვა ინსტალაციის დასრულებას..."},
    {"IDS_WELCOME_TEXT",
     "{1} {2} ({3})."},
    {"IDS_PERCENT",
     "{1}%"},
    {"IDS_ERROR_REASON_DIRINWAY",
     "ერთ-ერთ საქაღალდეს დასაინსტალირებელი ფაილის სახელი აქვს. გადაარქვით სახელი ან გადაიტანეთ საქაღალდე და სცადეთ ხელახლა."},
    {"IDS_ERROR_REASON_FILEINWAY",
     "ერთ-ერთ ფაილს დასაინსტალირებელი საქაღალდის სახელი აქვს. გადაარქვით სახელი ან გადაიტანეთ ფაილი და სცადეთ ხელახლა."},
    {"IDS_WIZARD_CLOSE",
     "დახურვა"},
    {"IDS_PROGRESS_COUNT",
     "ფაილი {1} / {2}"},
    {"IDS_SUMMARY_READY",
     "ინსტალაცია მზადაა დასაწყებად. ჯერ არაფერი შეცვლილა."},
    {"IDS_SUMMARY_WRITE",
     "ჩასაწერი ფაილები: {1} ({2})"},
    {"IDS_SUMMARY_REPLACE",
     "მათ შორის ძველი ასლების შემცვლელი: {1} (ძველი ასლები ინახება ინსტალაციის დასრულებამდე)"},
    {"IDS_COUNT_KEPT",
     "შენარჩუნებული ფაილები, რადგან დაინსტალირებული ასლი უფრო ახალია: {1}"},
    {"IDS_COUNT_UNCHANGED",
     "უკვე განახლებული ფაილები: {1}"},
    {"IDS_SUMMARY_SPACE",
     "საჭირო ადგილი: {1}, თავისუფალი: {2}"},
    {"IDS_RESULT_WRITTEN",
     "ჩაწერილი ფაილები: {1}"},
    {"IDS_RESULT_REPLACED",
     "შეცვლილი ძველი ასლები: {1}"},
    {"IDS_SIZE_KB",
     "{1} კბ"},
    {"IDS_SIZE_MB",
     "{1} მბ"},
    {"IDS_SIZE_GB",
     "{1} გბ"},
    {"IDS_DECIMAL_POINT",
     ","},
    {"IDS_OPEN_FOLDER",
     "საქაღალდის გახსნა"},
};

}  // namespace

// The count is 67 here, taken from this file's own array, because the tables differ in length and
// a number borrowed from another language could run past the end. Row positions differ as well:
// IDS_WIZARD_CLOSE is at index 52 here and at 56 in the Italian table. A text must therefore be
// found by its key, not by an index learned from another table. The array has static storage
// duration, so its address stays valid for as long as the program runs.
const LanguageTexts kGeorgianTexts = {kEntries, std::size(kEntries)};
