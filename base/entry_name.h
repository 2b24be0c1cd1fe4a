// The one rule for the names of kit entries, shared by the installer and the
// kit tool: which names may be written below a template directory, and the
// relative path on disk that a name stands for.
#ifndef BASE_ENTRY_NAME_H_
#define BASE_ENTRY_NAME_H_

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
};

// Checks `name` (components separated by backslashes or slashes). On kNone
// writes to *relativePath (may be null) the path the entry is written to,
// relative to the template directory: the components joined by slashes,
// with empty and "." components left out, so names that alias one target
// ("a\\b", "a\\\\b", ".\\a\\b") give the same path. Otherwise leaves
// *relativePath alone. The installer refuses every problem with
// RESULT_BAD_DATA.
EntryNameProblem CheckEntryName(const TextString& name,
                                TextString* relativePath);

// The relative path of a name that CheckEntryName accepted, as it wrote it,
// without checking the name again (no conversion to the locale's encoding).
TextString EntryRelativePath(const TextString& name);

// A short English description of `problem`, for the kit tool's messages.
const char* EntryNameProblemText(EntryNameProblem problem);

#endif  // BASE_ENTRY_NAME_H_
