/*
 * Drives the setup-kit commands in-process and compares exit statuses, messages and kit bytes with
 * what is expected. A fixture gives each test its own source tree, catalogue and temporary
 * directory; tests pack the tree, then read the kit back through list, verify or KitArchive.
 * Damage tests inflate a kit to its container, change bytes at computed offsets, mend the checksum
 * where another check is the target, and deflate the result again. Two tests hand the writer a
 * layout built by hand, which lets them state sizes, checksums and cancellation directly. The
 * offsets used throughout depend on the record layout that the worked example pins down.
 */
#include "tools/setup_kit/kit_tool.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/scratch_test_util.h"
#include "i18n/language_tables.h"
#include "kit/kit_archive.h"
#include "kit/testing/kit_encoder.h"
#include "tools/setup_kit/kit_writer.h"

// One run of the tool with its exit status and both outputs.
struct ToolRun {
  // One of kToolOk, kToolRefused or kToolUsage, exactly as RunKitTool returned it.
  int status;
  std::string out;
  std::string err;
};

// Calls RunKitTool directly, with two memory streams in place of standard output and standard
// error, so the tests can compare each text by itself and no child process is needed.
static ToolRun RunTool(const std::vector<std::string>& args) {
  char* outText = nullptr;
  char* errText = nullptr;
  size_t outSize = 0, errSize = 0;
  FILE* out = open_memstream(&outText, &outSize);
  FILE* err = open_memstream(&errText, &errSize);
  ToolRun run;
  run.status = RunKitTool(args, out, err);
  // open_memstream promises a current pointer and size only after a flush or close, so both
  // streams are closed before their texts are copied. The buffers come from malloc and outlive the
  // streams, hence the two free calls. Copying with the size keeps any zero byte in the text.
  fclose(out);
  fclose(err);
  run.out.assign(outText, outSize);
  run.err.assign(errText, errSize);
  free(outText);
  free(errText);
  return run;
}

// Turns a kit back into its container by inflating 64 KiB at a time until zlib reports something
// other than Z_OK. It does not say why it stopped, so a damaged stream simply gives fewer bytes;
// callers pass kits that the tool has just packed.
static std::string Inflate(const std::string& kit) {
  z_stream stream;
  memset(&stream, 0, sizeof(stream));
  // Negative window bits select raw deflate, which has no zlib header and no trailing checksum.
  // With the positive value zlib would look for a header at the first byte and stop there.
  inflateInit2(&stream, -MAX_WBITS);
  std::string out;
  char chunk[65536];
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(kit.data()));
  stream.avail_in = static_cast<uInt>(kit.size());
  int status;
  do {
    stream.next_out = reinterpret_cast<Bytef*>(chunk);
    stream.avail_out = sizeof(chunk);
    status = inflate(&stream, Z_NO_FLUSH);
    // Appended before the status is tested, because the call that returns Z_STREAM_END usually
    // delivers the last, partly filled chunk too.
    out.append(chunk, sizeof(chunk) - stream.avail_out);
  } while (status == Z_OK);
  inflateEnd(&stream);
  return out;
}

// Sets access and modification time alike. A failed ASSERT here returns from this helper only; the
// calling test is marked as failed but goes on running.
static void SetTime(const std::string& path, time_t seconds, long nanoseconds) {
  struct timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
  ASSERT_EQ(0, utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW));
}

// Overwrites four bytes in place, lowest byte first, whatever the byte order of the machine:
// 0x7FFFFFF0 is written as F0 FF FF 7F. The string must already reach to at + 4, since nothing is
// appended.
static void PutU32(std::string* bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i)
    (*bytes)[at + i] = static_cast<char>(value >> (8 * i));
}

// Counterpart of PutU32: starts from the highest byte at at + 3 and shifts down to the lowest.
static uint32_t GetU32(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) {
    // Without the cast, a byte of 0x80 or more would be sign-extended where char is signed and
    // would set all the higher bits of the result.
    value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  }
  return value;
}

// Rewrites the checksum item that ends the first of `entries` entry records
// (at `record`; name, time, offset, size, then the item) so that it matches
// the record's fields and its data again.
static void FixFirstEntryChecksum(std::string* container, size_t record,
                                  uint32_t entries) {
  size_t dataStart = record;
  // Each record starts with its own total length, so adding the lengths of all entry records leads
  // to the first byte of file data. Entry offsets count from there.
  for (uint32_t i = 0; i < entries; ++i) dataStart += GetU32(*container, dataStart);
  const uint32_t length = GetU32(*container, record);
  // The checksum item takes the last 8 bytes of the record, and offset and size are the last two
  // fields before it. For a.txt the length is 42, so the fields are 34 bytes, with the offset at
  // 26 and the size at 30.
  const size_t fields = length - 8;
  const uint32_t offset = GetU32(*container, record + fields - 8);
  const uint32_t size = GetU32(*container, record + fields - 4);
  // The checksum runs over the fields first and the file data second, as one continued CRC-32. The
  // length field is part of it, so a change of record length needs a new checksum as well.
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(container->data() + record),
                    static_cast<uInt>(fields));
  crc = crc32(crc,
              reinterpret_cast<const Bytef*>(container->data() + dataStart + offset),
              size);
  // The item's own first four bytes stay as they are; only its last four, at 38 to 41 of a 42-byte
  // record, hold the CRC.
  PutU32(container, record + length - 4, static_cast<uint32_t>(crc));
}

// Shared ground of the tests: a small tree with fixed times, a catalogue of three languages, a
// path for the kit and a private TMPDIR. The kit file itself does not exist until a test packs
// one, which lets refusal tests check that none appeared.
class KitToolTest : public ::testing::Test {
 protected:
  KitToolTest() {
    mkdir(tempDir.c_str(), 0700);
    MakeTree(source);
    // The catalogue mixes the forms a line may take: a comment, a blank line, a line ending in CR
    // LF with an empty description, and a line with no description field. EXPECT is used because
    // an ASSERT cannot return from a constructor.
    EXPECT_TRUE(WriteWholeFile(catalog,
                               "# comment line\n"
                               "en\tTemplates\tVendor Ltd\tdocs/readme.htm\n"
                               "\n"
                               "ru\t\xD0\xA8\xD0\xB0\xD0\xB1\xD0\xBB\xD0\xBE"
                               "\xD0\xBD\xD1\x8B\tVendor\t\r\n"
                               "de\tVorlagen\tHersteller\n"));
  }

