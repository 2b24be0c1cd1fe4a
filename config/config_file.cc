/*
 * Reads a file of "key=value" lines into a ConfigEntryList and writes it back with the untouched
 * lines byte for byte. ReadConfigFile keeps each line's raw bytes beside the parsed entries, tied
 * by an entry id, since positions shift when an entry is removed. AddValue and SetValues edit
 * entries and mark them changed. WriteConfigFile then replays the raw lines, putting a changed
 * entry's values in place of its first line. Reading reports failure in its result, writing throws
 * a ConfigFileError.
 */
#include "config/config_file.h"

#include <string.h>

#include <algorithm>
#include <string>
#include <utility>

#include "base/atomic_file.h"
#include "base/file_io.h"
#include "base/line_escape.h"
#include "base/multibyte_codec.h"
#include "base/path_status.h"
#include "base/result_codes.h"
#include "base/result_text.h"
#include "base/scoped_file.h"

namespace {

// Called only with the write and create kinds. The size is not filled in, and
// DescribeConfigFileError looks at it only for read errors.
[[noreturn]] void Throw(int kind, const TextString& path, ResultCode code) {
  ConfigFileError error;
  error.kind = kind;
  error.path = path;
  error.code = code;
  throw error;
}

// Writes to one file on behalf of WriteConfigFile, which names it in what
// it throws.
struct ConfigWriter {
  AtomicFileWriter file;
  TextString path;

  void Write(const char* bytes, size_t count) {
    const ResultCode written = file.Write(bytes, count);
    if (written != RESULT_OK) Throw(kConfigCannotWrite, path, written);
  }
  void Write(const NarrowString& text) { Write(text.CStr(), text.Length()); }
};

// The whole content of the regular file at `path`, at most kConfigMaxBytes.
ConfigReadResult ReadWhole(const TextString& path, std::string* bytes) {
  ConfigReadResult result;
  ScopedFile file;
  const ResultCode opened = FileOpenRegular(path, file.Receive());
  // A level of the path that is a file, or a directory that cannot be
  // searched, hides the file as well as a missing name does.
  if (opened == RESULT_NOT_FOUND ||
      (opened != RESULT_OK && QueryPathKind(path) == PathKind::kMissing)) {
    result.absent = true;
    return result;
  }
  if (opened != RESULT_OK) {
    result.code = opened;
    return result;
  }
  const ResultCode sized = QueryFileSize(file.Get(), &result.size);
  if (sized != RESULT_OK) {
    result.code = sized;
    return result;
  }
  // Refuses a file already too large before any of it is read. The size stays in the result, so
  // that a message can name it.
  if (result.size > kConfigMaxBytes) {
    result.code = RESULT_BAD_DATA;
    return result;
  }
  // The size is only what the file held a moment ago: reading stops one
  // block past the bound, whatever it grew to since.
  std::vector<char> block(kConfigReadBlockBytes);
  for (;;) {
    uint32_t count = 0;
    const ResultCode read = FileRead(file.Get(), block.data(),
                                     static_cast<uint32_t>(block.size()),
                                     &count);
    if (read != RESULT_OK) {
      result.code = read;
      return result;
    }
    bytes->append(block.data(), count);
    // At most kConfigMaxBytes were held before this read, so the buffer passes the bound by one
    // block at most.
    if (bytes->size() > kConfigMaxBytes) {
      result.size = bytes->size();
      result.code = RESULT_BAD_DATA;
      return result;
    }
    // A short block is taken as the end. A file of exactly two blocks therefore takes three reads,
    // the last of them giving 0 bytes.
    if (count < block.size()) break;
  }
  result.size = bytes->size();
  return result;
}

}  // namespace

