// The process's exit statuses: what a script or a deployment tool learns of
// a run. The README and the usage text list the same table.
#ifndef APP_EXIT_STATUS_H_
#define APP_EXIT_STATUS_H_

enum ExitStatus : int {
  // Installed, or nothing to do.
  kExitSuccess = 0,
  // The installation failed and was rolled back.
  kExitInstallFailed = 1,
  // An unknown long option, or an option value that cannot be used.
  kExitUsage = 2,
  kExitKitNotFound = 3,
  kExitKitDamaged = 4,
  // Not enough space in the temporary location or the template directory.
  kExitNoSpace = 5,
  kExitCancelled = 6,
  // The template directory cannot be used: not a directory, not writable,
  // or another user's while running as root.
  kExitTargetUnusable = 7,
  // A window is needed but cannot be shown: no display without a silent
  // run, or the toolkit is missing.
  kExitNoWindow = 8,
  // The templates are installed, but the template directory could not be
  // recorded in the launcher configuration.
  kExitNotRecorded = 9,
  // Another installation held the template directory for longer than
  // --wait allowed; nothing was changed.
  kExitWaitTimedOut = 10,
};

// A run ended by signal N exits with 128 + N, as shells report it.
constexpr int ExitStatusForSignal(int signalNumber) {
  return 128 + signalNumber;
}

#endif  // APP_EXIT_STATUS_H_
