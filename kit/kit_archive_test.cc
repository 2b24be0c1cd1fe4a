#include "kit/kit_archive.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "base/scratch_test_util.h"
#include "base/testing/scoped_tmpfs.h"
#include "kit/testing/kit_encoder.h"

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
    return UnpackKitBytes(RawDeflate(container));
  }
  ResultCode UnpackKitBytes(const std::string& kit) {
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

TEST_F(KitArchiveTest, StagingFileHasNoNameAndGoesWithTheArchive) {
  ASSERT_EQ(RESULT_OK, UnpackContainer(WorkedExampleContainer()));
  // Nothing in the temporary directory even while the kit is unpacked: a
  // killed run cannot leave its staging file behind.
  EXPECT_TRUE(TempFiles().empty());
  const FileHandle staging = archive.StagingFile();
  ASSERT_NE(kNoFile, staging);
  struct stat status;
  ASSERT_EQ(0, fstat(staging, &status));
  EXPECT_EQ(0u, status.st_nlink);
  char container[100];
  uint32_t count = 0;
  ASSERT_EQ(RESULT_OK,
            FileReadAt(staging, 0, container, sizeof(container), &count));
  EXPECT_EQ(WorkedExampleContainer(), std::string(container, count));
  ASSERT_EQ(1u, archive.EntryCount());
  EXPECT_EQ(Text(u"a.txt"), archive.Entry(0).name);

  archive.Release();
  EXPECT_EQ(kNoFile, archive.StagingFile());
  EXPECT_EQ(-1, fcntl(staging, F_GETFD));
  EXPECT_EQ(0u, archive.EntryCount());
  // The catalogue stays readable for the finish step.
  EXPECT_EQ(1u, archive.Catalogue().size());
  archive.Release();

  // Unpacking again starts afresh.
  ASSERT_EQ(RESULT_OK, UnpackContainer(WorkedExampleContainer()));
  ASSERT_EQ(RESULT_OK, UnpackContainer(WorkedExampleContainer()));
  EXPECT_EQ(1u, archive.Catalogue().size());
  EXPECT_EQ(1u, archive.EntryCount());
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
    ASSERT_EQ(c.result, UnpackKitBytes(c.kit));
    EXPECT_TRUE(TempFiles().empty());
    EXPECT_EQ(kNoFile, archive.StagingFile());
    EXPECT_EQ(0u, archive.EntryCount());
  }
  EXPECT_EQ(RESULT_NOT_FOUND, archive.Unpack(Text(scratch.Path("none.pkz"))));
  EXPECT_TRUE(TempFiles().empty());
}

TEST_F(KitArchiveTest, UnpackFailsWhenTheStagingFileCannotBeCreated) {
  ASSERT_TRUE(WriteWholeFile(kitPath, RawDeflate(WorkedExampleContainer())));
  // A directory in which nobody, root included, can create files.
  ScopedEnvironment noRoom("TMPDIR", "/proc");
  EXPECT_EQ(RESULT_CANNOT_WRITE, archive.Unpack(Text(kitPath), &report));
  EXPECT_EQ(KitFault::kPlatform, report.fault);
  EXPECT_EQ(kNoFile, archive.StagingFile());
  EXPECT_EQ(0u, archive.EntryCount());
}

// A kit path that names a pipe, a device or a directory is refused before
// anything is read or created; a pipe without a writer must not make the
// unpack wait for one.
TEST_F(KitArchiveTest, KitsThatAreNotRegularFilesAreRefusedAtOnce) {
  ASSERT_EQ(0, mkfifo(scratch.Path("fifo.pkz").c_str(), 0600));
  ASSERT_EQ(0, mkdir(scratch.Path("dir.pkz").c_str(), 0700));
  for (const std::string& path :
       {scratch.Path("fifo.pkz"), scratch.Path("dir.pkz"),
        std::string("/dev/zero"), std::string("/dev/null")}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(RESULT_BAD_FILE_TYPE, archive.Unpack(Text(path), &report));
    EXPECT_EQ(KitFault::kNotRegularFile, report.fault);
    EXPECT_EQ(kNoFile, archive.StagingFile());
    EXPECT_TRUE(TempFiles().empty());
  }
}

// What a child process grew to while running `body`: its peak resident
// memory minus what it had at the start, in KiB. The child's exit status is
// body's result.
static long PeakGrowthKib(const std::function<int()>& body, int* result) {
  auto field = [](const char* name) -> long {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind(name, 0) == 0) return atol(line.c_str() + strlen(name));
    }
    return -1;
  };
  int report[2];
  if (pipe(report) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    const long start = field("VmRSS:");
    const int code = body();
    const long growth = field("VmHWM:") - start;
    const long message[2] = {code, growth};
    if (write(report[1], message, sizeof(message)) != sizeof(message)) _exit(1);
    _exit(0);
  }
  close(report[1]);
  long message[2] = {-1, -1};
  const bool got = read(report[0], message, sizeof(message)) == sizeof(message);
  close(report[0]);
  int status = 0;
  waitpid(child, &status, 0);
  *result = static_cast<int>(message[0]);
  return got ? message[1] : -1;
}

