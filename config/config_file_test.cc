/*
 * Checks reading, changing and writing configuration files through real files under a test's home
 * directory, with lists compared as plain byte strings. Text turns literals into TextString, List
 * builds a ConfigEntryList through SetValues, and Entries turns a list back into Entry values that
 * EXPECT_EQ can compare and print. Write tests usually put bytes on disk, read them into a list,
 * change at most one key, write the list back and compare the file byte for byte. Failure tests
 * also look at the directory listing, because the writer puts its temporary file beside the
 * target.
 */
#include "config/config_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "config/config_test_support.h"

namespace {

// An entry written as UTF-8 source text, for readable expectations.
struct Entry {
  std::string key;
  std::vector<std::string> values;
  // The comparison is exact, case included, although the list merges keys without regard to case.
  // That is how a test sees which spelling of a key or value was kept.
  bool operator==(const Entry& other) const {
    return key == other.key && values == other.values;
  }
};

// Narrow, with zero units kept as zero bytes.
std::string Bytes(const TextString& text) {
  std::string bytes;
  size_t start = 0;
  // The loop runs one step past the last unit so that the piece after the last zero is added too.
  // For "a", zero, "b": at i = 1 it adds "a" and a zero byte and sets start to 2; at i = 3, the
  // end, it adds "b" and no further zero.
  for (size_t i = 0; i <= text.Length(); ++i) {
    if (i < text.Length() && text[i] != 0) continue;
    bytes += Narrow(TextString(text.CStr() + start, i - start));
    if (i < text.Length()) bytes += '\0';
    start = i + 1;
  }
  return bytes;
}

// Keeps the order of entries and values, so a comparison of the result also checks where a key or
// value was placed.
std::vector<Entry> Entries(const ConfigEntryList& list) {
  std::vector<Entry> entries;
  for (const ConfigEntry& entry : list) {
    Entry converted{Bytes(entry.key), {}};
    for (const TextString& value : entry.values) {
      converted.values.push_back(Bytes(value));
    }
    entries.push_back(converted);
  }
  return entries;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Entry.
// Without it a failed comparison would not show keys and values in readable form.
void PrintTo(const Entry& entry, std::ostream* os) {
  *os << ::testing::PrintToString(entry.key) << " -> "
      << ::testing::PrintToString(entry.values);
}

// Goes through SetValues, not AddValue, so values that differ only in case are all kept and a key
// without values still gets its entry. No file lines stand behind such a list: writing it produces
// new lines only, ending in LF.
ConfigEntryList List(const std::vector<Entry>& entries) {
  ConfigEntryList list;
  for (const Entry& entry : entries) {
    std::vector<TextString> values;
    for (const std::string& value : entry.values) values.push_back(Text(value));
    SetValues(&list, Text(entry.key), values);
  }
  return list;
}

class ConfigFileTest : public HomeDirTest {
 protected:
  std::string PathOf(const std::string& name) const {
    return home() + "/" + name;
  }

  // Reads a file holding `bytes` into a fresh list.
  std::vector<Entry> ReadContent(const std::string& bytes) {
    // Each call overwrites the same file, so a table of cases can run in one test. A read that is
    // refused shows up as an empty result, since the list starts empty.
    std::string path = PathOf("read.cfg");
    WriteBytes(path, bytes);
    ConfigEntryList list;
    ReadConfigFile(Text(path), &list);
    return Entries(list);
  }

  // The names in the home directory, to see that nothing was left behind.
  std::vector<std::string> HomeListing() const {
    // The order in which directory_iterator yields names is unspecified. The callers expect
    // exactly one name; a test that expects several has to sort them first.
    std::vector<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(home())) {
      names.push_back(item.path().filename().string());
    }
    return names;
  }
};

struct ReadCase {
  const char* name;
  // A std::string rather than a C string, because one case holds zero bytes.
  std::string bytes;
  std::vector<Entry> expected;
};

TEST_F(ConfigFileTest, ReadsLinesIntoMergedEntries) {
  const std::string ctl = "ConfigurationTemplatesLocation";
  // In the case-duplicate row, "k=/A" makes the entry, "K=/a" equals the value already held and is
  // dropped, and "k=/b" is appended, giving k with /A and /b. The zero-byte row passes the length
  // 7 because a plain literal would end at its first zero. "2\xFF" and "3" are separate literals
  // since a hex escape takes in every hex digit that follows. In "c=\r" no line feed comes after
  // the carriage return, so it belongs to the value.
  const std::vector<ReadCase> cases = {
      {"one location", ctl + "=/home/u/tmplts\n", {{ctl, {"/home/u/tmplts"}}}},
      {"two spellings merge under the first",
       "configurationtemplateslocation=/a\n" + ctl + "=/b\n",
       {{"configurationtemplateslocation", {"/a", "/b"}}}},
      {"values differing in case keep the first",
       "k=/A\nK=/a\nk=/b\n",
       {{"k", {"/A", "/b"}}}},
      {"first equals sign splits", "a=b=c\n", {{"a", {"b=c"}}}},
      {"empty key", "=x\n", {{"", {"x"}}}},
      {"line without equals sign", "novalue\n", {{"novalue", {""}}}},
      {"carriage return before the line feed ends the line",
       "a=1\r\n\r\nb\r\n",
       {{"a", {"1"}}, {"b", {""}}}},
      {"other carriage returns are ordinary", "a\r=1\rx\nc=\r",
       {{"a\r", {"1\rx"}}, {"c", {"\r"}}}},
      {"zero bytes are kept", std::string("a\0b=1\0\n", 7),
       {{std::string("a\0b", 3), {std::string("1\0", 2)}}}},
      {"last line without line feed", "a=1\nb=2", {{"a", {"1"}}, {"b", {"2"}}}},
      {"empty lines and a bare equals sign are skipped",
       "\n\n=\na=1\n\n",
       {{"a", {"1"}}}},
      {"no comment syntax", "#c=1\n;d\n", {{"#c", {"1"}}, {";d", {""}}}},
      {"blanks are kept", " a = b \n", {{" a ", {" b "}}}},
      {"keys in order of first appearance",
       "a=1\nb=2\nA=3\n",
       {{"a", {"1", "3"}}, {"b", {"2"}}}},
      {"byte-order mark joins the first key",
       "\xEF\xBB\xBF" + ctl + "=/x\n",
       {{"\xEF\xBB\xBF" + ctl, {"/x"}}}},
      {"multibyte text",
       "\xD0\xBA\xD0\xBB\xD1\x8E\xD1\x87=/home/\xC3\xBC/\xE2\x82\xAC\n",
       {{"\xD0\xBA\xD0\xBB\xD1\x8E\xD1\x87", {"/home/\xC3\xBC/\xE2\x82\xAC"}}}},
      {"bytes that do not decode are kept",
       "a=1\nb=2\xFF"
       "3\nc=4\n",
       {{"a", {"1"}}, {"b", {"2\xFF"
                           "3"}},
        {"c", {"4"}}}},
      {"incomplete character at the end is kept",
       "a=1\nb=2\xE2\x82",
       {{"a", {"1"}}, {"b", {"2\xE2\x82"}}}},
      {"empty file", "", {}},
  };
  for (const ReadCase& test : cases) {
    EXPECT_EQ(ReadContent(test.bytes), test.expected) << test.name;
  }
}

TEST_F(ConfigFileTest, ByteOrderMarkHidesTheKey) {
  std::string path = PathOf("bom.cfg");
  // The literal is split after the mark because "C" is a hex digit and would otherwise be read as
  // part of the last escape.
  WriteBytes(path,
             "\xEF\xBB\xBF"
             "ConfigurationTemplatesLocation=/x\n");
  ConfigEntryList list;
  ReadConfigFile(Text(path), &list);
  // The mark is not stripped but becomes the start of the key, so a lookup by the plain name must
  // find nothing.
  EXPECT_EQ(FindValues(list, u"ConfigurationTemplatesLocation"), nullptr);
}

// Text whose every position differs from its neighbours, so a lost,
// doubled or reordered piece shows.
std::string Pattern(size_t length) {
  std::string text;
  // The letters run from a to w, so the text has no "=" and no line ending and can serve as key or
  // value. The period 23 shares no factor with a power of two: a piece shifted by 65536 bytes is
  // off by 9 letters and cannot match by chance.
  for (size_t i = 0; i < length; ++i) text += static_cast<char>('a' + i % 23);
  return text;
}

TEST_F(ConfigFileTest, LongKeysAndValuesAreReadWhole) {
  for (size_t length : {size_t{1023}, size_t{1024}, size_t{2049},
                        size_t{5000}}) {
    // One letter plus length - 1 makes a key of exactly `length` bytes. With 5000 the line is
    // 10001 bytes long before its line feed.
    std::string key = "K" + Pattern(length - 1);
    std::string value = Pattern(length);
    // The short lines on both sides show that the long line neither swallows its neighbours nor
    // spills into them.
    EXPECT_EQ(ReadContent("x=1\n" + key + "=" + value + "\ny=2"),
              (std::vector<Entry>{{"x", {"1"}}, {key, {value}}, {"y", {"2"}}}))
        << "length " << length;
  }
}

TEST_F(ConfigFileTest, CharacterSplitAcrossBlocksIsCarriedOver) {
  struct Split {
    const char* character;
    size_t start;  // offset of the character's first byte in the file
  };
  // Taken from the header's constant so that the offsets below still hit the boundary when the
  // block size changes.
  const size_t block = kConfigReadBlockBytes;
  // With "\xE2\x82\xAC" at block - 2, "k=" fills offsets 0 and 1 and 65532 letters follow. The
  // character then begins at 65534, and its third byte, at 65536, is the first of the next block.
  // Decoding each block on its own would turn the two halves into invalid bytes.
  const std::vector<Split> splits = {
      {"\xC3\xBC", block - 1},              // 1 + 1 bytes
      {"\xE2\x82\xAC", block - 1},          // 1 + 2
      {"\xE2\x82\xAC", block - 2},          // 2 + 1
      {"\xF0\x9F\x98\x80", block - 3},      // 3 + 1
      {"\xF0\x9F\x98\x80", 2 * block - 1},  // at the second boundary
      {"\xE2\x82\xAC", block},              // starts a block: no split
  };
  for (const Split& split : splits) {
    // "k=" then filler up to the character, which is followed by more text.
    std::string before = Pattern(split.start - 2);
    std::string value = before + split.character + "tail";
    EXPECT_EQ(ReadContent("k=" + value + "\nnext=1\n"),
              (std::vector<Entry>{{"k", {value}}, {"next", {"1"}}}))
        << "character at " << split.start;
  }
}

TEST_F(ConfigFileTest, InvalidBytesInALaterBlockAreKept) {
  std::string first = "a=" + Pattern(1500) + "\n";
  // The first line takes 1503 bytes, so the lone continuation byte 0x80 stands at offset 1507. It
  // must stay between "xy" and "z", and the line after it must still be read.
  std::string content = first + "b=xy\x80z\nc=1\n";
  EXPECT_EQ(ReadContent(content),
            (std::vector<Entry>{
                {"a", {Pattern(1500)}}, {"b", {"xy\x80z"}}, {"c", {"1"}}}));
}

TEST_F(ConfigFileTest, MissingFileLeavesTheListAlone) {
  ConfigEntryList list = List({{"a", {"1"}}});
  ReadConfigFile(Text(PathOf("absent.cfg")), &list);
  EXPECT_EQ(Entries(list), (std::vector<Entry>{{"a", {"1"}}}));
  // A missing directory on the way counts the same as a missing file: the list keeps what it had.
  ReadConfigFile(Text(PathOf("no/such/dir/x.cfg")), &list);
  EXPECT_EQ(Entries(list), (std::vector<Entry>{{"a", {"1"}}}));
}

// What stands in the configuration's place instead of a file it can read:
// each is refused at once, without waiting on it or reading it without end,
// and adds nothing to the list.
TEST_F(ConfigFileTest, WhatIsNoReadableFileIsRefusedAtOnce) {
  // Nobody opens the pipe for writing, so an ordinary blocking open for reading would hang the
  // test here.
  const std::string fifo = PathOf("fifo.cfg");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string zero = PathOf("zero.cfg");
  // The link is followed to a device that never reaches end of file, so the refusal has to come
  // from the file type and not from a byte count.
  std::filesystem::create_symlink("/dev/zero", zero);
  const std::string directory = PathOf("dir.cfg");
  std::filesystem::create_directory(directory);
  // Sparse: the bound is checked before a byte is read.
  const std::string large = PathOf("large.cfg");
  WriteBytes(large, "a=1\n");
  // 8388609 bytes, one more than is accepted; the file at the bound below has exactly 8388608.
  std::filesystem::resize_file(large, kConfigMaxBytes + 1);
  const std::string atBound = PathOf("bound.cfg");
  WriteBytes(atBound, "a=1\n");
  std::filesystem::resize_file(atBound, kConfigMaxBytes);

  struct Case {
    std::string path;
    ResultCode code;
    // Stays 0 for what is not a regular file; for the file that is too large it is the full size,
    // which an error message can then name.
    uint64_t size;
  } cases[] = {
      {fifo, RESULT_BAD_FILE_TYPE, 0},
      {zero, RESULT_BAD_FILE_TYPE, 0},
      {directory, RESULT_BAD_FILE_TYPE, 0},
      {large, RESULT_BAD_DATA, kConfigMaxBytes + 1},
  };
  for (const Case& test : cases) {
    // Starts with an entry so that the check after the read catches both an added line and a lost
    // one.
    ConfigEntryList list = List({{"k", {"v"}}});
    const ConfigReadResult read = ReadConfigFile(Text(test.path), &list);
    EXPECT_EQ(read.code, test.code) << test.path;
    EXPECT_FALSE(read.absent) << test.path;
    EXPECT_EQ(read.size, test.size) << test.path;
    EXPECT_EQ(Entries(list), (std::vector<Entry>{{"k", {"v"}}})) << test.path;
  }

  // After "a=1" this file holds 8388604 zero bytes without a line feed, which read as one more key
  // with an empty value. Only the first key is checked.
  ConfigEntryList list;
  const ConfigReadResult read = ReadConfigFile(Text(atBound), &list);
  EXPECT_FALSE(read.Failed());
  EXPECT_EQ(read.size, kConfigMaxBytes);
  ASSERT_FALSE(list.empty());
  EXPECT_EQ(Bytes(list[0].key), "a");

  // The list still holds the previous content, which does not matter here: a missing file is told
  // apart by `absent`, while its code stays RESULT_OK.
  const ConfigReadResult missing =
      ReadConfigFile(Text(PathOf("absent.cfg")), &list);
  EXPECT_FALSE(missing.Failed());
  EXPECT_TRUE(missing.absent);
}

TEST_F(ConfigFileTest, ReadingAppendsToWhatTheListHolds) {
  std::string path = PathOf("more.cfg");
  WriteBytes(path, "A=2\nb=3\na=X\n");
  // "A=2" joins the existing entry under its spelling "a", "b=3" makes a new entry, and "a=X" is
  // dropped because "x" is already there.
  ConfigEntryList list = List({{"a", {"x"}}});
  ReadConfigFile(Text(path), &list);
  EXPECT_EQ(Entries(list),
            (std::vector<Entry>{{"a", {"x", "2"}}, {"b", {"3"}}}));
}

// The list operations touch no file; the fixture still keeps HOME private.
class ConfigEntryListTest : public HomeDirTest {};

TEST_F(ConfigEntryListTest, AddValueMergesKeysAndDropsCaseDuplicates) {
  ConfigEntryList list;
  EXPECT_TRUE(AddValue(&list, u"Key", u"/a"));
  // The same value under another key is no duplicate; values are compared within one entry only.
  EXPECT_TRUE(AddValue(&list, u"other", u"/a"));
  EXPECT_TRUE(AddValue(&list, u"KEY", u"/b"));
  EXPECT_FALSE(AddValue(&list, u"key", u"/A"));
  EXPECT_EQ(Entries(list),
            (std::vector<Entry>{{"Key", {"/a", "/b"}}, {"other", {"/a"}}}));
  const std::vector<TextString>* values = FindValues(list, u"kEy");
  ASSERT_NE(values, nullptr);
  EXPECT_EQ(values->size(), 2u);
  // A prefix of a key does not match; the whole key has to be equal.
  EXPECT_EQ(FindValues(list, u"Ke"), nullptr);
}

TEST_F(ConfigEntryListTest, SetValues) {
  struct SetCase {
    const char* name;
    std::string key;
    std::vector<std::string> values;
    std::vector<Entry> expected;
  };
  const std::vector<Entry> start = {{"a", {"1"}}, {"B", {"2"}}, {"c", {"3"}}};
  // The key is given as "b" while the entry is spelled "B". The expected lists show that the
  // entry's own spelling survives, both when the values are replaced in place and when the emptied
  // entry moves to the end.
  const std::vector<SetCase> cases = {
      {"replaces in place without deduplicating",
       "b",
       {"/x", "/X"},
       {{"a", {"1"}}, {"B", {"/x", "/X"}}, {"c", {"3"}}}},
      {"empty list moves the key to the end without values",
       "b",
       {},
       {{"a", {"1"}}, {"c", {"3"}}, {"B", {}}}},
      {"new key is appended",
       "d",
       {"4"},
       {{"a", {"1"}}, {"B", {"2"}}, {"c", {"3"}}, {"d", {"4"}}}},
      {"new key with no values is appended empty",
       "d",
       {},
       {{"a", {"1"}}, {"B", {"2"}}, {"c", {"3"}}, {"d", {}}}},
  };
  for (const SetCase& test : cases) {
    ConfigEntryList list = List(start);
    std::vector<TextString> values;
    for (const std::string& value : test.values) values.push_back(Text(value));
    SetValues(&list, Text(test.key), values);
    EXPECT_EQ(Entries(list), test.expected) << test.name;
  }
}

TEST_F(ConfigEntryListTest, ValueAddedAfterEmptyingGoesToTheLastEntry) {
  ConfigEntryList list = List({{"a", {"1"}}, {"b", {"2"}}});
  // Leaves an entry "a" without values behind "b". The AddValue that follows must find and fill
  // that entry instead of making a second one for the same key.
  SetValues(&list, u"A", {});
  EXPECT_TRUE(AddValue(&list, u"a", u"9"));
  EXPECT_EQ(Entries(list), (std::vector<Entry>{{"b", {"2"}}, {"a", {"9"}}}));
}

TEST_F(ConfigFileTest, WritesBackWhatWasReadByteForByte) {
  std::string path = PathOf("round.cfg");
  // Holds lines that the entries alone could not reproduce: the repeated "a=1" and "A=1", whose
  // values are not added again, empty lines, a lone "=", mixed line endings, a zero byte, bytes
  // that do not decode, and a last line ending in a carriage return without a line feed.
  static const char bytes[] =
      "a=1\nb=2\n\nA=3\nnovalue\n=x\n=\n\r\nk=v=w\r\na=1\nA=1\n"
      "#c\x00x=\xFF\xC3\n\xEF\xBB\xBFu=\xC3\xBC\r";
  // The explicit length carries the text past its inner zero byte; minus one leaves out the
  // literal's terminating zero.
  const std::string content(bytes, sizeof bytes - 1);
  WriteBytes(path, content);
  ConfigEntryList list;
  ReadConfigFile(Text(path), &list);
  WriteConfigFile(Text(path), list);
  EXPECT_EQ(ReadBytes(path), content);
}

// A changed key's lines are replaced where its first line stood; every other
// line stays byte for byte, whatever the file's encoding, line ending or size.
TEST_F(ConfigFileTest, RewritingOneKeyKeepsEveryOtherLine) {
  const std::string ctl = "ConfigurationTemplatesLocation";
  // Used both before and after the location line. The second copy adds no values, yet each of its
  // 20000 lines has to come back in place.
  std::string manyKeys;
  for (int i = 0; i < 20000; ++i) {
    manyKeys += "Key" + std::to_string(i) + "=value " + std::to_string(i) + "\n";
  }
  struct RewriteCase {
    const char* name;
    const char* locale;
    std::string before;  // lines before the location lines
    std::string locations;
    std::string after;
    std::string newLine;  // the ending new lines get
  };
  // In the spread-out case both new lines go where "=/one" stood, "b=2" stays after them and the
  // "=/two" line disappears. The "Z=" line has no line feed and must not gain one, since nothing
  // follows it.
  const std::vector<RewriteCase> cases = {
      {"CRLF", "C.UTF-8", "InstallComponents=x\r\n",
       ctl + "=/old\r\n", "CommonInfoBases=/b\r\n\r\n", "\r\n"},
      {"Latin-1 byte", "C.UTF-8", "Docs=/home/jos\xE9\n",
       ctl + "=/caf\xE9\n", "Other=\xE9\n", "\n"},
      {"invalid UTF-8", "C.UTF-8", "A=\xC3\x28\xFF\x80\n\xE2\x82=\n",
       ctl + "=/x\n", "B=\xF0\x9F\n", "\n"},
      {"Cyrillic under C", "C",
       "Docs=/home/u/\xD0\xA8\xD0\xB0\xD0\xB1\xD0\xBB\xD0\xBE\xD0\xBD\xD1\x8B\n",
       ctl + "=/home/u/\xD0\xA8\n", "CommonInfoBases=\xD0\x91\n", "\n"},
      {"Latin-1 under C", "C", "Docs=/home/jos\xE9\n", ctl + "=/old\n",
       "Z=\xE9\xE9", "\n"},
      {"20,000 keys", "C.UTF-8", manyKeys, ctl + "=/old\n", manyKeys, "\n"},
      {"location lines spread out", "C.UTF-8", "a=1\n",
       ctl + "=/one\nb=2\n" + ctl + "=/two\n", "c=3\n", "\n"},
  };
  const std::string path = PathOf("orvelkin.cfg");
  for (const RewriteCase& test : cases) {
    // Has to cover the read and the write alike, because both convert text by the thread's locale.
    ScopedThreadLocale locale(test.locale);
    ASSERT_TRUE(locale.Valid()) << test.locale;
    WriteBytes(path, test.before + test.locations + test.after);
    ConfigEntryList list;
    ReadConfigFile(Text(path), &list);
    // The first value mixes a two-byte UTF-8 character with a stray 0xE9; the expected file holds
    // these same bytes under either locale.
    SetValues(&list, Text(ctl),
              {Text("/new/\xD0\x96\xE9"), Text("/second")});
    WriteConfigFile(Text(path), list);
    // The other location lines of the spread-out case go; the rest stays.
    std::string after = test.after;
    std::string between;
    const size_t second = test.locations.find("\nb=2\n");
    if (second != std::string::npos) between = "b=2\n";
    const std::string closedBefore =
        test.before.empty() || test.before.back() == '\n' ? test.before
                                                          : test.before + "\n";
    EXPECT_EQ(ReadBytes(path),
              closedBefore + ctl + "=/new/\xD0\x96\xE9" + test.newLine + ctl +
                  "=/second" + test.newLine + between + after)
        << test.name;
  }
}

TEST_F(ConfigFileTest, NewKeysFollowTheFilesLineEnding) {
  const std::string path = PathOf("ending.cfg");
  struct EndingCase {
    std::string content;
    std::string expected;
  };
  // The first line decides: "a=1\r\nb=2\n" gets "k=v\r\n" although its last line ends in a bare
  // line feed. An empty file has no first line, so LF is used.
  const std::vector<EndingCase> cases = {
      {"a=1\r\nb=2\n", "a=1\r\nb=2\nk=v\r\n"},
      {"a=1\nb=2\r\n", "a=1\nb=2\r\nk=v\n"},
      // A last line without an ending gets the file's one before new lines.
      {"a=1\r\nb=2", "a=1\r\nb=2\r\nk=v\r\n"},
      {"", "k=v\n"},
  };
  for (const EndingCase& test : cases) {
    WriteBytes(path, test.content);
    ConfigEntryList list;
    ReadConfigFile(Text(path), &list);
    SetValues(&list, u"k", {u"v"});
    WriteConfigFile(Text(path), list);
    EXPECT_EQ(ReadBytes(path), test.expected)
        << ::testing::PrintToString(test.content);
  }
}

TEST_F(ConfigFileTest, UnchangedValuesKeepTheirLines) {
  const std::string path = PathOf("same.cfg");
  const std::string content = "k=/a\nx=1\nK=/b\nk=/A\n";
  WriteBytes(path, content);
  ConfigEntryList list;
  ReadConfigFile(Text(path), &list);
  // The entry already holds /a and /b, the values of its first two lines, so this call changes
  // nothing. If it counted as a change, the lines would be rewritten from the values and "k=/A",
  // which added none, would be lost.
  SetValues(&list, u"K", {u"/a", u"/b"});
  WriteConfigFile(Text(path), list);
  EXPECT_EQ(ReadBytes(path), content);
}

TEST_F(ConfigFileTest, EmptiedFirstKeyWritesTheOtherTwo) {
  std::string path = PathOf("three.cfg");
  ConfigEntryList list = List({{"a", {"1", "2"}}, {"b", {"3"}}, {"c", {"4"}}});
  // The emptied entry stays in the list but writes no line, not even "a=".
  SetValues(&list, u"a", {});
  WriteConfigFile(Text(path), list);
  EXPECT_EQ(ReadBytes(path), "b=3\nc=4\n");
}

TEST_F(ConfigFileTest, EmptyListWritesAnEmptyFile) {
  std::string path = PathOf("empty.cfg");
  WriteBytes(path, "old=1\n");
  // The list never read this file, so the old line is not carried over: a write replaces the
  // content and does not merge with it.
  WriteConfigFile(Text(path), ConfigEntryList());
  EXPECT_TRUE(Exists(path));
  EXPECT_EQ(ReadBytes(path), "");
}

TEST_F(ConfigFileTest, MissingDirectoryThrowsOne) {
  ConfigEntryList list = List({{"a", {"1"}}});
  EXPECT_EQ(ThrownInteger(
                [&] { WriteConfigFile(Text(PathOf("missing/x.cfg")), list); }),
            kConfigCannotCreate);
  // The writer does not create the directories that lead to the file.
  EXPECT_FALSE(Exists(PathOf("missing")));
}

TEST_F(ConfigFileTest, DirectoryInThePlaceOfTheFileThrowsOne) {
  // The rename over a directory fails, for root too.
  std::string path = PathOf("taken.cfg");
  std::filesystem::create_directory(path);
  ConfigEntryList list = List({{"a", {"1"}}});
  EXPECT_EQ(ThrownInteger([&] { WriteConfigFile(Text(path), list); }),
            kConfigCannotCreate);
  EXPECT_TRUE(std::filesystem::is_directory(path));
  // The directory alone is left, so the temporary file was removed after the failure.
  EXPECT_EQ(HomeListing(), std::vector<std::string>{"taken.cfg"});
}

// Lowers the file-size limit of the process, with SIGXFSZ ignored so that a
// write past the limit fails with EFBIG instead of ending the process.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved);
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &savedAction);
    rlimit lowered = saved;
    // Only the soft limit is lowered. The hard limit stays, so the destructor may raise the soft
    // one again without privileges.
    lowered.rlim_cur = bytes;
    applied = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
  }
  ~FileSizeLimit() {
    // The limit goes back before the signal action. The other way round, there would be a moment
    // when a write past the low limit could end the process.
    setrlimit(RLIMIT_FSIZE, &saved);
    sigaction(SIGXFSZ, &savedAction, nullptr);
  }
  // A copy would restore the limit and the signal action a second time, possibly in the middle of
  // another object's life.
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  // To be checked before relying on the limit: when setrlimit fails, writes go through as usual.
  bool applied = false;

 private:
  rlimit saved;
  struct sigaction savedAction;
};

