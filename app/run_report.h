// What a run tells the script or the administrator that started it: the
// exit status, the detail line after an error's text, the summary line, the
// per-file listing of a dry run and the lines of the log file. These texts
// are fixed English whatever the interface language, so that scripts can
// read them.
#ifndef APP_RUN_REPORT_H_
#define APP_RUN_REPORT_H_

#include <functional>
#include <string>
#include <vector>

#include "base/result_codes.h"
#include "base/text_string.h"
#include "i18n/catalog_keys.h"
#include "install/install_observer.h"
#include "install/installation_plan.h"

// The exit status of a run whose preparation ended with `error`: kit not
// found 3, kit damaged 4, too little space (temporary location or template
// directory) 5, any other template directory problem 7.
int ExitStatusForPreparation(const CatalogKey& error);

// The exit status of a run whose job ended with `code`: 0 for RESULT_OK,
// 6 cancelled, 5 too little space in the template directory, 1 for every
// other failure (the job has rolled back).
int ExitStatusForJob(ResultCode code);

// The line that follows a failed preparation's text: the path concerned
// and the system's reason ("/media/kit/qrn5.pkz: no such file or
// directory"), for space also the bytes ("/tmp: needed 300 bytes, free 200
// bytes"), for another user's directory its owner and the command that
// installs as that user ("sudo -u USER -H " and `command`, the installer's
// silent run as it should be repeated), for a kit refused for its entries
// which ones and why ("/media/kit/qrn5.pkz: damaged or unexpected data:
// entries share data: entry 0, a.txt, and entry 1, b.txt"). Without a line
// feed.
NarrowString PreparationDetailLine(const PreparationDetail& detail,
                                   const NarrowString& command);

// "summary: written N, kept K, unchanged U".
NarrowString SummaryLine(const InstallSummary& summary);

// Gathers the job's decisions, in the kit's order. The worker thread adds;
// the owner reads only after the worker has ended.
class DecisionRecorder : public InstallObserver {
 public:
  void OnEntryPlanned(const TextString& path, EntryDecision decision) override;

  // Whether the paths are kept for ForEach (a log or a dry run's listing
  // needs them); without, only the counts are, so a kit of a million
  // entries costs nothing here. On by default; set before the job runs.
  void KeepPaths(bool keep) { keepPaths = keep; }
  // Calls `visit` with each decision heard while paths were kept, and its
  // path, in the order heard.
  void ForEach(const std::function<void(const TextString& path,
                                        EntryDecision decision)>& visit) const;
  // The decisions counted; `written` stays 0 unless `applied` (the job
  // committed, or a dry run reports what it would write).
  InstallSummary Summary(bool applied) const;

 private:
  bool keepPaths = true;
  InstallSummary counts;
  std::vector<EntryDecision> decisions;
  // Each path as the number of leading units it shares with the one before
  // and the number of units that follow, each in one unit (two above
  // 0x7FFF), then those units: the job reports a directory's entries
  // together, so a path takes a few units.
  std::u16string paths;
  TextString last;
};

// A decision as a dry run's listing and the log name it: "write", "keep"
// (the installed copy is newer) or "unchanged".
const char* DecisionWord(EntryDecision decision);

#endif  // APP_RUN_REPORT_H_
