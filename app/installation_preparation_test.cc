#include "app/installation_preparation.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "base/path.h"
#include "base/result_codes.h"
#include "base/scratch_test_util.h"
#include "base/testing/scoped_tmpfs.h"
#include "config/template_locations.h"
#include "i18n/message_catalog.h"
#include "install/install_transaction.h"
#include "kit/testing/kit_encoder.h"
#include "ui/plan_test_support.h"

namespace {

uint64_t g_freeBytes = 0;

int FakeFreeSpace(uint64_t* bytes) {
  *bytes = g_freeBytes;
  return 0;
}

// Makes a file of `size` bytes without writing them (a sparse file of
// zeros, which is not a deflate stream).
void MakeSparseFile(const std::string& path, uint64_t size) {
  const std::string length = std::to_string(size);
  const char* argv[] = {"truncate", "-s", length.c_str(), path.c_str(),
                        nullptr};
  gint status = -1;
  ASSERT_TRUE(g_spawn_sync(nullptr, const_cast<char**>(argv), nullptr,
                           G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr,
                           nullptr, &status, nullptr));
  ASSERT_EQ(0, status);
}

// A plan that looks for the kit in `kitDir`, the current directory during
// the test, with HOME and TMPDIR of its own. No display is involved: the
// preparation only names the error that its caller shows.
class PreparationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MessageCatalog::SetLanguage(MessageCatalog::kDefaultLanguage);
    gchar* cwd = g_get_current_dir();
    oldDir = cwd;
    g_free(cwd);
    ASSERT_EQ(0, g_chdir(kitDir.Path().c_str()));
    plan.useCurrentDir = true;
  }

  void TearDown() override {
    plan.kitArchive.Release();
    g_chdir(oldDir.c_str());
  }

  std::string KitPath() const { return kitDir.Path("qrn5.pkz"); }

  void WriteKit() {
    WriteSimpleKit(KitPath(), "Product", "Vendor", "readme.txt",
                   {{"readme.txt", "read me"}, {"a\\b.cfg", "b"}});
  }

  // Runs the preparation and expects the error named by `key`, or none
  // without a key; returns whether the installation may start.
  bool Prepare(std::optional<CatalogKey> key,
               FreeSpaceQuery query = FakeFreeSpace) {
    const std::optional<CatalogKey> error =
        PrepareInstallationWith(&plan, query);
    EXPECT_STREQ(key ? key->Name() : "(none)",
                 error ? error->Name() : "(none)");
    return !error;
  }

  WizardHome home;
  ScratchDirectory kitDir;
  std::string oldDir;
  InstallationPlan plan;
};

TEST_F(PreparationTest, LocatesTheKitBesideTheProgramOrInTheCurrentDirectory) {
  EXPECT_EQ(KitPath(), Narrow(LocateKit(true)));

  gchar* program = g_file_read_link("/proc/self/exe", nullptr);
  gchar* programDir = g_path_get_dirname(program);
  EXPECT_EQ(std::string(programDir) + "/qrn5.pkz",
            Narrow(LocateKit(false)));
  g_free(programDir);
  g_free(program);
}

TEST_F(PreparationTest, MissingKitNamesNoSource) {
  EXPECT_FALSE(Prepare(IDS_ERROR_NOSOURCE));
  EXPECT_EQ("Distribution kit file qrn5.pkz not found.",
            Narrow(MessageCatalog::GetText(IDS_ERROR_NOSOURCE)));
  EXPECT_TRUE(plan.kitPath.Empty());
}

