// Test helper shared by the tests of every folder that shows catalog texts.
#ifndef I18N_CATALOG_TEST_UTIL_H_
#define I18N_CATALOG_TEST_UTIL_H_

#include <string>

#include "i18n/message_catalog.h"

// The text of `key` in the current language, in UTF-8, for comparing with
// what the toolkit shows.
inline std::string CatalogText(CatalogKey key) {
  const NarrowString text = MessageCatalog::GetNarrowText(key);
  return std::string(text.CStr(), text.Length());
}

#endif  // I18N_CATALOG_TEST_UTIL_H_
