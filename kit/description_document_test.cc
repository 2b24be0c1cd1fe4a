/*
 * Sets up one target directory by hand, then builds a kit for each description and checks which
 * path is offered or which reason is given. The directory and the entry list are shared by the
 * cases and stay unchanged; only the description differs, so the kit is written and unpacked anew
 * each time. The files that must be refused exist in most cases, so that the refusal comes from
 * the rule under test.
 */
#include "kit/description_document.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/scratch_test_util.h"
#include "kit/testing/kit_encoder.h"

namespace {

constexpr int64_t kEntrySeconds = 1600000000;
// The same instant as kEntrySeconds in the kit's units. The offset between the epochs is in
// seconds, so it is added before the scaling.
constexpr uint64_t kEntryTime =
    static_cast<uint64_t>(kEntrySeconds + kFileTimeEpochOffset) *
    kFileTimeUnitsPerSecond;

// A file in the template directory as the installation leaves it: the
// entry's content and time.
void Install(const std::string& path, mode_t mode = 0644,
             int64_t seconds = kEntrySeconds) {
  ASSERT_TRUE(WriteWholeFile(path, "doc", mode));
  // The umask can take bits from a mode given at creation; chmod sets exactly the mode asked for,
  // which the execute-bit case relies on.
  ASSERT_EQ(chmod(path.c_str(), mode), 0);
  const struct timeval times[2] = {{seconds, 0}, {seconds, 0}};
  // Must come after the write, which would move the modification time to now.
  ASSERT_EQ(utimes(path.c_str(), times), 0);
}

// Only the kit's own installed document is offered to the opener; every
// other description is refused with a reason, and the opener never sees it.
TEST(DescriptionDocumentTest, OnlyTheKitsOwnInstalledDocumentIsOffered) {
  ScratchDirectory scratch;
  const std::string target = scratch.Path("target");
  ASSERT_EQ(mkdir(target.c_str(), 0755), 0);
  ASSERT_EQ(mkdir((target + "/docs").c_str(), 0755), 0);
  Install(target + "/docs/readme.htm");
  Install(target + "/Notes.TXT");
  Install(target + "/app.desktop");
  // Listed in the kit with the right time, so the execute bits alone set it apart.
  Install(target + "/tool.htm", 0755);
  Install(target + "/changed.htm", 0644, kEntrySeconds + 60);
  // A real file beside the target, so the ".." descriptions and the link lead to something that
  // exists.
  ASSERT_TRUE(WriteWholeFile(scratch.Path("outside.htm"), "x"));
  ASSERT_EQ(symlink(scratch.Path("outside.htm").c_str(),
                    (target + "/link.htm").c_str()),
            0);
  // Points back at the target, so loop/docs/readme.htm reaches the acceptable document, but
  // through a linked directory.
  ASSERT_EQ(symlink(target.c_str(), (target + "/loop").c_str()), 0);
  ASSERT_EQ(mkdir((target + "/dir.htm").c_str(), 0755), 0);

  // "other.htm" is left out here, and "missing.htm" is listed but never installed; the two must
  // give different reasons.
  const std::vector<KitTestFile> files = {
      {u"docs\\readme.htm", kEntryTime, "doc"},
      {u"Notes.TXT", kEntryTime, "doc"},
      {u"app.desktop", kEntryTime, "doc"},
      {u"tool.htm", kEntryTime, "doc"},
      {u"changed.htm", kEntryTime, "doc"},
      {u"link.htm", kEntryTime, "doc"},
      {u"loop\\docs\\readme.htm", kEntryTime, "doc"},
      {u"dir.htm", kEntryTime, "doc"},
      {u"missing.htm", kEntryTime, "doc"},
  };
  const struct {
    std::u16string description;
    std::string path;  // relative to the target; empty: refused
    const char* problem;
  } cases[] = {
      {u"docs\\readme.htm", "docs/readme.htm", ""},
      {u"Notes.TXT", "Notes.TXT", ""},
      {u"", "", "the kit names no description"},
      {u"..\\outside.htm", "", "not a file inside the template directory"},
      {u"docs\\..\\..\\outside.htm", "",
       "not a file inside the template directory"},
      {u"/etc/passwd", "", "not a file inside the template directory"},
      {u"other.htm", "", "not an entry of the kit"},
      {u"app.desktop", "", "not a document type the opener only shows"},
      {u"tool.htm", "", "executable"},
      {u"changed.htm", "", "not the kit's copy (changed since)"},
      {u"link.htm", "", "a link, or not a regular file"},
      {u"loop\\docs\\readme.htm", "", "a link, or not a regular file"},
      {u"dir.htm", "", "a link, or not a regular file"},
      {u"missing.htm", "", "no such file or directory"},
  };
  ScopedEnvironment tmpdir{"TMPDIR", scratch.Path().c_str()};
  for (const auto& c : cases) {
    const std::string label = Narrow(TextString(c.description.c_str()));
    SCOPED_TRACE(label);
    const std::string kit = scratch.Path("qrn5.pkz");
    // A single-product kit answers for "en", the language asked for below, so GetDescription
    // returns this case's text.
    ASSERT_TRUE(WriteWholeFile(
        kit, RawDeflate(SingleProductContainer(u"P", u"V", c.description,
                                               files))));
    KitArchive archive;
    ASSERT_EQ(archive.Unpack(Text(kit)), RESULT_OK);
    const DescriptionDocument document =
        FindDescriptionDocument(archive, TextString(u"en"), Text(target));
    if (c.path.empty()) {
      EXPECT_TRUE(document.path.Empty());
      const std::string problem = document.problem.CStr();
      // A search and not a comparison, because Refused puts the escaped description in front of
      // the reason.
      EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    } else {
      EXPECT_EQ(Narrow(document.path), target + "/" + c.path);
      EXPECT_STREQ(document.problem.CStr(), "");
    }
    archive.Release();
  }
}

}  // namespace
