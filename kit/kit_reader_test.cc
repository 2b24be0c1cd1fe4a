#include "kit/kit_reader.h"

#include <gtest/gtest.h>
#include <string.h>
#include <unistd.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "base/scoped_file.h"
#include "base/scratch_test_util.h"
#include "kit/raw_inflater.h"
#include "kit/testing/kit_encoder.h"

static TextString Text(const char16_t* units) { return TextString(units); }

class KitReaderTest : public ::testing::Test {
 protected:
  // Writes `kit` to a file and unpacks it into a new staging file.
  ResultCode UnpackBytes(const std::string& kit) {
    EXPECT_TRUE(WriteWholeFile(kitPath, kit));
    unlink(stagingPath.c_str());
    ScopedFile kitFile, staging;
    EXPECT_EQ(RESULT_OK, FileOpenRegular(Path(kitPath), kitFile.Receive()));
    EXPECT_EQ(RESULT_OK,
              FileOpen(Path(stagingPath), ACCESS_READ | ACCESS_WRITE, 0,
                       DISPOSITION_CREATE, staging.Receive(), 0));
    return UnpackKit(kitFile.Get(), staging.Get(), &catalogue, &entries,
                     &report);
  }

  // Unpacks a kit holding `container` as one raw deflate stream.
  ResultCode UnpackContainer(const std::string& container) {
    return UnpackBytes(RawDeflate(container));
  }

  static TextString Path(const std::string& path) {
    return FromNarrow(NarrowString(path.c_str()));
  }

  ScratchDirectory scratch;
  const std::string kitPath = scratch.Path("kit.pkz");
  const std::string stagingPath = scratch.Path("staging");
  std::vector<ProductInfo> catalogue;
  KitEntryTable entries;
  KitDiagnosis report;
};

TEST_F(KitReaderTest, WorkedExampleReadsBackExactly) {
  const std::string container = WorkedExampleContainer();
  ASSERT_EQ(61u, container.size());
  // The builder writes the same bytes as the hand-written example.
  ContainerBytes built;
  built.U32(0).Str(u"P").Str(u"V").Str(u"").U32(1);
  built.Entry(u"a.txt", 116444736000000000ULL, 0, 3).Raw("abc");
  ASSERT_EQ(container, built.Bytes());

  ASSERT_EQ(RESULT_OK, UnpackBytes(RawDeflate(container)));
  EXPECT_EQ(container, ReadWholeFile(stagingPath));
  EXPECT_TRUE(report.streamEnded);
  EXPECT_EQ(61u, report.containerSize);

  ASSERT_EQ(1u, catalogue.size());
  EXPECT_EQ(Text(u"en"), catalogue[0].language);
  EXPECT_EQ(Text(u"P"), catalogue[0].productName);
  EXPECT_EQ(Text(u"V"), catalogue[0].vendorName);
  EXPECT_TRUE(catalogue[0].description.Empty());
  ASSERT_EQ(1u, entries.Count());
  EXPECT_EQ(Text(u"a.txt"), entries.Entry(0).name);
  EXPECT_EQ(116444736000000000ULL, entries.Entry(0).time);
  EXPECT_EQ(58u, entries.Entry(0).offset);
  EXPECT_EQ(3u, entries.Entry(0).size);
  // A kit without checksums is read as before, and says so.
  EXPECT_FALSE(report.checksums);
  EXPECT_EQ(0u, report.recordsChecked);
}

// The checked worked example of kit/FORMAT.md: 69 bytes.
TEST_F(KitReaderTest, CheckedWorkedExampleReadsBack) {
  ContainerBytes built;
  built.U32(0).Str(u"P").Str(u"V").Str(u"").U32(1);
  built.CheckedEntry(u"a.txt", 116444736000000000ULL, 0, "abc").Raw("abc");
  std::string example = WorkedExampleContainer();
  example[24] = 42;
  example.insert(58, std::string("\x01\x00\x04\x00\x28\x86\x55\x0D", 8));
  ASSERT_EQ(example, built.Bytes());
  ASSERT_EQ(RESULT_OK, UnpackContainer(example));
  EXPECT_TRUE(report.checksums);
  EXPECT_EQ(1u, report.recordsChecked);
  EXPECT_EQ(66u, entries.Entry(0).offset);
}