// An installation a power cut abandoned in the default template directory
// is rolled back before the kit is looked for, so a run without the kit
// gives the user's files back.
TEST_F(PreparationTest, AbandonedInstallationsAreRepairedWithoutTheKit) {
  const std::string dir = home.Home() + "/.qrn5/Ozr/qrn5/tmplts/";
  WriteFileCreatingDirs(dir + "a.txt", "new");
  WriteFileCreatingDirs(dir + ".k7stp0/b/a.txt", "old");
  WriteFileCreatingDirs(
      dir + ".k7stp0/journal",
      InstallJournal::Header() +
          InstallJournal::Encode({JournalRecord::kKeptOriginal, Text("a.txt")}));
  ASSERT_EQ(chmod((dir + ".k7stp0").c_str(), 0700), 0);
  ASSERT_EQ(chmod((dir + ".k7stp0/journal").c_str(), 0600), 0);
  EXPECT_FALSE(Prepare(IDS_ERROR_NOSOURCE));
  EXPECT_EQ("old", ReadWholeFile(dir + "a.txt"));
  EXPECT_EQ(std::vector<std::string>{"a.txt"}, ListNames(dir));
}

TEST_F(PreparationTest, WithoutLauncherFilesUsesTheDefaultDirectory) {
  WriteKit();
  g_freeBytes = 1ULL << 40;
  ASSERT_TRUE(Prepare(std::nullopt));
  EXPECT_EQ(KitPath(), Narrow(plan.kitPath));
  EXPECT_EQ(home.Home() + "/.qrn5/Ozr/qrn5/tmplts/",
            Narrow(plan.templateDir));
  EXPECT_FALSE(plan.altConfigExists);
  EXPECT_FALSE(plan.locationsFromAltConfig);
  EXPECT_TRUE(plan.templateLocations.empty());
  EXPECT_EQ(2u, plan.kitArchive.EntryCount());
  // The unpacked container waits in a file of the temporary location that
  // has no name, so that even a killed run leaves nothing there.
  EXPECT_NE(kNoFile, plan.kitArchive.StagingFile());
  EXPECT_TRUE(ListNames(home.Temp()).empty());
  plan.kitArchive.Release();
  EXPECT_EQ(kNoFile, plan.kitArchive.StagingFile());
}

TEST_F(PreparationTest, TakesTheFirstLocationThatCanTakeTheTemplates) {
  WriteKit();
  g_freeBytes = 1ULL << 40;
  ScratchDirectory writable;
  // A file, and a directory below one, cannot be template directories.
  const std::string file = kitDir.Path("file");
  WriteFileCreatingDirs(file, "x");
  WriteFileCreatingDirs(home.Home() + "/.Ozr/orvelkin/orvelkin.cfg",
                        "Other=1\nConfigurationTemplatesLocation=" + file +
                            "\nConfigurationTemplatesLocation=" + file +
                            "/below\nConfigurationTemplatesLocation=" +
                            writable.Path() + "\n");
  struct stat before;
  ASSERT_EQ(0, stat(writable.Path().c_str(), &before));
  ASSERT_TRUE(Prepare(std::nullopt));
  EXPECT_EQ(writable.Path(), Narrow(plan.templateDir));
  ASSERT_EQ(3u, plan.templateLocations.size());
  EXPECT_FALSE(plan.locationsFromAltConfig);
  // The check leaves no name and does not touch the directory's time.
  EXPECT_TRUE(ListNames(writable.Path()).empty());
  struct stat after;
  ASSERT_EQ(0, stat(writable.Path().c_str(), &after));
  EXPECT_EQ(before.st_mtim.tv_sec, after.st_mtim.tv_sec);
  EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
  EXPECT_EQ(before.st_ctim.tv_nsec, after.st_ctim.tv_nsec);
}

