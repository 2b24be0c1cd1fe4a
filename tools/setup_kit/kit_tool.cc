/*
 * Packs a directory tree into a kit file, and lists or verifies an existing kit, for a
 * command-line tool. RunKitTool picks the command from the first argument and returns the exit
 * code; results go to `out`, messages to `err`. Pack fills one KitLayout step by step: catalogue
 * records, then files, then checksums. It checks that layout against the reader's limits before
 * WriteKit sees it. List and Verify share UnpackForTool, which opens the kit through KitArchive
 * and turns a fault into a message. Paths and descriptions are brought to backslashes on the way
 * in, so that they can be compared.
 */
#include "tools/setup_kit/kit_tool.h"

#include <stdint.h>
#include <string.h>

#include <stdlib.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <unordered_set>

#include "base/entry_name.h"
#include "base/file_io.h"
#include "base/process_environment.h"
#include "base/scoped_file.h"
#include "base/source_tree.h"
#include "base/termination_signals.h"
#include "base/text_string.h"
#include "i18n/language_tables.h"
#include "kit/kit_archive.h"
#include "tools/setup_kit/kit_writer.h"

// The catalogue file is small text; anything larger is not one.
static constexpr uint32_t kCatalogLimit = 1048576;

// The ranges and defaults are only text here: ParsePackArguments enforces the ranges and
// PackOptions supplies the defaults, so a change in either must be repeated in this string.
static const char kUsage[] =
    "usage:\n"
    "  setup-kit pack SRC_DIR -o OUT.pkz [--product NAME] [--vendor NAME]\n"
    "                 [--description PATH] [--level 1-9] [--threads N]\n"
    "  setup-kit pack SRC_DIR -o OUT.pkz --catalog FILE [--level 1-9]\n"
    "                 [--threads N]\n"
    "  setup-kit list KIT\n"
    "  setup-kit verify KIT\n"
    "  setup-kit --help\n"
    "The catalog FILE is UTF-8 text with one line per language:\n"
    "  code<TAB>product<TAB>vendor<TAB>description\n"
    "Empty lines and lines starting with # are skipped.\n"
    "pack deflates at --level (default 7) on --threads (default 2) and\n"
    "replaces OUT.pkz only once the new kit is complete. With\n"
    "SOURCE_DATE_EPOCH set, no file time in the kit is later than it.\n";

// Passes the text on as a C string, so it ends at the first NUL byte. Catalogue files do not come
// this way; they are decoded by DecodeUtf8.
static TextString FromArgument(const std::string& text) {
  return FromNarrow(NarrowString(text.c_str()));
}

