// Small helpers over slash-separated paths held as text strings. They look at
// the text only and never touch the file system.
#ifndef BASE_PATH_H_
#define BASE_PATH_H_

#include "base/text_string.h"

// Whether `unit` separates components: a slash, or a backslash (the kit's own
// separator, which user input may carry too).
inline bool IsPathSeparator(char16_t unit) {
  return unit == u'/' || unit == u'\\';
}

// `path` followed by a slash, unless it is empty or already ends with a slash
// or a backslash.
TextString WithTrailingSlash(const TextString& path);

// `path` without its trailing slashes; "/" (or "///") stays "/".
TextString WithoutTrailingSlashes(const TextString& path);

// `dir` and `name` joined by exactly one slash (none is added when `dir` is
// empty); `name`'s own leading slashes are dropped.
TextString JoinPath(const TextString& dir, const TextString& name);

// The directory holding `path`: trailing slashes are ignored, then everything
// before the last slash, without the slashes there ("/a" gives "/"). False,
// leaving *parent alone, when there is none: no slash, only "/", or a drive
// letter root such as "c:/".
bool ParentDirectory(const TextString& path, TextString* parent);

#endif  // BASE_PATH_H_
