#include "app/headless_run.h"

#include "base/result_codes.h"
#include "base/semaphore.h"
#include "i18n/message_catalog.h"
#include "install/install_file_system.h"
#include "install/install_worker.h"
#include "install/progress_channel.h"

namespace {

void WriteLine(std::FILE* messages, const TextString& text) {
  const NarrowString line = ToNarrow(text);
  std::fwrite(line.CStr(), 1, line.Length(), messages);
  std::fputc('\n', messages);
  std::fflush(messages);
}

// The channel's notifier: one post per wake-up, so the waiting thread reads
// the channel again after each and never misses the final status, which
// always wakes it.
void PostSemaphore(void* statuses) {
  static_cast<Semaphore*>(statuses)->Post();
}

}  // namespace

int RunWithoutDisplay(InstallationPlan* plan, PlanPreparation prepare,
                      std::FILE* messages) {
  if (const std::optional<CatalogKey> error = prepare(plan)) {
    WriteLine(messages, MessageCatalog::GetText(*error));
    return 1;
  }

  // Declared before the channel and the worker: the worker's last notify
  // must find it alive.
  Semaphore statuses(0);
  ProgressChannel channel;
  RealInstallFileSystem fileSystem;
  InstallWorker worker(&fileSystem);
  // The closing pause lets a progress bar be seen full; nobody watches one
  // here.
  worker.SetPauseMilliseconds(0);
  // Only the final status matters here; the others wake it rarely.
  channel.SetNotifier(PostSemaphore, &statuses,
                      ProgressChannel::kCoalescedInterval);
  channel.SubmitJob(&plan->kitArchive, plan->templateDir);
  // A thread that cannot start posts a failure itself, so the loop below
  // always reaches a final status.
  worker.Start(&channel);

  ResultCode code = RESULT_OK;
  TextString text;
  int percent = 0;
  for (;;) {
    channel.ReadStatus(&code, &text, &percent);
    if (ProgressChannel::IsFinal(code, percent)) break;
    statuses.Wait();
  }
  worker.Wait();

  if (code != RESULT_OK) {
    WriteLine(messages, text);
    return 1;
  }
  RecordTemplateDir(plan);
  WriteLine(messages, MessageCatalog::GetText(IDS_SUCCESS_FINISH) + u" " +
                          plan->templateDir);
  return 0;
}