  // A tree whose files are created in the order given by `reverse`, with
  // fixed contents and times.
  void MakeTree(const std::string& root, bool reverse = false) {
    // The set covers the cases that matter to a packer: a file at the top, files one and two
    // directories down, an empty file, a long compressible one, and four bytes that include zero
    // and 0xff.
    std::vector<std::pair<std::string, std::string>> files = {
        {"a.txt", "alpha\n"},
        {"docs/readme.htm", "<html></html>\n"},
        {"empty", ""},
        {"sub/deeper/c.txt", std::string(100000, 'c')},
        {"sub/b.bin", std::string("\0\1\2\xff", 4)},
    };
    // Creating the files in the opposite order may change the order in which the file system lists
    // them, so a pack that relied on that order could give different bytes.
    if (reverse) std::reverse(files.begin(), files.end());
    mkdir(root.c_str(), 0755);
    for (const auto& file : files) {
      std::string path = root + "/" + file.first;
      std::filesystem::create_directories(
          std::filesystem::path(path).parent_path());
      ASSERT_TRUE(WriteWholeFile(path, file.second));
      // Set after the write, which would otherwise leave the current time. The odd nanoseconds are
      // deliberate input: list shows .0000000, so a kit that kept them would be noticed.
      SetTime(path, 1500000000, 123456789);
    }
  }

  // Names of whatever lies in the private temporary directory. Tests expect none once the tool and
  // any archive are done, after refusals as well as after successes.
  std::vector<std::string> TempFiles() const {
    std::vector<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(tempDir)) {
      names.push_back(item.path().filename().string());
    }
    return names;
  }

  // Members are initialised in the order they are declared, so scratch has to come before the
  // paths taken from it, and tempDir before the TMPDIR setting that points to it. The directory
  // itself is made in the constructor body, before any tool run.
  ScratchDirectory scratch;
  const std::string tempDir = scratch.Path("tmp");
  const std::string source = scratch.Path("src");
  const std::string catalog = scratch.Path("catalog.tsv");
  const std::string kit = scratch.Path("out.pkz");
  ScopedEnvironment tmpdir{"TMPDIR", tempDir.c_str()};
  // The expected times, such as 2017-07-14, hold only while no earlier SOURCE_DATE_EPOCH from the
  // surrounding environment caps them.
  ScopedEnvironment epoch{"SOURCE_DATE_EPOCH", nullptr};
};

// The record lines that list shows for every interface language missing
// from `given`, each a copy of `model` ("product<TAB>vendor<TAB>description"),
// in the installer's language order.
static std::string FilledRecords(const std::vector<std::string>& given,
                                 const std::string& model) {
  std::string lines;
  for (const LanguageDefinition& language : kLanguages) {
    // Codes are compared exactly, so `given` must spell them as the language table does: a
    // catalogue line for EN is passed here as en.
    if (std::find(given.begin(), given.end(), language.code) != given.end()) {
      continue;
    }
    lines += std::string("record\t") + language.code + "\t" + model + "\n";
  }
  return lines;
}

// Packs with the fixture's catalogue and checks the result twice, through list and through
// KitArchive. With 22 interface languages and lines for en, ru and de, 19 are left to be filled.
// The expected records come in catalogue order first, then the filled ones in table order.
TEST_F(KitToolTest, PackThenListRoundTripsATree) {
  ToolRun pack = RunTool({"pack", source, "-o", kit, "--catalog", catalog});
  ASSERT_EQ(kToolOk, pack.status) << pack.err;
  EXPECT_EQ("", pack.err);
  EXPECT_EQ(
      "catalogue: 19 languages without a line take the en line: hy az bg zh "
      "fr ka es hu it kk lv lt pl ro tr uk vi ar el\n",
      pack.out.substr(0, pack.out.find('\n') + 1));

  // Every language has its record; times are whole seconds.
  ToolRun list = RunTool({"list", kit});
  ASSERT_EQ(kToolOk, list.status) << list.err;
  EXPECT_EQ(
      "record\ten\tTemplates\tVendor Ltd\tdocs\\readme.htm\n"
      "record\tru\t\xD0\xA8\xD0\xB0\xD0\xB1\xD0\xBB\xD0\xBE\xD0\xBD\xD1\x8B"
      "\tVendor\t\n"
      "record\tde\tVorlagen\tHersteller\t\n" +
          FilledRecords({"en", "ru", "de"},
                        "Templates\tVendor Ltd\tdocs\\readme.htm") +
          "entry\t6\t2017-07-14 02:40:00.0000000\ta.txt\n"
          "entry\t14\t2017-07-14 02:40:00.0000000\tdocs\\readme.htm\n"
          "entry\t0\t2017-07-14 02:40:00.0000000\tempty\n"
          "entry\t4\t2017-07-14 02:40:00.0000000\tsub\\b.bin\n"
          "entry\t100000\t2017-07-14 02:40:00.0000000\tsub\\deeper\\c.txt\n",
      list.out);

  // The installer's own reader sees the same kit, and the bytes come back.
  KitArchive archive;
  // Reading through KitArchive as well means that an error shared by the tool's own pack and list
  // output would still show up here.
  ASSERT_EQ(RESULT_OK, archive.Unpack(FromNarrow(NarrowString(kit.c_str()))));
  ASSERT_EQ(5u, archive.EntryCount());
  // Entry times count units of 100 ns from 1601, and 11644473600 is the number of seconds from
  // then to 1970. The file time 1500000000 thus becomes 13144473600 seconds, or 131444736000000000
  // units. Entry 3 is sub\b.bin, because entries are sorted by name and not by creation.
  EXPECT_EQ((1500000000 + 11644473600ULL) * 10000000ULL,
            archive.Entry(3).time);
  std::string extracted = scratch.Path("b.bin");
  ASSERT_EQ(RESULT_OK, archive.ExtractEntry(
                           3, FromNarrow(NarrowString(extracted.c_str()))));
  EXPECT_EQ(std::string("\0\1\2\xff", 4), ReadWholeFile(extracted));
  TextString product;
  TextString vendor;
  // kk has no line in the catalogue, so the name returned shows that the filled record works for a
  // reader and is not only listed.
  archive.GetProductInfo(TextString(u"kk"), &product, &vendor);
  EXPECT_EQ("Templates", std::string(ToNarrow(product).CStr()));
  archive.Release();
  // Checked after Release, so it covers what the archive leaves behind as well as what the pack
  // and list runs do.
  EXPECT_TRUE(TempFiles().empty());
}

