#include "kit/kit_archive.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/scratch_test_util.h"
#include "kit/kit_test_support.h"

static TextString Text(const char16_t* units) { return TextString(units); }

// Whole-second file time of platform second `seconds`.
static FileTime SecondsToFileTime(int64_t seconds) {
  return static_cast<FileTime>(seconds + kFileTimeEpochOffset) *
         kFileTimeUnitsPerSecond;
}

class KitArchiveTest : public ::testing::Test {
 protected:
  KitArchiveTest() {
    mkdir(tempDir.c_str(), 0700);
    mkdir(targetDir.c_str(), 0700);
  }

  // Writes `container`, compressed, as the kit file and unpacks it.
  ResultCode UnpackContainer(const std::string& container) {
    return UnpackKit(RawDeflate(container));
  }
  ResultCode UnpackKit(const std::string& kit) {
    EXPECT_TRUE(WriteWholeFile(kitPath, kit));
    return archive.Unpack(Text(kitPath), &report);
  }

  // Names in the temporary directory.
  std::vector<std::string> TempFiles() const {
    std::vector<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(tempDir)) {
      names.push_back(item.path().filename().string());
    }
    return names;
  }

  std::string Target(const std::string& name) const {
    return targetDir + "/" + name;
  }

  ScratchDirectory scratch;
  const std::string tempDir = scratch.Path("tmp");
  const std::string targetDir = scratch.Path("target");
  const std::string kitPath = scratch.Path("qrn5.pkz");
  ScopedEnvironment tmpdir{"TMPDIR", tempDir.c_str()};
  KitArchive archive;
  KitDiagnosis report;
};

TEST_F(KitArchiveTest, UnpackKeepsAStagingFileUntilReleased) {
  ASSERT_EQ(RESULT_OK, UnpackContainer(WorkedExampleContainer()));
  std::vector<std::string> files = TempFiles();
  ASSERT_EQ(1u, files.size());
  EXPECT_EQ(0u, files[0].rfind("pzk", 0)) << files[0];
  EXPECT_EQ(tempDir + "/" + files[0], Narrow(archive.StagingPath()));
  EXPECT_EQ(WorkedExampleContainer(), ReadWholeFile(tempDir + "/" + files[0]));
  ASSERT_EQ(1u, archive.EntryCount());
  EXPECT_EQ(Text(u"a.txt"), archive.Entry(0).name);

  archive.Release();
  EXPECT_TRUE(TempFiles().empty());
  EXPECT_TRUE(archive.StagingPath().Empty());
  EXPECT_EQ(0u, archive.EntryCount());
  // The catalogue stays readable for the finish step.
  EXPECT_EQ(1u, archive.Catalogue().size());
  archive.Release();
}

TEST_F(KitArchiveTest, DestructionRemovesTheStagingFile) {
  {
    KitArchive local;
    ASSERT_TRUE(WriteWholeFile(kitPath, RawDeflate(WorkedExampleContainer())));
    ASSERT_EQ(RESULT_OK, local.Unpack(Text(kitPath)));
    EXPECT_EQ(1u, TempFiles().size());
  }
  EXPECT_TRUE(TempFiles().empty());
}

TEST_F(KitArchiveTest, UnpackingAgainReleasesTheFirstStagingFile) {
  ASSERT_EQ(RESULT_OK, UnpackContainer(WorkedExampleContainer()));
  ASSERT_EQ(RESULT_OK, UnpackContainer(WorkedExampleContainer()));
  EXPECT_EQ(1u, TempFiles().size());
  EXPECT_EQ(1u, archive.Catalogue().size());
}

TEST_F(KitArchiveTest, FailedUnpacksLeaveNoStagingFile) {
  std::string cut = RawDeflate(WorkedExampleContainer());
  cut.resize(cut.size() - 4);
  std::string notDeflate = RawDeflate(WorkedExampleContainer());
  notDeflate[0] = '\xFF';
  std::string outOfBounds = WorkedExampleContainer();
  outOfBounds.resize(outOfBounds.size() - 1);
  struct Case {
    const char* what;
    std::string kit;
    ResultCode result;
  } cases[] = {
      {"0-byte kit", "", RESULT_BAD_DATA},
      {"first byte FF", notDeflate, RESULT_BAD_DATA},
      {"stream cut", cut, RESULT_BAD_DATA},
      {"entry one past the end", RawDeflate(outOfBounds), RESULT_BAD_DATA},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(c.result, UnpackKit(c.kit));
    EXPECT_TRUE(TempFiles().empty());
    EXPECT_TRUE(archive.StagingPath().Empty());
    EXPECT_EQ(0u, archive.EntryCount());
  }
  // A missing kit file fails after the staging file was made.
  EXPECT_EQ(RESULT_NOT_FOUND, archive.Unpack(Text(scratch.Path("none.pkz"))));
  EXPECT_TRUE(TempFiles().empty());
}