// A silent run, or a directory given on the command line, is refused
// before anything is unpacked, with what refused and why.
TEST_F(PreparationTest, UnusableDirectoryUsedWithoutAskingIsRefused) {
  WriteKit();
  g_freeBytes = 1ULL << 40;
  const std::string file = kitDir.Path("file");
  WriteFileCreatingDirs(file, "x");
  plan.requestedDir = Text(file + "/t/");
  EXPECT_FALSE(Prepare(IDS_TARGET_NOTDIR));
  EXPECT_EQ(file, Narrow(plan.failure.path));
  EXPECT_EQ(file + "/t/", Narrow(plan.templateDir));
  EXPECT_EQ(0u, plan.kitArchive.EntryCount());

  // Listed by the launcher configuration, the same path is only skipped
  // for the wizard's proposal.
  InstallationPlan wizard;
  wizard.useCurrentDir = true;
  WriteFileCreatingDirs(home.Home() + "/.Ozr/orvelkin/orvelkin.cfg",
                        "ConfigurationTemplatesLocation=" + file + "\n");
  EXPECT_FALSE(PrepareInstallationWith(&wizard, FakeFreeSpace));
  EXPECT_EQ(home.Home() + "/.qrn5/Ozr/qrn5/tmplts/",
            Narrow(wizard.templateDir));
  wizard.kitArchive.Release();
  InstallationPlan silent;
  silent.useCurrentDir = true;
  silent.silent = true;
  silent.requestedDir = Text(file);
  ASSERT_TRUE(PrepareInstallationWith(&silent, FakeFreeSpace));
  EXPECT_STREQ(IDS_TARGET_NOTDIR.Name(), silent.failure.error->Name());
}

TEST_F(PreparationTest, DetailOfTheKitAndOfTheTemporarySpace) {
  EXPECT_FALSE(Prepare(IDS_ERROR_NOSOURCE));
  EXPECT_EQ(KitPath(), Narrow(plan.failure.path));
  EXPECT_EQ(RESULT_NOT_FOUND, plan.failure.code);

  WriteKit();
  uint64_t size = 0;
  ASSERT_EQ(0, QueryFileSize(Text(KitPath()), &size));
  g_freeBytes = 3 * size - 1;
  EXPECT_FALSE(Prepare(IDS_ERROR_NOSPACE));
  EXPECT_EQ(home.Temp(), Narrow(WithoutTrailingSlashes(plan.failure.path)));
  EXPECT_EQ(3 * size, plan.failure.neededBytes);
  EXPECT_EQ(3 * size - 1, plan.failure.freeBytes);
}

TEST_F(PreparationTest, MissingLocationPassesAndAlternateFileIsRemembered) {
  WriteKit();
  g_freeBytes = 1ULL << 40;
  const std::string missing = home.Home() + "/not/yet";
  WriteFileCreatingDirs(home.Home() + "/.Ozr/orvelkint/orvelkin.cfg",
                        "ConfigurationTemplatesLocation=" + missing + "\n");
  ASSERT_TRUE(Prepare(std::nullopt));
  EXPECT_EQ(missing, Narrow(plan.templateDir));
  EXPECT_TRUE(plan.altConfigExists);
  EXPECT_TRUE(plan.locationsFromAltConfig);
}

// Only absolute paths are candidates: a web address or a relative path is
// neither probed nor used, so the installation cannot land in the current
// directory.
TEST_F(PreparationTest, LocationsThatAreNoDirectoryPathAreSkipped) {
  WriteKit();
  g_freeBytes = 1ULL << 40;
  // The current directory (the kit's) holds a directory that the relative
  // value names: choosing it would probe there.
  ASSERT_EQ(0, g_mkdir(kitDir.Path("rel").c_str(), 0700));
  const std::string config = home.Home() + "/.Ozr/orvelkin/orvelkin.cfg";
  WriteFileCreatingDirs(config,
                        "ConfigurationTemplatesLocation=http://example.org/t\n"
                        "ConfigurationTemplatesLocation=rel\n");
  ASSERT_TRUE(Prepare(std::nullopt));
  EXPECT_EQ(home.Home() + "/.qrn5/Ozr/qrn5/tmplts/",
            Narrow(plan.templateDir));
  EXPECT_EQ(2u, plan.templateLocations.size());
  EXPECT_TRUE(ListNames(kitDir.Path("rel")).empty());

  // A file:// value names an absolute path and is used.
  ScratchDirectory writable;
  WriteFileCreatingDirs(config, "ConfigurationTemplatesLocation=ftp://h/t\n"
                                "ConfigurationTemplatesLocation=file://" +
                                    writable.Path() + "\r\n");
  InstallationPlan second;
  second.useCurrentDir = true;
  ASSERT_FALSE(PrepareInstallationWith(&second, FakeFreeSpace));
  EXPECT_EQ(writable.Path(), Narrow(second.templateDir));
  second.kitArchive.Release();
}