// The file type and the size are tested before the general text, because they tell the user more
// than the result code's own wording.
NarrowString DescribeConfigFileError(const ConfigFileError& error) {
  std::string reason;
  if (error.kind == kConfigCannotRead && error.code == RESULT_BAD_FILE_TYPE) {
    reason = "not a regular file";
  } else if (error.kind == kConfigCannotRead && error.size > kConfigMaxBytes) {
    reason = "larger than " + std::to_string(kConfigMaxBytes) + " bytes (" +
             std::to_string(error.size) + " bytes)";
  } else {
    reason = error.kind == kConfigCannotRead     ? "cannot be read: "
             : error.kind == kConfigCannotCreate ? "cannot be replaced: "
                                                 : "cannot be written: ";
    reason += ResultCodeText(error.code);
  }
  return EscapeForLine(error.path) + NarrowString(": ") +
         NarrowString(reason.c_str());
}

size_t ConfigEntryList::Position(const TextString& key) const {
  return Position(FoldCase(key));
}

// Takes a key that is already folded, so that a caller which looks up and then appends folds it
// only once.
size_t ConfigEntryList::Position(const std::string& foldedKey) const {
  auto found = positions.find(foldedKey);
  return found == positions.end() ? kMissing : found->second;
}

size_t ConfigEntryList::AppendEntry(const TextString& key, bool changed) {
  return AppendEntry(key, FoldCase(key), changed);
}

// The key must not be in the list yet: callers look it up or remove it first. entries and states
// run in parallel and must grow and shrink together. The id also serves as the first value set
// number. SetValues draws later set numbers from the same counter, so the two never clash.
size_t ConfigEntryList::AppendEntry(const TextString& key,
                                    std::string foldedKey, bool changed) {
  entries.push_back(ConfigEntry{key, {}});
  const uint32_t id = nextId++;
  states.push_back(EntryState{id, id, changed});
  positions.emplace(std::move(foldedKey), entries.size() - 1);
  return entries.size() - 1;
}

// The set number's bytes have a fixed length, so equal values in different sets give different
// keys. "Abc" and "abc" in set 3 give the same key, while "abc" in set 4 gives another.
std::string ConfigEntryList::ValueKey(uint32_t valueSet,
                                      const TextString& value) {
  std::string key(reinterpret_cast<const char*>(&valueSet), sizeof valueSet);
  AppendFoldCase(value, &key);
  return key;
}

// A value that differs only in case from one already there is refused, and the first spelling
// stays. The entry is not marked changed here, because reading a file uses this too and must leave
// its lines as they are.
bool ConfigEntryList::AddToEntry(size_t position, const TextString& value) {
  if (!foldedValues.insert(ValueKey(states[position].valueSet, value)).second) {
    return false;
  }
  entries[position].values.push_back(value);
  return true;
}

// Later entries move down by one, so the index is rebuilt. The lines keep the removed id, by which
// WriteConfigFile knows to drop them. The old folded values may stay, as their set number is not
// given out again.
void ConfigEntryList::RemoveEntry(size_t position) {
  entries.erase(entries.begin() + static_cast<ptrdiff_t>(position));
  states.erase(states.begin() + static_cast<ptrdiff_t>(position));
  Reindex();
}

void ConfigEntryList::Reindex() {
  positions.clear();
  for (size_t i = 0; i < entries.size(); ++i) {
    positions.emplace(FoldCase(entries[i].key), i);
  }
}

// Gives nullptr for an unknown key, but an empty vector for a key without values. The pointer
// leads into the list and must not be kept across a call that adds or removes entries.
const std::vector<TextString>* FindValues(const ConfigEntryList& list,
                                          const TextString& key) {
  const size_t position = list.Position(key);
  if (position == ConfigEntryList::kMissing) return nullptr;
  return &list.entries[position].values;
}

// Returns false when the entry already has the value, ignoring case. Its changed mark is then left
// alone, so a file's lines for it are still written as they were read.
bool AddValue(ConfigEntryList* list, const TextString& key,
              const TextString& value) {
  size_t position = list->Position(key);
  if (position == ConfigEntryList::kMissing) {
    position = list->AppendEntry(key, true);
  }
  if (!list->AddToEntry(position, value)) return false;
  list->states[position].changed = true;
  return true;
}

