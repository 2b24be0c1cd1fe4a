// The window module's entry point; see app/window_module.h. Built into the
// shared library that the program embeds, never into the program itself.
#include "app/window_module.h"

#include <gtk/gtk.h>

#include <cstdlib>
#include <vector>

#include "base/run_log.h"
#include "i18n/message_catalog.h"
#include "ui/installer_dlg.h"

namespace {

// Whether the toolkit can open its display (it is initialised then). The
// toolkit takes its own options out of the vector it is given; the
// controller's initialisation later sees them all again.
bool CanOpenDisplay(int argc, char** argv) {
  int count = argc;
  std::vector<char*> arguments(argv, argv + argc);
  arguments.push_back(nullptr);
  char** vector = arguments.data();
  return gtk_init_check(&count, &vector);
}

// Appends "held" to the notice file: the worker has begun to wait at the
// cancel question's gate.
void NoteHeld(void* notice) {
  static_cast<RunLog*>(notice)->Write(NarrowString("held"));
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int SetupWindowRun(
    const WindowRunRequest* request) {
  if (request->size != sizeof(WindowRunRequest)) return kWindowBadRequest;
  // The installation runs on a worker thread, which never calls GTK.
  // GDK's thread lock is deliberately not enabled (no gdk_threads_init):
  // with it, every dialog run leaves the lock held by this thread, and the
  // toolkit's own idle handlers then wait for it forever.
  g_thread_init(nullptr);
  // This module's catalog is its own copy: it learns the program's choice.
  MessageCatalog::SetLanguage(request->languageId);
  if (!CanOpenDisplay(request->argc, request->argv)) return kWindowNoDisplay;

  // With SETUP_HOLD_NOTICE_FD naming a descriptor the process was started
  // with, each time the installation stops at the gate while the cancel
  // question is open a line says so there: the end-to-end tests wait for it
  // instead of guessing how long the job takes. Only a descriptor given is
  // written, never a file by name. Declared first, it outlasts the worker.
  RunLog holdNotice;
  const char* noticeDescriptor = std::getenv("SETUP_HOLD_NOTICE_FD");
  if (noticeDescriptor != nullptr && *noticeDescriptor != '\0') {
    holdNotice.UseDescriptor(noticeDescriptor);
  }
  CInstallerDlg controller;
  if (holdNotice.IsOpen()) {
    controller.channel.SetGateWatcher(NoteHeld, &holdNotice);
  }
  controller.Init(request->argc, request->argv, request->silent != 0,
                  ToNarrow(MessageCatalog::GetText(IDR_MAINFRAME)),
                  FromNarrow(NarrowString(request->languageCode)),
                  request->useCurrentDir != 0);
  controller.plan.requestedDir = FromNarrow(NarrowString(request->requestedDir));
  controller.plan.jobOptions.observer = request->observer;
  controller.Run(request->prepare);
  // The decisions the observer gathered are read once the worker is over.
  controller.worker.Wait();

  WindowOutcome outcome = {};
  TextString text;
  int percent = 0;
  controller.channel.ReadStatus(&outcome.code, &text, &percent);
  // Only a submitted job posts a final status; the first status, posted
  // before the preparation, is not one. A failure that the user went back
  // from and did not try again ends as a wizard closed before installing.
  const bool leftAfterFailure =
      controller.outcome == WizardOutcome::kCancelled &&
      outcome.code != RESULT_CANCELLED;
  outcome.jobRan =
      ProgressChannel::IsFinal(outcome.code, percent) && !leftAfterFailure;
  outcome.text = &text;
  return request->finish(&controller.plan, &outcome, request->finishContext);
}