// A kit at the reader's limits: a million entries whose names fill the name
// limit. It unpacks, and memory stays far below 256 MB.
TEST_F(KitArchiveTest, KitAtTheLimitsUnpacksWithinBoundedMemory) {
  const uint32_t nameLength = kMaxNameUnitsTotal / kMaxEntries;
  ContainerBytes container;
  container.U32(0).Str(u"P").Str(u"V").Str(u"").U32(kMaxEntries);
  std::u16string name(nameLength, u'n');
  for (uint32_t i = 0; i < kMaxEntries; ++i) {
    for (uint32_t k = 0; k < 5; ++k) {
      name[nameLength - 1 - k] = static_cast<char16_t>(u'a' + (i >> (4 * k)) % 16);
    }
    container.Entry(name, 1, i, 1);
  }
  container.Raw(std::string(kMaxEntries, 'x'));
  ASSERT_TRUE(WriteWholeFile(kitPath, RawDeflate(container.Bytes(), 1)));
  int result = -1;
  const long growth = PeakGrowthKib(
      [&] {
        KitArchive local;
        if (local.Unpack(Text(kitPath)) != RESULT_OK) return 1;
        return local.EntryCount() == kMaxEntries &&
                       local.Entry(kMaxEntries - 1).name.Length() == nameLength
                   ? 0
                   : 2;
      },
      &result);
  EXPECT_EQ(0, result);
  EXPECT_GT(growth, 0);
#if !defined(__SANITIZE_THREAD__) && !defined(__SANITIZE_ADDRESS__)
  // A sanitizer's shadow memory and allocator grow with every byte the
  // reader touches, so the bound speaks only of a plain build.
  EXPECT_LT(growth, 256 * 1024);
#endif
  RecordProperty("peak_growth_kib", std::to_string(growth));
}

// Millions of minimal entries in a small kit: refused at the entry count,
// after the first piece of the container, not after inflating all of it.
TEST_F(KitArchiveTest, EntryBombIsRefusedAtItsCount) {
  ContainerBytes records;
  for (int i = 0; i < 1000; ++i) records.Entry(u"", 1, 0, 0);
  ContainerBytes container;
  container.U32(0).Str(u"").Str(u"").Str(u"").U32(85000000);
  std::string bytes = container.Bytes();
  // 24 MB of records; the count claims 2 GB of them.
  for (int i = 0; i < 1000; ++i) bytes += records.Bytes();
  ASSERT_TRUE(WriteWholeFile(kitPath, RawDeflate(bytes, 1)));
  EXPECT_EQ(RESULT_BAD_DATA, archive.Unpack(Text(kitPath), &report));
  EXPECT_EQ(KitFault::kCountTooLarge, report.fault);
  EXPECT_EQ(16u, report.position);
  EXPECT_LE(report.containerSize, 2u * 1048576u);
  EXPECT_TRUE(TempFiles().empty());
}

