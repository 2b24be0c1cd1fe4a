#include "config/config_file.h"

#include <stdio.h>

#include <memory>

#include "base/atomic_file.h"
#include "base/multibyte_decoder.h"
#include "base/result_codes.h"

namespace {

struct StreamCloser {
  void operator()(FILE* stream) const { fclose(stream); }
};
typedef std::unique_ptr<FILE, StreamCloser> StreamPtr;

// Splits the units of a file into key=value lines. The units of the key or
// value being read gather in a fixed buffer that is moved into the string
// whenever it fills, so a long line costs only the strings it produces.
class LineParser {
 public:
  explicit LineParser(ConfigEntryList* list) : list(list) {}
  LineParser(const LineParser&) = delete;
  LineParser& operator=(const LineParser&) = delete;

  void Feed(const char16_t* units, size_t count) {
    for (size_t i = 0; i < count; ++i) {
      char16_t unit = units[i];
      if (unit == u'\n') {
        MoveAccumulated();
        EndLine();
      } else if (unit == u'=' && !inValue) {
        MoveAccumulated();
        inValue = true;
      } else {
        if (accumulated == kConfigAccumulationUnits) MoveAccumulated();
        buffer[accumulated++] = unit;
      }
    }
  }

  // The end of the stream ends a last line that has no line feed.
  void Finish() {
    MoveAccumulated();
    EndLine();
  }

 private:
  void MoveAccumulated() {
    (inValue ? value : key).Append(buffer, accumulated);
    accumulated = 0;
  }

  void EndLine() {
    if (!key.Empty() || !value.Empty()) AddValue(list, key, value);
    key = TextString();
    value = TextString();
    inValue = false;
  }

  ConfigEntryList* list;
  char16_t buffer[kConfigAccumulationUnits];
  size_t accumulated = 0;
  bool inValue = false;
  TextString key;
  TextString value;
};

bool IsKey(const ConfigEntry& entry, const TextString& key) {
  return CompareNoCase(entry.key, key) == 0;
}

void WriteOrThrow(AtomicFileWriter* file, const char* bytes, size_t count) {
  if (file->Write(bytes, count) != RESULT_OK) throw kConfigCannotWrite;
}

void WriteOrThrow(AtomicFileWriter* file, const NarrowString& text) {
  WriteOrThrow(file, text.CStr(), text.Length());
}

}  // namespace

const std::vector<TextString>* FindValues(const ConfigEntryList& list,
                                          const TextString& key) {
  for (const ConfigEntry& entry : list) {
    if (IsKey(entry, key)) return &entry.values;
  }
  return nullptr;
}

bool AddValue(ConfigEntryList* list, const TextString& key,
              const TextString& value) {
  ConfigEntry* last = nullptr;
  for (ConfigEntry& entry : *list) {
    if (!IsKey(entry, key)) continue;
    for (const TextString& existing : entry.values) {
      if (CompareNoCase(existing, value) == 0) return false;
    }
    last = &entry;
  }
  if (last) {
    last->values.push_back(value);
  } else {
    list->push_back(ConfigEntry{key, {value}});
  }
  return true;
}

void SetValues(ConfigEntryList* list, const TextString& key,
               const std::vector<TextString>& values) {
  for (auto it = list->begin(); it != list->end(); ++it) {
    if (!IsKey(*it, key)) continue;
    if (!values.empty()) {
      it->values = values;
      return;
    }
    // An emptied key moves to the end, where a later value under it goes.
    TextString spelling = it->key;
    list->erase(it);
    list->push_back(ConfigEntry{spelling, {}});
    return;
  }
  list->push_back(ConfigEntry{key, values});
}

void ReadConfigFile(const TextString& path, ConfigEntryList* list) {
  // The C library takes neither mode as a request for a character-set
  // conversion (a blank stands between the comma and "ccs="), so either open
  // gives the file's plain bytes; the second is a retry of the first.
  StreamPtr stream(OpenStream(path, u"rt, ccs=UNICODE"));
  if (!stream) stream.reset(OpenStream(path, u"rt, ccs=UTF-8"));
  if (!stream) return;

  // OpenStream's conversion of the path has set the locale the decoder uses.
  MultibyteDecoder decoder;
  LineParser parser(list);
  char block[kConfigReadBlockBytes];
  char16_t units[kConfigReadBlockBytes];
  for (;;) {
    size_t count = fread(block, 1, sizeof(block), stream.get());
    if (count == 0) break;
    bool invalid = false;
    size_t produced = decoder.Decode(block, count, units, &invalid);
    parser.Feed(units, produced);
    if (invalid) break;
  }
  // An incomplete character at the very end is dropped with the decoder.
  parser.Finish();
}

void WriteConfigFile(const TextString& path, const ConfigEntryList& list) {
  AtomicFileWriter file;
  if (file.Begin(path) != RESULT_OK) throw kConfigCannotCreate;
  for (const ConfigEntry& entry : list) {
    if (entry.values.empty()) continue;
    NarrowString key = ToNarrow(entry.key);
    for (const TextString& value : entry.values) {
      WriteOrThrow(&file, key);
      WriteOrThrow(&file, "=", 1);
      WriteOrThrow(&file, ToNarrow(value));
      WriteOrThrow(&file, "\n", 1);
    }
  }
  if (file.Flush() != RESULT_OK) throw kConfigCannotWrite;
  if (file.Commit() != RESULT_OK) throw kConfigCannotCreate;
}
