// Holding off the signals that ask a process to end (SIGTERM, SIGINT,
// SIGHUP) while work that must not stop half-way runs, then ending the
// process by the signal that came, as its default action would have.
#ifndef BASE_TERMINATION_SIGNALS_H_
#define BASE_TERMINATION_SIGNALS_H_

// While at least one catcher lives, the three signals only note their number
// (the first one wins) instead of ending the process; system calls that they
// interrupt are restarted. Creating the first catcher forgets what an earlier
// one noted; destroying the last puts the previous actions back. Catchers may
// be created and destroyed on any thread.
class TerminationSignalCatcher {
 public:
  TerminationSignalCatcher();
  ~TerminationSignalCatcher();
  TerminationSignalCatcher(const TerminationSignalCatcher&) = delete;
  TerminationSignalCatcher& operator=(const TerminationSignalCatcher&) = delete;

  // The first signal noted since the first live catcher was made, or 0.
  // Async-signal-safe and lock-free.
  static int Caught();

  // When a signal was noted: puts the default action back for it and raises
  // it on the calling thread, which ends the whole process; does not return
  // then. Otherwise returns at once.
  static void EndProcessIfCaught();

  // Keeps the signals being noted after the last catcher is destroyed, for
  // a caller that must finish something before a noted signal may end the
  // process (recording a committed installation). Call while a catcher
  // lives; a second hold before ReleaseHold does nothing.
  static void HoldForCaller();
  // Ends the hold: the previous actions come back unless a catcher lives,
  // then EndProcessIfCaught. Returns at once without a hold.
  static void ReleaseHold();
};

#endif  // BASE_TERMINATION_SIGNALS_H_
