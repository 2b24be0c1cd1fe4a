#include "kit/kit_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/scratch_test_util.h"
#include "kit/kit_test_support.h"

static TextString Text(const char16_t* units) { return TextString(units); }

class KitReaderTest : public ::testing::Test {
 protected:
  // Writes `kit` to a file, inflates it into a staging file and reads the
  // container; returns the reader's result (or the inflater's, when it
  // fails).
  ResultCode UnpackBytes(const std::string& kit) {
    EXPECT_TRUE(WriteWholeFile(kitPath, kit));
    ResultCode result = InflateKit(Path(kitPath), Path(stagingPath), &report);
    if (result != RESULT_OK) return result;
    return ReadContainerFile(stagingPath);
  }

  // Reads the container held in the file at `path`.
  ResultCode ReadContainerFile(const std::string& path) {
    FileHandle handle = kNoFile;
    EXPECT_EQ(RESULT_OK, FileOpen(Path(path), ACCESS_READ, 0, DISPOSITION_OPEN,
                                  &handle, ATTRIBUTE_NORMAL));
    ResultCode result = ReadKitContainer(handle, &catalogue, &entries, &report);
    FileClose(handle);
    return result;
  }

  ResultCode ReadContainer(const std::string& container) {
    EXPECT_TRUE(WriteWholeFile(stagingPath, container));
    return ReadContainerFile(stagingPath);
  }

  static TextString Path(const std::string& path) {
    return FromNarrow(NarrowString(path.c_str()));
  }

  ScratchDirectory scratch;
  const std::string kitPath = scratch.Path("kit.pkz");
  const std::string stagingPath = scratch.Path("staging");
  std::vector<ProductInfo> catalogue;
  std::vector<KitEntry> entries;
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
  ASSERT_EQ(1u, entries.size());
  EXPECT_EQ(Text(u"a.txt"), entries[0].name);
  EXPECT_EQ(116444736000000000ULL, entries[0].time);
  EXPECT_EQ(58u, entries[0].offset);
  EXPECT_EQ(3u, entries[0].size);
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
  EXPECT_TRUE(entries.empty());
}

TEST_F(KitReaderTest, AnyNonZeroFormSelectsTheCatalogue) {
  ContainerBytes container;
  container.U32(0xFFFFFFFF).U32(1).Product(u"ru", u"P", u"V", u"");
  container.U32(0);
  ASSERT_EQ(RESULT_OK, ReadContainer(container.Bytes()));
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
  ASSERT_EQ(RESULT_OK, ReadContainer(container.Bytes()));
  ASSERT_EQ(2u, catalogue.size());
  EXPECT_EQ(Text(u"d"), catalogue[0].description);
  EXPECT_EQ(Text(u"Q"), catalogue[1].productName);
  ASSERT_EQ(2u, entries.size());
  // Data in reverse order of the entries: the reader imposes no order.
  EXPECT_EQ(Text(u"one"), entries[0].name);
  EXPECT_EQ(5u, entries[0].time);
  EXPECT_EQ(dataStart + 3, entries[0].offset);
  EXPECT_EQ(2u, entries[0].size);
  EXPECT_EQ(Text(u"two"), entries[1].name);
  EXPECT_EQ(dataStart, entries[1].offset);
}

TEST_F(KitReaderTest, ZeroEntriesLeaveTheDataAreaAfterTheCount) {
  ContainerBytes container;
  container.U32(0).Str(u"P").Str(u"V").Str(u"").U32(0).Raw("unused data");
  ASSERT_EQ(RESULT_OK, ReadContainer(container.Bytes()));
  EXPECT_EQ(1u, catalogue.size());
  EXPECT_TRUE(entries.empty());
}

