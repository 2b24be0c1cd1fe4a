#ifndef I18N_MESSAGE_CATALOG_H_
#define I18N_MESSAGE_CATALOG_H_

#include <initializer_list>

#include "base/text_string.h"
#include "i18n/catalog_keys.h"

// The installer's built-in texts: one table per language, each mapping the
// same keys (i18n/catalog_keys.h) to a UTF-8 text.
//
// The tables are built during static initialisation, before main runs, and
// are read-only afterwards, so lookups may run on any thread. The current
// language is one process-wide id: it is written once by start-up code
// before any other thread exists and only read after that.
class MessageCatalog {
 public:
  // The language used when neither the command line nor the locale names a
  // known one ("en").
  static constexpr int kDefaultLanguage = 5;

  MessageCatalog() = delete;

  // Returns the id of the language whose code equals `code` byte for byte
  // (two lower-case letters such as "ru"; "RU" and "rus" match nothing), or
  // 0 when there is none. Ids are fixed: 1 "hy" ... 5 "en" ... 21 "ar",
  // 22 "el".
  static int FindLanguage(const NarrowString& code);

  // Makes `id` the language of every later GetText. An id that names no
  // language (0 included) makes every lookup return the empty text.
  static void SetLanguage(int id);

  // Returns the text of `key` in the current language, converted from UTF-8
  // with FromNarrow. Returns the empty text when no language is current or
  // the key is not in its table; there is no fallback to another language.
  // Converts anew on every call.
  static TextString GetText(CatalogKey key);

  // The text of `key` as stored, in UTF-8, which the toolkit takes whatever
  // the locale; empty where GetText is empty.
  static NarrowString GetNarrowText(CatalogKey key);

  // GetText of the pattern `key` filled in by FormatPattern.
  static TextString Format(CatalogKey key,
                           std::initializer_list<TextString> parts);
};

// `pattern` with each "{1}" to "{9}" replaced by that part (counted from 1;
// the empty text for a number beyond `parts`). Everything else is kept as
// it is, other braces included, and parts are not searched again.
TextString FormatPattern(const TextString& pattern,
                         std::initializer_list<TextString> parts);

#endif  // I18N_MESSAGE_CATALOG_H_
