// The launcher's key=value configuration file: its in-memory model, and the
// reading and writing of one file.
//
// Format: text in the locale's multibyte encoding, one "key=value" line per
// value. Lines end at a line feed; a carriage return right before it belongs
// to the line ending, any other carriage return is an ordinary character.
// Reading splits a line at its first "="; a line without "=" is a key with an
// empty value; empty lines (and a lone "=") carry no entry; there are no
// comments and nothing is trimmed. Keys that compare equal under CompareNoCase
// are merged into the first entry, which keeps its first spelling.
//
// The launcher owns the file, so a rewrite changes only the keys that were
// changed: a list read from a file remembers the file's lines byte for byte
// (bytes the locale cannot decode, zero bytes and carriage returns included)
// and writes every line of an unchanged key back exactly as read, in its
// place. The lines of a changed key are replaced by its new values, written
// where its first line stood; keys that the file did not hold go to the end.
// New lines end the way the file's first line ends (CR LF or LF).
//
// Cost: reading, looking up, adding and writing are linear in the size of
// the file; keys and values are found through hashes of their CompareNoCase
// forms.
//
// Thread rules: the functions keep no state; a list is used by one thread at
// a time.
#ifndef CONFIG_CONFIG_FILE_H_
#define CONFIG_CONFIG_FILE_H_

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/result_codes.h"
#include "base/text_string.h"

// One key with its values in the order in which they were first met.
struct ConfigEntry {
  TextString key;
  std::vector<TextString> values;
};

struct ConfigReadResult;

// The content of one file, entries in the order in which each key was first
// met. No two entries have keys equal under CompareNoCase. Changed only
// through AddValue, SetValues and ReadConfigFile; read like a vector.
class ConfigEntryList {
 public:
  typedef std::vector<ConfigEntry>::const_iterator const_iterator;

  ConfigEntryList() = default;

  const_iterator begin() const { return entries.begin(); }
  const_iterator end() const { return entries.end(); }
  size_t size() const { return entries.size(); }
  bool empty() const { return entries.empty(); }
  const ConfigEntry& operator[](size_t index) const { return entries[index]; }

 private:
  // What the list keeps beside each entry.
  struct EntryState {
    // Stable name of the entry, which the lines refer to.
    uint32_t id;
    // Names the entry's current values in `foldedValues`; replacing the
    // values takes a fresh name instead of erasing the old ones.
    uint32_t valueSet;
    // True when its values are no longer those of the lines read for it.
    bool changed;
  };
  // One line as read, without its line ending: `length` bytes of `lineBytes`
  // from `offset`.
  struct Line {
    size_t offset;
    size_t length;
    // The entry the line feeds, or kNoEntry for an empty line.
    uint32_t entryId;
    enum Ending : uint8_t { kNone, kLineFeed, kCarriageReturnLineFeed } ending;
  };
  static constexpr uint32_t kNoEntry = UINT32_MAX;
  static constexpr size_t kMissing = static_cast<size_t>(-1);

  // The position of the entry whose key equals `key` under CompareNoCase, or
  // kMissing; the second form takes the key's CompareNoCase form.
  size_t Position(const TextString& key) const;
  size_t Position(const std::string& foldedKey) const;
  // Appends a new entry and returns its position; the second form takes the
  // key's CompareNoCase form.
  size_t AppendEntry(const TextString& key, bool changed);
  size_t AppendEntry(const TextString& key, std::string foldedKey,
                     bool changed);
  // Adds `value` to the entry at `position` unless it holds an equal one.
  bool AddToEntry(size_t position, const TextString& value);
  // The key under which `foldedValues` holds a value of the value set
  // `valueSet`.
  static std::string ValueKey(uint32_t valueSet, const TextString& value);
  // Removes the entry at `position`; its lines are no longer written and its
  // values no longer count.
  void RemoveEntry(size_t position);
  void Reindex();

  friend const std::vector<TextString>* FindValues(const ConfigEntryList&,
                                                   const TextString&);
  friend bool AddValue(ConfigEntryList*, const TextString&, const TextString&);
  friend void SetValues(ConfigEntryList*, const TextString&,
                        const std::vector<TextString>&);
  friend ConfigReadResult ReadConfigFile(const TextString&, ConfigEntryList*);
  friend void WriteConfigFile(const TextString&, const ConfigEntryList&);

  std::vector<ConfigEntry> entries;
  // Parallel to `entries`.
  std::vector<EntryState> states;
  // The CompareNoCase form of each key -> its position in `entries`.
  std::unordered_map<std::string, size_t> positions;
  // The values of every entry: its value set's name followed by the
  // CompareNoCase form of the value (ValueKey).
  std::unordered_set<std::string> foldedValues;
  // The lines of the files read into the list, in order, and their bytes.
  std::vector<Line> lines;
  std::string lineBytes;
  // Whether new lines end in CR LF: the first line read decides.
  bool crlf = false;
  bool endingKnown = false;
  uint32_t nextId = 0;
};

