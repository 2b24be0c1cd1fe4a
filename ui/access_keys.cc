#include "ui/access_keys.h"

#include <algorithm>

namespace {

bool Eligible(gunichar c) {
  if (!g_unichar_isalnum(c)) return false;
  switch (g_unichar_get_script(c)) {
    case G_UNICODE_SCRIPT_HAN:
    case G_UNICODE_SCRIPT_HIRAGANA:
    case G_UNICODE_SCRIPT_KATAKANA:
    case G_UNICODE_SCRIPT_HANGUL:
    case G_UNICODE_SCRIPT_BOPOMOFO:
      return false;
    default:
      return true;
  }
}

}  // namespace

TextString AccessKeySet::Mark(const TextString& label) {
  const size_t length = label.Length();
  size_t keyAt = length;
  for (size_t i = 0; i < length; ++i) {
    const gunichar c = label[i];
    if (Eligible(c) && !Taken(c)) {
      keyAt = i;
      taken.push_back(g_unichar_tolower(c));
      break;
    }
  }
  TextString marked;
  for (size_t i = 0; i < length; ++i) {
    const char16_t c = label[i];
    if (i == keyAt || c == u'_') marked.Append(u"_", 1);
    marked.Append(&c, 1);
  }
  return marked;
}

bool AccessKeySet::Taken(gunichar key) const {
  return std::find(taken.begin(), taken.end(), g_unichar_tolower(key)) !=
         taken.end();
}
