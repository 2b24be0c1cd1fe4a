#include "app/headless_run.h"

#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/installation_preparation.h"
#include "i18n/catalog_test_util.h"
#include "i18n/message_catalog.h"
#include "install/install_file_system.h"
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

  // The exit status; the messages land in `messages`.
  int Run() {
    InstallationPlan plan;
    plan.useCurrentDir = true;
    plan.silent = true;
    plan.languageCode = languageCode;
    std::FILE* out = std::tmpfile();
    EXPECT_NE(nullptr, out);
    if (out == nullptr) return -1;
    const int status = RunWithoutDisplay(&plan, PrepareInstallation, out);
    targetDir = Narrow(plan.templateDir);
    plan.kitArchive.Release();
    std::rewind(out);
    messages.clear();
    char buffer[256];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, out)) > 0) {
      messages.append(buffer, got);
    }
    std::fclose(out);
    return status;
  }

  std::string KitPath() const { return kitDir.Path("qrn5.pkz"); }
  std::string LauncherFile() const {
    return home.Home() + "/.Ozr/orvelkin/orvelkin.cfg";
  }

  WizardHome home;
  ScratchDirectory kitDir;
  std::string oldDir;
  TextString languageCode = Text("en");
  std::string messages;
  std::string targetDir;
};

TEST_F(HeadlessRunTest, InstallsRecordsTheDirectoryAndSaysWhere) {
  WriteSimpleKit(KitPath(), "Product", "Vendor", "",
                 {{"a.txt", "a"}, {"d\\b.txt", "b"}});
  const std::string dir = home.Home() + "/.qrn5/Ozr/qrn5/tmplts";
  // The first run proposes the default directory; the second the one the
  // first recorded, which lost its final slash there.
  const struct {
    const char* language;
    std::string target;
  } runs[] = {{"en", dir + "/"}, {"ru", dir}};
  for (const auto& run : runs) {
    SCOPED_TRACE(run.language);
    UseLanguage(run.language);
    ASSERT_EQ(0, Run());
    EXPECT_EQ(run.target, targetDir);
    EXPECT_EQ(CatalogText(IDS_SUCCESS_FINISH) + " " + run.target + "\n",
              messages);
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
  } cases[] = {
      {nullptr, IDS_ERROR_NOSOURCE},
      {"\xff not a deflate stream", IDS_ERROR_DAMAGEDSOURCE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error.Name());
    if (c.kit != nullptr) WriteFileCreatingDirs(KitPath(), c.kit);
    for (const char* code : {"de", "ru"}) {
      SCOPED_TRACE(code);
      UseLanguage(code);
      EXPECT_EQ(1, Run());
      EXPECT_EQ(CatalogText(c.error) + "\n", messages);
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
  EXPECT_EQ(expected + "\n", messages);
  // Rolled back, nothing recorded, no staging file or backup left.
  EXPECT_FALSE(PathExists(targetDir + "a.txt"));
  EXPECT_FALSE(PathExists(LauncherFile()));
  EXPECT_FALSE(PathExists(home.Home() + "/.qrn5/Ozr/qrn5/escape.txt"));
  EXPECT_TRUE(ListNames(home.Temp()).empty());
}

}  // namespace