// A catalogue without en lends its first line; a code of no interface
// language stays beside the filled ones; a catalogue with every language is
// left as it is.
TEST_F(KitToolTest, PackFillsMissingLanguagesFromEnElseTheFirstLine) {
  std::string everyLanguage;
  for (const LanguageDefinition& language : kLanguages) {
    everyLanguage += std::string(language.code) + "\tP\tV\t\n";
  }
  // The record counts follow from 22 languages. Two given lines and 20 filled ones make 22; xx and
  // EN with 21 filled ones make 23, since xx belongs to no interface language; a complete
  // catalogue stays at 22.
  const struct {
    const char* what;
    std::string catalogText;
    std::vector<std::string> present;  // interface languages with a line
    std::string model;                 // empty: nothing is filled
    size_t records;
  } cases[] = {
      {"no en line", "ru\tR\tRV\tr.htm\nde\tD\tDV\t\n", {"ru", "de"},
       "R\tRV\tr.htm", 22},
      {"EN in capitals counts as en", "xx\tX\tXV\t\nEN\tE\tEV\t\n", {"en"},
       "E\tEV\t", 23},
      {"every language", everyLanguage, {}, "", 22},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(WriteWholeFile(catalog, c.catalogText));
    ToolRun pack = RunTool({"pack", source, "-o", kit, "--catalog", catalog});
    ASSERT_EQ(kToolOk, pack.status) << pack.err;
    // The "catalogue:" notice must appear exactly when something was filled, so it has to be
    // absent for the complete catalogue, whose model is empty.
    EXPECT_EQ(c.model.empty(),
              pack.out.find("catalogue:") == std::string::npos)
        << pack.out;
    ToolRun list = RunTool({"list", kit});
    ASSERT_EQ(kToolOk, list.status) << list.err;
    // Keeps only the record lines, which list prints before the first entry line. The fixture's
    // tree always has entries, so the search finds one.
    const std::string records = list.out.substr(0, list.out.find("entry\t"));
    EXPECT_EQ(c.records,
              static_cast<size_t>(
                  std::count(records.begin(), records.end(), '\n')));
    const std::string filled =
        c.model.empty() ? "" : FilledRecords(c.present, c.model);
    // Guards the subtraction in the next check: with fewer records than expected the unsigned
    // difference would wrap round, and substr would throw instead of reporting a mismatch.
    ASSERT_LE(filled.size(), records.size());
    EXPECT_EQ(filled, records.substr(records.size() - filled.size()))
        << records;
  }
}

// A kit is made to be handed to other users: readable by all unless the
// umask says otherwise.
TEST_F(KitToolTest, KitFileIsCreatedWith0666LessTheUmask) {
  // Mask 022 must give mode 0644 and mask 027 mode 0640. Two masks are needed to show that the
  // mode follows the umask and is not a constant.
  for (const mode_t mask : {mode_t{022}, mode_t{027}}) {
    SCOPED_TRACE(mask);
    // Removes the kit of the previous round, so that the mode seen belongs to a file made under
    // the present mask.
    unlink(kit.c_str());
    const mode_t old = umask(mask);
    ToolRun pack = RunTool({"pack", source, "-o", kit, "--catalog", catalog});
    // The umask belongs to the whole process, so it is put back before any assertion can leave the
    // test.
    umask(old);
    ASSERT_EQ(kToolOk, pack.status) << pack.err;
    struct stat status;
    ASSERT_EQ(0, stat(kit.c_str(), &status));
    EXPECT_EQ(0666u & ~mask, status.st_mode & 0777u);
  }
}

// Compares kits of two trees with equal contents but opposite creation order, then packs over a
// longer file. The 500000 bytes of filler exceed the kit, so a tail left from the old file would
// break the last comparison.
TEST_F(KitToolTest, SameTreeGivesIdenticalBytes) {
  std::string other = scratch.Path("src2");
  MakeTree(other, true);
  std::string second = scratch.Path("second.pkz");
  ASSERT_EQ(kToolOk,
            RunTool({"pack", source, "-o", kit, "--catalog", catalog}).status);
  ASSERT_EQ(
      kToolOk,
      RunTool({"pack", other, "-o", second, "--catalog", catalog}).status);
  EXPECT_EQ(ReadWholeFile(kit), ReadWholeFile(second));
  // Packing over an existing, longer kit replaces it whole.
  ASSERT_TRUE(WriteWholeFile(second, std::string(500000, 'x')));
  ASSERT_EQ(
      kToolOk,
      RunTool({"pack", other, "-o", second, "--catalog", catalog}).status);
  EXPECT_EQ(ReadWholeFile(kit), ReadWholeFile(second));
}

// Without a catalogue the options make the en record, and the other languages are filled from it.
// A match at position 0 ties down the order too: en, the filled languages, then the entries. The
// description given with a slash is listed with a backslash.
TEST_F(KitToolTest, ProductOptionsGreetEveryLanguage) {
  ToolRun pack = RunTool({"pack", source, "-o", kit, "--product", "P",
                          "--vendor", "V", "--description", "docs/readme.htm"});
  ASSERT_EQ(kToolOk, pack.status) << pack.err;
  ToolRun list = RunTool({"list", kit});
  EXPECT_EQ(0u, list.out.find("record\ten\tP\tV\tdocs\\readme.htm\n" +
                              FilledRecords({"en"}, "P\tV\tdocs\\readme.htm") +
                              "entry\t"))
      << list.out;
}

// Pins the container format byte for byte, with a layout small enough to check by hand. The
// offsets computed in the damage tests rest on the same record shape, so a change of format has to
// be carried over to them.
TEST_F(KitToolTest, WriterLaysOutTheWorkedExample) {
  KitLayout layout;
  ProductInfo product;
  product.productName = TextString(u"P");
  product.vendorName = TextString(u"V");
  layout.catalogue.push_back(product);
  KitSourceFile file;
  file.name = TextString(u"a.txt");
  // This is 11644473600 seconds times 10000000, the same shift that the round-trip test adds, and
  // so stands for the start of 1970.
  file.time = 116444736000000000ULL;
  file.size = 3;
  file.crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>("abc"), 3));
  layout.files.push_back(file);
  layout.checksums = false;
  static const unsigned char kExample[] = {
      0,    0,    0,    0, 1,    0, 0,    0,    0x50, 0,    1,    0,
      0,    0,    0x56, 0, 0,    0, 0,    0,    1,    0,    0,    0,
      0x22, 0,    0,    0, 5,    0, 0,    0,    0x61, 0,    0x2E, 0,
      0x74, 0,    0x78, 0, 0x74, 0, 0x00, 0x80, 0x3E, 0xD5, 0xDE, 0xB1,
      0x9D, 0x01, 0,    0, 0,    0, 3,    0,    0,    0};
  EXPECT_EQ(
      std::string(reinterpret_cast<const char*>(kExample), sizeof(kExample)),
      EncodeContainerHeader(layout));
  // The container is the header followed by the file data: 58 header bytes and the 3 bytes of
  // "abc" make 61.
  EXPECT_EQ(61u, ContainerSize(layout));

  // With checksums the record grows by the 8-byte checksum item: the CRC-32
  // of the record's 34 bytes (length now 42) followed by "abc".
  layout.checksums = true;
  std::string checked(reinterpret_cast<const char*>(kExample), sizeof(kExample));
  // Byte 24 is the low byte of the entry record's length. It rises from 34 to 42 because the
  // length includes the checksum item, and the checksum is taken over the record with the new
  // length already in it.
  checked[24] = 42;
  checked += std::string("\x01\x00\x04\x00\x28\x86\x55\x0D", 8);
  EXPECT_EQ(checked, EncodeContainerHeader(layout));
  EXPECT_EQ(69u, ContainerSize(layout));
}

