#ifndef APP_INSTALLATION_PREPARATION_H_
#define APP_INSTALLATION_PREPARATION_H_

#include <cstdint>
#include <optional>

#include "base/text_string.h"
#include "i18n/catalog_keys.h"
#include "install/installation_plan.h"

// The kit's file name, looked for beside the program or in the current
// directory.
constexpr char kKitFileName[] = "qrn5.pkz";

// Writes the free bytes of the temporary location to *bytes; returns 0, or
// non-zero when there is no output. QueryTempFreeSpace is the real one.
using FreeSpaceQuery = int (*)(uint64_t* bytes);

// Everything that comes before the installation can start, on the main
// thread, without the toolkit: finds the kit (plan->kitPath, from
// plan->useCurrentDir), reads the launcher configuration (altConfigExists,
// templateLocations, locationsFromAltConfig), chooses and normalises
// templateDir (the first location that is an absolute path once normalised
// and passes CanCreateFileIn, else the default directory), checks that the
// temporary location holds three times the kit's size and unpacks the kit
// into plan->kitArchive. Returns nothing when the installation may start;
// otherwise the catalog key of the error to show (IDS_ERROR_NOSOURCE;
// IDS_ERROR_NOSPACE, also when the unpacked kit does not fit into the
// temporary location; or IDS_ERROR_DAMAGEDSOURCE, also for a kit that is not
// a regular file), and no staging file is left then. Shows nothing itself.
std::optional<CatalogKey> PrepareInstallation(InstallationPlan* plan);

// PrepareInstallation with the free space of the temporary location taken
// from `queryFreeSpace`.
std::optional<CatalogKey> PrepareInstallationWith(
    InstallationPlan* plan, FreeSpaceQuery queryFreeSpace);

// The full kit path: the directory of the running program's real file (or
// the current directory when `useCurrentDir` is set), "/" and
// kKitFileName. Empty when that directory cannot be found out.
TextString LocateKit(bool useCurrentDir);

// Writes the size in bytes of the file at `path` to *size and returns 0;
// returns 1 when `size` is null or the file's status cannot be read.
int QueryFileSize(const TextString& path, uint64_t* size);

// Writes the free bytes of the temporary location's file system (free
// blocks, reserved ones included, times the fragment size) to *bytes and
// returns 0. When that file system cannot be queried *bytes is 0 and the
// result is still 0. Returns 87 (RESULT_BAD_PARAMETER) when `bytes` is
// null.
int QueryTempFreeSpace(uint64_t* bytes);

// Whether `location` can take the templates: an existing directory must
// accept a new file (a probe named "Ozr..." is created and removed again);
// a missing path, or one that is not a directory, passes, since the
// installation creates what is missing.
bool CanCreateFileIn(const TextString& location);

#endif  // APP_INSTALLATION_PREPARATION_H_