TEST(NormaliseTemplateDirTest, Cases) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"file:///srv/tmplts", "/srv/tmplts"},
      {"/a/file:///b", "/a//b"},
      {"http://host/t", ""},
      {"/x/https://y", ""},
      {"ftp://host/t", ""},
      {"HTTP://host/t", "HTTP://host/t"},
      {"C:\\tmplts\\", "C:/tmplts/"},
      {"/home/u/t\r", "/home/u/t"},
      {"/home/\nu/t\r\n", "/home/u/t"},
      {"", ""},
  };
  for (const auto& c : cases) {
    TextString dir = Text(c.in);
    NormaliseTemplateDir(&dir);
    EXPECT_EQ(c.out, Narrow(dir)) << c.in;
  }
}

TEST_F(PreparationTest, FreeSpaceMustHoldThreeTimesTheKit) {
  MakeSparseFile(KitPath(), 100000000);
  // Enough room: the check passes and the unpack then refuses the zeros.
  g_freeBytes = 300000000;
  EXPECT_FALSE(Prepare(IDS_ERROR_DAMAGEDSOURCE));
  g_freeBytes = 299999999;
  EXPECT_FALSE(Prepare(IDS_ERROR_NOSPACE));
  EXPECT_TRUE(ListNames(home.Temp()).empty());
}

TEST_F(PreparationTest, FreeSpaceIsComparedIn64Bits) {
  MakeSparseFile(KitPath(), 2000000000);
  g_freeBytes = 6000000000ULL;
  EXPECT_FALSE(Prepare(IDS_ERROR_DAMAGEDSOURCE));
  g_freeBytes = 5999999999ULL;
  EXPECT_FALSE(Prepare(IDS_ERROR_NOSPACE));
}

TEST_F(PreparationTest, DamagedKitLeavesNoStagingFile) {
  WriteFileCreatingDirs(KitPath(), "\xff not a deflate stream");
  g_freeBytes = 1ULL << 40;
  EXPECT_FALSE(Prepare(IDS_ERROR_DAMAGEDSOURCE));
  EXPECT_TRUE(ListNames(home.Temp()).empty());
  EXPECT_TRUE(plan.failure.kitEntryFault.Empty());
}