TEST_F(KitArchiveTest, UnpackFailsWhenTheStagingFileCannotBeCreated) {
  ASSERT_TRUE(WriteWholeFile(kitPath, RawDeflate(WorkedExampleContainer())));
  // A directory in which nobody, root included, can create files.
  ScopedEnvironment noRoom("TMPDIR", "/proc");
  EXPECT_EQ(RESULT_CANNOT_WRITE, archive.Unpack(Text(kitPath), &report));
  EXPECT_EQ(KitFault::kPlatform, report.fault);
  EXPECT_TRUE(archive.StagingPath().Empty());
  EXPECT_EQ(0u, archive.EntryCount());
}

// Catalogues and the answers of GetProductInfo and GetDescription.
struct LanguageCase {
  const char16_t* language;
  const char16_t* product;
  const char16_t* vendor;
  const char16_t* description;
};

TEST_F(KitArchiveTest, ProductInfoAndDescriptionFollowTheLanguage) {
  ContainerBytes container;
  container.U32(1).U32(3);
  container.Product(u"en", u"Product", u"Vendor", u"docs\\readme.htm");
  container.Product(u"ru", u"Produkt-ru", u"Vendor-ru", u"");
  container.Product(u"RU", u"second ru", u"never used", u"docs\\ru.htm");
  container.U32(0);
  ASSERT_EQ(RESULT_OK, UnpackContainer(container.Bytes()));
  const LanguageCase cases[] = {
      {u"ru", u"Produkt-ru", u"Vendor-ru", u"docs\\readme.htm"},
      {u"RU", u"Produkt-ru", u"Vendor-ru", u"docs\\readme.htm"},
      {u"rU", u"Produkt-ru", u"Vendor-ru", u"docs\\readme.htm"},
      {u"EN", u"Product", u"Vendor", u"docs\\readme.htm"},
      {u"de", u"", u"", u"docs\\readme.htm"},
  };
  for (const LanguageCase& c : cases) {
    SCOPED_TRACE(Narrow(c.language));
    TextString product(u"stale"), vendor(u"stale");
    archive.GetProductInfo(Text(c.language), &product, &vendor);
    EXPECT_EQ(Text(c.product), product);
    EXPECT_EQ(Text(c.vendor), vendor);
    EXPECT_EQ(Text(c.description), archive.GetDescription(Text(c.language)));
  }
}

TEST_F(KitArchiveTest, DescriptionWithoutAnEnglishRecord) {
  ContainerBytes container;
  container.U32(2).U32(2);
  container.Product(u"ru", u"P", u"V", u"");
  container.Product(u"de", u"P", u"V", u"liesmich.htm");
  container.U32(0);
  ASSERT_EQ(RESULT_OK, UnpackContainer(container.Bytes()));
  EXPECT_EQ(Text(u""), archive.GetDescription(Text(u"ru")));
  EXPECT_EQ(Text(u"liesmich.htm"), archive.GetDescription(Text(u"DE")));
  EXPECT_EQ(Text(u""), archive.GetDescription(Text(u"fr")));
}

TEST_F(KitArchiveTest, SingleProductKitAnswersEnglishOnly) {
  ContainerBytes container;
  container.U32(0).Str(u"P").Str(u"V").Str(u"docs\\readme.htm").U32(0);
  ASSERT_EQ(RESULT_OK, UnpackContainer(container.Bytes()));
  const LanguageCase cases[] = {
      {u"en", u"P", u"V", u"docs\\readme.htm"},
      {u"En", u"P", u"V", u"docs\\readme.htm"},
      {u"ru", u"", u"", u"docs\\readme.htm"},
      {u"ja", u"", u"", u"docs\\readme.htm"},
  };
  for (const LanguageCase& c : cases) {
    SCOPED_TRACE(Narrow(c.language));
    TextString product, vendor;
    archive.GetProductInfo(Text(c.language), &product, &vendor);
    EXPECT_EQ(Text(c.product), product);
    EXPECT_EQ(Text(c.vendor), vendor);
    EXPECT_EQ(Text(c.description), archive.GetDescription(Text(c.language)));
  }
}