TEST_F(ConfigFileTest, FailedWriteLeavesTheOriginalByteIdentical) {
  std::string path = PathOf("orvelkin.cfg");
  const std::string original =
      "InstallComponents=x\nConfigurationTemplatesLocation=/old\n"
      "CommonInfoBases=/srv/bases\n";
  const rlim_t limit = 4096;
  // Content past the limit that fails at the final flush, and content that
  // fails while lines are still being added.
  for (size_t lines : {size_t{150}, size_t{1000}}) {
    WriteBytes(path, original);
    std::vector<TextString> locations;
    // A location line takes 64 bytes plus the digits of its number. 150 lines make a file of 9960
    // bytes and 1000 lines one of 66910, both past the 4096 allowed, while the original is only 83
    // bytes.
    for (size_t i = 0; i < lines; ++i) {
      locations.push_back(
          Text("/templates/" + std::to_string(i) + "/" + Pattern(20)));
    }
    ConfigEntryList list = List({{"InstallComponents", {"x"}}});
    SetValues(&list, u"ConfigurationTemplatesLocation", locations);
    int thrown;
    {
      // The inner block ends the limit before the file is inspected and written again; the second
      // write below would otherwise fail as well.
      FileSizeLimit lowered(limit);
      ASSERT_TRUE(lowered.applied);
      thrown = ThrownInteger([&] { WriteConfigFile(Text(path), list); });
    }
    EXPECT_EQ(thrown, kConfigCannotWrite) << lines << " lines";
    EXPECT_EQ(ReadBytes(path), original) << lines << " lines";
    EXPECT_EQ(HomeListing(), std::vector<std::string>{"orvelkin.cfg"});

    // Without the limit the same content is written whole.
    WriteConfigFile(Text(path), list);
    EXPECT_GT(ReadBytes(path).size(), limit);
    ConfigEntryList reread;
    ReadConfigFile(Text(path), &reread);
    // The numbered paths all differ, so reading drops none as a duplicate and the two lists can be
    // compared directly.
    EXPECT_EQ(Entries(reread), Entries(list)) << lines << " lines";
  }
}

