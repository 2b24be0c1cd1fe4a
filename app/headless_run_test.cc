#include "app/headless_run.h"

#include <glib/gstdio.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/installation_preparation.h"
#include "base/fs_calls.h"
#include "config/config_file.h"
#include "i18n/catalog_test_util.h"
#include "i18n/message_catalog.h"
#include "install/install_file_system.h"
#include "install/install_test_support.h"
#include "install/install_worker.h"
#include "install/progress_channel.h"
#include "ui/plan_test_support.h"

namespace {

// Runs silently without a display over a kit in the current directory (the
// test's own), with HOME and TMPDIR of its own, and keeps what the run
// wrote as its messages.
class HeadlessRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gchar* cwd = g_get_current_dir();
    oldDir = cwd;
    g_free(cwd);
    ASSERT_EQ(0, g_chdir(kitDir.Path().c_str()));
  }

  void TearDown() override {
    MessageCatalog::SetLanguage(MessageCatalog::kDefaultLanguage);
    g_chdir(oldDir.c_str());
  }

  void UseLanguage(const char* code) {
    MessageCatalog::SetLanguage(MessageCatalog::FindLanguage(NarrowString(code)));
    languageCode = Text(code);
  }

  // The exit status; the messages land in `messages`, a dry run's list in
  // `listing`.
  int Run(bool dryRun = false, const std::string& requestedDir = "",
          RunLog* log = nullptr, InstallFileSystem* fileSystem = nullptr) {
    InstallationPlan plan;
    plan.useCurrentDir = true;
    plan.silent = true;
    plan.languageCode = languageCode;
    plan.requestedDir = Text(requestedDir);
    std::FILE* out = std::tmpfile();
    std::FILE* list = std::tmpfile();
    EXPECT_NE(nullptr, out);
    EXPECT_NE(nullptr, list);
    if (out == nullptr || list == nullptr) return -1;
    HeadlessReporting reporting;
    reporting.messages = out;
    reporting.listing = list;
    reporting.dryRun = dryRun;
    reporting.log = log;
    reporting.fileSystem = fileSystem;
    reporting.waitSeconds = waitSeconds;
    const int status = RunWithoutDisplay(&plan, PrepareInstallation, reporting);
    targetDir = Narrow(plan.templateDir);
    plan.kitArchive.Release();
    messages = ReadBack(out);
    listing = ReadBack(list);
    return status;
  }

  static std::string ReadBack(std::FILE* file) {
    std::rewind(file);
    std::string text;
    char buffer[256];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
      text.append(buffer, got);
    }
    std::fclose(file);
    return text;
  }

  std::string KitPath() const { return kitDir.Path("qrn5.pkz"); }
  std::string LauncherFile() const {
    return home.Home() + "/.Ozr/orvelkin/orvelkin.cfg";
  }

  WizardHome home;
  ScratchDirectory kitDir;
  std::string oldDir;
  TextString languageCode = Text("en");
  int waitSeconds = -1;
  std::string messages;
  std::string listing;
  std::string targetDir;
};

TEST_F(HeadlessRunTest, InstallsRecordsTheDirectoryAndSaysWhere) {
  WriteSimpleKit(KitPath(), "Product", "Vendor", "",
                 {{"a.txt", "a"}, {"d\\b.txt", "b"}});
  const std::string dir = home.Home() + "/.qrn5/Ozr/qrn5/tmplts";
  // The first run proposes the default directory; the second the one the
  // first recorded, which lost its final slash there.
  // The second finds nothing to do.
  const struct {
    const char* language;
    std::string target;
    const char* summary;
  } runs[] = {{"en", dir + "/", "summary: written 2, kept 0, unchanged 0"},
              {"ru", dir, "summary: written 0, kept 0, unchanged 2"}};
  for (const auto& run : runs) {
    SCOPED_TRACE(run.language);
    UseLanguage(run.language);
    ASSERT_EQ(0, Run());
    EXPECT_EQ(run.target, targetDir);
    EXPECT_EQ(CatalogText(IDS_SUCCESS_FINISH) + " " + run.target + "\n" +
                  run.summary + "\n",
              messages);
    EXPECT_EQ("", listing);
    EXPECT_EQ("a", ReadWholeFile(dir + "/a.txt"));
    EXPECT_EQ("b", ReadWholeFile(dir + "/d/b.txt"));
    EXPECT_EQ("ConfigurationTemplatesLocation=" + dir + "\n",
              ReadWholeFile(LauncherFile()));
    EXPECT_TRUE(ListNames(home.Temp()).empty());
  }
}