// Data in any order, empty; unknown items before and after the checksum;
// surplus bytes that are no item: every checksum is checked as the data
// area passes.
TEST_F(KitReaderTest, ChecksumsAreCheckedWhateverTheDataOrder) {
  const std::string data = "0123456789abcdefghij";
  ContainerBytes container;
  container.U32(1).U32(2);
  container.CheckedRecord(
      ContainerBytes().Str(u"en").Str(u"P").Str(u"V").Str(u""), "",
      Item(0x7777, "future"), ItemU32(2, 5));
  container.CheckedRecord(
      ContainerBytes().Str(u"ru").Str(u"Q").Str(u"W").Str(u""), "", "",
      std::string("\x5A\x5A\x5A", 3));
  container.U32(5);
  container.CheckedEntry(u"last", 1, 15, data.substr(15, 5));
  container.CheckedEntry(u"first", 2, 0, data.substr(0, 10));
  container.CheckedEntry(u"empty inside first", 3, 4, "");
  container.CheckedEntry(u"empty", 4, 20, "");
  container.CheckedEntry(u"middle", 5, 10, data.substr(10, 5));
  container.Raw(data);
  ASSERT_EQ(RESULT_OK, UnpackContainer(container.Bytes()))
      << KitFaultText(report.fault);
  EXPECT_TRUE(report.checksums);
  EXPECT_EQ(7u, report.recordsChecked);
  ASSERT_EQ(5u, entries.Count());
  EXPECT_EQ(Text(u"empty inside first"), entries.Entry(2).name);
}

