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
// thread, without the toolkit, changing nothing outside the temporary
// location:
// 1. finds the kit (plan->kitPath, from plan->useCurrentDir);
// 2. reads the launcher configuration (altConfigExists, templateLocations,
//    locationsFromAltConfig) and chooses templateDir: plan->requestedDir
//    when given, else the first location that is an absolute path once
//    normalised and that CheckTargetDir accepts (or finds to be another
//    user's), else the default directory; then normalises it;
// 3. in a silent run, or with a requestedDir, refuses a templateDir that
//    CheckTargetDir finds unusable, and, running as root, a launcher
//    configuration directory that belongs to another user;
// 4. checks that the temporary location holds three times the kit's size;
// 5. unpacks the kit into plan->kitArchive; a kit refused for its entries'
//    names or data (one of the installer's own names, a name no file
//    system can hold, data shared by two entries) is damaged, and
//    failure.kitEntryFault says which entries and why.
// Returns nothing when the installation may start. Otherwise returns the
// catalog key of the error to show - IDS_ERROR_NOSOURCE;
// TargetProblemKey of the directory's problem; IDS_ERROR_NOSPACE, also when
// the unpacked kit does not fit into the temporary location; or
// IDS_ERROR_DAMAGEDSOURCE, also for a kit that is not a regular file - and
// fills plan->failure with what it concerned (the kit path, the directory
// level that refused and why, or the temporary location with the bytes
// needed and free, and the key in failure.error); no staging file is left
// then. Shows nothing itself.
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

#endif  // APP_INSTALLATION_PREPARATION_H_
