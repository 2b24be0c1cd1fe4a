// The one rule for the names of kit entries, shared by the installer and the
// kit tool: which names may be written below a template directory, and the
// relative path on disk that a name stands for.
#ifndef BASE_ENTRY_NAME_H_
#define BASE_ENTRY_NAME_H_

#include <limits.h>
#include <stddef.h>

#include "base/text_string.h"

enum class EntryNameProblem {
  kNone,
  // No component names a file: empty, or only separators and "." parts.
  kEmpty,
  // The last component is empty: the name ends with a separator and so
  // names a directory.
  kNamesDirectory,
  // A ".." component would lead outside the template directory.
  kLeadsOutside,
  // A unit that is not a Unicode character: a surrogate, which in a text
  // string always stands alone (also the escape units that stand for bytes
  // a file name could not decode), or a zero unit.
  kNotUnicode,
  // The locale's encoding cannot carry the name to the disk unchanged.
  kNotEncodable,
  // A component begins with a name the installer keeps for its own files
  // in the template directory (kReservedNamePrefixes), ignoring ASCII case
  // so that it cannot collide on a file system that ignores case either.
  kReserved,
  // A component takes more than kEntryComponentMaxBytes bytes in the
  // locale's encoding: no file system can hold it.
  kComponentTooLong,
  // The relative path takes kEntryPathMaxBytes bytes or more in the
  // locale's encoding: with its terminating zero it exceeds the path limit.
  kPathTooLong,
};

// The prefixes of the installer's own names: its backup directories and
// its temporaries.
inline constexpr const char16_t* kReservedNamePrefixes[] = {u".k7stp",
                                                            u".stp-"};
// The file systems' limit of one name, and the system's limit of a path
// including its terminating zero, in bytes.
inline constexpr size_t kEntryComponentMaxBytes = NAME_MAX;
inline constexpr size_t kEntryPathMaxBytes = PATH_MAX;

// Checks `name` (components separated by backslashes or slashes). On kNone
// writes to *relativePath (may be null) the path the entry is written to,
// relative to the template directory: the components joined by slashes,
// with empty and "." components left out, so names that alias one target
// ("a\\b", "a\\\\b", ".\\a\\b") give the same path. Otherwise leaves
// *relativePath alone. The installer refuses every problem with
// RESULT_BAD_DATA. The lengths are measured in the locale's encoding, the
// bytes that reach the disk.
EntryNameProblem CheckEntryName(const TextString& name,
                                TextString* relativePath);

// Whether `problem` makes the whole kit damaged, refused when it is
// unpacked: a name that would collide with the installer's own files or
// that no file system can hold. The other problems are refused by the
// installation, before it changes anything.
bool EntryNameDamagesKit(EntryNameProblem problem);

// CheckEntryName's problem with `name` when EntryNameDamagesKit refuses it,
// else kNone; a name too short to break a length limit in any character of
// the locale is not converted, so that the names of a kit at the entry
// limit are checked quickly.
EntryNameProblem CheckEntryNameDamage(const TextString& name);
// The same for the name of `length` units at `units`.
EntryNameProblem CheckEntryNameDamage(const char16_t* units, size_t length);

// The relative path of a name that CheckEntryName accepted, as it wrote it,
// without checking the name again (no conversion to the locale's encoding).
TextString EntryRelativePath(const TextString& name);

// A short English description of `problem`, for the kit tool's messages.
const char* EntryNameProblemText(EntryNameProblem problem);

#endif  // BASE_ENTRY_NAME_H_