// A small kit that inflates to far more than the temporary directory holds
// stops as soon as the staging file would not fit, as a space problem, and
// leaves the directory as it was.
TEST_F(KitArchiveTest, InflateBombStopsAtTheFreeSpace) {
  ScopedTmpfs small(2 * 1048576);
  if (!small.Mounted()) GTEST_SKIP() << "mounting a tmpfs needs root";
  ScopedEnvironment tmp("TMPDIR", small.Path().c_str());
  ContainerBytes container;
  container.U32(0).Str(u"P").Str(u"V").Str(u"").U32(1);
  container.Entry(u"zeros", 1, 0, 64 * 1048576);
  std::string bytes = container.Bytes();
  bytes.append(64 * 1048576, '\0');
  ASSERT_TRUE(WriteWholeFile(kitPath, RawDeflate(bytes, 1)));
  EXPECT_EQ(RESULT_DISK_FULL, archive.Unpack(Text(kitPath), &report));
  EXPECT_EQ(KitFault::kNoSpace, report.fault);
  EXPECT_LE(report.containerSize, 2u * 1048576u);
  struct statvfs after;
  ASSERT_EQ(0, statvfs(small.Path().c_str(), &after));
  EXPECT_EQ(after.f_blocks, after.f_bfree);
  EXPECT_TRUE(std::filesystem::is_empty(small.Path()));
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

// Staged in memory, on the disk, or on the disk after the container outgrew
// the memory it may take: the same bytes come out, and the temporary
// directory keeps no name either way.
TEST_F(KitExtractTest, EveryStagingGivesTheSameBytes) {
  struct Case {
    const char* name;
    uint64_t limit;
    bool inMemory;
  };
  const Case cases[] = {
      {"in memory", 64 * 1048576, true},
      {"no memory", 0, false},
      {"outgrown", 1048576, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    archive.LimitMemoryStaging(c.limit);
    ASSERT_EQ(RESULT_OK, archive.Unpack(Text(kitPath), &report));
    EXPECT_EQ(c.inMemory, archive.StagedInMemory());
    char link[64];
    const std::string fd =
        "/proc/self/fd/" + std::to_string(archive.StagingFile());
    const ssize_t length = readlink(fd.c_str(), link, sizeof link - 1);
    ASSERT_GT(length, 0);
    EXPECT_EQ(c.inMemory,
              std::string(link, length).rfind("/memfd:", 0) == 0);
    EXPECT_TRUE(TempFiles().empty());
    ASSERT_EQ(RESULT_OK, archive.ExtractEntry(0, Text(Target("big"))));
    ASSERT_EQ(RESULT_OK, archive.ExtractEntry(1, Text(Target("small"))));
    EXPECT_EQ(big, ReadWholeFile(Target("big")));
    EXPECT_EQ("small", ReadWholeFile(Target("small")));
    EXPECT_EQ(1600000000, Status(Target("big")).st_mtime);
  }
}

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

// Only a single installation's archive gives its staged data up; the
// entries stay readable, the data is gone for good.
TEST_F(KitExtractTest, DiscardingStagedDataEmptiesTheStagingFileOfASingleInstallation) {
  for (bool single : {false, true}) {
    SCOPED_TRACE(single ? "single installation" : "several installations");
    archive.SetSingleInstallation(single);
    archive.DiscardStagedData();
    struct stat staging;
    ASSERT_EQ(0, fstat(archive.StagingFile(), &staging));
    EXPECT_EQ(single, staging.st_size == 0);
    ASSERT_EQ(3u, archive.EntryCount());
    EXPECT_EQ(Text("dir\\small"), archive.Entry(1).name);
    EXPECT_EQ(single ? RESULT_BAD_DATA : RESULT_OK,
              archive.ExtractEntry(0, Text(Target("big"))));
    EXPECT_EQ(RESULT_OK, archive.ExtractEntry(2, Text(Target("empty"))));
  }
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

TEST_F(KitExtractTest, ANewFileIsOnlyMadeWhereNothingIs) {
  ASSERT_TRUE(WriteWholeFile(Target("taken"), std::string(100, 'o'), 0604));
  EXPECT_EQ(RESULT_ALREADY_EXISTS,
            archive.ExtractEntryToNewFile(1, Text(Target("taken"))));
  EXPECT_EQ(std::string(100, 'o'), ReadWholeFile(Target("taken")));
  ASSERT_EQ(0, symlink(Target("nowhere").c_str(), Target("link").c_str()));
  EXPECT_EQ(RESULT_ALREADY_EXISTS,
            archive.ExtractEntryToNewFile(1, Text(Target("link"))));
  EXPECT_FALSE(PathExists(Target("nowhere")));

  ASSERT_EQ(RESULT_OK, archive.ExtractEntryToNewFile(0, Text(Target("new"))));
  EXPECT_EQ(big, ReadWholeFile(Target("new")));
  EXPECT_EQ(1600000000, Status(Target("new")).st_mtime);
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

// Extraction onto another file system, and onto one that fills up: the
// entry is copied in full or the job learns that the disk is full.
TEST_F(KitExtractTest, OtherAndFullFileSystems) {
  ScopedTmpfs small(1048576);
  if (!small.Mounted()) GTEST_SKIP() << "mounting a tmpfs needs root";
  const std::string fits = small.Path() + "/small";
  ASSERT_EQ(RESULT_OK, archive.ExtractEntry(1, Text(fits)));
  EXPECT_EQ("small", ReadWholeFile(fits));
  EXPECT_EQ(RESULT_DISK_FULL,
            archive.ExtractEntry(0, Text(small.Path() + "/big")));
}

TEST_F(KitExtractTest, Failures) {
  EXPECT_EQ(RESULT_BAD_PARAMETER,
            archive.ExtractEntry(3, Text(Target("beyond"))));
  EXPECT_FALSE(PathExists(Target("beyond")));
  EXPECT_EQ(RESULT_NOT_FOUND,
            archive.ExtractEntry(1, Text(Target("no/such/dir/file"))));

  // A staging file that lost its end after the unpack: the entry cannot be
  // completed.
  ASSERT_EQ(0, ftruncate(archive.StagingFile(), 1000));
  EXPECT_EQ(RESULT_BAD_DATA, archive.ExtractEntry(0, Text(Target("big"))));

  archive.Release();
  EXPECT_EQ(RESULT_BAD_PARAMETER, archive.ExtractEntry(0, Text(Target("x"))));
  EXPECT_FALSE(PathExists(Target("x")));
}