// Replaces all values of a key. They are stored as given, so repeats within `values` stay, unlike
// those added through AddToEntry.
void SetValues(ConfigEntryList* list, const TextString& key,
               const std::vector<TextString>& values) {
  size_t position = list->Position(key);
  if (position == ConfigEntryList::kMissing) {
    position = list->AppendEntry(key, true);
  } else if (values.empty()) {
    // An emptied key moves to the end, where a later value under it goes.
    TextString spelling = list->entries[position].key;
    list->RemoveEntry(position);
    // The new entry gets a fresh id, so the lines under the old one are left out on writing.
    list->AppendEntry(spelling, true);
    return;
  } else if (values == list->entries[position].values) {
    // The same values again leave the entry unmarked, and so its lines keep their bytes.
    return;
  }
  ConfigEntryList::EntryState& state = list->states[position];
  state.changed = true;
  // A new set number puts the old folded values out of reach without erasing them. If set 3 held
  // "a" and the entry moves to set 8 with "b", "a" can be added again.
  state.valueSet = list->nextId++;
  for (const TextString& value : values) {
    list->foldedValues.insert(ConfigEntryList::ValueKey(state.valueSet, value));
  }
  list->entries[position].values = values;
}

// The list is touched only once the whole file has been read, so a failed read or an absent file
// leaves it as it was.
ConfigReadResult ReadConfigFile(const TextString& path,
                                ConfigEntryList* list) {
  std::string content;
  const ConfigReadResult result = ReadWhole(path, &content);
  if (result.Failed() || result.absent) return result;

  MultibyteDecoder decoder;
  std::vector<char16_t> units;
  std::string line;
  // Splits one line at its first "=" and files it under its key. A line feed
  // is never part of a multibyte character, so each line decodes on its own.
  auto takeLine = [&](ConfigEntryList::Line::Ending ending) {
    // Only one carriage return is taken off, and only before a line feed. In a last line without a
    // line feed it stays part of the value.
    if (ending == ConfigEntryList::Line::kLineFeed && !line.empty() &&
        line.back() == '\r') {
      line.pop_back();
      ending = ConfigEntryList::Line::kCarriageReturnLineFeed;
    }
    // The first line ending found decides the one used for rewritten entries; each raw line still
    // keeps its own.
    if (!list->endingKnown && ending != ConfigEntryList::Line::kNone) {
      list->crlf = ending == ConfigEntryList::Line::kCarriageReturnLineFeed;
      list->endingKnown = true;
    }
    units.resize(line.size() + MultibyteDecoder::kMaxCarry);
    size_t count = decoder.Decode(line.data(), line.size(), units.data());
    // Finish empties the decoder of an incomplete character, which would otherwise run into the
    // next line. The buffer has kMaxCarry spare units for it.
    count += decoder.Finish(units.data() + count);
    const char16_t* begin = units.data();
    const char16_t* end = begin + count;
    // "a=b=c" gives key "a" and value "b=c"; "a" alone gives key "a" and an empty value.
    const char16_t* equals = std::find(begin, end, u'=');
    TextString key(begin, static_cast<size_t>(equals - begin));
    TextString value;
    if (equals != end) {
      value = TextString(equals + 1, static_cast<size_t>(end - equals - 1));
    }
    uint32_t id = ConfigEntryList::kNoEntry;
    // A blank line or a lone "=" belongs to no entry and is kept only as raw bytes.
    if (!key.Empty() || !value.Empty()) {
      std::string foldedKey = FoldCase(key);
      size_t position = list->Position(foldedKey);
      if (position == ConfigEntryList::kMissing) {
        position = list->AppendEntry(key, std::move(foldedKey), false);
      }
      list->AddToEntry(position, value);
      id = list->states[position].id;
    }
    // The offset is taken before the line is appended, so it points at the line's first byte.
    list->lines.push_back(
        ConfigEntryList::Line{list->lineBytes.size(), line.size(), id, ending});
    list->lineBytes += line;
    line.clear();
  };

  const char* next = content.data();
  const char* end = next + content.size();
  while (next != end) {
    const char* feed = static_cast<const char*>(
        memchr(next, '\n', static_cast<size_t>(end - next)));
    if (feed == nullptr) {
      line.append(next, end);
      break;
    }
    line.append(next, feed);
    takeLine(ConfigEntryList::Line::kLineFeed);
    next = feed + 1;
  }
  // A last line without a line feed still counts.
  if (!line.empty()) takeLine(ConfigEntryList::Line::kNone);
  return result;
}

