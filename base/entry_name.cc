#include "base/entry_name.h"

#include "base/path.h"

EntryNameProblem CheckEntryName(const TextString& name,
                                TextString* relativePath) {
  const size_t length = name.Length();
  for (size_t i = 0; i < length; ++i) {
    char16_t unit = name[i];
    if (unit == 0 || (unit >= 0xD800 && unit <= 0xDFFF)) {
      return EntryNameProblem::kNotUnicode;
    }
  }
  for (size_t start = 0; start <= length;) {
    size_t end = start;
    while (end < length && !IsPathSeparator(name[end])) ++end;
    if (end - start == 2 && name[start] == u'.' && name[start + 1] == u'.') {
      return EntryNameProblem::kLeadsOutside;
    }
    start = end + 1;
  }
  const TextString relative = EntryRelativePath(name);
  const bool lastEmpty = length == 0 || IsPathSeparator(name[length - 1]);
  if (relative.Empty()) return EntryNameProblem::kEmpty;
  if (lastEmpty) return EntryNameProblem::kNamesDirectory;
  if (FromNarrow(ToNarrow(relative)) != relative) {
    return EntryNameProblem::kNotEncodable;
  }
  if (relativePath != nullptr) *relativePath = relative;
  return EntryNameProblem::kNone;
}

TextString EntryRelativePath(const TextString& name) {
  const size_t length = name.Length();
  TextString relative;
  size_t start = 0;
  while (start <= length) {
    size_t end = start;
    while (end < length && !IsPathSeparator(name[end])) ++end;
    const size_t size = end - start;
    if (size > 0 && !(size == 1 && name[start] == u'.')) {
      if (!relative.Empty()) relative.Append(u"/", 1);
      relative.Append(name.CStr() + start, size);
    }
    start = end + 1;
  }
  return relative;
}

const char* EntryNameProblemText(EntryNameProblem problem) {
  switch (problem) {
    case EntryNameProblem::kNone:
      return "valid entry name";
    case EntryNameProblem::kEmpty:
      return "entry name names no file";
    case EntryNameProblem::kNamesDirectory:
      return "entry name ends with a separator";
    case EntryNameProblem::kLeadsOutside:
      return "entry name leads outside the template directory";
    case EntryNameProblem::kNotUnicode:
      return "entry name is not valid Unicode";
    case EntryNameProblem::kNotEncodable:
      return "entry name cannot be written in the current locale";
  }
  return "invalid entry name";
}
