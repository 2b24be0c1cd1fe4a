/*
 * Picks a key for each label so that no two labels in a set share one. Mark and Take search the
 * label first, then the fallback letters and A to Z, and add their choice in lower case to the
 * list that Taken searches. Earlier calls therefore limit what later ones can get.
 */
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

// Punctuation that closes a label and stays after a "(K)" key.
bool ClosingPunctuation(char16_t c) {
  return c == u':' || c == u'\uFF1A' || c == u'>' || c == u'.' ||
         c == u'\u2026' || c == u' ';
}

}  // namespace

size_t AccessKeySet::FreeCharacterAt(const TextString& label) const {
  for (size_t i = 0; i < label.Length(); ++i) {
    if (Eligible(label[i]) && !Taken(label[i])) return i;
  }
  return label.Length();
}

gunichar AccessKeySet::FreeLetter(const char* fallback) const {
  for (const char* c = fallback; *c != '\0'; ++c) {
    if (!Taken(static_cast<unsigned char>(*c))) return g_unichar_toupper(*c);
  }
  for (gunichar c = 'A'; c <= 'Z'; ++c) {
    if (!Taken(c)) return c;
  }
  return 0;
}

TextString AccessKeySet::Mark(const TextString& label, const char* fallback) {
  const size_t length = label.Length();
  const size_t keyAt = FreeCharacterAt(label);
  gunichar letter = 0;
  size_t letterAt = length;
  // keyAt equals length for an empty label too; the length test below keeps that label from using
  // up a letter.
  if (keyAt < length) {
    taken.push_back(g_unichar_tolower(label[keyAt]));
  } else if (length > 0 && (letter = FreeLetter(fallback)) != 0) {
    taken.push_back(g_unichar_tolower(letter));
    while (letterAt > 0 && ClosingPunctuation(label[letterAt - 1])) --letterAt;
  }
  TextString marked;
  // Runs one step past the last character, because without closing punctuation letterAt equals
  // length. For "继续>" it is 2, so the key lands before ">".
  for (size_t i = 0; i <= length; ++i) {
    if (letter != 0 && i == letterAt) {
      const char16_t key[] = {u'(', u'_', static_cast<char16_t>(letter), u')'};
      marked.Append(key, 4);
    }
    if (i == length) break;
    const char16_t c = label[i];
    // With a and b taken, "a_2" becomes "a___2": two underscores for the literal one, a third
    // marking the 2.
    if (i == keyAt || c == u'_') marked.Append(u"_", 1);
    marked.Append(&c, 1);
  }
  return marked;
}

gunichar AccessKeySet::Take(const TextString& label, const char* fallback) {
  const size_t at = FreeCharacterAt(label);
  const gunichar key = g_unichar_tolower(
      at < label.Length() ? static_cast<gunichar>(label[at])
                          : FreeLetter(fallback));
  // FreeLetter's 0 survives the lower-casing and stays out of the list.
  if (key != 0) taken.push_back(key);
  return key;
}

bool AccessKeySet::Taken(gunichar key) const {
  return std::find(taken.begin(), taken.end(), g_unichar_tolower(key)) !=
         taken.end();
}
