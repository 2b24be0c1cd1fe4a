// The launcher's key=value configuration file: its in-memory model, and the
// reading and writing of one file.
//
// Format: text in the locale's multibyte encoding, one "key=value" line per
// value, lines ended by a line feed. Reading splits a line at its first "=";
// a line without "=" is a key with an empty value; a carriage return is an
// ordinary character; empty lines are skipped; there are no comments and
// nothing is trimmed. Keys that compare equal under CompareNoCase are merged
// into the first entry, which keeps its first spelling.
//
// Thread rules: the functions keep no state; a list is used by one thread at
// a time.
#ifndef CONFIG_CONFIG_FILE_H_
#define CONFIG_CONFIG_FILE_H_

#include <stddef.h>

#include <vector>

#include "base/text_string.h"

// One key with its values in the order in which they were first met.
struct ConfigEntry {
  TextString key;
  std::vector<TextString> values;
};

// The content of one file, entries in the order in which each key was first
// met. No two entries have keys equal under CompareNoCase.
typedef std::vector<ConfigEntry> ConfigEntryList;

// The integers that WriteConfigFile throws.
// The file (the temporary file beside it, or the rename over it) could not be
// made.
constexpr int kConfigCannotCreate = 1;
// Writing the content failed.
constexpr int kConfigCannotWrite = 2;

// Reading works on blocks of this many bytes...
constexpr size_t kConfigReadBlockBytes = 1024;
// ...and collects the units of a key or value in pieces of this many units,
// so its memory does not grow with the length of a line.
constexpr size_t kConfigAccumulationUnits = 2048;

// The values of the first entry whose key equals `key` under CompareNoCase;
// null when there is none. The pointer is valid until `list` changes.
const std::vector<TextString>* FindValues(const ConfigEntryList& list,
                                          const TextString& key);

// Adds `value` under `key`. Returns false and changes nothing when an entry
// with an equal key (CompareNoCase) already holds a value equal to `value`
// under CompareNoCase. Otherwise appends `value` to the last entry with an
// equal key, or appends a new entry {key, {value}} at the end, and returns
// true.
bool AddValue(ConfigEntryList* list, const TextString& key,
              const TextString& value);

// Makes `values` the values of `key`, taking the first entry with an equal key:
// - found, `values` not empty: its values become a copy of `values` (no
//   deduplication), the entry keeps its place;
// - found, `values` empty: the entry is removed and an entry with its key and
//   no values is appended at the end (it writes no line);
// - not found: a new entry {key, values} is appended at the end.
void SetValues(ConfigEntryList* list, const TextString& key,
               const std::vector<TextString>& values);

// Appends the content of the file at `path` to *list through AddValue. A file
// that cannot be opened leaves *list unchanged and is not reported. A
// multibyte character split between two read blocks is carried over to the
// next block; an invalid byte sequence (or an incomplete one at the end of the
// file) ends the reading, and what was read before it is kept. A zero byte is
// read as a zero unit. std::bad_alloc passes to the caller.
void ReadConfigFile(const TextString& path, ConfigEntryList* list);

// Replaces the file at `path` with the lines of `list`: for each entry in
// order, one "key=value" line per value, in the locale's multibyte encoding.
// The content goes to a temporary file in the same directory, which is
// flushed to disk, given the permission bits of the file it replaces (a new
// file gets 0666 less the umask) and renamed over it; a symbolic link at
// `path` is followed, so the file it points to is replaced. Throws
// kConfigCannotCreate (1) when the file at `path` exists but may not be
// written, when the temporary file cannot be created or the rename fails,
// kConfigCannotWrite (2) when writing or flushing fails. On any failure the
// temporary file is removed and the file at `path` is left as it was.
void WriteConfigFile(const TextString& path, const ConfigEntryList& list);

#endif  // CONFIG_CONFIG_FILE_H_
