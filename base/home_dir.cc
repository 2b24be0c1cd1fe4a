#include "base/home_dir.h"

#include <wordexp.h>

NarrowString ExpandHomeDirectory() {
  wordexp_t expansion;
  int result = wordexp("~", &expansion, 0);
  if (result != 0) {
    // Only a failure for lack of space leaves an allocated expansion behind.
    if (result == WRDE_NOSPACE) wordfree(&expansion);
    return NarrowString();
  }
  NarrowString home;
  if (expansion.we_wordc > 0) home = NarrowString(expansion.we_wordv[0]);
  wordfree(&expansion);
  return home;
}