class KitExtractTest : public KitArchiveTest {
 protected:
  // Entries: "big" (2.5 MiB + 7 bytes), "small" (5 bytes), "empty"; the data
  // area holds "small" first, then "big", then a tail no entry covers.
  void SetUp() override {
    for (size_t i = 0; i < big.size(); ++i) {
      big[i] = static_cast<char>((i * 2654435761u) >> 13);
    }
    ContainerBytes container;
    container.U32(0).Str(u"P").Str(u"V").Str(u"").U32(3);
    container.Entry(u"big", bigTime, 5, static_cast<uint32_t>(big.size()));
    container.Entry(u"dir\\small", smallTime, 0, 5);
    container.Entry(u"empty", smallTime, 0, 0);
    container.Raw("small").Raw(big).Raw("TAIL-NEVER-WRITTEN");
    ASSERT_EQ(RESULT_OK, UnpackContainer(container.Bytes()));
  }

  static struct stat Status(const std::string& path) {
    struct stat status;
    EXPECT_EQ(0, stat(path.c_str(), &status));
    return status;
  }

  std::string big = std::string(5 * 1048576 / 2 + 7, '\0');
  const FileTime bigTime = SecondsToFileTime(1600000000);
  // A time with a sub-second part: the file gets its whole seconds.
  const FileTime smallTime = SecondsToFileTime(1234567890) + 4567;
};

TEST_F(KitExtractTest, EntriesInReverseOrderAreCopiedExactly) {
  ASSERT_EQ(RESULT_OK, archive.ExtractEntry(2, Text(Target("empty"))));
  ASSERT_EQ(RESULT_OK, archive.ExtractEntry(1, Text(Target("small"))));
  ASSERT_EQ(RESULT_OK, archive.ExtractEntry(0, Text(Target("big"))));
  // Times first: reading the files may move their access times.
  struct stat status = Status(Target("big"));
  EXPECT_EQ(1600000000, status.st_mtime);
  EXPECT_EQ(1600000000, status.st_atime);
  EXPECT_EQ(1234567890, Status(Target("empty")).st_mtime);
  EXPECT_EQ(1234567890, Status(Target("small")).st_mtime);

  EXPECT_EQ("small", ReadWholeFile(Target("small")));
  EXPECT_EQ(big, ReadWholeFile(Target("big")));
  EXPECT_TRUE(PathExists(Target("empty")));
  EXPECT_EQ("", ReadWholeFile(Target("empty")));
  // Extracting the same entry again gives the same file.
  ASSERT_EQ(RESULT_OK, archive.ExtractEntry(1, Text(Target("small"))));
  EXPECT_EQ("small", ReadWholeFile(Target("small")));
}

TEST_F(KitExtractTest, LongerExistingFileIsCutAndKeepsItsPermissions) {
  ASSERT_TRUE(WriteWholeFile(Target("old"), std::string(100, 'o'), 0604));
  ASSERT_EQ(RESULT_OK, archive.ExtractEntry(1, Text(Target("old"))));
  struct stat status = Status(Target("old"));
  EXPECT_EQ(0604u, status.st_mode & 07777);
  EXPECT_EQ(1234567890, status.st_mtime);
  EXPECT_EQ(1234567890, status.st_atime);
  EXPECT_EQ("small", ReadWholeFile(Target("old")));
}

TEST_F(KitExtractTest, NewFilesGet0660LessTheUmask) {
  const mode_t umasks[] = {0, 022, 027, 077};
  for (mode_t mask : umasks) {
    SCOPED_TRACE(mask);
    mode_t old = umask(mask);
    std::string path = Target("new" + std::to_string(mask));
    ResultCode result = archive.ExtractEntry(1, Text(path));
    umask(old);
    ASSERT_EQ(RESULT_OK, result);
    EXPECT_EQ(0660u & ~mask, Status(path).st_mode & 07777);
  }
}

TEST_F(KitExtractTest, Failures) {
  EXPECT_EQ(RESULT_BAD_PARAMETER,
            archive.ExtractEntry(3, Text(Target("beyond"))));
  EXPECT_FALSE(PathExists(Target("beyond")));
  EXPECT_EQ(RESULT_NOT_FOUND,
            archive.ExtractEntry(1, Text(Target("no/such/dir/file"))));

  // A staging file that lost its end after the unpack: the entry cannot be
  // completed.
  ASSERT_EQ(0, truncate(Narrow(archive.StagingPath()).c_str(), 1000));
  EXPECT_EQ(RESULT_BAD_DATA, archive.ExtractEntry(0, Text(Target("big"))));

  archive.Release();
  EXPECT_EQ(RESULT_BAD_PARAMETER, archive.ExtractEntry(0, Text(Target("x"))));
  EXPECT_FALSE(PathExists(Target("x")));
}