// Kits whose entries would write over the installer's own files, or that
// no file system could hold, or whose entries share data, are damaged; the
// detail names the entries and why, and nothing is left behind.
TEST_F(PreparationTest, KitsRefusedForTheirEntriesAreDamaged) {
  g_freeBytes = 1ULL << 40;
  auto kit = [](const std::vector<std::pair<std::u16string, uint32_t>>& spans) {
    ContainerBytes container;
    container.U32(0).Str(u"P").Str(u"V").Str(u"").U32(
        static_cast<uint32_t>(spans.size()));
    for (const auto& span : spans) {
      container.Entry(span.first, 116444736000000000ULL, span.second, 4);
    }
    return RawDeflate(container.Raw("abcdefgh").Bytes());
  };
  const struct {
    const char* what;
    std::string kit;
    const char* fault;
  } cases[] = {
      {"a journal of its own", kit({{u"a.txt", 0}, {u".k7stp7\\journal", 4}}),
       "entry name has a component beginning with .k7stp or .stp-, which "
       "the installer keeps for its own files: entry 1, .k7stp7\\journal"},
      {"a component of 300 bytes",
       kit({{u"d\\" + std::u16string(300, u'x'), 0}}),
       "entry name has a component longer than 255 bytes: entry 0, d\\xxx"},
      {"data shared", kit({{u"a.txt", 0}, {u"b.txt", 2}}),
       "entries share data: entry 0, a.txt, and entry 1, b.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFileCreatingDirs(KitPath(), c.kit);
    EXPECT_FALSE(Prepare(IDS_ERROR_DAMAGEDSOURCE));
    EXPECT_EQ(KitPath(), Narrow(plan.failure.path));
    EXPECT_EQ(RESULT_BAD_DATA, plan.failure.code);
    EXPECT_EQ(0u, Narrow(plan.failure.kitEntryFault).find(c.fault))
        << Narrow(plan.failure.kitEntryFault);
    EXPECT_EQ(0u, plan.kitArchive.EntryCount());
    EXPECT_TRUE(ListNames(home.Temp()).empty());
  }
  // The same kits, good: they unpack.
  WriteFileCreatingDirs(KitPath(), kit({{u"a.txt", 0}, {u"b.txt", 4}}));
  EXPECT_TRUE(Prepare(std::nullopt));
  EXPECT_EQ(2u, plan.kitArchive.EntryCount());
}

// A pipe (without a writer, where a plain open would wait for ever), a
// directory or a device in the kit's place is refused at once.
TEST_F(PreparationTest, KitThatIsNotARegularFileIsDamaged) {
  g_freeBytes = 1ULL << 40;
  ASSERT_EQ(0, mkfifo(KitPath().c_str(), 0600));
  EXPECT_FALSE(Prepare(IDS_ERROR_DAMAGEDSOURCE));
  ASSERT_EQ(0, unlink(KitPath().c_str()));
  ASSERT_EQ(0, mkdir(KitPath().c_str(), 0700));
  EXPECT_FALSE(Prepare(IDS_ERROR_DAMAGEDSOURCE));
  ASSERT_EQ(0, rmdir(KitPath().c_str()));
  ASSERT_EQ(0, symlink("/dev/zero", KitPath().c_str()));
  EXPECT_FALSE(Prepare(IDS_ERROR_DAMAGEDSOURCE));
  EXPECT_TRUE(ListNames(home.Temp()).empty());
}

// A small kit passes the estimate of three times its size, but its container
// does not fit into the temporary location: a space problem, and nothing is
// left there.
TEST_F(PreparationTest, ContainerLargerThanTheFreeSpaceIsNoSpace) {
  ScopedTmpfs small(1048576);
  if (!small.Mounted()) GTEST_SKIP() << "mounting a tmpfs needs root";
  ScopedEnvironment tmpdir("TMPDIR", small.Path().c_str());
  WriteFileCreatingDirs(
      KitPath(), RawDeflate(SingleProductContainer(
                                u"P", u"V", u"",
                                {{u"zeros", 1, std::string(8 << 20, '\0')}}),
                            1));
  EXPECT_FALSE(Prepare(IDS_ERROR_NOSPACE, QueryTempFreeSpace));
  EXPECT_TRUE(ListNames(small.Path()).empty());
}

TEST_F(PreparationTest, RealFreeSpaceQuery) {
  WriteKit();
  ASSERT_TRUE(Prepare(std::nullopt, QueryTempFreeSpace));
  uint64_t bytes = 0;
  EXPECT_EQ(0, QueryTempFreeSpace(&bytes));
  EXPECT_GT(bytes, 0u);
  EXPECT_EQ(static_cast<int>(RESULT_BAD_PARAMETER),
            QueryTempFreeSpace(nullptr));
}

TEST(QueryFileSizeTest, SizesAndFailures) {
  ScratchDirectory dir;
  WriteFileCreatingDirs(dir.Path("f"), "12345");
  uint64_t size = 0;
  EXPECT_EQ(0, QueryFileSize(Text(dir.Path("f")), &size));
  EXPECT_EQ(5u, size);
  EXPECT_EQ(1, QueryFileSize(Text(dir.Path("missing")), &size));
  EXPECT_EQ(1, QueryFileSize(Text(dir.Path("f")), nullptr));
}

}  // namespace
