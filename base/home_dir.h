// The user's home directory as the shell names it.
#ifndef BASE_HOME_DIR_H_
#define BASE_HOME_DIR_H_

#include "base/text_string.h"

// The first word of the tilde expansion of "~" (wordexp, flags 0): the value
// of HOME, or the password database's entry when HOME is unset; in the
// locale's multibyte encoding. Empty when the expansion fails.
NarrowString ExpandHomeDirectory();

#endif  // BASE_HOME_DIR_H_
