/*
 * Edits slash-separated paths purely as text. Trimming and finding the parent both start from the
 * same trimmed length, so trailing slashes never count as an empty last component, and joining
 * reuses the function that adds a slash. A final backslash keeps a slash from being added, but
 * backslashes are neither trimmed nor split at.
 */
#include "base/path.h"

namespace {

// The length of `path` without its trailing slashes, keeping a lone root.
size_t TrimmedLength(const TextString& path) {
  size_t length = path.Length();
  while (length > 1 && path[length - 1] == u'/') --length;
  return length;
}

}  // namespace

TextString WithTrailingSlash(const TextString& path) {
  if (path.Empty() || IsPathSeparator(path[path.Length() - 1])) return path;
  return path + u"/";
}

TextString WithoutTrailingSlashes(const TextString& path) {
  size_t length = TrimmedLength(path);
  if (length == path.Length()) return path;
  return TextString(path.CStr(), length);
}

TextString JoinPath(const TextString& dir, const TextString& name) {
  size_t skip = 0;
  while (skip < name.Length() && name[skip] == u'/') ++skip;
  TextString joined = dir.Empty() ? dir : WithTrailingSlash(dir);
  joined.Append(name, skip);
  return joined;
}

bool ParentDirectory(const TextString& path, TextString* parent) {
  size_t length = TrimmedLength(path);
  size_t slash = length;
  while (slash > 0 && path[slash - 1] != u'/') --slash;
  if (slash == 0 || length == 1) return false;
  size_t end = slash - 1;
  // For "c:/x" the last slash is at index 2, so only the bare "c:" would be left; that is refused.
  if (end == 2 && path[1] == u':') return false;
  while (end > 0 && path[end - 1] == u'/') --end;
  // For "/a" nothing is left before the slash, so one character is kept: the root itself.
  parent->Assign(path.CStr(), end == 0 ? 1 : end);
  return true;
}
