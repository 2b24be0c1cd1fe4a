/*
 * Carries out an installation or a dry run without a window and reports how it ended.
 * RunWithoutDisplay prepares the plan, lets RunJob wait for the worker thread's final status,
 * records the template directory after a real success and passes everything to ReportRun. A
 * DecisionRecorder is attached to the job as its observer before the start and read for the
 * listing, the summary and the log once the worker has ended. ReportRun works out the exit status,
 * while WriteOutcome and OutcomeWords choose their texts by similar chains of conditions, so a new
 * kind of outcome has to be added to all three.
 */
#include "app/headless_run.h"

#include <cstddef>
#include <string>

#include "app/exit_status.h"
#include "app/run_report.h"
#include "base/line_escape.h"
#include "base/path.h"
#include "base/result_codes.h"
#include "base/semaphore.h"
#include "i18n/message_catalog.h"
#include "install/install_file_system.h"
#include "install/install_worker.h"
#include "install/progress_channel.h"

namespace {

// The flush brings the line out at once, which matters for the notice that a run is waiting:
// nothing else may be written for a long time after it.
void WriteLine(std::FILE* stream, const NarrowString& line) {
  std::fwrite(line.CStr(), 1, line.Length(), stream);
  std::fputc('\n', stream);
  std::fflush(stream);
}

void WriteLine(std::FILE* stream, const TextString& text) {
  WriteLine(stream, ToNarrow(text));
}

// `text` line by line, each escaped: a name inside it cannot restyle the
// terminal.
NarrowString EscapedLines(const TextString& text) {
  NarrowString escaped;
  size_t start = 0;
  for (;;) {
    // The text is cut at its line feeds before escaping, because EscapeForLine makes one line of
    // what it gets. For "a\nb" the first round finds the feed at 1, escapes "a" and moves start to
    // 2; the second finds none and takes the rest, "b".
    ptrdiff_t feed = text.Find(u"\n", start, 1);
    const size_t end = feed < 0 ? text.Length() : static_cast<size_t>(feed);
    escaped = escaped +
              EscapeForLine(TextString(text.CStr() + start, end - start));
    // The last piece gets no line feed, as WriteLine adds the closing one. An empty text gives one
    // empty line.
    if (feed < 0) return escaped;
    escaped = escaped + NarrowString("\n");
    start = end + 1;
  }
}

// The channel's notifier: one post per wake-up, so the waiting thread reads
// the channel again after each and never misses the final status, which
// always wakes it.
void PostSemaphore(void* statuses) {
  static_cast<Semaphore*>(statuses)->Post();
}

// Runs the job of `plan` (with its jobOptions) on a worker thread until its
// final status, through `fileSystem` (null: the real one).
JobResult RunJob(InstallationPlan* plan, InstallFileSystem* fileSystem) {
  // Declared before the channel and the worker: the worker's last notify
  // must find it alive.
  Semaphore statuses(0);
  // Locals are destroyed in reverse order: the worker first, then the file system and the channel
  // that it was given, and the semaphore last.
  ProgressChannel channel;
  RealInstallFileSystem realFileSystem;
  InstallWorker worker(fileSystem != nullptr ? fileSystem : &realFileSystem);
  // The closing pause lets a progress bar be seen full; nobody watches one
  // here.
  worker.SetPauseMilliseconds(0);
  // Only the final status matters here; the others wake it rarely.
  channel.SetNotifier(PostSemaphore, &statuses,
                      ProgressChannel::kCoalescedInterval);
  // The job is handed over before the worker starts. It gets the address of the plan's archive, so
  // the plan has to stay alive until the worker has ended, and jobOptions have to be complete by
  // now.
  channel.SubmitJob(&plan->kitArchive, plan->templateDir, plan->jobOptions);
  // A thread that cannot start posts a failure itself, so the loop below
  // always reaches a final status.
  worker.Start(&channel);

  JobResult job;
  // Set even if the thread cannot start, so that this is reported as a failed job and not as a run
  // cancelled beforehand.
  job.ran = true;
  int percent = 0;
  for (;;) {
    // Reading comes before waiting, so a final status that is already there ends the loop at once.
    // A post that arrives between the two calls stays counted in the semaphore, and Wait then
    // returns immediately.
    channel.ReadStatus(&job.code, &job.text, &percent);
    if (ProgressChannel::IsFinal(job.code, percent)) break;
    statuses.Wait();
  }
  // The final status can be seen while the worker is still finishing its last notification, so the
  // thread has to end before the semaphore goes away and before the caller reads the decisions.
  worker.Wait();
  return job;
}

// The outcome in the log's words.
NarrowString OutcomeWords(const InstallationPlan& plan, const JobResult& job,
                          const DecisionRecorder& decisions,
                          const HeadlessReporting& reporting) {
  if (plan.failure.error) {
    return NarrowString("not started: ") +
           PreparationDetailLine(plan.failure, reporting.program);
  }
  // Has to be tested before the code: a JobResult that never ran holds RESULT_OK and would
  // otherwise be logged as installed.
  if (!job.ran) return NarrowString("cancelled before installing");
  // A wait given up also ends with RESULT_CANCELLED, so it has to be told apart before the general
  // cancellation below.
  if (job.code == RESULT_CANCELLED && decisions.WaitGaveUp()) {
    return NarrowString("gave up waiting for another installation into ") +
           EscapeForLine(plan.templateDir) + NarrowString(", nothing changed");
  }
  if (job.code == RESULT_CANCELLED) {
    return NarrowString("cancelled, rolled back");
  }
  if (job.code != RESULT_OK) {
    // Works on a copy, because the log needs one line while the message output keeps the line
    // breaks: "a\nb" becomes "a; b" here.
    TextString reason = job.text;
    reason.ReplaceAll(TextString(u"\n"), TextString(u"; "));
    return NarrowString("failed, rolled back: ") + EscapeForLine(reason);
  }
  if (reporting.dryRun) return NarrowString("dry run, nothing changed");
  NarrowString words =
      NarrowString("installed into ") + EscapeForLine(plan.templateDir);
  if (plan.recordFailure) {
    words = words + NarrowString(", not recorded: ") +
            NotRecordedLine(*plan.recordFailure, plan.templateDir);
  }
  return words;
}

void LogRun(const InstallationPlan& plan, const JobResult& job,
            const DecisionRecorder& decisions,
            const HeadlessReporting& reporting, const InstallSummary& summary,
            int status) {
  RunLog* log = reporting.log;
  if (log == nullptr || !log->IsOpen()) return;
  const NarrowString prefix(reporting.dryRun ? "dry-run " : "");
  // Relies on KeepPaths having been switched on before the job; RunWithoutDisplay does so for a
  // dry run and for an open log, the two cases in which it needs the paths.
  decisions.ForEach([&](const TextString& path, EntryDecision decision) {
    log->Write(prefix + NarrowString(DecisionWord(decision)) +
               NarrowString(" ") + EscapeForLine(path));
  });
  if (!plan.descriptionProblem.Empty()) {
    log->Write(NarrowString("description not offered: ") +
               plan.descriptionProblem);
  }
  // Joins three parts with semicolons, for example "outcome: dry run, nothing changed; summary:
  // written 2, kept 0, unchanged 1; exit status 0".
  log->Write(NarrowString("outcome: ") +
             OutcomeWords(plan, job, decisions, reporting) +
             NarrowString("; ") +
             SummaryLine(summary, status == kExitNotRecorded) +
             NarrowString("; exit status ") +
             NarrowString(std::to_string(status).c_str()));
}

// What a silent or dry run says on its way out, before the summary.
void WriteOutcome(const InstallationPlan& plan, const JobResult& job,
                  const DecisionRecorder& decisions,
                  const HeadlessReporting& reporting) {
  // Two endings match no branch and add no text before the summary: a successful dry run, and a
  // run without a job or a preparation error.
  std::FILE* messages = reporting.messages;
  if (const std::optional<CatalogKey>& error = plan.failure.error) {
    WriteLine(messages, MessageCatalog::GetText(*error));
    WriteLine(messages,
              PreparationDetailLine(plan.failure, reporting.program));
  } else if (job.ran && job.code == RESULT_CANCELLED &&
             decisions.WaitGaveUp()) {
    WriteLine(messages,
              NarrowString("setup: gave up after waiting ") +
                  NarrowString(std::to_string(reporting.waitSeconds).c_str()) +
                  NarrowString(" s for another installation into ") +
                  EscapeForLine(plan.templateDir) +
                  NarrowString("; nothing was changed"));
  } else if (job.ran && job.code != RESULT_OK) {
    WriteLine(messages, EscapedLines(job.text));
  } else if (job.ran && !reporting.dryRun) {
    // Only the directory is escaped; the catalog's text goes out as it is.
    WriteLine(messages,
              ToNarrow(MessageCatalog::GetText(IDS_SUCCESS_FINISH)) +
                  NarrowString(" ") + EscapeForLine(plan.templateDir));
    if (plan.recordFailure) {
      WriteLine(messages, MessageCatalog::GetText(IDS_CONFIG_NOTRECORDED));
      WriteLine(messages,
                NotRecordedLine(*plan.recordFailure, plan.templateDir));
    }
  }
}

}  // namespace

