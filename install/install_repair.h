// Finishing installations that a crash, a kill or a power cut abandoned,
// before (and without) the kit: any run of the program starts with it.
#ifndef INSTALL_INSTALL_REPAIR_H_
#define INSTALL_INSTALL_REPAIR_H_

#include <vector>

#include "base/text_string.h"
#include "install/install_transaction.h"

class InstallFileSystem;

// For each of `templateDirs` (full paths; a missing one, or one given twice,
// is skipped) that holds a backup directory: takes the directory's lock
// without waiting (a directory another installation holds is left to it),
// rolls back or cleans up every abandoned transaction there
// (InstallTransaction::RecoverAbandoned), and releases the lock. Returns
// every failure met, each with its path: a transaction that could not be
// undone (its journal stays for the next run) or a backup directory that
// could not be deleted. The file system is not owned.
std::vector<Failure> RepairAbandonedInstallations(
    InstallFileSystem* fileSystem, const std::vector<TextString>& templateDirs);

// Writes one line per failure to the standard error: the path, the reason
// and, for a refusal, what the user can do about it.
void ReportInstallLeftovers(const std::vector<Failure>& failures);

#endif  // INSTALL_INSTALL_REPAIR_H_
