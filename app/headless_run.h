#ifndef APP_HEADLESS_RUN_H_
#define APP_HEADLESS_RUN_H_

#include <cstdio>
#include <optional>

#include "app/run_report.h"
#include "base/result_codes.h"
#include "base/run_log.h"
#include "base/text_string.h"
#include "i18n/catalog_keys.h"
#include "install/installation_plan.h"

class InstallFileSystem;

// Readies a plan, or names the error that ends the run;
// PrepareInstallation (app/installation_preparation.h) is the real one.
using PlanPreparation = std::optional<CatalogKey> (*)(InstallationPlan* plan);

// Where a run without a window reports, and how it runs.
struct HeadlessReporting {
  // The texts that boxes would show, the detail and summary lines.
  std::FILE* messages = stderr;
  // A dry run's list of files.
  std::FILE* listing = stdout;
  // Receives a line per file and the outcome; null or closed: no log.
  RunLog* log = nullptr;
  // Decide every file, write and record nothing.
  bool dryRun = false;
  // How long the job waits for another installation's lock (--wait); -1:
  // as long as it takes.
  int waitSeconds = -1;
  // The silent run to repeat as another user, for the command that a
  // refusal to install into that user's directory proposes.
  NarrowString program = NarrowString("setup -S");
  // The file system the job reaches the disk through (not owned); null:
  // the real one.
  InstallFileSystem* fileSystem = nullptr;
};

// Whether the run writes a log, which names every file.
bool LogsDecisions(const HeadlessReporting& reporting);

// How the install job of a run ended, if it ran at all.
struct JobResult {
  bool ran = false;
  // The final status's code and text.
  ResultCode code = RESULT_OK;
  TextString text;
};

// Ends any run: works out its exit status - the preparation's
// (ExitStatusForPreparation) when plan.failure names an error, 6 when no
// job ran (the wizard was closed first), 10 when the job gave up waiting
// for another installation's lock (decisions.WaitGaveUp), 9 when it
// installed but plan.recordFailure says the launcher configuration was not
// written, else the job's (ExitStatusForJob) - and reports it:
// - with `writeMessages` (a silent or dry run), to reporting.messages: the
//   preparation's error text and its detail line (PreparationDetailLine),
//   or the job's failure text (or, for a wait given up, a line saying so),
//   or (an installation, not a dry run) the success text, a space and the
//   template directory, then for a directory not recorded
//   IDS_CONFIG_NOTRECORDED and NotRecordedLine; then the summary line in
//   every case (SummaryLine; a dry run counts what it would write);
// - a dry run lists every decision to reporting.listing, "write PATH",
//   "keep PATH" or "unchanged PATH" (DecisionWord);
// - to reporting.log, when open: a line per decision ("write PATH", or
//   "dry-run write PATH" in a dry run), the reason the wizard did not offer
//   to open the kit's description (plan.descriptionProblem) when it did
//   not, and a line with the outcome and the exit status.
// Every path is written as EscapeForLine makes it, so that each record is
// one line; so is the job's failure text, line by line.
// Returns the exit status. Main thread, after the worker has ended.
int ReportRun(const InstallationPlan& plan, const JobResult& job,
              const DecisionRecorder& decisions,
              const HeadlessReporting& reporting, bool writeMessages);

// A silent run where no display can be opened, or a dry run: the same
// preparation, the same install job on its worker thread and (not in a dry
// run) the same launcher configuration update after success as the
// wizard's silent run, with the texts that would appear in its boxes
// written to reporting.messages instead, in the catalog's current language
// (narrowed as for the boxes), as ReportRun describes; returns ReportRun's
// exit status. A failed installation leaves nothing (the job has rolled
// back); a dry run changes nothing at all. The kept originals of an
// upgrade are deleted by a detached process
// (InstallJob::SetDetachedCleanup) that may still run when this returns.
// `plan` carries the command line's choices (useCurrentDir, languageCode,
// requestedDir); it owns the unpacked kit until its kitArchive is
// released. When the job finds another installation holding the template
// directory, a line says so on reporting.messages at once (WaitingLine),
// and the wait ends after reporting.waitSeconds when that is not -1.
// Main thread; uses no toolkit, and returns only after the worker thread
// has ended.
int RunWithoutDisplay(InstallationPlan* plan, PlanPreparation prepare,
                      const HeadlessReporting& reporting);

#endif  // APP_HEADLESS_RUN_H_
