/*
 * Takes one run from the command line to an exit status. Help and version are answered first; then
 * the target directory and the log are settled, the catalog language is set, and a window is tried
 * where one is wanted. That attempt gives either a final status or nothing, and nothing sends the
 * run on without a window. The plan, the log and the reporting live on the stack of Run and are
 * lent to both ways of running, so they must not be kept beyond it.
 */
#include "app/installer_app.h"

#include <cstdio>
#include <cstdlib>

#include "app/command_line.h"
#include "app/exit_status.h"
#include "app/headless_run.h"
#include "app/installation_preparation.h"
#include "app/missing_toolkit.h"
#include "app/run_report.h"
#include "app/window_loader.h"
#include "base/process_environment.h"
#include "base/result_text.h"
#include "base/target_dir.h"
#include "config/template_locations.h"
#include "i18n/message_catalog.h"

namespace {

// The command that runs this installation again, silently, for the message
// that tells root to run it as the directory's owner.
NarrowString ProgramCommand(const char* program, const StartOptions& options,
                            const TextString& requestedDir) {
  // With useCurrentDir set and /opt/kit as the directory, the result is the program's name
  // followed by "usecwd -S -D/opt/kit"; the directory follows -D with no space between.
  NarrowString command = NarrowString(program) +
                         NarrowString(options.useCurrentDir ? " usecwd -S"
                                                            : " -S");
  if (!requestedDir.Empty()) {
    command = command + NarrowString(" -D") + ToNarrow(requestedDir);
  }
  return command;
}

// What the window module's run reports through: the program's side of it.
struct WindowReport {
  // Filled while the window runs, as the request's observer, and read by FinishWindowRun.
  DecisionRecorder decisions;
  // Borrowed from RunWindow's caller, which keeps it alive for the whole run.
  const HeadlessReporting* reporting;
  bool silent;
};

// Called back through WindowRunRequest::finish. `context` must be the WindowReport that RunWindow
// stored in finishContext, because the cast below cannot check it. The outcome is copied into a
// JobResult, and the status from ReportRun goes back to the module.
int FinishWindowRun(const InstallationPlan* plan, const WindowOutcome* outcome,
                    void* context) {
  const WindowReport* report = static_cast<const WindowReport*>(context);
  JobResult job;
  job.ran = outcome->jobRan != 0;
  job.code = outcome->code;
  // The text is optional; without one, job.text keeps its default value.
  if (outcome->text != nullptr) job.text = *outcome->text;
  return ReportRun(*plan, job, report->decisions, *report->reporting,
                   report->silent);
}

}  // namespace

// Keeps the pointer to the arguments, not a copy, so the array must outlive this object.
CInstallerApp::CInstallerApp(int argumentCount, char** arguments)
    : argc(argumentCount), argv(arguments) {}

int CInstallerApp::Run() {
  languageId = 0;
  const StartOptions options =
      ParseCommandLine(argc, argv, SetLocaleFromEnvironment);
  // Answers that need neither the toolkit nor the kit.
  if (options.showHelp) {
    std::fputs(UsageText(), stdout);
    return kExitSuccess;
  }
  if (options.showVersion) {
    std::printf("setup %s\n", SETUP_VERSION);
    return kExitSuccess;
  }
  InstallationPlan plan;
  RunLog log;
  // Any status other than 0 ends the run here; the reason has already been written to standard
  // error.
  if (const int status = ReadDeploymentOptions(options, &plan, &log)) {
    return status;
  }
  languageId = options.languageId;
  // Has to come before GetText, which answers in the catalog's current language.
  MessageCatalog::SetLanguage(languageId);
  title = MessageCatalog::GetText(IDR_MAINFRAME);
  // Set before the window module is loaded, because the toolkit's own texts are translated through
  // gettext, which reads LANGUAGE.
  SetEnvironmentVariable("LANGUAGE",
                         ToolkitLanguage(options.languageCode).CStr());

  HeadlessReporting reporting;
  reporting.log = &log;
  reporting.dryRun = options.dryRun;
  // Uses the directory as resolved by ReadDeploymentOptions, not as typed, so the command does not
  // depend on the directory it is later run from.
  reporting.program = ProgramCommand(argv[0], options, plan.requestedDir);
  // A dry run only lists, and a silent run without a display never loads
  // the window module.
  std::optional<int> windowStatus;
  // Without -S the window is tried even when no display is named, so that RunWindow can say why it
  // fails. With -S and no display it is skipped, as it is for every dry run.
  if (!options.dryRun && (!options.silent || DisplayNamed())) {
    windowStatus = RunWindow(options, plan.requestedDir, reporting);
  }
  // Tests whether there is a status, not its value: a window run that ended with 0 is finished too
  // and must not be followed by a second run.
  if (windowStatus) return *windowStatus;
  // The window path gets these settings through its request; the plan needs them from here on.
  plan.useCurrentDir = options.useCurrentDir;
  // Holds for a dry run as well, even one started without -S.
  plan.silent = true;
  plan.languageCode = options.languageCode;
  return RunWithoutDisplay(&plan, PrepareInstallation, reporting);
}

