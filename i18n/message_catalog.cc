#include "i18n/message_catalog.h"

#include <string.h>

#include <algorithm>
#include <map>

#include "i18n/language_tables.h"

namespace {

// Plain byte order; of two keys where one is a prefix of the other, the
// shorter comes first.
struct ByteOrder {
  bool operator()(const NarrowString& a, const NarrowString& b) const {
    int order = memcmp(a.CStr(), b.CStr(), std::min(a.Length(), b.Length()));
    return order != 0 ? order < 0 : a.Length() < b.Length();
  }
};

typedef std::map<NarrowString, NarrowString, ByteOrder> LanguageTable;

struct LanguageRecord {
  NarrowString code;
  LanguageTable table;
};

typedef std::map<int, LanguageRecord> Catalog;

Catalog BuildCatalog() {
  Catalog catalog;
  for (const LanguageDefinition& language : kLanguages) {
    LanguageRecord record;
    record.code = language.code;
    const LanguageTexts& texts = *language.texts;
    for (size_t i = 0; i < texts.count; ++i) {
      record.table.emplace(texts.entries[i].key, texts.entries[i].text);
    }
    catalog.emplace(language.id, std::move(record));
  }
  return catalog;
}

// Built during static initialisation and never changed afterwards, so every
// thread may read it without locking.
const Catalog catalog = BuildCatalog();

// Written once by start-up code before the worker thread exists.
int currentLanguage = 0;

}  // namespace

int MessageCatalog::FindLanguage(const NarrowString& code) {
  for (const auto& [id, record] : catalog) {
    if (record.code == code) return id;
  }
  return 0;
}

void MessageCatalog::SetLanguage(int id) { currentLanguage = id; }

namespace {

// The stored UTF-8 text of `key` in the current language; null without one.
const NarrowString* FindText(CatalogKey key) {
  auto language = catalog.find(currentLanguage);
  if (language == catalog.end()) return nullptr;
  const LanguageTable& table = language->second.table;
  auto entry = table.find(NarrowString(key.Name()));
  return entry == table.end() ? nullptr : &entry->second;
}

}  // namespace

TextString MessageCatalog::GetText(CatalogKey key) {
  const NarrowString* text = FindText(key);
  return text != nullptr ? FromNarrow(*text) : TextString();
}

NarrowString MessageCatalog::GetNarrowText(CatalogKey key) {
  const NarrowString* text = FindText(key);
  return text != nullptr ? *text : NarrowString();
}

TextString MessageCatalog::Format(CatalogKey key,
                                  std::initializer_list<TextString> parts) {
  return FormatPattern(GetText(key), parts);
}

TextString FormatPattern(const TextString& pattern,
                         std::initializer_list<TextString> parts) {
  TextString result;
  const char16_t* text = pattern.CStr();
  const size_t length = pattern.Length();
  size_t copied = 0;
  for (size_t i = 0; i + 2 < length; ++i) {
    if (text[i] != u'{' || text[i + 2] != u'}' || text[i + 1] < u'1' ||
        text[i + 1] > u'9') {
      continue;
    }
    result.Append(text + copied, i - copied);
    const size_t number = static_cast<size_t>(text[i + 1] - u'0');
    if (number <= parts.size()) result.Append(*(parts.begin() + number - 1));
    i += 2;
    copied = i + 1;
  }
  result.Append(text + copied, length - copied);
  return result;
}