TEST_F(HeadlessRunTest, PreparationErrorIsWrittenInTheChosenLanguage) {
  const struct {
    const char* kit;  // null: no kit file at all
    CatalogKey error;
    int status;
    const char* reason;
  } cases[] = {
      {nullptr, IDS_ERROR_NOSOURCE, 3, "no such file or directory"},
      {"\xff not a deflate stream", IDS_ERROR_DAMAGEDSOURCE, 4,
       "damaged or unexpected data"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error.Name());
    if (c.kit != nullptr) WriteFileCreatingDirs(KitPath(), c.kit);
    for (const char* code : {"de", "ru"}) {
      SCOPED_TRACE(code);
      UseLanguage(code);
      EXPECT_EQ(c.status, Run());
      // The detail names the kit that was looked for, in words a script
      // reads whatever the language.
      EXPECT_EQ(CatalogText(c.error) + "\n" + KitPath() + ": " + c.reason +
                    "\nsummary: written 0, kept 0, unchanged 0\n",
                messages);
      EXPECT_TRUE(ListNames(home.Home()).empty());
      EXPECT_TRUE(ListNames(home.Temp()).empty());
    }
  }
}

// What the job itself posts last for the kit in the current directory.
std::string FinalStatusOfTheJob() {
  InstallationPlan plan;
  plan.useCurrentDir = true;
  EXPECT_FALSE(PrepareInstallation(&plan));
  ProgressChannel channel;
  RealInstallFileSystem fileSystem;
  InstallWorker worker(&fileSystem);
  channel.SubmitJob(&plan.kitArchive, plan.templateDir);
  worker.Start(&channel);
  worker.Wait();
  ResultCode code;
  TextString text;
  int percent;
  channel.ReadStatus(&code, &text, &percent);
  EXPECT_NE(RESULT_OK, code);
  return Narrow(text);
}

TEST_F(HeadlessRunTest, FailedInstallationWritesTheJobsTextAndLeavesNothing) {
  WriteSimpleKit(KitPath(), "Product", "Vendor", "",
                 {{"a.txt", "a"}, {"sub\\..\\..\\escape.txt", "escaped"}});
  UseLanguage("de");
  const std::string expected = FinalStatusOfTheJob();
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(1, Run());
  // Nothing stays written after the rollback.
  EXPECT_EQ(expected + "\n", messages.substr(0, expected.size() + 1));
  EXPECT_EQ("summary: written 0,",
            messages.substr(expected.size() + 1, 19));
  // Rolled back, nothing recorded, no staging file or backup left.
  EXPECT_FALSE(PathExists(targetDir + "a.txt"));
  EXPECT_FALSE(PathExists(LauncherFile()));
  EXPECT_FALSE(PathExists(home.Home() + "/.qrn5/Ozr/qrn5/escape.txt"));
  EXPECT_TRUE(ListNames(home.Temp()).empty());
}

