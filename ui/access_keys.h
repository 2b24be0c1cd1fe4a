#ifndef UI_ACCESS_KEYS_H_
#define UI_ACCESS_KEYS_H_

#include <glib.h>

#include <vector>

#include "base/text_string.h"

// Access keys (the underlined letter that Alt plus the letter activates)
// for the labels of one window's page or one dialog, so that no two of its
// controls share a key. A copy carries the keys taken so far; a page starts
// from a copy of the set that holds the window's own buttons.
class AccessKeySet {
 public:
  AccessKeySet() = default;

  // Returns `label` in the toolkit's mnemonic form: an underscore before the
  // first letter or digit whose lower-case form no earlier label of this set
  // took, and every underscore of the text doubled so that it stays
  // literal. The text shows unchanged otherwise. Characters of scripts
  // that are typed through an input method rather than a key (Han, kana,
  // Hangul, Bopomofo) are never chosen. A label without a free character
  // gets its key the way the toolkit's own Chinese labels do, as "(_K)"
  // after the text and before its closing punctuation (":", ">", "...",
  // full-width colon): K is the first free letter of `fallback` (upper-case
  // Latin letters, the English label's initial say), else of A to Z. An
  // empty label gets no key. The chosen key counts as taken from now on.
  TextString Mark(const TextString& label, const char* fallback = "");

  // Takes a key for a control whose label shows no underline (a "..."
  // button): the first free character of `label` as Mark would choose it,
  // else the first free letter of `fallback`, else of A to Z. Returns it in
  // lower case; 0 when every candidate is taken.
  gunichar Take(const TextString& label, const char* fallback = "");

  // Whether `key` (any case) is taken.
  bool Taken(gunichar key) const;

 private:
  // Where Mark puts the key in `label`; its length when nowhere.
  size_t FreeCharacterAt(const TextString& label) const;
  // The first free letter of `fallback`, else of A to Z, in upper case; 0
  // when none is free.
  gunichar FreeLetter(const char* fallback) const;

  std::vector<gunichar> taken;
};

#endif  // UI_ACCESS_KEYS_H_