// Each case adds one unpackable item to a fresh tree and expects a refusal that names its full
// path and the reason, with no kit written. No product is given, so err also carries warnings; the
// checks therefore search for the text instead of comparing the whole.
TEST_F(KitToolTest, PackRefusesWhatAKitCannotHold) {
  struct Case {
    const char* what;
    // Returns void because ASSERT leaves the function it stands in with a plain return. A failure
    // inside ends only the preparation, not the test.
    std::function<void(const std::string&)> prepare;
    const char* offender;  // relative to the tree
    const char* reason;
  } cases[] = {
      {"symbolic link",
       [](const std::string& root) {
         ASSERT_EQ(0, symlink("a.txt", (root + "/link").c_str()));
       },
       "link", "symbolic link"},
      {"fifo",
       [](const std::string& root) {
         ASSERT_EQ(0, mkfifo((root + "/sub/pipe").c_str(), 0600));
       },
       "sub/pipe", "special file"},
      {"name not valid in the locale",
       [](const std::string& root) {
         ASSERT_TRUE(WriteWholeFile(root + "/bad\xff", "x"));
       },
       "bad\xff", "entry name is not valid Unicode"},
      {"backslash in a name",
       [](const std::string& root) {
         ASSERT_TRUE(WriteWholeFile(root + "/a\\b", "x"));
       },
       "a\\b", "backslash"},
      {"a directory of the installer's",
       [](const std::string& root) {
         // The capital K shows that the prefix is matched without regard to case. The offender is
         // the file below the directory, so every component of an entry name counts, not just the
         // last.
         ASSERT_EQ(0, mkdir((root + "/sub/.K7stp0").c_str(), 0700));
         ASSERT_TRUE(WriteWholeFile(root + "/sub/.K7stp0/journal", "x"));
       },
       "sub/.K7stp0/journal", "beginning with .k7stp or .stp-"},
      {"a temporary of the installer's",
       [](const std::string& root) {
         ASSERT_TRUE(WriteWholeFile(root + "/.stp-orvelkin.cfg.0f", "x"));
       },
       ".stp-orvelkin.cfg.0f", "beginning with .k7stp or .stp-"},
      {"2 GiB file",
       [](const std::string& root) {
         ASSERT_TRUE(WriteWholeFile(root + "/huge", ""));
         // truncate makes the file as long as needed without writing its data, and 0x80000000 is
         // exactly 2 GiB, so the limit itself is already refused.
         ASSERT_EQ(0, truncate((root + "/huge").c_str(), 0x80000000LL));
       },
       "huge", "2 GiB"},
  };
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A tree of its own for each case keeps the offender of one case from causing the refusal
    // expected in the next.
    std::string root = scratch.Path("refuse" + std::to_string(number++));
    MakeTree(root);
    c.prepare(root);
    ToolRun run = RunTool({"pack", root, "-o", kit});
    EXPECT_EQ(kToolRefused, run.status);
    EXPECT_NE(std::string::npos, run.err.find(root + "/" + c.offender))
        << run.err;
    EXPECT_NE(std::string::npos, run.err.find(c.reason)) << run.err;
    EXPECT_FALSE(PathExists(kit));
  }
}

