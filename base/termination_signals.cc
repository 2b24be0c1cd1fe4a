/*
 * Counts catchers and an optional hold together in liveCatchers, and swaps the signal actions when
 * that count leaves or returns to zero, under catchersLock. The handler takes no lock; it leaves
 * one atomic number for ordinary code to read. ReleaseHold gives up the hold's count and then acts
 * on that number.
 */
#include "base/termination_signals.h"

#include <signal.h>
#include <string.h>

#include <atomic>
#include <mutex>

namespace {

const int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr int kSignalCount = sizeof(kSignals) / sizeof(kSignals[0]);

std::atomic<int> caughtSignal{0};
static_assert(std::atomic<int>::is_always_lock_free,
              "the handler may only touch lock-free atomics");

std::mutex catchersLock;
int liveCatchers = 0;
// A hold counts as one more live catcher.
bool held = false;
struct sigaction previousActions[kSignalCount];

void Note(int signalNumber) {
  int none = 0;
  caughtSignal.compare_exchange_strong(none, signalNumber);
}

}  // namespace

TerminationSignalCatcher::TerminationSignalCatcher() {
  std::lock_guard<std::mutex> hold(catchersLock);
  if (liveCatchers++ > 0) return;
  // Cleared before the handlers go in; clearing afterwards could erase a signal that arrived in
  // between.
  caughtSignal.store(0);
  struct sigaction action;
  memset(&action, 0, sizeof(action));
  action.sa_handler = Note;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (int i = 0; i < kSignalCount; ++i) {
    sigaction(kSignals[i], &action, &previousActions[i]);
  }
}

TerminationSignalCatcher::~TerminationSignalCatcher() {
  std::lock_guard<std::mutex> hold(catchersLock);
  if (--liveCatchers > 0) return;
  for (int i = 0; i < kSignalCount; ++i) {
    sigaction(kSignals[i], &previousActions[i], nullptr);
  }
}

void TerminationSignalCatcher::HoldForCaller() {
  std::lock_guard<std::mutex> hold(catchersLock);
  // With no live catcher the handler is not installed, and counting a hold would make the next
  // constructor skip installing it.
  if (held || liveCatchers == 0) return;
  held = true;
  ++liveCatchers;
}

void TerminationSignalCatcher::ReleaseHold() {
  {
    std::lock_guard<std::mutex> hold(catchersLock);
    if (!held) return;
    held = false;
    if (--liveCatchers == 0) {
      for (int i = 0; i < kSignalCount; ++i) {
        sigaction(kSignals[i], &previousActions[i], nullptr);
      }
    }
  }
  EndProcessIfCaught();
}

int TerminationSignalCatcher::Caught() { return caughtSignal.load(); }

void TerminationSignalCatcher::EndProcessIfCaught() {
  int signalNumber = caughtSignal.load();
  if (signalNumber == 0) return;
  signal(signalNumber, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signalNumber);
  // If this thread had the signal blocked, raise() would return with it still pending.
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  raise(signalNumber);
}