// A dry run decides as the installation would, lists every file and
// changes nothing, not even the launcher configuration.
TEST_F(HeadlessRunTest, DryRunListsTheDecisionsAndChangesNothing) {
  WriteSimpleKit(KitPath(), "Product", "Vendor", "",
                 {{"a.txt", "a"}, {"b.txt", "b"}, {"c.txt", "c"}});
  ASSERT_EQ(0, Run());
  const std::string dir = home.Home() + "/.qrn5/Ozr/qrn5/tmplts/";
  // a.txt goes, b.txt is edited later than the kit's copy, c.txt stays.
  ASSERT_EQ(0, unlink((dir + "a.txt").c_str()));
  struct utimbuf later = {2000000000, 2000000000};
  ASSERT_EQ(0, utime((dir + "b.txt").c_str(), &later));
  ASSERT_EQ(0, unlink(LauncherFile().c_str()));

  EXPECT_EQ(0, Run(/*dryRun=*/true));
  EXPECT_EQ("write " + dir + "a.txt\nkeep " + dir + "b.txt\nunchanged " +
                dir + "c.txt\n",
            listing);
  // The counts are what the installation would do.
  EXPECT_EQ("summary: written 1, kept 1, unchanged 1\n", messages);
  EXPECT_FALSE(PathExists(dir + "a.txt"));
  EXPECT_FALSE(PathExists(LauncherFile()));
  EXPECT_TRUE(ListNames(home.Temp()).empty());
}

// An upgrade's silent run reports, records the directory and returns while
// the detached deletion of the kept original still stands at its gate
// (after its durable "discarding" record); let go, it ends by itself.
TEST_F(HeadlessRunTest, EndsWithoutWaitingForTheKeptOriginalsToGo) {
  WriteSimpleKit(KitPath(), "Product", "Vendor", "",
                 {{"a.txt", "a"}, {"b.txt", "b"}});
  ASSERT_EQ(0, Run());
  const std::string dir = home.Home() + "/.qrn5/Ozr/qrn5/tmplts/";
  struct utimbuf earlier = {1000000, 1000000};
  WriteFileCreatingDirs(dir + "a.txt", "old a");
  ASSERT_EQ(0, utime((dir + "a.txt").c_str(), &earlier));
  ASSERT_EQ(0, unlink(LauncherFile().c_str()));

  ScratchDirectory gateDir;
  HeldProcess cleanup(gateDir.Path("cleanup.pid"));
  RealInstallFileSystem real;
  BackupDeletionWatcher gate(
      &real, [&cleanup](const std::string&) { cleanup.StopHere(); });
  EXPECT_EQ(0, Run(false, "", nullptr, &gate));
  ASSERT_TRUE(cleanup.WaitUntilHeld());
  EXPECT_EQ(CatalogText(IDS_SUCCESS_FINISH) + " " + dir +
                "\nsummary: written 1, kept 0, unchanged 1\n",
            messages);
  EXPECT_EQ("a", ReadWholeFile(dir + "a.txt"));
  EXPECT_EQ("ConfigurationTemplatesLocation=" + dir.substr(0, dir.size() - 1) +
                "\n",
            ReadWholeFile(LauncherFile()));
  EXPECT_EQ(3u, ListNames(dir).size());

  cleanup.Release();
  ASSERT_TRUE(WaitUntilUnlocked(dir));
  EXPECT_EQ((std::vector<std::string>{"a.txt", "b.txt"}), ListNames(dir));
}