// UTF-8 text of `text` for output; a unit that is half of a surrogate pair
// (which the kit format never pairs up) becomes U+FFFD.
static std::string Utf8(const TextString& text) {
  std::string out;
  for (size_t i = 0; i < text.Length(); ++i) {
    uint32_t unit = text[i];
    // Each half is replaced by itself, so a whole surrogate pair comes out as two U+FFFD.
    if (unit >= 0xD800 && unit <= 0xDFFF) unit = 0xFFFD;
    if (unit < 0x80) {
      out.push_back(static_cast<char>(unit));
    } else if (unit < 0x800) {
      // Two bytes, for example U+00E9: 0xC0 | 3 is C3 and 0x80 | 0x29 is A9.
      out.push_back(static_cast<char>(0xC0 | unit >> 6));
      out.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
    } else {
      // Three bytes, for example U+20AC: E2 from the top four bits, then 82 and AC from six bits
      // each. No fourth length is needed, since a unit has 16 bits.
      out.push_back(static_cast<char>(0xE0 | unit >> 12));
      out.push_back(static_cast<char>(0x80 | ((unit >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
    }
  }
  return out;
}

// Decodes strict UTF-8 into one unit per character; false for malformed
// input and for characters beyond U+FFFF, which a text string cannot hold.
static bool DecodeUtf8(const std::string& in, TextString* out) {
  // Units are gathered here and reach *out only at the end, so malformed input leaves *out as it
  // was.
  std::u16string units;
  for (size_t i = 0; i < in.size();) {
    unsigned char lead = static_cast<unsigned char>(in[i]);
    uint32_t code;
    size_t extra;
    if (lead < 0x80) {
      code = lead;
      extra = 0;
    } else if (lead >= 0xC2 && lead < 0xE0) {
      code = lead & 0x1F;
      extra = 1;
    } else if (lead >= 0xE0 && lead < 0xF0) {
      code = lead & 0x0F;
      extra = 2;
    } else {
      // This takes in stray continuation bytes, C0 and C1 (which could only spell a character in
      // more bytes than it needs) and leads from F0 on, whose characters lie beyond U+FFFF.
      return false;
    }
    // A sequence cut off by the end of the text is refused before its bytes are read. The
    // subtraction cannot wrap, because i is below in.size().
    if (extra > in.size() - i - 1) return false;
    for (size_t k = 1; k <= extra; ++k) {
      unsigned char next = static_cast<unsigned char>(in[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = code << 6 | (next & 0x3F);
    }
    // Three bytes can spell what fits in fewer (E0 80 AF would be "/") or a surrogate (ED A0 80 is
    // U+D800); both are malformed. Two-byte forms need no such test, as a lead from C2 on gives at
    // least 0x80.
    if ((extra == 2 && code < 0x800) || (code >= 0xD800 && code <= 0xDFFF)) {
      return false;
    }
    units.push_back(static_cast<char16_t>(code));
    i += extra + 1;
  }
  *out = TextString(units.data(), units.size());
  return true;
}

// "YYYY-MM-DD HH:MM:SS.fffffff" in UTC for a file time.
static std::string FormatFileTime(FileTime time) {
  const int64_t kSecondsPerDay = 86400;
  uint64_t totalSeconds = time / kFileTimeUnitsPerSecond;
  uint32_t fraction = static_cast<uint32_t>(time % kFileTimeUnitsPerSecond);
  // Days since 1970-01-01, possibly negative.
  int64_t seconds = static_cast<int64_t>(totalSeconds) - kFileTimeEpochOffset;
  int64_t days = seconds / kSecondsPerDay;
  int64_t secondOfDay = seconds % kSecondsPerDay;
  // Division rounds toward zero, so a time before 1970 leaves a negative remainder. One second
  // before 1970 gives day 0 and second -1, which becomes day -1 and second 86399.
  if (secondOfDay < 0) {
    secondOfDay += kSecondsPerDay;
    --days;
  }
  // Civil date from a day count (proleptic Gregorian, eras of 400 years).
  days += 719468;
  // Days now count from 1 March of year 0, which puts the leap day at the end of a year. An era is
  // 400 years or 146097 days; subtracting 146096 first makes the division round down for negative
  // counts, so day -1 falls in era -1.
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t dayOfEra = days - era * 146097;
  // Leap days are taken out before dividing by 365. The last day of an era, 146096, gives (146096
  // - 100 + 4 - 1) / 365 = 399; without the last term it would be 400, a year too many.
  const int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  // Day 0 is 1 March. For 1970-01-01 the day of the era is 135080, the year of the era 369 and
  // this value 306.
  const int64_t dayOfYear =
      dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  // From March on, every five months have 153 days, which this line and the next use to find month
  // and day without a table. Day 31 gives month index 1 and day 1, that is 1 April; day 306 gives
  // index 10 and day 1.
  const int64_t monthIndex = (5 * dayOfYear + 2) / 153;
  const int64_t day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
  // Index 0 is March and 9 is December; 10 and 11 wrap round to January and February.
  const int64_t month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
  // January and February end a year that began in March, so they belong to the next calendar year:
  // 369 + 4 * 400 + 1 = 1970.
  const int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
  char text[64];
  snprintf(text, sizeof(text), "%04lld-%02lld-%02lld %02lld:%02lld:%02lld.%07u",
           static_cast<long long>(year), static_cast<long long>(month),
           static_cast<long long>(day),
           static_cast<long long>(secondOfDay / 3600),
           static_cast<long long>(secondOfDay / 60 % 60),
           static_cast<long long>(secondOfDay % 60), fraction);
  return text;
}

// Reads the whole (small) file at `path`.
static bool ReadSmallFile(const TextString& path, std::string* data) {
  ScopedFile file;
  if (FileOpenRegular(path, file.Receive()) != RESULT_OK) return false;
  uint64_t size = 0;
  // The limit is tested before anything is allocated, and it keeps the later cast of the size to
  // 32 bits exact.
  if (QueryFileSize(file.Get(), &size) != RESULT_OK || size > kCatalogLimit) {
    return false;
  }
  data->assign(size, '\0');
  uint32_t got = 0;
  // A short read counts as failure, so a file that shrank after its size was taken is not parsed
  // with zero bytes at its end.
  return FileRead(file.Get(), &(*data)[0], static_cast<uint32_t>(size), &got) ==
             RESULT_OK &&
         got == size;
}

// Used for entry names and descriptions alike; CheckLayout can find a description among the files
// only because both have the same separator.
static void ToBackslashes(TextString* path) {
  path->ReplaceAll(TextString(u"/"), TextString(u"\\"));
}

// Parses the catalogue file: one record per line, code<TAB>product<TAB>
// vendor<TAB>description, the description optional.
static bool ParseCatalog(const std::string& path,
                         std::vector<ProductInfo>* catalogue, FILE* err) {
  std::string data;
  if (!ReadSmallFile(FromArgument(path), &data)) {
    fprintf(err, "setup-kit: cannot read the catalog %s\n", path.c_str());
    return false;
  }
  size_t lineNumber = 0;
  for (size_t start = 0; start < data.size();) {
    size_t end = data.find('\n', start);
    // A last line without a line feed is still parsed: end becomes the size, start goes one past
    // it and the loop stops.
    if (end == std::string::npos) end = data.size();
    std::string line = data.substr(start, end - start);
    start = end + 1;
    // Counted before empty lines and comments are skipped, so that messages give the line number
    // an editor shows.
    ++lineNumber;
    // Files with CR LF line ends are accepted; otherwise the CR would become part of the last
    // field.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;

    std::vector<std::string> fields;
    for (size_t from = 0;;) {
      size_t tab = line.find('\t', from);
      // With no tab left, tab is npos and the length is huge, which substr cuts to the end of the
      // line. Empty fields are kept: "en<TAB><TAB>V" gives three fields, the second empty.
      fields.push_back(line.substr(from, tab - from));
      if (tab == std::string::npos) break;
      from = tab + 1;
    }
    // A line that leaves out the description gets an empty one, so the four-field check below
    // covers both forms.
    if (fields.size() == 3) fields.emplace_back();
    ProductInfo product;
    // Only the language code must not be empty here; empty product and vendor names pass, and
    // MakeCatalogue warns about them.
    if (fields.size() != 4 || fields[0].empty()) {
      fprintf(err,
              "setup-kit: %s:%zu: expected "
              "code<TAB>product<TAB>vendor<TAB>description\n",
              path.c_str(), lineNumber);
      return false;
    }
    if (!DecodeUtf8(fields[0], &product.language) ||
        !DecodeUtf8(fields[1], &product.productName) ||
        !DecodeUtf8(fields[2], &product.vendorName) ||
        !DecodeUtf8(fields[3], &product.description)) {
      fprintf(err,
              "setup-kit: %s:%zu: not UTF-8 text (or a character beyond "
              "U+FFFF)\n",
              path.c_str(), lineNumber);
      return false;
    }
    ToBackslashes(&product.description);
    // Codes are compared without regard to case, so "en" and "EN" are the same language.
    // CompleteCatalogue compares them the same way.
    for (const ProductInfo& earlier : *catalogue) {
      if (CompareNoCase(earlier.language, product.language) == 0) {
        fprintf(err, "setup-kit: %s:%zu: language %s appears twice\n",
                path.c_str(), lineNumber, fields[0].c_str());
        return false;
      }
    }
    catalogue->push_back(std::move(product));
  }
  // A file with nothing but comments ends here. CompleteCatalogue relies on this, as it takes the
  // first record without looking whether there is one.
  if (catalogue->empty()) {
    fprintf(err, "setup-kit: %s: no language lines\n", path.c_str());
    return false;
  }
  return true;
}

// Why `item` cannot go into a kit, or null.
static const char* Refusal(const SourceItem& item, const TextString& name,
                           int64_t seconds) {
  if (item.kind == SourceItemKind::kSymbolicLink) {
    return "symbolic link (kits hold regular files only)";
  }
  if (item.kind == SourceItemKind::kSpecial) {
    return "special file (kits hold regular files only)";
  }
  const EntryNameProblem problem = CheckEntryName(name, nullptr);
  if (problem != EntryNameProblem::kNone) return EntryNameProblemText(problem);
  // Looks at the path as it is on disk, where "/" is the separator. A file named "a\b" would
  // otherwise get the same entry name as file b in directory a.
  if (strchr(item.relativePath.CStr(), '\\') != nullptr) {
    return "name holds a backslash, the kit's path separator";
  }
  // This limit also makes the cast of the size to 32 bits in CollectFiles exact.
  if (item.size >= kKitSizeLimit) return "file of 2 GiB or more";
  // The lower bound keeps the sum with kFileTimeEpochOffset in CollectFiles from going below zero
  // before it is made a FileTime. The upper bound is the one MakeSourceRules sets for
  // SOURCE_DATE_EPOCH, so a clamped time never exceeds it.
  if (seconds < -kFileTimeEpochOffset || seconds > INT64_C(900000000000)) {
    return "modification time out of range";
  }
  return nullptr;
}

// What pack takes from the tree besides its files.
struct SourceRules {
  // No file time later than this, when set (SOURCE_DATE_EPOCH).
  bool clamp = false;
  // Seconds since 1970; read only when clamp is set.
  int64_t latestSeconds = 0;
  // The kit being replaced, when it exists: left out of its own packing.
  bool skipOutput = false;
  // Device and inode together identify the file however its path is spelled. Both are read only
  // when skipOutput is set.
  uint64_t outputDevice = 0;
  uint64_t outputInode = 0;
};

// Warns about every directory of `items` that holds no packed file: a kit
// has no directory entries, so it cannot make it.
static void WarnEmptyDirectories(const std::vector<SourceItem>& items,
                                 const std::set<std::string>& filled,
                                 const std::string& prefix, FILE* err) {
  // `filled` holds all parents of each packed file, so a directory with nothing but filled
  // subdirectories draws no warning. One whose files were all refused or left out does draw it.
  for (const SourceItem& item : items) {
    if (item.kind == SourceItemKind::kDirectory &&
        filled.count(item.relativePath.CStr()) == 0) {
      fprintf(err,
              "setup-kit: warning: %s%s: empty directory left out (kits "
              "hold files only)\n",
              prefix.c_str(), item.relativePath.CStr());
    }
  }
}

// Lists the tree at `root` into layout->files, sorted by name. Every item
// that cannot be packed is named on `err`; returns how many there were (-1
// when the tree cannot be read). Warns about what the kit will not keep.
static int CollectFiles(const std::string& root, const SourceRules& rules,
                        KitLayout* layout, FILE* out, FILE* err) {
  std::vector<SourceItem> items;
  NarrowString failedPath;
  if (ListSourceTree(NarrowString(root.c_str()), &items, &failedPath) !=
      RESULT_OK) {
    fprintf(err, "setup-kit: cannot read the directory %s\n",
            failedPath.CStr());
    return -1;
  }
  std::string prefix = root;
  if (prefix.empty() || prefix.back() != '/') prefix += '/';
  int refused = 0;
  std::set<std::string> filled;
  for (const SourceItem& item : items) {
    // Directories stay in `items` only for the warning about empty ones.
    if (item.kind == SourceItemKind::kDirectory) continue;
    const std::string full = prefix + item.relativePath.CStr();
    // Without this, packing into a file inside the source tree would put the previous kit into the
    // new one on every run after the first.
    if (rules.skipOutput && item.kind == SourceItemKind::kRegularFile &&
        item.device == rules.outputDevice && item.inode == rules.outputInode) {
      fprintf(out, "left out: %s (the kit being written)\n", full.c_str());
      continue;
    }
    // Clamped before the range check in Refusal, so a file dated far in the future is accepted
    // when SOURCE_DATE_EPOCH is set.
    int64_t seconds = item.modifiedSeconds;
    if (rules.clamp && seconds > rules.latestSeconds) {
      seconds = rules.latestSeconds;
    }
    // Bytes the locale cannot decode become escape units, which the entry
    // name rule refuses.
    TextString name = FromNarrow(item.relativePath);
    // The name is checked while it still has its slashes; ToBackslashes follows only once it is
    // accepted.
    if (const char* refusal = Refusal(item, name, seconds)) {
      fprintf(err, "setup-kit: %s: %s\n", full.c_str(), refusal);
      ++refused;
      continue;
    }
    // Any of the owner's, group's or others' execute bits draws the warning; the file is packed
    // all the same.
    if ((item.mode & 0111) != 0) {
      fprintf(err,
              "setup-kit: warning: %s: execute permission not kept (kits "
              "carry no permissions)\n",
              full.c_str());
    }
    // Records every parent directory: "a/b/c.txt" adds "a/b" and then "a".
    for (std::string dir = item.relativePath.CStr();
         dir.find('/') != std::string::npos;) {
      dir.erase(dir.rfind('/'));
      filled.insert(dir);
    }
    KitSourceFile file;
    ToBackslashes(&name);
    file.name = name;
    file.path = FromNarrow(NarrowString(full.c_str()));
    // Whole seconds, as the installed copies keep them: a sub-second part
    // would make the kit's copy look newer than the installed one on every
    // reinstall.
    file.time = static_cast<FileTime>(seconds + kFileTimeEpochOffset) *
                kFileTimeUnitsPerSecond;
    // Exact, because Refusal has turned away files of 2 GiB or more.
    file.size = static_cast<uint32_t>(item.size);
    layout->files.push_back(std::move(file));
  }
  WarnEmptyDirectories(items, filled, prefix, err);
  // Plain order of code units depends neither on the locale nor on the order in which the tree was
  // listed, so the same tree gives the same entry order everywhere.
  std::sort(layout->files.begin(), layout->files.end(),
            [](const KitSourceFile& a, const KitSourceFile& b) {
              return std::lexicographical_compare(
                  a.name.CStr(), a.name.CStr() + a.name.Length(), b.name.CStr(),
                  b.name.CStr() + b.name.Length());
            });
  return refused;
}

// Gives every language of the installer's interface that has no record the
// en record's names and description (else the first record's), appended in
// the installer's language order, so that every user is greeted with the
// product's name; says on `out` which languages it filled.
static void CompleteCatalogue(std::vector<ProductInfo>* catalogue, FILE* out) {
  // The catalogue must not be empty; both ways through MakeCatalogue see to that.
  const ProductInfo* source = &catalogue->front();
  for (const ProductInfo& record : *catalogue) {
    if (CompareNoCase(record.language, TextString(u"en")) == 0) {
      source = &record;
      break;
    }
  }
  // A copy, since `source` points into the vector and the push_back below may move its records
  // elsewhere.
  const ProductInfo model = *source;
  std::string filled;
  size_t count = 0;
  for (const LanguageDefinition& language : kLanguages) {
    const TextString code = FromArgument(language.code);
    bool present = false;
    for (const ProductInfo& record : *catalogue) {
      // The scan includes records appended in this loop, so a code is never filled in twice.
      present = present || CompareNoCase(record.language, code) == 0;
    }
    if (present) continue;
    ProductInfo record = model;
    record.language = code;
    catalogue->push_back(std::move(record));
    filled += ' ';
    filled += language.code;
    ++count;
  }
  if (count > 0) {
    fprintf(out, "catalogue: %zu languages without a line take the %s line:%s\n",
            count, Utf8(model.language).c_str(), filled.c_str());
  }
}

// Which of the reader's limits (kit/FORMAT.md) `layout` breaks, or null:
// a kit the installer would refuse is not written.
static const char* BeyondLimits(const KitLayout& layout) {
  // The numbers in the messages are written out by hand and must change together with the
  // constants.
  if (layout.catalogue.size() > kMaxProductRecords) {
    return "more than 256 catalogue records";
  }
  for (const ProductInfo& record : layout.catalogue) {
    // The list holds pointers, so the four texts are not copied for the check.
    for (const TextString* text : {&record.language, &record.productName,
                                   &record.vendorName, &record.description}) {
      if (text->Length() > kMaxStringUnits) {
        return "a catalogue text longer than 4096 characters";
      }
    }
  }
  if (layout.files.size() > kMaxEntries) return "more than 1048576 files";
  size_t nameUnits = 0;
  for (const KitSourceFile& file : layout.files) {
    if (file.name.Length() > kMaxStringUnits) {
      return "a file name longer than 4096 characters";
    }
    nameUnits += file.name.Length();
  }
  // Many names can each be within their own limit and still break this one: 5000 names of 4000
  // characters make 20000000.
  if (nameUnits > kMaxNameUnitsTotal) {
    return "file names longer than 16777216 characters together";
  }
  return nullptr;
}

// The command line of pack.
struct PackArguments {
  // An empty string means that the argument was not given.
  std::string source, output, catalog, product, vendor, description;
  // Set once --product, --vendor or --description appears, even with an empty value; none of them
  // goes together with --catalog.
  bool singleOptions = false;
  PackOptions options;
};

// Reads a whole number in [low, high] from `text`; false otherwise.
static bool ParseNumber(const std::string& text, long long low, long long high,
                        long long* value) {
  // Only digits pass, so signs and spaces are refused, and 18 digits always fit a long long, so
  // atoll cannot overflow.
  if (text.empty() || text.size() > 18 ||
      text.find_first_not_of("0123456789") != std::string::npos) {
    return false;
  }
  *value = atoll(text.c_str());
  // *value is written even when it is out of range; callers may use it only after true.
  return *value >= low && *value <= high;
}

// Fills *parsed from `args`; false after a usage message on `err`.
static bool ParsePackArguments(const std::vector<std::string>& args,
                               PackArguments* parsed, FILE* err) {
  std::string level, threads;
  // Starts at 1 because args[0] is the command name itself.
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    std::string* target = nullptr;
    if (arg == "-o") target = &parsed->output;
    if (arg == "--catalog") target = &parsed->catalog;
    if (arg == "--product") target = &parsed->product;
    if (arg == "--vendor") target = &parsed->vendor;
    if (arg == "--description") target = &parsed->description;
    if (arg == "--level") target = &level;
    if (arg == "--threads") target = &threads;
    if (target != nullptr) {
      // The next argument is taken as the value whatever it looks like, even with a leading dash.
      // When an option is repeated, the last value wins.
      if (i + 1 >= args.size()) {
        fprintf(err, "setup-kit: %s needs a value\n%s", arg.c_str(), kUsage);
        return false;
      }
      parsed->singleOptions |= target == &parsed->product ||
                               target == &parsed->vendor ||
                               target == &parsed->description;
      *target = args[++i];
    } else if (arg.size() > 1 && arg[0] == '-') {
      fprintf(err, "setup-kit: unknown option %s\n%s", arg.c_str(), kUsage);
      return false;
    } else if (parsed->source.empty()) {
      parsed->source = arg;
    } else {
      fprintf(err, "setup-kit: unexpected argument %s\n%s", arg.c_str(),
              kUsage);
      return false;
    }
  }
  long long number = 0;
  // Without --level or --threads, the value already in PackOptions stays.
  if (!level.empty()) {
    if (!ParseNumber(level, 1, 9, &number)) {
      fprintf(err, "setup-kit: --level takes 1 to 9, not %s\n", level.c_str());
      return false;
    }
    parsed->options.level = static_cast<int>(number);
  }
  if (!threads.empty()) {
    if (!ParseNumber(threads, 1, 64, &number)) {
      fprintf(err, "setup-kit: --threads takes 1 to 64, not %s\n",
              threads.c_str());
      return false;
    }
    parsed->options.threads = static_cast<unsigned>(number);
  }
  // Checked after the whole line is read, so the order of the options does not matter.
  if (parsed->source.empty() || parsed->output.empty() ||
      (parsed->singleOptions && !parsed->catalog.empty())) {
    fprintf(err, "%s", kUsage);
    return false;
  }
  return true;
}

// The catalogue from the catalog file or the single-product options, with a
// warning for every record without a product or vendor name.
static bool MakeCatalogue(const PackArguments& args, KitLayout* layout,
                          FILE* out, FILE* err) {
  if (!args.catalog.empty()) {
    if (!ParseCatalog(args.catalog, &layout->catalogue, err)) return false;
  } else {
    ProductInfo single;
    // The single product is recorded as en, the record CompleteCatalogue prefers as its model for
    // the other languages.
    single.language = TextString(u"en");
    single.productName = FromArgument(args.product);
    single.vendorName = FromArgument(args.vendor);
    single.description = FromArgument(args.description);
    ToBackslashes(&single.description);
    layout->catalogue.push_back(single);
  }
  for (const ProductInfo& record : layout->catalogue) {
    for (const auto& [text, what] :
         {std::make_pair(&record.productName, "product"),
          std::make_pair(&record.vendorName, "vendor")}) {
      if (text->Empty()) {
        fprintf(err,
                "setup-kit: warning: empty %s name for language %s (the "
                "installer shows its default)\n",
                what, Utf8(record.language).c_str());
      }
    }
  }
  // Comes after the warnings, so that an empty name is reported once and not again for every
  // language that takes a copy of it.
  CompleteCatalogue(&layout->catalogue, out);
  return true;
}

// SOURCE_DATE_EPOCH and the output's identity; false after a message.
static bool MakeSourceRules(const std::string& output, SourceRules* rules,
                            FILE* err) {
  const char* epoch = getenv("SOURCE_DATE_EPOCH");
  if (epoch != nullptr && *epoch != '\0') {
    long long seconds = 0;
    if (!ParseNumber(epoch, 0, INT64_C(900000000000), &seconds)) {
      fprintf(err,
              "setup-kit: SOURCE_DATE_EPOCH is not a number of seconds since "
              "1970: %s\n",
              epoch);
      return false;
    }
    rules->clamp = true;
    rules->latestSeconds = seconds;
  }
  // Must be asked before the new kit replaces the old one. When the query fails, as it does while
  // there is no output file yet, there is nothing to leave out.
  rules->skipOutput =
      QueryFileIdentity(NarrowString(output.c_str()), &rules->outputDevice,
                        &rules->outputInode) == RESULT_OK;
  return true;
}

// Checks the layout against the reader's limits and warns about
// descriptions that name no file of the kit; false after a message.
static bool CheckLayout(const KitLayout& layout, const std::string& source,
                        FILE* err) {
  if (const char* problem = BeyondLimits(layout)) {
    fprintf(err, "setup-kit: %s: %s\n", source.c_str(), problem);
    return false;
  }
  // Each file may be below 2 GiB while their sum is not, so the container is measured as a whole.
  if (ContainerSize(layout) >= kKitSizeLimit) {
    fprintf(err, "setup-kit: %s: the kit's container would reach 2 GiB\n",
            source.c_str());
    return false;
  }
  for (const ProductInfo& record : layout.catalogue) {
    // An empty description names no file and needs no warning.
    bool found = record.description.Empty();
    for (const KitSourceFile& file : layout.files) {
      // Both sides have been through ToBackslashes, so "docs/readme.txt" from the command line
      // matches the entry "docs\readme.txt".
      found = found || file.name == record.description;
    }
    if (!found) {
      fprintf(err, "setup-kit: warning: description %s is not a file of %s\n",
              Utf8(record.description).c_str(), source.c_str());
    }
  }
  return true;
}

// Writes the kit, with a progress line on `err` when it is a terminal. A
// termination signal stops the writing, which removes the temporary file,
// and then ends the process by that signal.
static ResultCode WriteWithProgress(const KitLayout& layout,
                                    PackArguments* args, uint64_t* kitSize,
                                    std::string* error, FILE* err) {
  if (IsTerminal(err)) {
    args->options.progress = [err](uint64_t done, uint64_t total) {
      // The carriage return redraws the same line each time. With a total of zero the percentage
      // is fixed at 100, which avoids dividing by it.
      fprintf(err, "\rsetup-kit: packing %3u%% (%llu of %llu MB)",
              total == 0 ? 100u : static_cast<unsigned>(done * 100 / total),
              static_cast<unsigned long long>(done >> 20),
              static_cast<unsigned long long>(total >> 20));
      fflush(err);
    };
  }
  // Lets the writer ask whether a signal has arrived, so that it can stop and clean up by itself.
  args->options.cancelled = [] { return TerminationSignalCatcher::Caught() != 0; };
  ResultCode result;
  {
    // The catcher lives just as long as the writing; outside this block signals are not caught by
    // it.
    TerminationSignalCatcher catcher;
    result = WriteKit(layout, FromArgument(args->output), args->options,
                      kitSize, error);
    // Ends the progress line, so that the next message starts on a line of its own.
    if (args->options.progress) fprintf(err, "\n");
    // Has to follow WriteKit, which by then has returned and removed its temporary file if it was
    // cancelled.
    TerminationSignalCatcher::EndProcessIfCaught();
  }
  return result;
}

// Runs every check before writing, so a refusal leaves an existing output file alone. A bad
// command line returns kToolUsage; any later failure returns kToolRefused.
static int Pack(const std::vector<std::string>& argv, FILE* out, FILE* err) {
  PackArguments args;
  if (!ParsePackArguments(argv, &args, err)) return kToolUsage;
  KitLayout layout;
  // Always the catalogue form: the single-product header would greet only
  // the en user with the product's name.
  layout.catalogueForm = true;
  SourceRules rules;
  if (!MakeSourceRules(args.output, &rules, err) ||
      !MakeCatalogue(args, &layout, out, err)) {
    return kToolRefused;
  }
  const int refused = CollectFiles(args.source, rules, &layout, out, err);
  std::vector<std::string> problems;
  // Skipped when an item was refused or the tree could not be read (-1), since no kit will be
  // written then.
  if (refused == 0) ChecksumFiles(&layout, &problems);
  for (const std::string& problem : problems) {
    fprintf(err, "setup-kit: %s\n", problem.c_str());
  }
  if (refused != 0 || !problems.empty()) {
    // With -1 CollectFiles has already given its message, and adding it to the count below would
    // make no sense.
    if (refused >= 0) {
      fprintf(err, "setup-kit: %zu items cannot be packed; no kit written\n",
              refused + problems.size());
    }
    return kToolRefused;
  }
  if (!CheckLayout(layout, args.source, err)) return kToolRefused;

  uint64_t kitSize = 0;
  std::string error;
  if (WriteWithProgress(layout, &args, &kitSize, &error, err) != RESULT_OK) {
    fprintf(err, "setup-kit: %s\n", error.c_str());
    return kToolRefused;
  }
  fprintf(out, "packed %zu files, container %llu bytes, into %s (%llu bytes)\n",
          layout.files.size(),
          static_cast<unsigned long long>(ContainerSize(layout)),
          args.output.c_str(), static_cast<unsigned long long>(kitSize));
  return kToolOk;
}

// Unpacks `kit` and reports damage on `err`; false when the kit is damaged.
static bool UnpackForTool(const std::string& kit, KitArchive* archive,
                          KitDiagnosis* report, FILE* err) {
  ResultCode result = archive->Unpack(FromArgument(kit), report);
  if (result == RESULT_OK) return true;
  // A fault of the platform says nothing about the kit's content, so it is reported as unreadable
  // and not as damaged. The same holds for the two faults handled after it.
  if (report->fault == KitFault::kPlatform) {
    if (result == RESULT_NOT_FOUND) {
      fprintf(err, "setup-kit: %s: no such file\n", kit.c_str());
    } else {
      fprintf(err, "setup-kit: %s: cannot read the kit (result code %u)\n",
              kit.c_str(), static_cast<unsigned>(result));
    }
    return false;
  }
  if (report->fault == KitFault::kNotRegularFile ||
      report->fault == KitFault::kNoSpace) {
    fprintf(err, "setup-kit: %s: %s\n", kit.c_str(),
            KitFaultText(report->fault));
    return false;
  }
  std::string reason = KitFaultText(report->fault);
  switch (report->fault) {
    // For these the text made from the whole report replaces the general one.
    case KitFault::kBadEntryName:
    case KitFault::kDataOverlap:
      reason = Utf8(EntryFaultText(*report));
      break;
    case KitFault::kEntryOutOfBounds:
    case KitFault::kBadRecordLength:
    case KitFault::kRecordTooShort:
    case KitFault::kStringTooLong:
    case KitFault::kTruncated:
    case KitFault::kCountTooLarge:
    case KitFault::kChecksumMismatch:
    case KitFault::kChecksumMissing: {
      // Added for faults that have a place in the container. The fixed text and three numbers of
      // up to ten digits take 64 bytes with the end mark, so 96 are enough.
      char where[96];
      snprintf(where, sizeof(where), " (record %u, container offset %u of %u)",
               report->index, report->position, report->containerSize);
      reason += where;
      break;
    }
    default:
      break;
  }
  fprintf(err, "setup-kit: %s: damaged: %s\n", kit.c_str(), reason.c_str());
  return false;
}

// Writes tab-separated lines, first "record" with language, product, vendor and description, then
// "entry" with size, time and name. The whole kit is unpacked before the first line, so a damaged
// one lists nothing.
static int List(const std::string& kit, FILE* out, FILE* err) {
  KitArchive archive;
  KitDiagnosis report;
  if (!UnpackForTool(kit, &archive, &report, err)) return kToolRefused;
  for (const ProductInfo& record : archive.Catalogue()) {
    fprintf(out, "record\t%s\t%s\t%s\t%s\n", Utf8(record.language).c_str(),
            Utf8(record.productName).c_str(), Utf8(record.vendorName).c_str(),
            Utf8(record.description).c_str());
  }
  for (size_t i = 0; i < archive.EntryCount(); ++i) {
    const KitEntry entry = archive.Entry(i);
    fprintf(out, "entry\t%u\t%s\t%s\n", entry.size,
            FormatFileTime(entry.time).c_str(), Utf8(entry.name).c_str());
  }
  return kToolOk;
}

// Goes further than List: after unpacking it puts every entry name through CheckEntryName and
// looks for two entries with one target. It stops at the first bad entry.
static int Verify(const std::string& kit, FILE* out, FILE* err) {
  KitArchive archive;
  KitDiagnosis report;
  if (!UnpackForTool(kit, &archive, &report, err)) return kToolRefused;
  uint64_t dataBytes = 0;
  // Names that differ only in "." or empty components write one target.
  std::unordered_set<std::u16string> targets;
  for (size_t i = 0; i < archive.EntryCount(); ++i) {
    const KitEntry entry = archive.Entry(i);
    // The sum is kept in 64 bits.
    dataBytes += entry.size;
    TextString relative;
    EntryNameProblem nameProblem = CheckEntryName(entry.name, &relative);
    const char* problem = nameProblem == EntryNameProblem::kNone
                              ? nullptr
                              : EntryNameProblemText(nameProblem);
    // insert() reports false in `second` when the target was there already. The test for null
    // comes first, so only names that passed the check enter the set.
    if (problem == nullptr && !targets.insert(std::u16string(relative.CStr(), relative.Length()))
                                .second) {
      problem = "duplicate entry name";
    }
    if (problem != nullptr) {
      fprintf(err, "setup-kit: %s: damaged: %s: entry %zu, %s\n", kit.c_str(),
              problem, i, Utf8(entry.name).c_str());
      return kToolRefused;
    }
  }
  fprintf(out,
          "%s: OK: %zu catalogue records, %zu entries, %llu bytes of file "
          "data; container %u bytes from a %u-byte kit",
          kit.c_str(), archive.Catalogue().size(), archive.EntryCount(),
          static_cast<unsigned long long>(dataBytes), report.containerSize,
          report.kitSize);
  // Bytes after the stream are mentioned but do not make the kit fail.
  if (report.kitBytesUsed < report.kitSize) {
    fprintf(out, " (%u bytes after the deflate stream ignored)",
            report.kitSize - report.kitBytesUsed);
  }
  if (report.checksums) {
    fprintf(out, "; %u checksums match\n", report.recordsChecked);
  } else {
    // This case still returns kToolOk, so a script that needs checksums must read the text and not
    // just the exit code.
    fprintf(out,
            "; no checksums (a kit from an earlier writer): its content "
            "cannot be verified\n");
  }
  return kToolOk;
}

// Expects the arguments without the program's name. Help that was asked for goes to `out` with
// kToolOk; the same text after a mistake goes to `err` with kToolUsage.
int RunKitTool(const std::vector<std::string>& args, FILE* out, FILE* err) {
  if (args.empty()) {
    fprintf(err, "%s", kUsage);
    return kToolUsage;
  }
  const std::string& command = args[0];
  if (command == "--help" || command == "-h" || command == "help") {
    fprintf(out, "%s", kUsage);
    return kToolOk;
  }
  if (command == "pack") return Pack(args, out, err);
  // Both commands take exactly one kit; with none or several, control falls through to the usage
  // text. Pack checks its own arguments.
  if ((command == "list" || command == "verify") && args.size() == 2) {
    return command == "list" ? List(args[1], out, err)
                             : Verify(args[1], out, err);
  }
  fprintf(err, "%s", kUsage);
  return kToolUsage;
}