bool LogsDecisions(const HeadlessReporting& reporting) {
  return reporting.log != nullptr && reporting.log->IsOpen();
}

int ReportRun(const InstallationPlan& plan, const JobResult& job,
              const DecisionRecorder& decisions,
              const HeadlessReporting& reporting, bool writeMessages) {
  int status = kExitSuccess;
  if (plan.failure.error) {
    status = ExitStatusForPreparation(*plan.failure.error);
  } else if (!job.ran) {
    status = kExitCancelled;
  } else if (job.code == RESULT_CANCELLED && decisions.WaitGaveUp()) {
    status = kExitWaitTimedOut;
  } else {
    status = ExitStatusForJob(job.code);
    // Only a success can turn into "not recorded"; a failed job keeps its own status.
    if (status == kExitSuccess && !reporting.dryRun && plan.recordFailure) {
      status = kExitNotRecorded;
    }
  }
  // Both conditions are needed, since a job that never ran still carries RESULT_OK.
  const InstallSummary summary =
      decisions.Summary(job.ran && job.code == RESULT_OK);
  // A dry run that failed lists nothing, because its decisions may be incomplete; an open log
  // still receives those that were recorded.
  if (reporting.dryRun && status == kExitSuccess) {
    decisions.ForEach([&](const TextString& path, EntryDecision decision) {
      WriteLine(reporting.listing, NarrowString(DecisionWord(decision)) +
                                       NarrowString(" ") +
                                       EscapeForLine(path));
    });
  }
  // Governs the message stream alone: the listing above and the log below do not depend on it.
  if (writeMessages) {
    WriteOutcome(plan, job, decisions, reporting);
    WriteLine(reporting.messages,
              SummaryLine(summary, status == kExitNotRecorded));
  }
  LogRun(plan, job, decisions, reporting, summary, status);
  return status;
}

