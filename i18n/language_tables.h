#ifndef I18N_LANGUAGE_TABLES_H_
#define I18N_LANGUAGE_TABLES_H_

// The raw data the message catalog is built from: for each language a list
// of (key, text) pairs of constant strings. Everything here is constant
// data, initialised before any code runs, so the catalog may read it during
// static initialisation.

#include <stddef.h>

// One key and its text; both zero-terminated, the text in UTF-8.
struct CatalogEntry {
  const char* key;
  const char* text;
};

// The entries of one language, in no particular order.
struct LanguageTexts {
  const CatalogEntry* entries;
  size_t count;
};

// A language the catalog offers: its fixed id, its code (two lower-case
// letters) and its texts.
struct LanguageDefinition {
  int id;
  const char* code;
  const LanguageTexts* texts;
};

// Every language, in ascending id order.
inline constexpr size_t kLanguageCount = 22;
extern const LanguageDefinition kLanguages[kLanguageCount];

extern const LanguageTexts kArmenianTexts;
extern const LanguageTexts kAzerbaijaniTexts;
extern const LanguageTexts kBulgarianTexts;
extern const LanguageTexts kChineseTexts;
extern const LanguageTexts kEnglishTexts;
extern const LanguageTexts kFrenchTexts;
extern const LanguageTexts kGeorgianTexts;
extern const LanguageTexts kGermanTexts;
extern const LanguageTexts kSpanishTexts;
extern const LanguageTexts kHungarianTexts;
extern const LanguageTexts kItalianTexts;
extern const LanguageTexts kKazakhTexts;
extern const LanguageTexts kLatvianTexts;
extern const LanguageTexts kLithuanianTexts;
extern const LanguageTexts kPolishTexts;
extern const LanguageTexts kRomanianTexts;
extern const LanguageTexts kRussianTexts;
extern const LanguageTexts kTurkishTexts;
extern const LanguageTexts kUkrainianTexts;
extern const LanguageTexts kVietnameseTexts;
extern const LanguageTexts kGreekTexts;

#endif  // I18N_LANGUAGE_TABLES_H_
