/*
 * Exercises path building, merging, duplicate removal and saving against real files under a
 * temporary home directory. A typical test writes the launcher files as raw bytes, calls an entry
 * point, and compares the resulting list or the file's bytes with literals. Since the code under
 * test finds its files through HOME, some tests point that variable elsewhere; the fixture
 * restores it afterwards. The closing tests make the save fail and check both the error and that
 * what was on disk is still there.
 */
#include "config/template_locations.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config/config_test_support.h"

namespace {

std::vector<std::string> Strings(const std::vector<TextString>& texts) {
  std::vector<std::string> strings;
  for (const TextString& text : texts) strings.push_back(Narrow(text));
  return strings;
}

std::vector<TextString> Texts(const std::vector<std::string>& strings) {
  std::vector<TextString> texts;
  for (const std::string& text : strings) texts.push_back(Text(text));
  return texts;
}

const std::string kKey = "ConfigurationTemplatesLocation";

// The paths are spelled out instead of taken from the functions under test, so a wrongly built
// path shows up as a missing or misplaced file.
class TemplateLocationsTest : public HomeDirTest {
 protected:
  std::string UserFile() const {
    return home() + "/.Ozr/orvelkin/orvelkin.cfg";
  }
  std::string ProductFile() const {
    // The doubled slash is needed: ModesChooseTheirFiles compares this text with SecondaryPath
    // character by character.
    return home() + "/.qrn5//.Ozr/orvelkin/orvelkin.cfg";
  }
  std::string AlternateFile() const {
    return home() + "/.Ozr/orvelkint/orvelkin.cfg";
  }