int RunWithoutDisplay(InstallationPlan* plan, PlanPreparation prepare,
                      const HeadlessReporting& reporting) {
  // Lives on this stack frame while the plan keeps a pointer to it, which is why the observer is
  // cleared before returning.
  DecisionRecorder decisions;
  decisions.KeepPaths(reporting.dryRun || LogsDecisions(reporting));
  JobResult job;
  // A dry run's preparation repairs nothing either.
  plan->jobOptions.dryRun = reporting.dryRun;
  plan->jobOptions.observer = &decisions;
  std::FILE* messages = reporting.messages;
  RunLog* log = reporting.log;
  decisions.WatchLockWait(
      [messages, log](const TextString& dir, int holder) {
        // The prefix "setup: " goes to the message stream only; the log gets the bare line.
        const NarrowString line = WaitingLine(dir, holder);
        WriteLine(messages, NarrowString("setup: ") + line);
        if (log != nullptr) log->Write(line);
      },
      reporting.waitSeconds);
  // The plan's failure is what ReportRun reads, whatever `prepare` filled.
  plan->failure.error = prepare(plan);
  // After a failed preparation job.ran stays false. ReportRun looks at plan.failure first, so this
  // does not count as a cancelled run.
  if (!plan->failure.error) {
    job = RunJob(plan, reporting.fileSystem);
    // Has to precede ReportRun, which reads plan->recordFailure to choose between success and "not
    // recorded".
    if (job.code == RESULT_OK && !reporting.dryRun) RecordTemplateDir(plan);
  }
  const int status = ReportRun(*plan, job, decisions, reporting, true);
  plan->jobOptions.observer = nullptr;
  return status;
}
