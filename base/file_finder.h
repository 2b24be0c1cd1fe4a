// Directory search by wildcard, and the program's existence test for one path.
#ifndef BASE_FILE_FINDER_H_
#define BASE_FILE_FINDER_H_

#include <dirent.h>
#include <stdint.h>

#include "base/text_string.h"

// Protocol: Clear, FindFirst, then while the last call returned true use Name
// and Attributes and call FindNext; finally Close (the destructor also closes).
// A FileFinder belongs to the one function that created it: it is not shared
// between threads and cannot be copied.
class FileFinder {
 public:
  // The directory attribute reported by Attributes.
  static constexpr int kDirectoryAttribute = 16;

  FileFinder();
  ~FileFinder();
  FileFinder(const FileFinder&) = delete;
  FileFinder& operator=(const FileFinder&) = delete;

  // Closes any open search and empties the strings.
  void Clear();

  // Starts a search for `path`. The pattern is everything after the last
  // slash (the whole path without a slash), the directory everything before it
  // (again the whole path without a slash).
  // - Pattern with a "*": lists the directory; true when a first entry matches
  //   the pattern (fnmatch with FNM_PATHNAME only, so "*" also matches ".",
  //   ".." and hidden names). A directory that cannot be opened gives false.
  // - Otherwise (also an empty pattern, for a path ending in a slash): a plain
  //   existence query; the name becomes the pattern and the status of the whole
  //   path is read following symbolic links; true when that succeeded.
  // Call only on a cleared object.
  bool FindFirst(const TextString& path);

  // Moves to the next matching entry and reads its status without following a
  // symbolic link in the last component; true when one was found and its
  // status could be read. The directory stream is closed when the entries run
  // out; false without an open listing.
  bool FindNext();

  // The name of the current entry (a copy).
  TextString Name() const;
  // kDirectoryAttribute when the current entry is a directory, otherwise 0.
  int Attributes() const;

  // Closes the directory stream if one is open and empties the strings. May
  // be called in any state.
  void Close();

 private:
  TextString pattern;
  TextString searchedPath;
  TextString currentName;
  // Narrow forms of the pattern and the directory part, kept for FindNext.
  NarrowString narrowPattern;
  NarrowString narrowDirectory;
  DIR* directory;
  // File mode of the current entry's status; 0 when none was read.
  uint32_t mode;
};

#endif  // BASE_FILE_FINDER_H_