int CInstallerApp::ReadDeploymentOptions(const StartOptions& options,
                                         InstallationPlan* plan,
                                         RunLog* log) {
  // Holds the first problem found. Each later step runs while it is still empty, so one message is
  // printed and a refused command line does not go on to open the log.
  NarrowString problem = options.usageError;
  if (problem.Empty() && options.targetGiven) {
    NarrowString workingDir;
    GetWorkingDirectory(&workingDir);
    plan->requestedDir =
        ResolveTargetDir(options.targetDir, FromNarrow(workingDir), HomeDir());
    // An empty result means that the path could not be resolved. The message repeats the option as
    // typed: -Dfoo would give "-Dfoo: not a directory path".
    if (plan->requestedDir.Empty()) {
      problem = NarrowString("-D") + ToNarrow(options.targetDir) +
                NarrowString(": not a directory path");
    }
  }
  if (problem.Empty() && !options.logPath.Empty()) {
    const ResultCode opened = log->Open(options.logPath);
    if (opened != RESULT_OK) {
      problem = NarrowString("--log=") + options.logPath +
                NarrowString(": ") + NarrowString(ResultCodeText(opened));
    }
  }
  if (problem.Empty()) return kExitSuccess;
  std::fprintf(stderr, "setup: %s\nTry 'setup --help'.\n", problem.CStr());
  return kExitUsage;
}

std::optional<int> CInstallerApp::RunWindow(
    const StartOptions& options, const TextString& requestedDir,
    const HeadlessReporting& reporting) {
  // Named locals, because the request below holds bare pointers into these strings; temporaries
  // would be gone before the module reads them.
  const NarrowString languageCode = ToNarrow(options.languageCode);
  const NarrowString requested = ToNarrow(requestedDir);
  WindowReport report;
  report.decisions.KeepPaths(LogsDecisions(reporting));
  report.reporting = &reporting;
  report.silent = options.silent;
  // Zeroed first, so that a field not assigned below is null or 0 rather than indeterminate.
  WindowRunRequest request = {};
  request.size = sizeof(WindowRunRequest);
  request.argc = argc;
  request.argv = argv;
  request.languageId = languageId;
  request.languageCode = languageCode.CStr();
  request.silent = options.silent;
  request.useCurrentDir = options.useCurrentDir;
  request.prepare = PrepareInstallation;
  request.requestedDir = requested.CStr();
  // The observer is the recorder inside `report`, while finishContext is the whole `report`;
  // FinishWindowRun casts back to that type, so the two pointers are not interchangeable. Both
  // refer to this stack frame.
  request.observer = &report.decisions;
  request.finish = FinishWindowRun;
  request.finishContext = &report;
  const WindowModuleRun window = RunWindowModule(request);
  // A loaded module with a negative status means that no window came up; 0 and above is the run's
  // exit status.
  if (window.loaded && window.status >= 0) return window.status;
  // Leaves without a message, since Run carries on without a window.
  if (options.silent) return std::nullopt;
  if (window.loaded) {
    const char* display = std::getenv("DISPLAY");
    // With DISPLAY set to ":9" this reads "cannot open display: :9"; with it unset, nothing
    // follows the colon and space.
    const NarrowString reason =
        NarrowString("cannot open display: ") +
        NarrowString(display != nullptr ? display : "");
    // The Wayland case gets the longer catalog message and a message tool's box; any other display
    // failure gets the plain line on standard error.
    if (WaylandWithoutX11(display, std::getenv("WAYLAND_DISPLAY"),
                          std::getenv("XDG_SESSION_TYPE"))) {
      ReportNoX11(reason, stderr, RunMessageTool);
    } else {
      std::fprintf(stderr, "%s\n", reason.CStr());
    }
  } else {
    ReportMissingToolkit(window.loadError, stderr, RunMessageTool);
  }
  return kExitNoWindow;
}