// Example: the lines a=1, b=2, a=3 with 4 added to "a" come out as a=1, a=3, a=4, b=2. The first
// "a" line brings out all values and the later one is dropped.
void WriteConfigFile(const TextString& path, const ConfigEntryList& list) {
  ConfigWriter writer;
  writer.path = path;
  const ResultCode begun = writer.file.Begin(path);
  if (begun != RESULT_OK) Throw(kConfigCannotCreate, path, begun);
  const char* newLine = list.crlf ? "\r\n" : "\n";
  const size_t newLineLength = list.crlf ? 2 : 1;
  // Set when the last thing written is a line without its line ending.
  bool open = false;
  auto writeEntry = [&](const ConfigEntry& entry) {
    if (entry.values.empty()) return;
    // Without this, a new entry "c=3" after an unended last line "b=2" would become "b=2c=3".
    if (open) writer.Write(newLine, newLineLength);
    open = false;
    NarrowString key = ToNarrow(entry.key);
    for (const TextString& value : entry.values) {
      writer.Write(key);
      writer.Write("=", 1);
      writer.Write(ToNarrow(value));
      writer.Write(newLine, newLineLength);
    }
  };

  // Indexed by id, which is always below nextId. Slots of removed entries and of value set numbers
  // stay kMissing.
  std::vector<size_t> positionOf(list.nextId, ConfigEntryList::kMissing);
  for (size_t i = 0; i < list.states.size(); ++i) {
    positionOf[list.states[i].id] = i;
  }
  std::vector<bool> written(list.entries.size(), false);
  for (const ConfigEntryList::Line& line : list.lines) {
    if (line.entryId != ConfigEntryList::kNoEntry) {
      const size_t position = positionOf[line.entryId];
      // The lines of a removed entry go with it.
      if (position == ConfigEntryList::kMissing) continue;
      if (list.states[position].changed) {
        if (!written[position]) writeEntry(list.entries[position]);
        written[position] = true;
        continue;
      }
      // Keeps the last loop from appending the entry again. Its further lines are still copied, as
      // this branch does not test the mark.
      written[position] = true;
    }
    if (open) writer.Write(newLine, newLineLength);
    writer.Write(list.lineBytes.data() + line.offset, line.length);
    switch (line.ending) {
      case ConfigEntryList::Line::kNone:
        open = true;
        break;
      case ConfigEntryList::Line::kLineFeed:
        writer.Write("\n", 1);
        open = false;
        break;
      case ConfigEntryList::Line::kCarriageReturnLineFeed:
        writer.Write("\r\n", 2);
        open = false;
        break;
    }
  }
  // Entries that had no line, being new or moved to the end by SetValues, follow in list order.
  for (size_t i = 0; i < list.entries.size(); ++i) {
    if (!written[i]) writeEntry(list.entries[i]);
  }
  // A failed flush throws before Commit is reached.
  const ResultCode flushed = writer.file.Flush();
  if (flushed != RESULT_OK) Throw(kConfigCannotWrite, path, flushed);
  const ResultCode committed = writer.file.Commit();
  if (committed != RESULT_OK) Throw(kConfigCannotCreate, path, committed);
}
