/*
 * Checks the statuses, the texts and the decision recorder against expected values written out in
 * the tests. The status and detail tests run through tables of cases; the recorder tests play the
 * job's part by calling OnEntryPlanned themselves and then read the result through Summary and
 * ForEach, all on one thread.
 */
#include "app/run_report.h"

#include <gtest/gtest.h>

#include <string>

#include "app/exit_status.h"
#include "base/scratch_test_util.h"

namespace {

// The first four keys have a status chosen for them; the other six must all reach the fallback.
TEST(RunReportTest, ExitStatusOfEachPreparationError) {
  const struct {
    CatalogKey error;
    int status;
  } cases[] = {
      {IDS_ERROR_NOSOURCE, kExitKitNotFound},
      {IDS_ERROR_DAMAGEDSOURCE, kExitKitDamaged},
      {IDS_ERROR_NOSPACE, kExitNoSpace},
      {IDS_TARGET_NOSPACE, kExitNoSpace},
      {IDS_TARGET_NOTDIR, kExitTargetUnusable},
      {IDS_TARGET_NOTWRITABLE, kExitTargetUnusable},
      {IDS_TARGET_READONLY, kExitTargetUnusable},
      {IDS_TARGET_OTHERUSER, kExitTargetUnusable},
      {IDS_TARGET_UNUSABLE, kExitTargetUnusable},
      {IDS_SETUP_EMPTYTARGET, kExitTargetUnusable},
  };
  for (const auto& c : cases) {
    // The key's name is added to the message because the statuses alone would not tell which row
    // failed.
    EXPECT_EQ(c.status, ExitStatusForPreparation(c.error)) << c.error.Name();
  }
}

// The statuses are plain numbers here, not the constants, so that a changed constant fails the
// test: scripts rely on the numbers. The last three rows are different failures that share status
// 1.
TEST(RunReportTest, ExitStatusOfEachJobOutcome) {
  const struct {
    ResultCode code;
    int status;
  } cases[] = {
      {RESULT_OK, 0},         {RESULT_CANCELLED, 6},
      {RESULT_DISK_FULL, 5},  {RESULT_ACCESS_DENIED, 1},
      {RESULT_BAD_DATA, 1},   {RESULT_WRITE_PROTECTED, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.status, ExitStatusForJob(c.code)) << c.code;
  }
}

TEST(RunReportTest, DetailLines) {
  const NarrowString command("/media/kit/setup -S");
  PreparationDetail missing;
  missing.error = IDS_ERROR_NOSOURCE;
  missing.path = Text("/media/kit/qrn5.pkz");
  missing.code = RESULT_NOT_FOUND;
  // With no path there is nothing to put in front of a reason, so a fixed sentence is expected and
  // the code goes unused.
  PreparationDetail nowhere;
  nowhere.error = IDS_ERROR_NOSOURCE;
  nowhere.code = RESULT_NOT_FOUND;
  PreparationDetail space;
  space.error = IDS_ERROR_NOSPACE;
  space.path = Text("/tmp");
  space.code = RESULT_DISK_FULL;
  // One byte short: both numbers must appear in full, since rounded ones would look equal.
  space.neededBytes = 300000000;
  space.freeBytes = 299999999;
  PreparationDetail file;
  // The code is left at its default, so the reason has to come from the error key.
  file.error = IDS_TARGET_NOTDIR;
  file.path = Text("/home/u/t");
  PreparationDetail readOnly;
  readOnly.error = IDS_TARGET_READONLY;
  readOnly.path = Text("/mnt/ro");
  readOnly.code = RESULT_WRITE_PROTECTED;
  // uid 0 always has a name; an unknown uid is shown as a number.
  PreparationDetail rootOwned;
  rootOwned.error = IDS_TARGET_OTHERUSER;
  rootOwned.path = Text("/home/u");
  rootOwned.otherUser = true;
  rootOwned.ownerUid = 0;
  PreparationDetail shared;
  shared.error = IDS_ERROR_DAMAGEDSOURCE;
  shared.path = Text("/media/kit/qrn5.pkz");
  shared.code = RESULT_BAD_DATA;
  shared.kitEntryFault =
      Text("entries share data: entry 0, a.txt, and entry 1, b.txt");
  // The same refusal without the entries' fault: the line must end after the code's text, with no
  // further colon.
  PreparationDetail damaged = shared;
  damaged.kitEntryFault = TextString();
  PreparationDetail unknownOwner = rootOwned;
  // Above 2147483647, so the expected text also shows that the uid is not printed as a signed
  // 32-bit number.
  unknownOwner.ownerUid = 4000000000u;

  const struct {
    const PreparationDetail* detail;
    const char* line;
  } cases[] = {
      {&missing, "/media/kit/qrn5.pkz: no such file or directory"},
      {&nowhere, "the directory to look for the kit in cannot be found"},
      {&space, "/tmp: needed 300000000 bytes, free 299999999 bytes"},
      {&file, "/home/u/t: not a directory"},
      {&readOnly, "/mnt/ro: read-only file system"},
      {&shared,
       "/media/kit/qrn5.pkz: damaged or unexpected data: entries share "
       "data: entry 0, a.txt, and entry 1, b.txt"},
      {&damaged, "/media/kit/qrn5.pkz: damaged or unexpected data"},
      {&rootOwned,
       "/home/u: belongs to root (uid 0), not to root; install as that "
       "user: sudo -u root -H /media/kit/setup -S"},
      {&unknownOwner,
       "/home/u: belongs to #4000000000 (uid 4000000000), not to root; "
       "install as that user: sudo -u #4000000000 -H /media/kit/setup -S"},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(c.line, PreparationDetailLine(*c.detail, command).CStr());
  }
}

TEST(RunReportTest, SummaryCountsDecisionsAndWritesOnlyWhenApplied) {
  DecisionRecorder recorder;
  // Before any decision the counts start at zero, even when the job is said to have been applied.
  EXPECT_STREQ("summary: written 0, kept 0, unchanged 0",
               SummaryLine(recorder.Summary(true)).CStr());
  recorder.OnEntryPlanned(Text("/t/a"), EntryDecision::kWrite);
  recorder.OnEntryPlanned(Text("/t/b"), EntryDecision::kKeepNewer);
  recorder.OnEntryPlanned(Text("/t/c"), EntryDecision::kUnchanged);
  recorder.OnEntryPlanned(Text("/t/d"), EntryDecision::kWrite);
  recorder.OnEntryPlanned(Text("/t/e"), EntryDecision::kUnchanged);
  EXPECT_STREQ("summary: written 2, kept 1, unchanged 2",
               SummaryLine(recorder.Summary(true)).CStr());
  // Rolled back: nothing of what was planned stays written.
  EXPECT_STREQ("summary: written 0, kept 1, unchanged 2",
               SummaryLine(recorder.Summary(false)).CStr());
}

// Paths come back exactly, whatever they share with the one before; without
// kept paths only the counts are.
TEST(RunReportTest, RecordedPathsComeBackInOrder) {
  // Longer than 0x7FFF (32767) units, so that lengths taking two units are tested too.
  const std::u16string longName(40000, u'x');
  // The order makes the cases: "/t/d/a" after "/t/d/ab.txt" shares 6 units and adds none, and the
  // empty path shares and adds none. The first long path shares 1 unit with "/u" and adds 40002;
  // the next shares 40003 and adds 1, so both the shared and the added length are seen in their
  // two-unit form.
  const std::vector<std::u16string> paths = {
      u"/t/d/a.txt", u"/t/d/ab.txt", u"/t/d/a", u"/t/e/a.txt", u"/t/d/a",
      u"", u"/u", u"/t/" + longName, u"/t/" + longName + u"y", u"/t/z"};
  for (bool keep : {true, false}) {
    DecisionRecorder recorder;
    recorder.KeepPaths(keep);
    for (size_t i = 0; i < paths.size(); ++i) {
      // Decisions alternate, so the ten paths give five of either kind, and one paired with the
      // wrong path's turn would show in the counts less easily than in the order of the paths.
      recorder.OnEntryPlanned(TextString(paths[i].c_str()),
                              i % 2 ? EntryDecision::kWrite
                                    : EntryDecision::kKeepNewer);
    }
    std::vector<std::u16string> heard;
    size_t writes = 0;
    recorder.ForEach([&](const TextString& path, EntryDecision decision) {
      // Copied, because the recorder reuses the path it passes for the next visit.
      heard.emplace_back(path.CStr(), path.Length());
      if (decision == EntryDecision::kWrite) ++writes;
    });
    // Without kept paths the visitor must not be called at all, while the counts below stay at
    // five.
    EXPECT_EQ(keep ? paths : std::vector<std::u16string>(), heard);
    EXPECT_EQ(keep ? 5u : 0u, writes);
    EXPECT_EQ(5u, recorder.Summary(true).written);
    EXPECT_EQ(5u, recorder.Summary(true).kept);
  }
}

}  // namespace