TEST_F(KitReaderTest, BytesAfterTheDeflateStreamAreIgnored) {
  const std::string container = WorkedExampleContainer();
  // Enough garbage to span several mapped windows.
  std::string garbage(100000, '\xFF');
  ASSERT_EQ(RESULT_OK, UnpackBytes(RawDeflate(container) + garbage));
  EXPECT_EQ(container, ReadWholeFile(stagingPath));
  EXPECT_TRUE(report.streamEnded);
  EXPECT_EQ(RawDeflate(container).size(), report.kitBytesUsed);
  ASSERT_EQ(1u, entries.size());
  EXPECT_EQ(58u, entries[0].offset);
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

TEST_F(KitReaderTest, StreamCutInTheMiddleInflatesButIsRefused) {
  ContainerBytes container;
  container.U32(0).Str(u"P").Str(u"V").Str(u"").U32(1);
  std::string data(200000, '\0');
  for (size_t i = 0; i < data.size(); ++i)
    data[i] = static_cast<char>(i * 7919 >> 3);
  container.Entry(u"data", 1, 0, static_cast<uint32_t>(data.size())).Raw(data);
  std::string kit = RawDeflate(container.Bytes());
  kit.resize(kit.size() / 2);
  ASSERT_TRUE(WriteWholeFile(kitPath, kit));
  ASSERT_EQ(RESULT_OK, InflateKit(Path(kitPath), Path(stagingPath), &report));
  EXPECT_FALSE(report.streamEnded);
  EXPECT_LT(report.containerSize, container.Bytes().size());
  EXPECT_EQ(RESULT_BAD_DATA, ReadContainerFile(stagingPath));
  EXPECT_EQ(KitFault::kEntryOutOfBounds, report.fault);
  EXPECT_TRUE(catalogue.empty());
  EXPECT_TRUE(entries.empty());
}

TEST_F(KitReaderTest, InvalidDeflateIsBadData) {
  std::string kit = RawDeflate(WorkedExampleContainer());
  kit[0] = '\xFF';
  EXPECT_EQ(RESULT_BAD_DATA, UnpackBytes(kit));
  EXPECT_EQ(KitFault::kBadDeflate, report.fault);
}

TEST_F(KitReaderTest, MissingKitFileReportsThePlatformCode) {
  EXPECT_EQ(RESULT_NOT_FOUND, InflateKit(Path(scratch.Path("missing.pkz")),
                                         Path(stagingPath), &report));
  EXPECT_EQ(KitFault::kPlatform, report.fault);
  EXPECT_FALSE(PathExists(stagingPath));
}

TEST_F(KitReaderTest, ZeroByteKitGivesAnEmptyContainerThatIsDamaged) {
  EXPECT_EQ(RESULT_BAD_DATA, UnpackBytes(""));
  EXPECT_TRUE(PathExists(stagingPath));
  EXPECT_EQ("", ReadWholeFile(stagingPath));
  EXPECT_EQ(KitFault::kTruncated, report.fault);
}

TEST_F(KitReaderTest, EntryMayEndExactlyAtTheEndButNotOnePast) {
  ContainerBytes exact, past;
  exact.U32(0).Str(u"").Str(u"").Str(u"").U32(2);
  exact.Entry(u"a", 1, 0, 4).Entry(u"b", 1, 2, 2).Raw("abcd");
  past.U32(0).Str(u"").Str(u"").Str(u"").U32(2);
  past.Entry(u"a", 1, 0, 4).Entry(u"b", 1, 2, 3).Raw("abcd");
  EXPECT_EQ(RESULT_OK, ReadContainer(exact.Bytes()));
  EXPECT_EQ(RESULT_BAD_DATA, ReadContainer(past.Bytes()));
  EXPECT_EQ(KitFault::kEntryOutOfBounds, report.fault);
  EXPECT_EQ(1u, report.index);
  EXPECT_TRUE(entries.empty());
}

TEST_F(KitReaderTest, FilesOf2GiBOrMoreAreRefusedUnread) {
  // Sparse files: sizes that wrap around 32 bits must not pass for small.
  for (long long size : {0x80000000LL, 0x100000000LL + 61}) {
    SCOPED_TRACE(size);
    ASSERT_TRUE(WriteWholeFile(kitPath, RawDeflate(WorkedExampleContainer())));
    ASSERT_EQ(0, truncate(kitPath.c_str(), size));
    EXPECT_EQ(RESULT_BAD_DATA,
              InflateKit(Path(kitPath), Path(stagingPath), &report));
    EXPECT_EQ(KitFault::kTooLarge, report.fault);
    EXPECT_EQ("", ReadWholeFile(stagingPath));

    ASSERT_TRUE(WriteWholeFile(stagingPath, WorkedExampleContainer()));
    ASSERT_EQ(0, truncate(stagingPath.c_str(), size));
    EXPECT_EQ(RESULT_BAD_DATA, ReadContainerFile(stagingPath));
    EXPECT_EQ(KitFault::kTooLarge, report.fault);
    unlink(stagingPath.c_str());
  }
}

// Each case is a damaged container and the fault it must be refused for.
// Counts and lengths are far beyond what the few bytes can hold: the reader
// must refuse them from the bytes left, without allocating or looping.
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
  cases.push_back(
      {"offset + size wrapping around 2^32",
       header().U32(1).Entry(u"a", 1, 0xFFFFFFFF, 2).Raw("ab").Bytes(),
       KitFault::kEntryOutOfBounds, 20});
  cases.push_back({"size 2^32-1",
                   header().U32(1).Entry(u"a", 1, 0, 0xFFFFFFFF).Bytes(),
                   KitFault::kEntryOutOfBounds, 20});
  return cases;
}

TEST_F(KitReaderTest, DamagedContainersAreRefusedWithTheirFault) {
  for (const DamagedCase& c : DamagedCases()) {
    SCOPED_TRACE(c.what);
    catalogue.assign(1, ProductInfo());
    entries.assign(1, KitEntry());
    EXPECT_EQ(RESULT_BAD_DATA, ReadContainer(c.container));
    EXPECT_EQ(c.fault, report.fault) << KitFaultText(report.fault);
    EXPECT_EQ(c.position, report.position);
    EXPECT_TRUE(catalogue.empty());
    EXPECT_TRUE(entries.empty());
  }
}

TEST_F(KitReaderTest, FourByteKitClaimingBillionsOfRecordsFailsFast) {
  // Two counts of 2^32-1 in a kit of a handful of bytes, through the whole
  // path from the kit file.
  std::string kit = RawDeflate(ContainerBytes().U32(7).U32(0xFFFFFFFF).Bytes());
  EXPECT_EQ(RESULT_BAD_DATA, UnpackBytes(kit));
  EXPECT_EQ(KitFault::kCountTooLarge, report.fault);
}
