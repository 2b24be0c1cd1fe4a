// Helpers shared by the unit tests: a scratch directory removed with everything
// in it, an environment variable set for one scope, and small file utilities.
#ifndef BASE_SCRATCH_TEST_UTIL_H_
#define BASE_SCRATCH_TEST_UTIL_H_

#include <fcntl.h>
#include <ftw.h>
#include <locale.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "base/text_string.h"

// A fresh directory under /tmp; the destructor removes the whole tree.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    char name[] = "/tmp/base_test_XXXXXX";
    if (mkdtemp(name) != nullptr) path = name;
  }
  ~ScratchDirectory() {
    if (path.empty()) return;
    // Restore write permission first so that the removal cannot fail.
    nftw(
        path.c_str(),
        [](const char* name, const struct stat* status, int type, struct FTW*) {
          if (type == FTW_D || type == FTW_DNR) chmod(name, 0700);
          (void)status;
          return 0;
        },
        16, FTW_PHYS);
    nftw(
        path.c_str(),
        [](const char* name, const struct stat*, int, struct FTW*) {
          return remove(name);
        },
        16, FTW_DEPTH | FTW_PHYS);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  // The directory's path without a trailing slash, then `name` below it.
  std::string Path(const std::string& name = "") const {
    return name.empty() ? path : path + "/" + name;
  }

 private:
  std::string path;
};

// Sets (or unsets, for a null value) an environment variable for one scope.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* variable, const char* value) : name(variable) {
    const char* old = getenv(variable);
    hadValue = old != nullptr;
    if (hadValue) oldValue = old;
    if (value == nullptr) {
      unsetenv(variable);
    } else {
      setenv(variable, value, 1);
    }
  }
  ~ScopedEnvironment() {
    if (hadValue) {
      setenv(name.c_str(), oldValue.c_str(), 1);
    } else {
      unsetenv(name.c_str());
    }
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  std::string name;
  bool hadValue;
  std::string oldValue;
};

// Makes the calling thread convert in the locale `name` (for example "C")
// for one scope; the process locale stays as it is. `Valid` is false when the
// locale is not installed.
class ScopedThreadLocale {
 public:
  explicit ScopedThreadLocale(const char* name)
      : locale(newlocale(LC_ALL_MASK, name, static_cast<locale_t>(0))),
        previous(locale ? uselocale(locale) : static_cast<locale_t>(0)) {}
  ~ScopedThreadLocale() {
    if (!locale) return;
    uselocale(previous);
    freelocale(locale);
  }
  ScopedThreadLocale(const ScopedThreadLocale&) = delete;
  ScopedThreadLocale& operator=(const ScopedThreadLocale&) = delete;

  bool Valid() const { return locale != static_cast<locale_t>(0); }

 private:
  locale_t locale;
  locale_t previous;
};

inline bool WriteWholeFile(const std::string& path, const std::string& data,
                           mode_t mode = 0644) {
  FILE* stream = fopen(path.c_str(), "wb");
  if (stream == nullptr) return false;
  const bool written =
      fwrite(data.data(), 1, data.size(), stream) == data.size();
  fclose(stream);
  return written && chmod(path.c_str(), mode) == 0;
}

inline std::string ReadWholeFile(const std::string& path) {
  std::string data;
  FILE* stream = fopen(path.c_str(), "rb");
  if (stream == nullptr) return data;
  char chunk[4096];
  size_t got;
  while ((got = fread(chunk, 1, sizeof chunk, stream)) > 0) {
    data.append(chunk, got);
  }
  fclose(stream);
  return data;
}

inline bool PathExists(const std::string& path) {
  struct stat status;
  return lstat(path.c_str(), &status) == 0;
}

inline bool IsDirectory(const std::string& path) {
  struct stat status;
  return lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// A text string of narrow bytes and back, through the locale like the
// program's own conversions.
inline TextString Text(const std::string& narrow) {
  return FromNarrow(NarrowString(narrow.c_str(), narrow.size()));
}

inline std::string Narrow(const TextString& text) {
  NarrowString narrow = ToNarrow(text);
  return std::string(narrow.CStr(), narrow.Length());
}

#endif  // BASE_SCRATCH_TEST_UTIL_H_