  // Starts from an empty list, so the result holds nothing but what the files contribute.
  std::vector<std::string> TemplateDirs(bool alternate) {
    std::vector<TextString> list;
    GetTemplateDirs(&list, alternate);
    return Strings(list);
  }
};

TEST_F(TemplateLocationsTest, PathsAreBuiltFromTheHomeDirectory) {
  struct PathCase {
    const char* home;
    // In the order of the calls in the EXPECT_EQ below; a new path function needs its entry at the
    // same position in both cases.
    std::vector<std::string> expected;
  };
  const std::vector<PathCase> cases = {
      {"/home/u",
       {"/home/u", "/home/u/.qrn5/", "/home/u/.qrn5/Ozr/qrn5/",
        "/home/u/.Ozr/orvelkin", "/home/u/.Ozr/orvelkin/orvelkin.cfg",
        "/home/u/.qrn5//.Ozr/orvelkin",
        "/home/u/.qrn5//.Ozr/orvelkin/orvelkin.cfg", "/home/u/.Ozr/orvelkint",
        "/home/u/.Ozr/orvelkint/orvelkin.cfg"}},
      // An empty home puts everything under the root directory.
      {"",
       {"", "/.qrn5/", "/.qrn5/Ozr/qrn5/", "/.Ozr/orvelkin",
        "/.Ozr/orvelkin/orvelkin.cfg", "/.qrn5//.Ozr/orvelkin",
        "/.qrn5//.Ozr/orvelkin/orvelkin.cfg", "/.Ozr/orvelkint",
        "/.Ozr/orvelkint/orvelkin.cfg"}},
  };
  for (const PathCase& test : cases) {
    setenv("HOME", test.home, 1);
    EXPECT_EQ(Strings({HomeDir(), ProductDataDir(), DefaultTemplatesBase(),
                       LauncherDir(), LauncherConfigPath(),
                       ProductLauncherDir(), ProductLauncherConfigPath(),
                       AlternateLauncherDir(), AlternateLauncherConfigPath()}),
              test.expected)
        << "HOME=" << test.home;
  }
}

// A home directory with non-ASCII or undecodable bytes gives paths that hold
// its bytes whole, under the C locale as under a UTF-8 one.
TEST_F(TemplateLocationsTest, NonAsciiHomeIsKeptWhole) {
  for (const char* locale : {"C", "C.UTF-8"}) {
    ScopedThreadLocale scope(locale);
    ASSERT_TRUE(scope.Valid()) << locale;
    // The second name ends in the middle of a UTF-8 sequence and the third in a byte that UTF-8
    // never uses, so a conversion that replaced or dropped undecodable bytes would fail here.
    for (const std::string name : {"jos\xC3\xA9", "jos\xE9", "\xD0\xA8\xFF"}) {
      const std::string home = "/home/" + name;
      setenv("HOME", home.c_str(), 1);
      EXPECT_EQ(Strings({HomeDir(), DefaultTemplatesBase(), LauncherConfigPath()}),
                (std::vector<std::string>{home,
                                          home + "/.qrn5/Ozr/qrn5/",
                                          home + "/.Ozr/orvelkin/orvelkin.cfg"}))
          << locale << " " << name;
    }
  }
}

// No Load is needed, since the paths depend on the mode and HOME alone. The user's file changes
// role between the modes: primary in one, secondary in the other.
TEST_F(TemplateLocationsTest, ModesChooseTheirFiles) {
  EXPECT_EQ(Narrow(LauncherConfig(kNormalMode).PrimaryPath()), UserFile());
  EXPECT_EQ(Narrow(LauncherConfig(kNormalMode).SecondaryPath()), ProductFile());
  EXPECT_EQ(Narrow(LauncherConfig(kAlternateMode).PrimaryPath()),
            AlternateFile());
  EXPECT_EQ(Narrow(LauncherConfig(kAlternateMode).SecondaryPath()), UserFile());
}

TEST_F(TemplateLocationsTest, PrimaryValuesComeFirstWithoutDuplicates) {
  WriteBytes(UserFile(), kKey + "=/a/\n" + kKey + "=/b\nOther=1\n");
  // "/B" repeats the primary "/b" but for case and is dropped, while "/c" is new. "/a/" keeps its
  // trailing slash, as comparing does not alter the entries.
  WriteBytes(ProductFile(), kKey + "=/B\n" + kKey + "=/c\n");
  EXPECT_EQ(TemplateDirs(kNormalMode),
            (std::vector<std::string>{"/a/", "/b", "/c"}));
}

TEST_F(TemplateLocationsTest, BackslashesBecomeSlashesBeforeDuplicatesGo) {
  // "/x/y\" turns into "/x/y/", which then equals "/x/y" with a slash appended. The drive path is
  // no candidate, yet it is returned: GetTemplateDirs does not filter its values.
  WriteBytes(UserFile(),
             kKey + "=/x/y\\\n" + kKey + "=/x/y\n" + kKey + "=C:\\tmplts\\\n");
  EXPECT_EQ(TemplateDirs(kNormalMode),
            (std::vector<std::string>{"/x/y/", "C:/tmplts/"}));
}

TEST_F(TemplateLocationsTest, ListGivenToGetTemplateDirsIsKeptAndMerged) {
  WriteBytes(UserFile(), kKey + "=/b\n" + kKey + "=/c\n");
  // "/B/" comes before the file's "/b" and so survives in its own spelling. "\d" shows that the
  // caller's entries have their backslashes replaced as well.
  std::vector<TextString> list = Texts({"/B/", "\\d"});
  GetTemplateDirs(&list, kNormalMode);
  EXPECT_EQ(Strings(list), (std::vector<std::string>{"/B/", "/d", "/c"}));
}

// The function under test touches no file; the base class still contributes its check that
// conversions are UTF-8.
class RemoveDuplicateDirsTest : public HomeDirTest {};

TEST_F(RemoveDuplicateDirsTest, ComparesWithASeparatorAppended) {
  struct DedupCase {
    std::vector<std::string> input;
    std::vector<std::string> expected;
  };
  // The second case drops "/X/Y\" because it differs from the first entry in case alone, but keeps
  // "/x/y/", whose last character differs. An empty entry gets no slash appended, so it stays
  // distinct from "/".
  const std::vector<DedupCase> cases = {
      // A trailing backslash is not a slash here: GetTemplateDirs replaces
      // it before it removes duplicates.
      {{"/x/y\\", "/x/y"}, {"/x/y\\", "/x/y"}},
      {{"/x/y\\", "/X/Y\\", "/x/y/"}, {"/x/y\\", "/x/y/"}},
      {{"/A", "/a/", "/b"}, {"/A", "/b"}},
      {{"", "/", ""}, {"", "/"}},
      {{"/p", "/q", "/p/", "/q"}, {"/p", "/q"}},
      {{}, {}},
  };
  for (const DedupCase& test : cases) {
    std::vector<TextString> list = Texts(test.input);
    LauncherConfig::RemoveDuplicateDirs(&list);
    EXPECT_EQ(Strings(list), test.expected)
        << ::testing::PrintToString(test.input);
  }
}

TEST_F(TemplateLocationsTest, CollectValuesSkipsCaseDuplicates) {
  WriteBytes(UserFile(), kKey + "=/One\nk=1\n");
  WriteBytes(ProductFile(), kKey + "=/one\n" + kKey + "=/two\nk=2\nK=3\n");
  LauncherConfig config(kNormalMode);
  config.Load();
  EXPECT_EQ(Strings(config.CollectValues(Text(kKey))),
            (std::vector<std::string>{"/One", "/two"}));
  // Looking up "K" also finds the entries written as "k", in both files, so keys match without
  // regard to case. The values differ, so none is skipped.
  EXPECT_EQ(Strings(config.CollectValues(u"K")),
            (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_TRUE(config.CollectValues(u"absent").empty());
}

TEST_F(TemplateLocationsTest, NoFilesGiveNoDirsAndSavingCreatesTheFile) {
  // Reading must cope with absent files and create none; the checks for the other two files at the
  // end would notice if it did.
  EXPECT_TRUE(TemplateDirs(kNormalMode).empty());
  EXPECT_TRUE(TemplateDirs(kAlternateMode).empty());
  std::string installed = home() + "/t";
  // Neither directory above the file exists yet, so this also covers creating the parents.
  SaveTemplateDirs(Texts({installed}), kNormalMode);
  EXPECT_EQ(ReadBytes(UserFile()), kKey + "=" + installed + "\n");
  EXPECT_FALSE(Exists(ProductFile()));
  EXPECT_FALSE(Exists(AlternateFile()));
}

TEST_F(TemplateLocationsTest, NormalSaveKeepsOtherKeysAndCopiesNothingElse) {
  const std::string secondary =
      "DistributiveLocation=/dist\n" + kKey + "=/sec\n";
  WriteBytes(UserFile(), "InstallComponents=x\n" + kKey + "=/old\n" +
                             "CommonCfgLocation=y\ninstallcomponents=z\n");
  WriteBytes(ProductFile(), secondary);
  // The caller puts the directory just used first: /a/ into a list of /b, /a.
  // The file's own /old, which the list lacks, stays after them.
  SaveTemplateDirs(Texts({"/a", "/b", "/a/", "/B"}), kNormalMode);
  EXPECT_EQ(ReadBytes(UserFile()),
            "InstallComponents=x\n" + kKey + "=/a\n" + kKey + "=/b\n" + kKey +
                "=/old\nCommonCfgLocation=y\ninstallcomponents=z\n");
  EXPECT_EQ(ReadBytes(ProductFile()), secondary);
}

// Values that are no directory path are never candidates; saving keeps them
// as they were, after the directories, and never writes an empty value.
TEST_F(TemplateLocationsTest, ValuesThatAreNoDirectoryPathStayAsTheyAre) {
  const std::string file = "a=1\n" + kKey + "=http://example.org/t\n" + kKey +
                           "=C:\\t\n" + kKey + "=rel\\dir\nb=2\n";
  WriteBytes(UserFile(), file);
  std::vector<TextString> dirs;
  GetTemplateDirs(&dirs, kNormalMode);
  // Backslashes come back as slashes, so these texts no longer equal the file's own. The save
  // below must therefore take such values from the file and not from this list.
  EXPECT_EQ(Strings(dirs), (std::vector<std::string>{"http://example.org/t",
                                                     "C:/t", "rel/dir"}));
  for (const TextString& dir : dirs) EXPECT_FALSE(IsLocationCandidate(dir));

  // The caller's empty template directory is not recorded: nothing changes.
  dirs.insert(dirs.begin(), TextString());
  // Each entry passed in is filtered out, and the three values are put back from the file. Were
  // the caller's copies kept, "C:/t" would appear beside "C:\t".
  SaveTemplateDirs(dirs, kNormalMode);
  EXPECT_EQ(ReadBytes(UserFile()), file);

  dirs.front() = u"/new";
  SaveTemplateDirs(dirs, kNormalMode);
  EXPECT_EQ(ReadBytes(UserFile()), "a=1\n" + kKey + "=/new\n" + kKey +
                                       "=http://example.org/t\n" + kKey +
                                       "=C:\\t\n" + kKey + "=rel\\dir\nb=2\n");
}

// Recording the directory the launcher already looks in first changes
// nothing on disk; any other first directory rewrites the file.
TEST_F(TemplateLocationsTest, DirectoryAlreadyFirstLeavesTheFileAlone) {
  const std::string file = "a=1\n" + kKey + "=/t\n" + kKey + "=/u\n";
  // In the case starting with "/T", the later "/t" is dropped as a duplicate, and the remaining
  // "/T" differs in case from the recorded "/t", so the file is rewritten.
  const struct {
    std::vector<std::string> list;
    bool rewritten;
  } cases[] = {
      {{"/t", "/t", "/u"}, false},
      {{"/t/", "/u"}, false},
      {{"\\t", "/u"}, false},
      // The secondary file's directories are not copied for this alone.
      {{"/t", "/u", "/sec"}, false},
      {{"/T", "/t", "/u"}, true},
      {{"/u", "/t"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list.front());
    // Restores the starting content, since an earlier case may have rewritten the file.
    WriteBytes(UserFile(), file);
    struct stat before;
    ASSERT_EQ(0, stat(UserFile().c_str(), &before));
    SaveTemplateDirs(Texts(c.list), kNormalMode);
    struct stat after;
    ASSERT_EQ(0, stat(UserFile().c_str(), &after));
    // A save puts a new file in place of the old one, so a changed inode reveals a write even if
    // the bytes came out the same.
    EXPECT_EQ(c.rewritten, before.st_ino != after.st_ino);
    EXPECT_EQ(c.rewritten, ReadBytes(UserFile()) != file);
  }
}

TEST(LocationCandidateTest, OnlyAbsolutePathsCount) {
  const struct {
    const char16_t* value;
    bool candidate;
  } cases[] = {
      {u"/srv/t", true},         {u"/", true},
      {u"file:///srv/t", true},  {u"\\\\server\\t", true},
      {u"/srv/t\r", true},       {u"", false},
      {u"t", false},             {u"./t", false},
      {u"~/t", false},           {u"C:\\t", false},
      {u"http://h/t", false},    {u"https://h/t", false},
      {u"ftp://h/t", false},     {u"/a/http://b", false},
      {u"file://t", false},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(IsLocationCandidate(test.value), test.candidate)
        << Narrow(test.value);
  }
}

TEST_F(TemplateLocationsTest, LocationsTheListLacksAreKept) {
  // What an earlier read missed (it failed, or the file changed since) is
  // not dropped: the file's own directories follow the list's.
  WriteBytes(UserFile(), "a=1\n" + kKey + "=/old\n" + kKey + "=/other\nb=2\n");
  // "/other/" from the list precedes the file's "/other" and replaces its spelling; "/old" is in
  // the file alone and goes last.
  SaveTemplateDirs(Texts({"/new", "/other/"}), kNormalMode);
  EXPECT_EQ(ReadBytes(UserFile()), "a=1\n" + kKey + "=/new\n" + kKey +
                                       "=/other/\n" + kKey + "=/old\nb=2\n");
  // With nothing passed in, the file's own "/new" is both the first candidate and the first
  // recorded one, so the save returns without writing.
  SaveTemplateDirs({}, kNormalMode);
  EXPECT_EQ(ReadBytes(UserFile()), "a=1\n" + kKey + "=/new\n" + kKey +
                                       "=/other/\n" + kKey + "=/old\nb=2\n");
}

TEST_F(TemplateLocationsTest, AlternateModeReadsAndWritesTheAlternateFile) {
  const std::string user = "Keep=1\n" + kKey + "=/user\n";
  WriteBytes(AlternateFile(), kKey + "=/alt\nAltOnly=2\n");
  WriteBytes(UserFile(), user);
  // Present so that a wrong choice of files would show: "/product" must not appear in alternate
  // mode, which reads the alternate and the user's file.
  WriteBytes(ProductFile(), kKey + "=/product\n");
  std::vector<std::string> dirs = TemplateDirs(kAlternateMode);
  EXPECT_EQ(dirs, (std::vector<std::string>{"/alt", "/user"}));

  // "/user" reaches the alternate file because the caller lists it, not because it stands in the
  // secondary file, which must stay byte for byte the same.
  SaveTemplateDirs(Texts({"/new", "/alt", "/user"}), kAlternateMode);
  EXPECT_EQ(ReadBytes(AlternateFile()),
            kKey + "=/new\n" + kKey + "=/alt\n" + kKey + "=/user\nAltOnly=2\n");
  EXPECT_EQ(ReadBytes(UserFile()), user);
}

TEST_F(TemplateLocationsTest, UnwritableLocationThrowsAfterTheSecondAttempt) {
  // A file where the home directory should be: neither the directories nor
  // the configuration file can be made, whoever runs the test.
  std::string blocked = home() + "/file";
  WriteBytes(blocked, "");
  setenv("HOME", blocked.c_str(), 1);
  // The kind also shows that a path below a regular file counts as absent when read; otherwise
  // Save would stop earlier with kConfigCannotRead.
  EXPECT_EQ(ThrownInteger([] { SaveTemplateDirs(Texts({"/a"}), kNormalMode); }),
            kConfigCannotCreate);
  EXPECT_EQ(ReadBytes(blocked), "");
}

// A primary file that cannot be read whole is never rewritten: the rewrite
// would replace what it holds with the installer's few lines.
TEST_F(TemplateLocationsTest, UnreadablePrimaryIsNotRewritten) {
  // Made up front because neither mkfifo nor create_symlink creates parent directories.
  std::filesystem::create_directories(home() + "/.Ozr/orvelkin");
  struct Case {
    const char* name;
    // An ASSERT inside one of these functions leaves that function alone, so the loop below
    // carries on after a failed setup.
    void (*make)(const std::string& path);
    ResultCode code;
    uint64_t size;
  } cases[] = {
      {"named pipe",
       [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); },
       RESULT_BAD_FILE_TYPE, 0},
      {"link to /dev/zero",
       [](const std::string& path) {
         std::filesystem::create_symlink("/dev/zero", path);
       },
       RESULT_BAD_FILE_TYPE, 0},
      {"over the bound",
       [](const std::string& path) {
         WriteBytes(path, kKey + "=/mine\n");
         std::filesystem::resize_file(path, kConfigMaxBytes + 10);
       },
       RESULT_BAD_DATA, kConfigMaxBytes + 10},
  };
  for (const Case& test : cases) {
    // Removes the link itself and not its target. On the first pass there is nothing to remove,
    // which is no error.
    std::filesystem::remove(UserFile());
    test.make(UserFile());
    // Looks at the link without following it, so replacing the link with a regular file would be
    // noticed.
    const auto before = std::filesystem::symlink_status(UserFile()).type();
    ConfigFileError thrown;
    bool threw = false;
    try {
      SaveTemplateDirs(Texts({"/new"}), kNormalMode);
    } catch (const ConfigFileError& error) {
      thrown = error;
      threw = true;
    }
    // Stops here when nothing was thrown, since thrown would then hold no reported error to
    // compare.
    ASSERT_TRUE(threw) << test.name;
    EXPECT_EQ(thrown.kind, kConfigCannotRead) << test.name;
    EXPECT_EQ(thrown.code, test.code) << test.name;
    EXPECT_EQ(thrown.size, test.size) << test.name;
    EXPECT_EQ(Narrow(thrown.path), UserFile()) << test.name;
    EXPECT_EQ(std::filesystem::symlink_status(UserFile()).type(), before)
        << test.name;
  }
  std::error_code ignored;
  // The oversized file of the last case is still in place. If it were gone, the error_code
  // overload would return the largest value instead of throwing, and the comparison would fail.
  EXPECT_EQ(std::filesystem::file_size(UserFile(), ignored),
            kConfigMaxBytes + 10);
}

TEST_F(TemplateLocationsTest, DirectoryInThePlaceOfTheFileThrows) {
  // Creates the configuration file's own name as a directory. The failed read makes Save refuse
  // before it tries to write, hence the read error and not a create error.
  std::filesystem::create_directories(UserFile());
  EXPECT_EQ(ThrownInteger([] { SaveTemplateDirs(Texts({"/a"}), kNormalMode); }),
            kConfigCannotRead);
  EXPECT_TRUE(std::filesystem::is_directory(UserFile()));
}

}  // namespace