// The log gets a time-stamped line per file and one with the outcome.
TEST_F(HeadlessRunTest, LogHasALinePerFileAndTheOutcome) {
  WriteSimpleKit(KitPath(), "Product", "Vendor", "",
                 {{"a.txt", "a"}, {"d\\b.txt", "b"}});
  const std::string logPath = kitDir.Path("run.log");
  for (int run = 0; run < 2; ++run) {
    RunLog log;
    ASSERT_EQ(RESULT_OK, log.Open(NarrowString(logPath.c_str())));
    ASSERT_EQ(0, Run(false, "", &log));
  }
  const std::string dir = home.Home() + "/.qrn5/Ozr/qrn5/tmplts/";
  // Each line: "YYYY-MM-DD hh:mm:ss +hhmm " and the entry.
  std::vector<std::string> lines;
  std::string text = ReadWholeFile(logPath);
  for (size_t start = 0, end; start < text.size(); start = end + 1) {
    end = text.find('\n', start);
    ASSERT_NE(std::string::npos, end);
    const std::string line = text.substr(start, end - start);
    ASSERT_GT(line.size(), 26u);
    EXPECT_EQ('-', line[4]);
    EXPECT_EQ(':', line[13]);
    EXPECT_TRUE(line[20] == '+' || line[20] == '-') << line;
    lines.push_back(line.substr(26));
  }
  const std::vector<std::string> expected = {
      "write " + dir + "a.txt",
      "write " + dir + "d/b.txt",
      "outcome: installed into " + dir +
          "; summary: written 2, kept 0, unchanged 0; exit status 0",
      "unchanged " + dir.substr(0, dir.size() - 1) + "/a.txt",
      "unchanged " + dir.substr(0, dir.size() - 1) + "/d/b.txt",
      "outcome: installed into " + dir.substr(0, dir.size() - 1) +
          "; summary: written 0, kept 0, unchanged 2; exit status 0",
  };
  EXPECT_EQ(expected, lines);
}

// A directory given on the command line that cannot take the templates is
// refused before anything changes, with the level that refused.
TEST_F(HeadlessRunTest, RequestedDirectoryInPlaceOfAFileIsRefused) {
  WriteSimpleKit(KitPath(), "Product", "Vendor", "", {{"a.txt", "a"}});
  const std::string file = kitDir.Path("file");
  WriteFileCreatingDirs(file, "x");
  EXPECT_EQ(7, Run(false, file + "/sub/"));
  EXPECT_EQ(CatalogText(IDS_TARGET_NOTDIR) + "\n" + file +
                ": not a directory\nsummary: written 0, kept 0, unchanged 0\n",
            messages);
  EXPECT_EQ("x", ReadWholeFile(file));
  EXPECT_TRUE(ListNames(home.Home()).empty());
  EXPECT_TRUE(ListNames(home.Temp()).empty());
}

