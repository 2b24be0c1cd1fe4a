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
  // Hangul, Bopomofo) are never chosen; a label without a free character
  // gets no access key. The chosen key counts as taken from now on.
  TextString Mark(const TextString& label);

  // Whether `key` (any case) is taken.
  bool Taken(gunichar key) const;

 private:
  std::vector<gunichar> taken;
};

#endif  // UI_ACCESS_KEYS_H_