// What went wrong with a configuration file, in the `kind` that
// WriteConfigFile and LauncherConfig::Save throw.
// The file (the temporary file beside it, or the rename over it) could not be
// made.
constexpr int kConfigCannotCreate = 1;
// Writing the content failed.
constexpr int kConfigCannotWrite = 2;
// The file could not be read whole, so it is not rewritten: what it holds
// would be lost.
constexpr int kConfigCannotRead = 3;

// A launcher configuration is a few lines; a file larger than this is not
// one to read into memory, and is refused whole rather than cut.
constexpr uint64_t kConfigMaxBytes = 8u << 20;

// What is thrown when a configuration file cannot be written (or, for
// kConfigCannotRead, must not be).
struct ConfigFileError {
  int kind = kConfigCannotCreate;
  // The file concerned.
  TextString path;
  // The system's reason; RESULT_BAD_DATA for a file over kConfigMaxBytes.
  ResultCode code = RESULT_OK;
  // The file's size, known when it was read; above kConfigMaxBytes it was
  // refused for that.
  uint64_t size = 0;
};

// "PATH: REASON" in fixed English, without a line feed, for the line that
// follows the message of a configuration that was not written: "not a
// regular file", "larger than 8388608 bytes (N bytes)", "cannot be read:
// ...", "cannot be replaced: ..." or "cannot be written: ...".
NarrowString DescribeConfigFileError(const ConfigFileError& error);

// How reading one configuration file went.
struct ConfigReadResult {
  // RESULT_OK when the file was read whole, or when there is none
  // (`absent`). Otherwise why it could not be: the open's or the read's
  // mapped errno, RESULT_BAD_FILE_TYPE for anything but a regular file (a
  // named pipe, a device, a directory, through a link or not), or
  // RESULT_BAD_DATA for a file over kConfigMaxBytes (`size` then says how
  // large).
  ResultCode code = RESULT_OK;
  bool absent = false;
  uint64_t size = 0;
  bool Failed() const { return code != RESULT_OK; }
};

// Reading works on blocks of this many bytes.
constexpr size_t kConfigReadBlockBytes = 64 * 1024;

// The values of the first entry whose key equals `key` under CompareNoCase;
// null when there is none. The pointer is valid until `list` changes.
const std::vector<TextString>* FindValues(const ConfigEntryList& list,
                                          const TextString& key);

// Adds `value` under `key`. Returns false and changes nothing when an entry
// with an equal key (CompareNoCase) already holds a value equal to `value`
// under CompareNoCase. Otherwise appends `value` to the entry with an equal
// key, or appends a new entry {key, {value}} at the end, and returns true.
// The entry then counts as changed.
bool AddValue(ConfigEntryList* list, const TextString& key,
              const TextString& value);

// Makes `values` the values of `key`, taking the entry with an equal key:
// - found, `values` not empty: its values become a copy of `values` (no
//   deduplication), the entry keeps its place; when `values` equals its
//   values unit for unit, nothing changes and its lines stay as read;
// - found, `values` empty: the entry is removed and an entry with its key and
//   no values is appended at the end (it writes no line);
// - not found: a new entry {key, values} is appended at the end.
void SetValues(ConfigEntryList* list, const TextString& key,
               const std::vector<TextString>& values);

// Appends the content of the file at `path` to *list and remembers its lines
// for WriteConfigFile. Each line is decoded on its own (FromNarrow's rules: a
// byte that does not decode becomes an escape unit, a zero byte a zero unit),
// so nothing of a line is lost; a value equal under CompareNoCase to one its
// key already holds is not added, but its line is kept. Only a regular file
// is read (a link to one is followed), opened without waiting, so that a
// named pipe or a device in its place is refused at once; the whole file is
// read before anything is added, so a file that cannot be read whole (a read
// error, more than kConfigMaxBytes) leaves *list unchanged. A missing file
// leaves it unchanged too, and is not a failure. std::bad_alloc passes to
// the caller.
ConfigReadResult ReadConfigFile(const TextString& path, ConfigEntryList* list);

// Replaces the file at `path` with the content of `list`: the lines read into
// it, those of unchanged entries byte for byte and those of changed entries
// replaced by one "key=value" line per value (in the locale's encoding, the
// entry's first spelling of the key) at the place of the entry's first line;
// then the entries with values that no line of the file held. A last line
// read without a line ending gets one when lines follow it.
// The content goes to a temporary file in the same directory, which is
// flushed to disk, given the permission bits of the file it replaces (a new
// file gets 0666 less the umask) and renamed over it; a symbolic link at
// `path` is followed, so the file it points to is replaced. Throws a
// ConfigFileError with `path`, the system's reason and the kind
// kConfigCannotCreate (1) when the file at `path` exists but may not be
// written, when the temporary file cannot be created or the rename fails,
// kConfigCannotWrite (2) when writing or flushing fails. On any failure the
// temporary file is removed and the file at `path` is left as it was.
void WriteConfigFile(const TextString& path, const ConfigEntryList& list);

#endif  // CONFIG_CONFIG_FILE_H_
