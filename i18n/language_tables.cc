#include "i18n/language_tables.h"

// The ids are part of the program's interface (the command line and the
// locale select languages through them); never renumber. Greek came last
// and takes the next free id. "ar" has no translation of its own and shows
// the English texts.
const LanguageDefinition kLanguages[kLanguageCount] = {
    {1, "hy", &kArmenianTexts},   {2, "az", &kAzerbaijaniTexts},
    {3, "bg", &kBulgarianTexts},  {4, "zh", &kChineseTexts},
    {5, "en", &kEnglishTexts},    {6, "fr", &kFrenchTexts},
    {7, "ka", &kGeorgianTexts},   {8, "de", &kGermanTexts},
    {9, "es", &kSpanishTexts},    {10, "hu", &kHungarianTexts},
    {11, "it", &kItalianTexts},   {12, "kk", &kKazakhTexts},
    {13, "lv", &kLatvianTexts},   {14, "lt", &kLithuanianTexts},
    {15, "pl", &kPolishTexts},    {16, "ro", &kRomanianTexts},
    {17, "ru", &kRussianTexts},   {18, "tr", &kTurkishTexts},
    {19, "uk", &kUkrainianTexts}, {20, "vi", &kVietnameseTexts},
    {21, "ar", &kEnglishTexts},   {22, "el", &kGreekTexts},
};