// Templates installed but the launcher configuration not written: the run
// says which file, why and what to do, exits with its own status, and the
// file (whatever stands there) is left as it was.
TEST_F(HeadlessRunTest, DirectoryNotRecordedIsReportedWithItsOwnStatus) {
  WriteSimpleKit(KitPath(), "Product", "Vendor", "", {{"a.txt", "a"}});
  const std::string dir = home.Home() + "/.qrn5/Ozr/qrn5/tmplts/";
  const std::string recorded = dir.substr(0, dir.size() - 1);
  const struct {
    const char* name;
    void (*make)(const std::string& path);
    const char* reason;
  } cases[] = {
      {"named pipe",
       [](const std::string& path) { ASSERT_EQ(0, mkfifo(path.c_str(), 0600)); },
       "not a regular file"},
      {"link to /dev/zero",
       [](const std::string& path) {
         std::filesystem::create_symlink("/dev/zero", path);
       },
       "not a regular file"},
      {"directory",
       [](const std::string& path) {
         std::filesystem::create_directory(path);
       },
       "not a regular file"},
      {"too large",
       [](const std::string& path) {
         WriteFileCreatingDirs(path, "ConfigurationTemplatesLocation=/mine\n");
         std::filesystem::resize_file(path, kConfigMaxBytes + 1);
       },
       "larger than 8388608 bytes (8388609 bytes)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(home.Home() + "/.Ozr");
    std::filesystem::remove_all(home.Home() + "/.qrn5");
    std::filesystem::create_directories(home.Home() + "/.Ozr/orvelkin");
    c.make(LauncherFile());
    const auto kind = std::filesystem::symlink_status(LauncherFile()).type();
    EXPECT_EQ(9, Run());
    EXPECT_EQ(CatalogText(IDS_SUCCESS_FINISH) + " " + dir + "\n" +
                  CatalogText(IDS_CONFIG_NOTRECORDED) + "\n" + LauncherFile() +
                  ": " + c.reason + "; the templates are in " + recorded +
                  "; once that file can be written, run the installation "
                  "again, or add the line ConfigurationTemplatesLocation=" +
                  recorded + " to it\n" +
                  "summary: written 1, kept 0, unchanged 0, not recorded\n",
              messages);
    EXPECT_EQ("a", ReadWholeFile(dir + "a.txt"));
    EXPECT_EQ(kind, std::filesystem::symlink_status(LauncherFile()).type());
  }
  std::error_code ignored;
  EXPECT_EQ(kConfigMaxBytes + 1,
            std::filesystem::file_size(LauncherFile(), ignored));
}

// Names that hold line feeds, carriage returns, tabs and escape sequences
// stay on one line each, in the listing and in the log.
TEST_F(HeadlessRunTest, NamesAreEscapedInTheListingAndTheLog) {
  WriteSimpleKit(KitPath(), "Product", "Vendor", "",
                 {{"plain.txt", "p"},
                  {"two\nlines.txt", "l"},
                  {"cr\rtab\t.txt", "c"},
                  {"\x1b[2Jred.txt", "e"}});
  const std::string dir = home.Home() + "/.qrn5/Ozr/qrn5/tmplts/";
  EXPECT_EQ(0, Run(/*dryRun=*/true));
  EXPECT_EQ("write " + dir + "plain.txt\nwrite " + dir +
                "two\\nlines.txt\nwrite " + dir + "cr\\rtab\\t.txt\nwrite " +
                dir + "\\x1b[2Jred.txt\n",
            listing);

  const std::string logPath = kitDir.Path("names.log");
  RunLog log;
  ASSERT_EQ(RESULT_OK, log.Open(NarrowString(logPath.c_str())));
  ASSERT_EQ(0, Run(false, "", &log));
  const std::string text = ReadWholeFile(logPath);
  // Four entries and the outcome: five lines, no control byte but their
  // line feeds.
  EXPECT_EQ(5, std::count(text.begin(), text.end(), '\n')) << text;
  for (unsigned char byte : text) {
    EXPECT_TRUE(byte == '\n' || byte >= 0x20) << int(byte);
  }
  EXPECT_NE(std::string::npos, text.find("write " + dir + "two\\nlines.txt\n"));
  EXPECT_EQ("l", ReadWholeFile(dir + "two\nlines.txt"));
}

// A run that finds the template directory held by another installation
// says so at once, with the holder, and --wait ends the wait with its own
// status, nothing changed.
TEST_F(HeadlessRunTest, WaitForAnotherInstallationIsAnnouncedAndBounded) {
  WriteSimpleKit(KitPath(), "Product", "Vendor", "", {{"a.txt", "a"}});
  const std::string dir = home.Home() + "/.qrn5/Ozr/qrn5/tmplts/";
  std::filesystem::create_directories(dir);
  DirectoryLock held;
  bool busy = true;
  ASSERT_EQ(RESULT_OK, held.TryLock(Text(dir), &busy));
  ASSERT_FALSE(busy);
  waitSeconds = 1;
  EXPECT_EQ(10, Run());
  EXPECT_EQ("setup: waiting for another installation into " + dir +
                " to end (process " + std::to_string(getpid()) + ")\n" +
                "setup: gave up after waiting 1 s for another installation "
                "into " + dir + "; nothing was changed\n" +
                "summary: written 0, kept 0, unchanged 0\n",
            messages);
  EXPECT_TRUE(ListNames(dir).empty());
  EXPECT_FALSE(PathExists(LauncherFile()));

  held.Unlock();
  EXPECT_EQ(0, Run());
  EXPECT_EQ("a", ReadWholeFile(dir + "a.txt"));
}

}  // namespace
