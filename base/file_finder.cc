/*
 * Answers two kinds of question through one object: a path whose last part has a star opens a
 * directory stream that FindNext walks, and any other path is looked up once with stat. The open
 * stream is the state that separates them, since FindNext returns false at once without it. Name
 * and Attributes read what the last step stored.
 */
#include "base/file_finder.h"

#include <fnmatch.h>
#include <sys/stat.h>

namespace {

// The offset of the last slash in `path`, or -1 without one.
ptrdiff_t LastSlash(const TextString& path) {
  const char16_t* units = path.CStr();
  for (size_t i = path.Length(); i > 0; --i) {
    if (units[i - 1] == u'/') return static_cast<ptrdiff_t>(i - 1);
  }
  return -1;
}

}  // namespace

FileFinder::FileFinder() : directory(nullptr), mode(0) {}

FileFinder::~FileFinder() { Close(); }

void FileFinder::Clear() { Close(); }

bool FileFinder::FindFirst(const TextString& path) {
  searchedPath = path;
  const ptrdiff_t slash = LastSlash(path);
  TextString directoryPart;
  if (slash < 0) {
    pattern = path;
    directoryPart = path;
  } else {
    pattern = TextString();
    pattern.Append(path, static_cast<size_t>(slash) + 1);
    directoryPart.Assign(path.CStr(), static_cast<size_t>(slash));
  }
  mode = 0;

  // Only the part after the last slash decides, so a star in a directory's name still leads to a
  // plain query.
  if (pattern.Find(u"*", 0, 1) >= 0) {
    currentName = TextString();
    narrowPattern = ToNarrow(pattern);
    narrowDirectory = ToNarrow(directoryPart);
    // Replaces the stream pointer without closing an earlier stream, hence the need for a cleared
    // object.
    directory = opendir(narrowDirectory.CStr());
    if (directory == nullptr) return false;
    return FindNext();
  }

  // Set before the lookup, so the name is there even when stat fails; the mode then stays 0.
  currentName = pattern;
  struct stat status;
  if (stat(ToNarrow(searchedPath).CStr(), &status) != 0) return false;
  mode = status.st_mode;
  return true;
}

bool FileFinder::FindNext() {
  if (directory == nullptr) return false;
  for (;;) {
    const struct dirent* entry = readdir(directory);
    if (entry == nullptr) {
      closedir(directory);
      // Keeps later calls from reading, and Close from closing, a stream that is gone.
      directory = nullptr;
      return false;
    }
    const int match =
        fnmatch(narrowPattern.CStr(), entry->d_name, FNM_PATHNAME);
    if (match == FNM_NOMATCH) continue;
    // Any other nonzero value is an fnmatch error. The stream stays open here, and Close or the
    // destructor releases it.
    if (match != 0) return false;

    currentName = FromNarrow(NarrowString(entry->d_name));
    NarrowString entryPath = narrowDirectory;
    entryPath.Append("/", 1);
    entryPath.Append(entry->d_name);
    struct stat status;
    if (lstat(entryPath.CStr(), &status) != 0) {
      // The name is already the new entry's, so the previous entry's mode must not remain beside
      // it.
      mode = 0;
      return false;
    }
    mode = status.st_mode;
    return true;
  }
}

TextString FileFinder::Name() const { return currentName; }

int FileFinder::Attributes() const {
  return S_ISDIR(mode) ? kDirectoryAttribute : 0;
}

void FileFinder::Close() {
  if (directory != nullptr) {
    closedir(directory);
    directory = nullptr;
  }
  pattern = TextString();
  searchedPath = TextString();
  currentName = TextString();
  narrowPattern = NarrowString();
  narrowDirectory = NarrowString();
  mode = 0;
}