TEST_F(ConfigFileTest, RewriteKeepsPermissionBitsAndFollowsLinks) {
  std::string real = PathOf("real.cfg");
  std::string link = PathOf("link.cfg");
  WriteBytes(real, "a=1\n");
  std::filesystem::permissions(real, std::filesystem::perms(0640));
  std::filesystem::create_symlink(real, link);
  WriteConfigFile(Text(link), List({{"a", {"2"}}}));
  // is_symlink looks at the link itself. A rename onto the link's own path would turn it into a
  // regular file and leave "a=1" in the real one.
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadBytes(real), "a=2\n");
  struct stat status;
  ASSERT_EQ(stat(real.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
}

TEST_F(ConfigFileTest, ReadOnlyFileIsNotReplaced) {
  // Root may write the file in spite of its mode, so the refusal expected below would not happen.
  if (geteuid() == 0) GTEST_SKIP() << "permission bits do not stop root";
  std::string path = PathOf("locked.cfg");
  WriteBytes(path, "a=1\n");
  // Renaming over a file needs write permission on its directory, not on the file. The refusal
  // therefore depends on the writer checking the file itself.
  std::filesystem::permissions(path, std::filesystem::perms(0444));
  EXPECT_EQ(ThrownInteger([&] {
              WriteConfigFile(Text(path), List({{"a", {"2"}}}));
            }),
            kConfigCannotCreate);
  EXPECT_EQ(ReadBytes(path), "a=1\n");
  EXPECT_EQ(HomeListing(), std::vector<std::string>{"locked.cfg"});
}

TEST_F(ConfigFileTest, NewFileGetsTheUmaskBits) {
  std::string path = PathOf("new.cfg");
  // The mask belongs to the whole process, so the former one is put back before any check can
  // leave the test early. 0666 less 027 gives the 0640 expected below.
  mode_t saved = umask(027);
  WriteConfigFile(Text(path), List({{"a", {"1"}}}));
  umask(saved);
  struct stat status;
  ASSERT_EQ(stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  EXPECT_EQ(ReadBytes(path), "a=1\n");
}

}  // namespace