TEST_F(KitToolTest, PackRefusesBadCatalogsAndCommandLines) {
  struct Case {
    const char* what;
    std::string catalogText;
    std::vector<std::string> extra;
    int status;
    const char* message;
  } cases[] = {
      {"two fields",
       "en\tProduct\n",
       {},
       kToolRefused,
       "catalog.tsv:1: expected"},
      {"five fields",
       "en\ta\tb\tc\td\n",
       {},
       kToolRefused,
       "catalog.tsv:1: expected"},
      {"bad UTF-8",
       "# x\nen\t\xC3(\tb\tc\n",
       {},
       kToolRefused,
       "catalog.tsv:2: not UTF-8"},
      {"beyond U+FFFF",
       "en\t\xF0\x9F\x98\x80\tb\tc\n",
       {},
       kToolRefused,
       "not UTF-8"},
      {"product name beyond the reader's limit",
       "en\t" + std::string(4097, 'p') + "\tb\tc\n",
       {},
       kToolRefused,
       "a catalogue text longer than 4096 characters"},
      {"duplicate language",
       "en\ta\tb\tc\nEN\ta\tb\tc\n",
       {},
       kToolRefused,
       "catalog.tsv:2: language EN appears twice"},
      {"no languages",
       "# only a comment\n",
       {},
       kToolRefused,
       "no language lines"},
      {"catalog and product",
       "en\ta\tb\tc\n",
       {"--product", "P"},
       kToolUsage,
       "usage"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(WriteWholeFile(catalog, c.catalogText));
    std::vector<std::string> args = {"pack", source,      "-o",
                                     kit,    "--catalog", catalog};
    // The extra options follow a complete and valid command line, so the usage error in the last
    // case comes from combining --catalog with --product and from nothing else.
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    ToolRun run = RunTool(args);
    EXPECT_EQ(c.status, run.status);
    EXPECT_NE(std::string::npos, run.err.find(c.message)) << run.err;
    EXPECT_FALSE(PathExists(kit));
  }
  // Three ways to be misunderstood: no output given, -o without its value, and a command that does
  // not exist.
  EXPECT_EQ(kToolUsage, RunTool({"pack", source}).status);
  EXPECT_EQ(kToolUsage, RunTool({"pack", source, "-o"}).status);
  EXPECT_EQ(kToolUsage, RunTool({"unpack", kit}).status);
  // A source directory or catalogue that does not exist is a refusal and not a usage error,
  // because the command line itself was well formed; the message has to name the path.
  ToolRun missing = RunTool({"pack", scratch.Path("nope"), "-o", kit});
  EXPECT_EQ(kToolRefused, missing.status);
  EXPECT_NE(std::string::npos, missing.err.find(scratch.Path("nope")));
  ToolRun noCatalog =
      RunTool({"pack", source, "-o", kit, "--catalog", scratch.Path("none")});
  EXPECT_EQ(kToolRefused, noCatalog.status);
  EXPECT_NE(std::string::npos, noCatalog.err.find(scratch.Path("none")));
}

// First checks the counts for an undamaged kit, where 22 record checksums and 5 entry checksums
// make 27. Each damaged copy must then be refused with its own reason, so the cases also fix which
// check speaks when several could.
TEST_F(KitToolTest, VerifyAcceptsAGoodKitAndNamesEachDamage) {
  ASSERT_EQ(kToolOk,
            RunTool({"pack", source, "-o", kit, "--catalog", catalog}).status);
  ToolRun good = RunTool({"verify", kit});
  EXPECT_EQ(kToolOk, good.status) << good.err;
  EXPECT_NE(std::string::npos,
            good.out.find("OK: 22 catalogue records, 5 entries"))
      << good.out;
  EXPECT_NE(std::string::npos, good.out.find("; 27 checksums match\n"))
      << good.out;

  const std::string kitBytes = ReadWholeFile(kit);
  const std::string container = Inflate(kitBytes);
  // The first entry record starts after the form, the count, the 22
  // product records and the entry count.
  size_t firstEntry = 8;
  for (int i = 0; i < 22; ++i) {
    // Only the low two bytes of each length are read, which is enough while a product record stays
    // below 65536 bytes. The shift binds tighter than the bitwise or, so the second byte is moved
    // up before the two are joined.
    firstEntry += static_cast<unsigned char>(container[firstEntry]) |
                  static_cast<unsigned char>(container[firstEntry + 1]) << 8;
  }
  firstEntry += 4;
  // Its size field: length, name "a.txt", time, offset.
  const size_t sizeField = firstEntry + 4 + 4 + 10 + 8 + 4;

  std::string notDeflate = kitBytes;
  // The low three bits of the first byte are a deflate block header. With all of them set the
  // block type is 3, which the format reserves, so inflating fails at once.
  notDeflate[0] = '\xFF';
  std::string badLength = container;
  // A length of 2 cannot even hold the four-byte length field.
  PutU32(&badLength, firstEntry, 2);
  std::string outOfBounds = container;
  // The offset field lies four bytes before the size. The new value points far beyond the
  // container, and the checksum is not mended: the bounds must be reported in its place.
  PutU32(&outOfBounds, sizeField - 4, 0x7FFFFFF0);
  // "alpha\n" one byte longer, into the next entry's data.
  std::string shared = container;
  PutU32(&shared, sizeField, 7);
  std::string reserved = container;
  // The new name also has five characters, ten bytes in UTF-16, so the lengths and all later
  // offsets stay right. The explicit size is needed because the literal contains zero bytes.
  reserved.replace(firstEntry + 8, 10, std::string(".\0s\0t\0p\0-\0", 10));
  // Without a mended checksum this copy would be refused for the mismatch, as wrongName is, and
  // the check of names would go untested.
  FixFirstEntryChecksum(&reserved, firstEntry, 5);
  std::string dotDot = container;
  dotDot.replace(firstEntry + 8, 10, std::string(".\0.\0\\\0x\0t\0", 10));
  FixFirstEntryChecksum(&dotDot, firstEntry, 5);
  std::string wrongName = container;
  // The checksum is left stale here on purpose: the new name is harmless in itself, and only the
  // mismatch gives it away.
  wrongName[firstEntry + 8] = 'b';
  struct Case {
    const char* what;
    std::string kitFile;
    const char* reason;
    bool listable;  // damage that only verify looks for, list shows the kit
  } cases[] = {
      {"not a deflate stream", notDeflate, "not a valid raw deflate stream",
       false},
      {"0-byte kit", "",
       "truncated: the deflate stream ends before its final block", false},
      {"cut in half", kitBytes.substr(0, kitBytes.size() / 2),
       "truncated: the deflate stream ends before its final block", false},
      {"cut at the last byte", kitBytes.substr(0, kitBytes.size() - 1),
       "truncated: the deflate stream ends before its final block", false},
      {"bad record length", RawDeflate(badLength),
       "bad record length (record 0,", false},
      {"entry out of bounds", RawDeflate(outOfBounds),
       "entry out of bounds (record 0,", false},
      {"name with ..", RawDeflate(dotDot),
       "leads outside the template directory", true},
      {"another name", RawDeflate(wrongName),
       "checksum mismatch (record 0,", false},
      {"shared data", RawDeflate(shared),
       "entries share data: entry 0, a.txt, and entry 1, docs\\readme.htm\n",
       false},
      {"one of the installer's names", RawDeflate(reserved),
       "entry name has a component beginning with .k7stp or .stp-, which the "
       "installer keeps for its own files: entry 0, .stp-\n",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string damaged = scratch.Path("damaged.pkz");
    ASSERT_TRUE(WriteWholeFile(damaged, c.kitFile));
    ToolRun run = RunTool({"verify", damaged});
    EXPECT_EQ(kToolRefused, run.status);
    // A damaged kit must give no results on standard output, not even for the records before the
    // damage.
    EXPECT_EQ("", run.out);
    EXPECT_NE(std::string::npos, run.err.find(damaged + ": damaged: "))
        << run.err;
    EXPECT_NE(std::string::npos, run.err.find(c.reason)) << run.err;
    // list refuses the same copies, except for the name leading outside the directory, which it
    // shows so that a user can see what the kit holds.
    EXPECT_EQ(c.listable ? kToolOk : kToolRefused,
              RunTool({"list", damaged}).status);
  }
  EXPECT_TRUE(TempFiles().empty());
}

// Flips bytes of a packed kit, one copy per flip, and unpacks each copy as
// the installer does, copying out every entry: a copy is either refused as
// damaged or gives exactly the original files, never other content.
class KitCorruptionTest : public KitToolTest {
 protected:
  // Text (deflated) and random (stored) files, and an empty one.
  void MakeMixedTree() {
    std::string random;
    // A xorshift generator with a fixed seed: its bytes hardly compress, yet are the same in every
    // run, so a failure can be repeated.
    uint64_t state = 88172645463325252ull;
    for (int i = 0; i < 60000; ++i) {
      state ^= state << 13;
      state ^= state >> 7;
      state ^= state << 17;
      random.push_back(static_cast<char>(state));
    }
    std::string text;
    for (int i = 0; text.size() < 80000; ++i) {
      text += "line " + std::to_string(i * 7919 % 1000) + " of the template\n";
    }
    // The order must be that of the packed entries, since Refused compares entry i with files[i].
    // Names are spelled with backslashes as the kit holds them. The two texts overlap by 20000
    // bytes, while the random files take separate halves.
    files = {{"a.txt", text.substr(0, 50000)},
             {"b\\random.bin", random.substr(0, 30000)},
             {"c.txt", text.substr(30000)},
             {"d\\random.bin", random.substr(30000)},
             {"e.empty", ""}};
    for (const auto& [name, data] : files) {
      std::string path = mixed + "/" + name;
      // Only the part after the root is changed from backslashes to slashes, so the path of the
      // scratch directory is left as it is.
      std::replace(path.begin() + mixed.size(), path.end(), '\\', '/');
      std::filesystem::create_directories(
          std::filesystem::path(path).parent_path());
      ASSERT_TRUE(WriteWholeFile(path, data));
    }
  }

  // Unpacks `kitBytes`: true when it was refused; otherwise counts whether
  // every entry came out exactly as packed.
  bool Refused(const std::string& kitBytes, bool* intact) {
    // When the copy is refused, `intact` keeps its old value, so callers may read it only after a
    // result of false. Otherwise it is set afresh, and the count is compared first so that
    // Entry(i) is never asked for an index the kit lacks. The loop stops at the first entry that
    // differs.
    const std::string copy = scratch.Path("flipped.pkz");
    EXPECT_TRUE(WriteWholeFile(copy, kitBytes));
    KitArchive archive;
    if (archive.Unpack(FromNarrow(NarrowString(copy.c_str()))) != RESULT_OK) {
      return true;
    }
    *intact = archive.EntryCount() == files.size();
    for (size_t i = 0; *intact && i < files.size(); ++i) {
      const std::string out = scratch.Path("entry");
      // Clears the output of the entry before, so the bytes read back can only come from this
      // extraction.
      unlink(out.c_str());
      *intact = archive.Entry(i).name == FromNarrow(NarrowString(
                                             files[i].first.c_str())) &&
                archive.ExtractEntryToNewFile(
                    i, FromNarrow(NarrowString(out.c_str()))) == RESULT_OK &&
                ReadWholeFile(out) == files[i].second;
    }
    return false;
  }

  std::vector<std::pair<std::string, std::string>> files;
  const std::string mixed = scratch.Path("mixed");
};

TEST_F(KitCorruptionTest, EveryFlipIsRefusedOrInstallsTheOriginalFiles) {
  MakeMixedTree();
  ToolRun pack = RunTool({"pack", mixed, "-o", kit, "--product", "P",
                          "--vendor", "V"});
  ASSERT_EQ(kToolOk, pack.status) << pack.err;
  const std::string good = ReadWholeFile(kit);
  bool intact = false;
  // The unchanged kit has to pass first; otherwise a helper that refused everything would make all
  // the flips below look well handled.
  ASSERT_FALSE(Refused(good, &intact));
  ASSERT_TRUE(intact);

  // Flips spread over the kit file: deflated and stored blocks alike.
  const size_t kFlips = 200;
  size_t refused = 0, original = 0;
  for (size_t i = 0; i < kFlips; ++i) {
    std::string damaged = good;
    // Spreads the flips evenly from the first byte to the last: i = 0 gives byte 0, and i = 199
    // gives good.size() - 1.
    const size_t at = i * (good.size() - 1) / (kFlips - 1);
    // The mask is not zero, so the byte is certain to change. Such a copy may still be accepted,
    // provided that the files come out as they were.
    damaged[at] = static_cast<char>(damaged[at] ^ 0x5A);
    if (Refused(damaged, &intact)) {
      ++refused;
    } else {
      EXPECT_TRUE(intact) << "flip at kit byte " << at << " of "
                          << good.size();
      original += intact;
    }
  }
  EXPECT_EQ(kFlips, refused + original);

  // Flips in the fields of the records, made in the container and deflated
  // again: names, times, offsets, sizes of every entry.
  const std::string container = Inflate(good);
  // Starts behind the form and the record count, four bytes each. The 22 product records are there
  // although only --product and --vendor were given, because every language is filled from en. The
  // last four bytes skipped are the entry count.
  size_t record = 8;
  for (int i = 0; i < 22; ++i) record += GetU32(container, record);
  record += 4;
  size_t fieldRefused = 0, fieldFlips = 0;
  for (size_t entry = 0; entry < files.size(); ++entry) {
    const size_t nameLength = GetU32(container, record + 4);
    // The name length counts UTF-16 units, so the name takes twice as many bytes. For a.txt the
    // time field begins 8 + 10 = 18 bytes into the record.
    const size_t name = record + 8, time = name + 2 * nameLength;
    // Eight places in each record: the low byte of the first and last name unit, then the first
    // and last byte of time, offset and size. Five entries give 40 flips.
    for (size_t at : {name, name + 2 * nameLength - 2, time, time + 7,
                      time + 8, time + 11, time + 12, time + 15}) {
      std::string damaged = container;
      damaged[at] = static_cast<char>(damaged[at] ^ 0x01);
      ++fieldFlips;
      // The changed container is deflated anew, so the stream itself is valid and the refusal has
      // to come from the checks on the container.
      if (Refused(RawDeflate(damaged), &intact)) {
        ++fieldRefused;
      } else {
        EXPECT_TRUE(intact) << "flip at container byte " << at;
      }
    }
    record += GetU32(container, record);
  }
  // Stricter than for flips in the kit file: a changed field must be refused each time, as there
  // is no harmless change to a name, time, offset or size.
  EXPECT_EQ(fieldFlips, fieldRefused);
  printf("corruption table: kit of %zu bytes, %zu flips: %zu refused, %zu "
         "installed the original files; %zu record field flips: %zu "
         "refused\n",
         good.size(), kFlips, refused, original, fieldFlips, fieldRefused);
}

// Names in `directory` other than `keep`.
static std::vector<std::string> OtherNames(const std::string& directory,
                                           const std::string& keep) {
  std::vector<std::string> names;
  for (const auto& item : std::filesystem::directory_iterator(directory)) {
    if (item.path().filename() != keep) {
      names.push_back(item.path().filename().string());
    }
  }
  return names;
}

// A failed or stopped pack leaves the previous kit byte for byte, and no
// temporary file beside it.
TEST_F(KitToolTest, FailedPackLeavesThePreviousKitAsItWas) {
  // A directory holding nothing but the kit, so any other name found there after a failure is
  // something the writer left behind.
  const std::string out = scratch.Path("kits");
  const std::string previous = out + "/qrn5.pkz";
  mkdir(out.c_str(), 0755);
  ASSERT_TRUE(WriteWholeFile(previous, "the previous kit"));

  KitLayout layout;
  layout.catalogueForm = true;
  ProductInfo product;
  product.language = TextString(u"en");
  layout.catalogue.push_back(product);
  KitSourceFile file;
  file.name = TextString(u"a.txt");
  file.path = FromNarrow(NarrowString((source + "/a.txt").c_str()));
  file.size = 6;
  layout.files.push_back(file);
  std::vector<std::string> problems;
  // Fills in the checksum of a.txt from the file on disk. The altered layouts are copied
  // afterwards, so each differs from a good one in a single field.
  ASSERT_EQ(RESULT_OK, ChecksumFiles(&layout, &problems));

  KitLayout unreadable = layout;
  unreadable.files[0].path = TextString(u"/nonexistent/a.txt");
  KitLayout grown = layout;
  // a.txt holds 6 bytes, so a listed size of 5 looks like a file that grew between listing and
  // packing.
  grown.files[0].size = 5;
  KitLayout otherBytes = layout;
  otherBytes.files[0].crc ^= 1;
  PackOptions stopped;
  int asked = 0;
  // Answers true to the first question only. The writer must therefore act on that one answer and
  // not count on hearing it again.
  stopped.cancelled = [&asked] { return ++asked == 1; };
  struct Case {
    const char* what;
    const KitLayout& layout;
    // Binding a temporary PackOptions() here is sound because brace initialisation of an aggregate
    // extends its life to that of `cases`. A constructor taking the reference would leave it
    // dangling.
    const PackOptions& options;
    ResultCode result;
    const char* error;
  } cases[] = {
      {"a source file that cannot be read", unreadable, PackOptions(),
       RESULT_NOT_FOUND, "cannot open /nonexistent/a.txt"},
      {"a file longer than listed", grown, PackOptions(), RESULT_BAD_DATA,
       "file changed while packing: "},
      {"a file whose bytes changed", otherBytes, PackOptions(),
       RESULT_BAD_DATA, "file changed while packing: "},
      {"a signal", layout, stopped, RESULT_CANCELLED, "cancelled"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    uint64_t size = 1;
    std::string error;
    EXPECT_EQ(c.result, WriteKit(c.layout, FromNarrow(NarrowString(
                                               previous.c_str())),
                                 c.options, &size, &error));
    EXPECT_EQ(0u, error.find(c.error)) << error;
    EXPECT_EQ("the previous kit", ReadWholeFile(previous));
    EXPECT_TRUE(OtherNames(out, "qrn5.pkz").empty());
  }
  uint64_t size = 0;
  std::string error;
  // The unaltered layout goes through to the same path, which shows that the refusals came from
  // the single changes and that the old kit can still be replaced.
  ASSERT_EQ(RESULT_OK,
            WriteKit(layout, FromNarrow(NarrowString(previous.c_str())),
                     PackOptions(), &size, &error));
  EXPECT_EQ(size, ReadWholeFile(previous).size());
  EXPECT_TRUE(OtherNames(out, "qrn5.pkz").empty());
}

// Packing into the source tree: the kit being replaced is not packed into
// its successor, however often it is done.
TEST_F(KitToolTest, KitInsideTheSourceTreeIsLeftOut) {
  const std::string inside = source + "/qrn5.pkz";
  for (int run = 0; run < 3; ++run) {
    ToolRun pack = RunTool({"pack", source, "-o", inside, "--product", "P",
                            "--vendor", "V"});
    ASSERT_EQ(kToolOk, pack.status) << pack.err;
    // The first run finds no kit in the tree and so has nothing to leave out; the second and third
    // find the one written before and must say so.
    EXPECT_EQ(run > 0, pack.out.find("left out: " + inside) !=
                           std::string::npos)
        << pack.out;
  }
  ToolRun list = RunTool({"list", inside});
  ASSERT_EQ(kToolOk, list.status);
  EXPECT_EQ(std::string::npos, list.out.find("qrn5")) << list.out;
  EXPECT_NE(std::string::npos, list.out.find("\tsub\\b.bin\n")) << list.out;
}

// Every item that cannot be packed is named, then nothing is written; what
// a kit cannot keep is warned about.
TEST_F(KitToolTest, PackListsEveryRefusalAndWarnsOfWhatItDrops) {
  // Three links and one pipe make the 4 items of the closing line. hollow holds only another
  // directory, and both are reported, as neither has a file that would bring it into the kit.
  for (int i = 0; i < 3; ++i) {
    const std::string link = source + "/link" + std::to_string(i);
    ASSERT_EQ(0, symlink("a.txt", link.c_str()));
  }
  ASSERT_EQ(0, mkfifo((source + "/sub/pipe").c_str(), 0644));
  ASSERT_EQ(0, mkdir((source + "/hollow").c_str(), 0755));
  ASSERT_EQ(0, mkdir((source + "/hollow/inner").c_str(), 0755));
  ToolRun refused = RunTool({"pack", source, "-o", kit});
  EXPECT_EQ(kToolRefused, refused.status);
  EXPECT_EQ(
      "setup-kit: warning: empty product name for language en (the installer "
      "shows its default)\n"
      "setup-kit: warning: empty vendor name for language en (the installer "
      "shows its default)\n"
      "setup-kit: " + source + "/link0: symbolic link (kits hold regular "
      "files only)\n"
      "setup-kit: " + source + "/link1: symbolic link (kits hold regular "
      "files only)\n"
      "setup-kit: " + source + "/link2: symbolic link (kits hold regular "
      "files only)\n"
      "setup-kit: " + source + "/sub/pipe: special file (kits hold regular "
      "files only)\n"
      "setup-kit: warning: " + source + "/hollow: empty directory left out "
      "(kits hold files only)\n"
      "setup-kit: warning: " + source + "/hollow/inner: empty directory left "
      "out (kits hold files only)\n"
      "setup-kit: 4 items cannot be packed; no kit written\n",
      refused.err);
  EXPECT_NE(0, access(kit.c_str(), F_OK));

  // With the offenders gone the same tree packs; the empty directories stay and show that a
  // warning does not stop the kit from being written.
  for (int i = 0; i < 3; ++i) {
    unlink((source + "/link" + std::to_string(i)).c_str());
  }
  unlink((source + "/sub/pipe").c_str());
  ASSERT_EQ(0, chmod((source + "/a.txt").c_str(), 0755));
  ToolRun packed =
      RunTool({"pack", source, "-o", kit, "--product", "P", "--vendor", "V"});
  EXPECT_EQ(kToolOk, packed.status);
  EXPECT_EQ("setup-kit: warning: " + source + "/a.txt: execute permission "
            "not kept (kits carry no permissions)\n"
            "setup-kit: warning: " + source + "/hollow: empty directory left "
            "out (kits hold files only)\n"
            "setup-kit: warning: " + source + "/hollow/inner: empty directory "
            "left out (kits hold files only)\n",
            packed.err);
}

// Two checkouts of one commit: the same files with different times pack to
// the same bytes once SOURCE_DATE_EPOCH caps the times; an older time stays.
TEST_F(KitToolTest, SourceDateEpochGivesIdenticalBytes) {
  const std::string other = scratch.Path("other");
  MakeTree(other, true);
  // Both times lie after the fixture's 1500000000 and after the cap used below, one in each tree,
  // so the kits differ at first and agree once capped.
  SetTime(other + "/a.txt", 1700000000, 0);
  SetTime(source + "/sub/b.bin", 1800000000, 5);
  ASSERT_EQ(kToolOk, RunTool({"pack", source, "-o", kit}).status);
  ASSERT_EQ(kToolOk,
            RunTool({"pack", other, "-o", scratch.Path("other.pkz")}).status);
  EXPECT_NE(ReadWholeFile(kit), ReadWholeFile(scratch.Path("other.pkz")));

  // The cap of 1400000000 is earlier than all the file times so far, so every entry gets that one
  // time.
  ScopedEnvironment clamped("SOURCE_DATE_EPOCH", "1400000000");
  ASSERT_EQ(kToolOk, RunTool({"pack", source, "-o", kit}).status);
  ASSERT_EQ(kToolOk,
            RunTool({"pack", other, "-o", scratch.Path("other.pkz")}).status);
  EXPECT_EQ(ReadWholeFile(kit), ReadWholeFile(scratch.Path("other.pkz")));
  // Now earlier than the cap, a.txt keeps its own time of 1300000000, listed as 2011-03-13, while
  // sub\b.bin is lowered to 1400000000, listed as 2014-05-13.
  SetTime(source + "/a.txt", 1300000000, 0);
  ASSERT_EQ(kToolOk, RunTool({"pack", source, "-o", kit}).status);
  ToolRun list = RunTool({"list", kit});
  EXPECT_NE(std::string::npos,
            list.out.find("\t2011-03-13 07:06:40.0000000\ta.txt\n"))
      << list.out;
  EXPECT_NE(std::string::npos,
            list.out.find("\t2014-05-13 16:53:20.0000000\tsub\\b.bin\n"))
      << list.out;

  ScopedEnvironment bad("SOURCE_DATE_EPOCH", "yesterday");
  ToolRun refused = RunTool({"pack", source, "-o", kit});
  EXPECT_EQ(kToolRefused, refused.status);
  // An exact match, so the warnings about empty names, which a pack without a product otherwise
  // prints, must be absent here.
  EXPECT_EQ("setup-kit: SOURCE_DATE_EPOCH is not a number of seconds since "
            "1970: yesterday\n",
            refused.err);
}

// More than one piece of 1 MiB: one valid raw deflate stream whose last
// block ends the kit, the same bytes on any number of threads, smaller at a
// higher level.
TEST_F(KitToolTest, ParallelPiecesJoinIntoOneStream) {
  std::string text;
  for (int i = 0; text.size() < 3500000; ++i) {
    // The product is unsigned and wraps modulo 2 to the 32, which gives scattered but repeatable
    // numbers. At 3500000 bytes the text spans at least four pieces of 1 MiB.
    text += "field " + std::to_string(i * 2654435761u % 100000) + " value\n";
  }
  ASSERT_TRUE(WriteWholeFile(source + "/big.txt", text));
  std::string bytes[3];
  // Pairs of thread count and level. The first two differ only in threads and must match byte for
  // byte; the third is compared by size alone.
  const char* runs[3][2] = {{"1", "6"}, {"3", "6"}, {"2", "9"}};
  for (int i = 0; i < 3; ++i) {
    ToolRun pack = RunTool({"pack", source, "-o", kit, "--threads",
                            runs[i][0], "--level", runs[i][1]});
    ASSERT_EQ(kToolOk, pack.status) << pack.err;
    bytes[i] = ReadWholeFile(kit);
    EXPECT_EQ(kToolOk, RunTool({"verify", kit}).status);
  }
  EXPECT_EQ(bytes[0], bytes[1]);
  EXPECT_LT(bytes[2].size(), bytes[0].size());

  z_stream stream;
  memset(&stream, 0, sizeof(stream));
  ASSERT_EQ(Z_OK, inflateInit2(&stream, -MAX_WBITS));
  std::string container(8 << 20, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(&bytes[0][0]);
  stream.avail_in = static_cast<uInt>(bytes[0].size());
  stream.next_out = reinterpret_cast<Bytef*>(&container[0]);
  stream.avail_out = static_cast<uInt>(container.size());
  // One call with Z_FINISH returns Z_STREAM_END only if the final block is reached and all output
  // fits, for which the 8 MiB buffer is ample. Comparing total_in with the kit's size then rules
  // out bytes after that block.
  EXPECT_EQ(Z_STREAM_END, inflate(&stream, Z_FINISH));
  EXPECT_EQ(bytes[0].size(), stream.total_in);
  // The text crosses piece borders, so finding it in one stretch shows that nothing was lost,
  // repeated or swapped where the pieces meet.
  EXPECT_NE(std::string::npos, container.find(text));
  inflateEnd(&stream);

  // One value below the range, one above it and one that is no number. zlib itself knows a level
  // 0, but the tool does not offer it.
  for (const char* level : {"0", "10", "x"}) {
    ToolRun bad = RunTool({"pack", source, "-o", kit, "--level", level});
    EXPECT_EQ(kToolUsage, bad.status);
    EXPECT_EQ(std::string("setup-kit: --level takes 1 to 9, not ") + level +
                  "\n",
              bad.err);
  }
}

// Help that was asked for is a result and not an error: it exits with kToolOk and leaves err
// empty, unlike the usage text given for a command line that is not understood.
TEST_F(KitToolTest, HelpGoesToStandardOutput) {
  for (const char* option : {"--help", "-h", "help"}) {
    ToolRun help = RunTool({option});
    EXPECT_EQ(kToolOk, help.status);
    EXPECT_EQ(0u, help.out.find("usage:\n  setup-kit pack")) << help.out;
    EXPECT_EQ("", help.err);
  }
}