// Each case is a container with checksums, damaged in one place.
TEST_F(KitReaderTest, AnyChangeToACheckedRecordOrItsDataIsRefused) {
  const std::vector<KitTestFile> files = {{u"a.txt", 7, "alpha"},
                                          {u"b\\c.txt", 8, "bravo charlie"}};
  const std::string good = CheckedContainer(u"P", u"V", files);
  ASSERT_EQ(RESULT_OK, UnpackContainer(good));
  const size_t dataStart = good.size() - 18;
  const size_t productName = good.find(std::string("P\0", 2));
  const size_t secondName = good.find(std::string("b\0", 2));
  auto changed = [&good](size_t at, char value) {
    std::string bytes = good;
    bytes[at] = value;
    return bytes;
  };
  // The out-of-order case: the second entry's data placed before the
  // first's, its checksum over the wrong bytes.
  ContainerBytes late;
  late.U32(1).U32(1).CheckedRecord(
      ContainerBytes().Str(u"en").Str(u"P").Str(u"V").Str(u""));
  late.U32(2).CheckedEntry(u"x", 1, 4, "efgh").CheckedEntry(u"y", 1, 0, "abcX");
  late.Raw("abcdefgh");
  ContainerBytes missing;
  missing.U32(1).U32(1).CheckedRecord(
      ContainerBytes().Str(u"en").Str(u"P").Str(u"V").Str(u""));
  missing.U32(2).CheckedEntry(u"x", 1, 0, "ab").Entry(u"y", 1, 2, 2);
  missing.Raw("abcd");
  struct Case {
    const char* what;
    std::string container;
    KitFault fault;
  } cases[] = {
      {"a data byte", changed(dataStart + 9, 'X'), KitFault::kChecksumMismatch},
      {"the last data byte", changed(good.size() - 1, 'X'),
       KitFault::kChecksumMismatch},
      {"a name", changed(secondName, 'd'), KitFault::kChecksumMismatch},
      {"the product name", changed(productName, 'Q'),
       KitFault::kChecksumMismatch},
      {"a time", changed(secondName + 16, 9), KitFault::kChecksumMismatch},
      {"data out of order", late.Bytes(), KitFault::kChecksumMismatch},
      {"the entry count item", changed(productName + 24, 3),
       KitFault::kChecksumMismatch},
      {"an entry without a checksum", missing.Bytes(),
       KitFault::kChecksumMissing},
      {"a checksum item's length", changed(secondName + 30, 9),
       KitFault::kChecksumMissing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(RESULT_BAD_DATA, UnpackContainer(c.container));
    EXPECT_EQ(c.fault, report.fault) << KitFaultText(report.fault);
    EXPECT_EQ(0u, entries.Count());
  }
}

// A data area of many inflater pieces, checked on the way: it unpacks when
// whole; a damaged entry is named with the position of its data, whether it
// lies at the start or at the very end; and damage near the start stops the
// unpack there instead of inflating the rest of the container.
TEST_F(KitReaderTest, ChecksumsOfALargeDataAreaAreCheckedOnTheWay) {
  std::vector<KitTestFile> files;
  uint32_t state = 99;
  for (int i = 0; i < 24; ++i) {
    std::string data(700001 + i, ' ');
    for (char& c : data) {
      state = state * 1103515245u + 12345u;
      c = "etaoin shrdlu\n"[(state >> 24) % 14];
    }
    files.push_back({u"f" + std::u16string(1, u'a' + i), 1, data});
  }
  const std::string good = CheckedContainer(u"P", u"V", files);
  ASSERT_GT(good.size(), 16u * 1048576u);
  ASSERT_EQ(RESULT_OK, UnpackBytes(RawDeflate(good, 1)))
      << KitFaultText(report.fault);
  EXPECT_EQ(25u, report.recordsChecked);
  EXPECT_EQ(good, ReadWholeFile(stagingPath));
  const uint32_t second = entries.Entry(1).offset;
  const uint32_t last = entries.Entry(23).offset;

  struct Case {
    const char* what;
    size_t at;
    uint32_t entry;
    uint32_t dataAt;
    // The container bytes the unpack may reach: the damaged second entry
    // ends near 1.4 MB, and the check follows the inflater piece by piece.
    size_t reachedAtMost;
  } cases[] = {
      {"the second entry's middle", second + 350000, 1, second, 3u * 1048576u},
      {"the last byte", good.size() - 1, 23, last, good.size()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string damaged = good;
    damaged[c.at] ^= 0x20;
    EXPECT_EQ(RESULT_BAD_DATA, UnpackBytes(RawDeflate(damaged, 1)));
    EXPECT_EQ(KitFault::kChecksumMismatch, report.fault)
        << KitFaultText(report.fault);
    EXPECT_EQ(c.entry, report.index);
    EXPECT_EQ(c.dataAt, report.position);
    EXPECT_LE(report.containerSize, c.reachedAtMost);
    EXPECT_EQ(0u, entries.Count());
  }
}

TEST_F(KitReaderTest, CatalogueFormReadsEveryRecordInOrder) {
  ContainerBytes container;
  container.U32(1).U32(2);
  container.Product(u"ru", u"P", u"V", u"readme.htm");
  container.Product(u"de", u"\u00dcbung", u"Hersteller", u"docs\\liesmich.htm");
  container.U32(0);
  ASSERT_EQ(RESULT_OK, UnpackBytes(RawDeflate(container.Bytes())));
  ASSERT_EQ(2u, catalogue.size());
  EXPECT_EQ(Text(u"ru"), catalogue[0].language);
  EXPECT_EQ(Text(u"P"), catalogue[0].productName);
  EXPECT_EQ(Text(u"V"), catalogue[0].vendorName);
  EXPECT_EQ(Text(u"readme.htm"), catalogue[0].description);
  EXPECT_EQ(Text(u"de"), catalogue[1].language);
  EXPECT_EQ(Text(u"\u00dcbung"), catalogue[1].productName);
  EXPECT_EQ(Text(u"docs\\liesmich.htm"), catalogue[1].description);
  EXPECT_EQ(0u, entries.Count());
}

TEST_F(KitReaderTest, AnyNonZeroFormSelectsTheCatalogue) {
  ContainerBytes container;
  container.U32(0xFFFFFFFF).U32(1).Product(u"ru", u"P", u"V", u"");
  container.U32(0);
  ASSERT_EQ(RESULT_OK, UnpackContainer(container.Bytes()));
  ASSERT_EQ(1u, catalogue.size());
  EXPECT_EQ(Text(u"ru"), catalogue[0].language);
}

TEST_F(KitReaderTest, SurplusRecordBytesAreSkipped) {
  ContainerBytes container;
  container.U32(1).U32(2);
  container.Product(u"en", u"P", u"V", u"d", 7);
  container.Product(u"ru", u"Q", u"W", u"", 1);
  container.U32(2);
  container.Entry(u"one", 5, 3, 2, 13);
  container.Entry(u"two", 6, 0, 3, 2);
  container.Raw("xyzab");
  const uint32_t dataStart =
      static_cast<uint32_t>(container.Bytes().size()) - 5;
  ASSERT_EQ(RESULT_OK, UnpackContainer(container.Bytes()));
  ASSERT_EQ(2u, catalogue.size());
  EXPECT_EQ(Text(u"d"), catalogue[0].description);
  EXPECT_EQ(Text(u"Q"), catalogue[1].productName);
  ASSERT_EQ(2u, entries.Count());
  // Data in reverse order of the entries: the reader imposes no order.
  EXPECT_EQ(Text(u"one"), entries.Entry(0).name);
  EXPECT_EQ(5u, entries.Entry(0).time);
  EXPECT_EQ(dataStart + 3, entries.Entry(0).offset);
  EXPECT_EQ(2u, entries.Entry(0).size);
  EXPECT_EQ(Text(u"two"), entries.Entry(1).name);
  EXPECT_EQ(dataStart, entries.Entry(1).offset);
}

TEST_F(KitReaderTest, ZeroEntriesLeaveTheDataAreaAfterTheCount) {
  ContainerBytes container;
  container.U32(0).Str(u"P").Str(u"V").Str(u"").U32(0).Raw("unused data");
  ASSERT_EQ(RESULT_OK, UnpackContainer(container.Bytes()));
  EXPECT_EQ(1u, catalogue.size());
  EXPECT_EQ(0u, entries.Count());
}

TEST_F(KitReaderTest, BytesAfterTheDeflateStreamAreIgnored) {
  const std::string container = WorkedExampleContainer();
  // Enough garbage to span several mapped windows.
  std::string garbage(100000, '\xFF');
  ASSERT_EQ(RESULT_OK, UnpackBytes(RawDeflate(container) + garbage));
  EXPECT_EQ(container, ReadWholeFile(stagingPath));
  EXPECT_TRUE(report.streamEnded);
  EXPECT_EQ(RawDeflate(container).size(), report.kitBytesUsed);
  ASSERT_EQ(1u, entries.Count());
  EXPECT_EQ(58u, entries.Entry(0).offset);
}

TEST_F(KitReaderTest, LargeContainerSpanningManyWindowsInflatesExactly) {
  ContainerBytes container;
  container.U32(0).Str(u"P").Str(u"V").Str(u"").U32(1);
  std::string data;
  uint32_t state = 12345;
  for (int i = 0; i < 300000; ++i) {
    state = state * 1103515245u + 12345u;
    // Half compressible text, half noise.
    data.push_back(i % 2 ? static_cast<char>(state >> 24) : "abcd"[i % 4]);
  }
  container.Entry(u"big", 1, 0, static_cast<uint32_t>(data.size())).Raw(data);
  std::string kit = RawDeflate(container.Bytes());
  ASSERT_GT(kit.size(), 3u * 32768u);
  ASSERT_EQ(RESULT_OK, UnpackBytes(kit));
  EXPECT_EQ(container.Bytes(), ReadWholeFile(stagingPath));
  EXPECT_EQ(kit.size(), report.kitSize);
}

TEST_F(KitReaderTest, StreamCutShortIsRefusedEvenWhenTheRecordsFit) {
  ContainerBytes container;
  container.U32(0).Str(u"P").Str(u"V").Str(u"").U32(1);
  std::string data(200000, '\0');
  for (size_t i = 0; i < data.size(); ++i)
    data[i] = static_cast<char>(i * 7919 >> 3);
  // The entry covers only the first byte: what is cut off is data that no
  // entry needs, and still the kit is damaged.
  container.Entry(u"data", 1, 0, 1).Raw(data);
  std::string kit = RawDeflate(container.Bytes());
  kit.resize(kit.size() / 2);
  EXPECT_EQ(RESULT_BAD_DATA, UnpackBytes(kit));
  EXPECT_EQ(KitFault::kStreamCut, report.fault);
  EXPECT_FALSE(report.streamEnded);
  EXPECT_LT(report.containerSize, container.Bytes().size());
  EXPECT_TRUE(catalogue.empty());
  EXPECT_EQ(0u, entries.Count());

  // Cut inside the records: the cut, not the missing field, is the fault.
  kit.resize(6);
  EXPECT_EQ(RESULT_BAD_DATA, UnpackBytes(kit));
  EXPECT_EQ(KitFault::kStreamCut, report.fault);
  EXPECT_FALSE(report.streamEnded);
  EXPECT_EQ(report.containerSize, report.position);
}

TEST_F(KitReaderTest, InvalidDeflateIsBadData) {
  std::string kit = RawDeflate(WorkedExampleContainer());
  kit[0] = '\xFF';
  EXPECT_EQ(RESULT_BAD_DATA, UnpackBytes(kit));
  EXPECT_EQ(KitFault::kBadDeflate, report.fault);
}

TEST_F(KitReaderTest, ZeroByteKitIsACutStream) {
  EXPECT_EQ(RESULT_BAD_DATA, UnpackBytes(""));
  EXPECT_EQ("", ReadWholeFile(stagingPath));
  EXPECT_EQ(KitFault::kStreamCut, report.fault);
  EXPECT_EQ(0u, report.position);
}

// A staging file on a full file system: the platform's ENOSPC is a space
// problem, not damage.
TEST_F(KitReaderTest, FullStagingFileSystemIsDiskFull) {
  ScopedFile kit, full;
  ASSERT_TRUE(WriteWholeFile(kitPath, RawDeflate(WorkedExampleContainer())));
  ASSERT_EQ(RESULT_OK, FileOpenRegular(Path(kitPath), kit.Receive()));
  ASSERT_EQ(RESULT_OK, FileOpen(Text(u"/dev/full"), ACCESS_WRITE, 0,
                                DISPOSITION_OPEN, full.Receive(), 0));
  EXPECT_EQ(RESULT_DISK_FULL,
            UnpackKit(kit.Get(), full.Get(), &catalogue, &entries, &report));
  EXPECT_EQ(KitFault::kNoSpace, report.fault);
  EXPECT_TRUE(catalogue.empty());
}

TEST_F(KitReaderTest, EntryMayEndExactlyAtTheEndButNotOnePast) {
  ContainerBytes exact, past;
  exact.U32(0).Str(u"").Str(u"").Str(u"").U32(2);
  exact.Entry(u"a", 1, 0, 2).Entry(u"b", 1, 2, 2).Raw("abcd");
  past.U32(0).Str(u"").Str(u"").Str(u"").U32(2);
  past.Entry(u"a", 1, 0, 2).Entry(u"b", 1, 2, 3).Raw("abcd");
  EXPECT_EQ(RESULT_OK, UnpackContainer(exact.Bytes()));
  EXPECT_EQ(RESULT_BAD_DATA, UnpackContainer(past.Bytes()));
  EXPECT_EQ(KitFault::kEntryOutOfBounds, report.fault);
  EXPECT_EQ(1u, report.index);
  EXPECT_EQ(0u, entries.Count());
}

TEST_F(KitReaderTest, FilesOf2GiBOrMoreAreRefusedUnread) {
  // Sparse files: sizes that wrap around 32 bits must not pass for small.
  for (long long size : {0x80000000LL, 0x100000000LL + 61}) {
    SCOPED_TRACE(size);
    ASSERT_TRUE(WriteWholeFile(kitPath, RawDeflate(WorkedExampleContainer())));
    ASSERT_EQ(0, truncate(kitPath.c_str(), size));
    ScopedFile kit, staging;
    ASSERT_EQ(RESULT_OK, FileOpenRegular(Path(kitPath), kit.Receive()));
    ASSERT_EQ(RESULT_OK, FileOpen(Path(stagingPath), ACCESS_WRITE, 0,
                                  DISPOSITION_CREATE, staging.Receive(), 0));
    EXPECT_EQ(RESULT_BAD_DATA, UnpackKit(kit.Get(), staging.Get(), &catalogue,
                                         &entries, &report));
    EXPECT_EQ(KitFault::kTooLarge, report.fault);
    EXPECT_EQ("", ReadWholeFile(stagingPath));
    unlink(stagingPath.c_str());
  }
}

// Each case is a damaged container and the fault it must be refused for.
// Each kit holds the container as one raw deflate stream. Counts and lengths
// are far beyond what the few bytes can hold: the reader must refuse them
// without allocating or looping.
struct DamagedCase {
  const char* what;
  std::string container;
  KitFault fault;
  uint32_t position;
};

static std::vector<DamagedCase> DamagedCases() {
  auto header = [] {
    return ContainerBytes().U32(0).Str(u"").Str(u"").Str(u"");
  };
  std::vector<DamagedCase> cases;
  cases.push_back({"no form", std::string(2, '\0'), KitFault::kTruncated, 0});
  cases.push_back({"4 billion entries after an empty header",
                   header().U32(0xFFFFFFFF).Bytes(), KitFault::kCountTooLarge,
                   16});
  cases.push_back({"4 billion product records",
                   ContainerBytes().U32(1).U32(0xFFFFFFFF).Bytes(),
                   KitFault::kCountTooLarge, 4});
  cases.push_back({"2^32-1 units in the product name",
                   ContainerBytes().U32(0).U32(0xFFFFFFFF).Bytes(),
                   KitFault::kStringTooLong, 4});
  cases.push_back(
      {"string one unit longer than the container",
       ContainerBytes().U32(0).U32(2).Raw(std::string("x\0y", 3)).Bytes(),
       KitFault::kStringTooLong, 4});
  cases.push_back(
      {"missing entry count", header().Bytes(), KitFault::kTruncated, 16});
  cases.push_back(
      {"record length 2^32-1",
       header().U32(1).U32(0xFFFFFFFF).Raw(std::string(30, 'x')).Bytes(),
       KitFault::kBadRecordLength, 20});
  cases.push_back({"record length below 4",
                   header().U32(1).U32(3).Raw(std::string(30, 'x')).Bytes(),
                   KitFault::kBadRecordLength, 20});
  cases.push_back({"entry record with an empty body",
                   header().U32(1).U32(4).Raw(std::string(30, 'x')).Bytes(),
                   KitFault::kRecordTooShort, 24});
  cases.push_back(
      {"entry name longer than its record",
       header()
           .U32(1)
           .Record(ContainerBytes().U32(40).Raw(std::string(16, 'x')))
           .Raw(std::string(100, 'x'))
           .Bytes(),
       KitFault::kStringTooLong, 24});
  cases.push_back({"entry record without offset and size",
                   header()
                       .U32(1)
                       .Record(ContainerBytes().Str(u"a").U64(1))
                       .Raw(std::string(100, 'x'))
                       .Bytes(),
                   KitFault::kRecordTooShort, 20});
  cases.push_back({"product record missing its description",
                   ContainerBytes()
                       .U32(1)
                       .U32(1)
                       .Record(ContainerBytes().Str(u"en").Str(u"P").Str(u"V"))
                       .U32(0)
                       .Raw(std::string(40, 'x'))
                       .Bytes(),
                   KitFault::kRecordTooShort, 32});
  // An entry out of bounds is found at the container's end.
  const std::string wrapping =
      header().U32(1).Entry(u"a", 1, 0xFFFFFFFF, 2).Raw("ab").Bytes();
  cases.push_back({"offset + size wrapping around 2^32", wrapping,
                   KitFault::kEntryOutOfBounds,
                   static_cast<uint32_t>(wrapping.size())});
  cases.push_back({"product name of 4097 units, all present",
                   ContainerBytes()
                       .U32(0)
                       .Str(std::u16string(4097, u'x'))
                       .Raw(std::string(100, '\0'))
                       .Bytes(),
                   KitFault::kStringTooLong, 4});
  {
    // 257 minimal product records, all present: more than the limit.
    ContainerBytes many;
    many.U32(1).U32(257);
    for (int i = 0; i < 257; ++i) many.Product(u"", u"", u"", u"");
    cases.push_back({"257 product records", many.U32(0).Bytes(),
                     KitFault::kCountTooLarge, 4});
  }
  const std::string huge =
      header().U32(1).Entry(u"a", 1, 0, 0xFFFFFFFF).Bytes();
  cases.push_back({"size 2^32-1", huge, KitFault::kEntryOutOfBounds,
                   static_cast<uint32_t>(huge.size())});
  return cases;
}

TEST_F(KitReaderTest, DamagedContainersAreRefusedWithTheirFault) {
  for (const DamagedCase& c : DamagedCases()) {
    SCOPED_TRACE(c.what);
    catalogue.assign(1, ProductInfo());
    entries.Add(u"x", 1, 0, 0, 0);
    EXPECT_EQ(RESULT_BAD_DATA, UnpackContainer(c.container));
    EXPECT_EQ(c.fault, report.fault) << KitFaultText(report.fault);
    EXPECT_EQ(c.position, report.position);
    EXPECT_TRUE(catalogue.empty());
    EXPECT_EQ(0u, entries.Count());
  }
}

TEST_F(KitReaderTest, FourByteKitClaimingBillionsOfRecordsFailsFast) {
  // Two counts of 2^32-1 in a kit of a handful of bytes, through the whole
  // path from the kit file.
  std::string kit = RawDeflate(ContainerBytes().U32(7).U32(0xFFFFFFFF).Bytes());
  EXPECT_EQ(RESULT_BAD_DATA, UnpackBytes(kit));
  EXPECT_EQ(KitFault::kCountTooLarge, report.fault);
}

TEST_F(KitReaderTest, EntryNamesBeyondTheirTotalLimitAreRefused) {
  // 4097 names of 4096 units: one name more than the limit allows in all.
  // Each is separators and one letter, a short path on the disk.
  const uint32_t count = kMaxNameUnitsTotal / kMaxStringUnits + 1;
  ContainerBytes container;
  container.U32(0).Str(u"").Str(u"").Str(u"").U32(count);
  const std::u16string name =
      std::u16string(kMaxStringUnits - 1, u'\\') + u"n";
  uint32_t lastRecord = 0;
  for (uint32_t i = 0; i < count; ++i) {
    lastRecord = static_cast<uint32_t>(container.Bytes().size());
    container.Entry(name, 1, 0, 0);
  }
  EXPECT_EQ(RESULT_BAD_DATA, UnpackBytes(RawDeflate(container.Bytes(), 1)));
  EXPECT_EQ(KitFault::kCountTooLarge, report.fault);
  EXPECT_EQ(count - 1, report.index);
  EXPECT_EQ(lastRecord, report.position);
}

// A name of `bytes` ASCII units: components of 100 letters between
// backslashes.
static std::u16string PathOfBytes(size_t bytes) {
  std::u16string name;
  while (name.size() < bytes) name += name.size() % 101 == 100 ? u'\\' : u'p';
  return name;
}

// A name is refused as soon as its record is read, with the entry's number
// and name; names that the installation itself refuses are left to it.
TEST_F(KitReaderTest, EntryNamesOfTheInstallerOrBeyondTheDiskAreRefused) {
  struct Case {
    std::u16string name;
    EntryNameProblem problem;
    const char* shown;
  };
  const Case cases[] = {
      {u".k7stp0\\journal", EntryNameProblem::kReserved,
       "entry 1, .k7stp0\\journal"},
      {u"docs\\.STP-orvelkin.cfg", EntryNameProblem::kReserved, nullptr},
      {u"a\n\x1b[2J\\.k7stp", EntryNameProblem::kReserved,
       "entry 1, a??[2J\\.k7stp"},
      {std::u16string(256, u'a'), EntryNameProblem::kComponentTooLong,
       nullptr},
      {u"d\\" + std::u16string(128, u'ж'), EntryNameProblem::kComponentTooLong,
       nullptr},
      {PathOfBytes(4096), EntryNameProblem::kPathTooLong, nullptr},
      {PathOfBytes(4095), EntryNameProblem::kNone, nullptr},
      {std::u16string(255, u'a'), EntryNameProblem::kNone, nullptr},
      {u"..\\escape.txt", EntryNameProblem::kNone, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.problem));
    ContainerBytes container;
    container.U32(0).Str(u"").Str(u"").Str(u"").U32(3);
    container.Entry(u"good", 1, 0, 2);
    const uint32_t record = static_cast<uint32_t>(container.Bytes().size());
    container.Entry(c.name, 1, 2, 2).Entry(u"after", 1, 4, 0);
    // A data area of several inflater pieces, which a refused name never
    // reaches.
    container.Raw(std::string(5 * 1048576, 'd'));
    const ResultCode result = UnpackContainer(container.Bytes());
    if (c.problem == EntryNameProblem::kNone) {
      EXPECT_EQ(RESULT_OK, result) << KitFaultText(report.fault);
      EXPECT_EQ(3u, entries.Count());
      continue;
    }
    EXPECT_EQ(RESULT_BAD_DATA, result);
    EXPECT_EQ(KitFault::kBadEntryName, report.fault)
        << KitFaultText(report.fault);
    EXPECT_EQ(c.problem, report.nameProblem);
    EXPECT_EQ(1u, report.index);
    EXPECT_EQ(record, report.position);
    EXPECT_EQ(TextString(c.name.c_str(), c.name.size()), report.entryName);
    EXPECT_LT(report.containerSize, container.Bytes().size() / 2);
    EXPECT_EQ(0u, entries.Count());
    const std::string text = ToNarrow(EntryFaultText(report)).CStr();
    EXPECT_EQ(0u, text.find(EntryNameProblemText(c.problem))) << text;
    if (c.shown != nullptr) {
      EXPECT_NE(std::string::npos, text.find(std::string(": ") + c.shown))
          << text;
    }
  }
}

// Each byte of data belongs to one entry at most, whatever the order of the
// entries and of their data; entries of size 0 hold none. Shared data is
// refused before the data area is inflated.
TEST_F(KitReaderTest, EntriesThatShareDataAreRefused) {
  struct Span {
    uint32_t offset;
    uint32_t size;
  };
  struct Case {
    const char* what;
    std::vector<Span> spans;
    // The two entries named, the one whose data starts first first; -1
    // when the kit is good.
    int first;
    int second;
  };
  std::vector<Span> same(1000, Span{0, 611});
  const Case cases[] = {
      {"the same data", {{0, 4}, {0, 4}}, 0, 1},
      {"a thousand entries on one data", same, 0, 1},
      {"data inside another's", {{0, 10}, {4, 3}}, 0, 1},
      {"one byte shared", {{0, 4}, {3, 4}}, 0, 1},
      {"shared by the kit's first and last entries",
       {{0, 4}, {10, 2}, {6, 2}, {3, 2}}, 0, 3},
      {"shared, data in reverse order", {{8, 4}, {4, 5}, {0, 4}}, 1, 0},
      {"adjacent", {{0, 4}, {4, 4}}, -1, -1},
      {"in reverse order", {{4, 4}, {0, 4}}, -1, -1},
      {"empty entries inside data and on each other",
       {{0, 8}, {3, 0}, {3, 0}, {8, 0}}, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ContainerBytes container;
    container.U32(0).Str(u"").Str(u"").Str(u"").U32(
        static_cast<uint32_t>(c.spans.size()));
    for (size_t i = 0; i < c.spans.size(); ++i) {
      container.Entry(u"e" + std::u16string(1, u'a' + i % 26), 1,
                      c.spans[i].offset, c.spans[i].size);
    }
    const uint32_t dataStart = static_cast<uint32_t>(container.Bytes().size());
    container.Raw(std::string(5 * 1048576, 'd'));
    const ResultCode result = UnpackContainer(container.Bytes());
    if (c.first < 0) {
      EXPECT_EQ(RESULT_OK, result) << KitFaultText(report.fault);
      EXPECT_EQ(c.spans.size(), entries.Count());
      continue;
    }
    EXPECT_EQ(RESULT_BAD_DATA, result);
    EXPECT_EQ(KitFault::kDataOverlap, report.fault)
        << KitFaultText(report.fault);
    EXPECT_EQ(static_cast<uint32_t>(c.first), report.index);
    EXPECT_EQ(static_cast<uint32_t>(c.second), report.otherIndex);
    EXPECT_EQ(dataStart + c.spans[c.second].offset, report.position);
    EXPECT_LT(report.containerSize, container.Bytes().size() / 2);
    EXPECT_EQ(0u, entries.Count());
    const std::string text = ToNarrow(EntryFaultText(report)).CStr();
    const std::string expected = "entries share data: entry " +
                                 std::to_string(c.first) + ", e" +
                                 static_cast<char>('a' + c.first % 26) +
                                 ", and entry " + std::to_string(c.second) +
                                 ", e" +
                                 static_cast<char>('a' + c.second % 26);
    EXPECT_EQ(expected, text);
  }
}

// igzip accepts some streams that zlib refuses, such as one whose distance
// code set is incomplete. Whatever such a stream yields still passes through
// the container checks: a good container unpacks, a damaged one is refused.
TEST_F(KitReaderTest, StreamsOnlyIgzipAcceptsAreStillCheckedByTheContainer) {
  if (RawInflater::DefaultEngine() != RawInflater::Engine::kIgzip) {
    GTEST_SKIP() << "the kit is inflated with zlib here";
  }
  const std::string good = WorkedExampleContainer();
  const std::string kit = LiteralsWithIncompleteDistanceCodes(good);
  z_stream stream;
  memset(&stream, 0, sizeof(stream));
  ASSERT_EQ(Z_OK, inflateInit2(&stream, -MAX_WBITS));
  char out[256];
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(kit.data()));
  stream.avail_in = static_cast<uInt>(kit.size());
  stream.next_out = reinterpret_cast<Bytef*>(out);
  stream.avail_out = sizeof(out);
  EXPECT_EQ(Z_DATA_ERROR, inflate(&stream, Z_FINISH));
  EXPECT_STREQ("invalid distances set", stream.msg);
  inflateEnd(&stream);

  ASSERT_EQ(RESULT_OK, UnpackBytes(kit));
  EXPECT_EQ(good, ReadWholeFile(stagingPath));
  ASSERT_EQ(1u, entries.Count());
  EXPECT_EQ(58u, entries.Offset(0));

  std::string outOfBounds = good;
  outOfBounds.resize(outOfBounds.size() - 1);
  EXPECT_EQ(RESULT_BAD_DATA,
            UnpackBytes(LiteralsWithIncompleteDistanceCodes(outOfBounds)));
  EXPECT_EQ(KitFault::kEntryOutOfBounds, report.fault);
  EXPECT_EQ(0u, entries.Count());
}
