/*
 * Judges entry names by splitting them at separators and applying the checks in a fixed order:
 * damage to the kit first, then Unicode, parent components, emptiness, a trailing separator and
 * encodability. The damage check first estimates the byte lengths from the unit counts and
 * converts the name only when the estimate could break a limit. Conversion works on the cleaned
 * relative path, so what is measured is what reaches the disk. The functions share no state of
 * their own, but the conversions depend on the process's locale.
 */
#include "base/entry_name.h"

#include <stdlib.h>
#include <string.h>

#include "base/multibyte_codec.h"
#include "base/path.h"

namespace {

// Maps only A to Z, whatever the locale, so the comparison with the lower-case prefixes gives the
// same answer everywhere.
char16_t LowerAscii(char16_t unit) {
  return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit + 32) : unit;
}

bool BeginsWithReserved(const char16_t* component, size_t size) {
  for (const char16_t* prefix : kReservedNamePrefixes) {
    size_t i = 0;
    while (prefix[i] != 0 && i < size &&
           LowerAscii(component[i]) == prefix[i]) {
      ++i;
    }
    // Reaching the prefix's terminating zero means that all of it matched. ".K7STP-old" is
    // reserved, while ".k7st" stops at i = 5 with the "p" still unmatched and is not.
    if (prefix[i] == 0) return true;
  }
  return false;
}

// Calls visit(component, size) for each component of the `length` units at
// `units`, empty ones too, until it returns true; returns whether one did.
template <typename Visit>
bool AnyComponent(const char16_t* units, size_t length, Visit&& visit) {
  // The bound is <= so that the empty component after a final separator is visited too: "a/" has
  // length 2 and gives "a" at 0, then an empty one at 2. An empty name gives one empty component.
  for (size_t start = 0; start <= length;) {
    size_t end = start;
    while (end < length && !IsPathSeparator(units[end])) ++end;
    if (visit(units + start, end - start)) return true;
    start = end + 1;
  }
  return false;
}

bool IsUnicode(const char16_t* units, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    if (units[i] == 0 || (units[i] >= 0xD800 && units[i] <= 0xDFFF)) {
      return false;
    }
  }
  return true;
}

// The lengths of `path`, components joined by slashes, as the kernel
// measures them.
EntryNameProblem CheckLengths(const NarrowString& path) {
  const char* bytes = path.CStr();
  const size_t size = strlen(bytes);
  // The whole path is measured first, so a path that breaks both limits is reported as too long a
  // path. 4095 bytes pass, 4096 do not, since the terminating zero needs room.
  if (size >= kEntryPathMaxBytes) return EntryNameProblem::kPathTooLong;
  for (size_t start = 0; start < size;) {
    const char* slash = strchr(bytes + start, '/');
    const size_t end = slash == nullptr ? size : slash - bytes;
    if (end - start > kEntryComponentMaxBytes) {
      return EntryNameProblem::kComponentTooLong;
    }
    start = end + 1;
  }
  return EntryNameProblem::kNone;
}

}  // namespace

EntryNameProblem CheckEntryName(const TextString& name,
                                TextString* relativePath) {
  // The problems that damage a kit are looked for first, so that a name
  // with another problem besides still damages its kit.
  const EntryNameProblem damage = CheckEntryNameDamage(name);
  if (damage != EntryNameProblem::kNone) return damage;
  const char16_t* units = name.CStr();
  const size_t length = name.Length();
  if (!IsUnicode(units, length)) return EntryNameProblem::kNotUnicode;
  // Only a component of exactly two dots is refused; "..." and "..a" pass. "a/../b" is refused as
  // well, because nothing here resolves parent components.
  if (AnyComponent(units, length, [](const char16_t* component, size_t size) {
        return size == 2 && component[0] == u'.' && component[1] == u'.';
      })) {
    return EntryNameProblem::kLeadsOutside;
  }
  const TextString relative = EntryRelativePath(name);
  if (relative.Empty()) return EntryNameProblem::kEmpty;
  // The original name must be looked at, since the relative path of "a/" is just "a". The index is
  // valid because an empty name has already returned kEmpty.
  if (IsPathSeparator(units[length - 1])) {
    return EntryNameProblem::kNamesDirectory;
  }
  // A character that the locale cannot carry does not survive the way there and back, so the
  // comparison finds it.
  if (FromNarrow(ToNarrow(relative)) != relative) {
    return EntryNameProblem::kNotEncodable;
  }
  if (relativePath != nullptr) *relativePath = relative;
  return EntryNameProblem::kNone;
}

EntryNameProblem CheckEntryNameDamage(const TextString& name) {
  return CheckEntryNameDamage(name.CStr(), name.Length());
}

EntryNameProblem CheckEntryNameDamage(const char16_t* units, size_t length) {
  // One pass: the reserved prefixes, and the most bytes the path can take
  // in the locale's encoding, by the most a unit can take there (a
  // character of the locale, or of UTF-8, which an ASCII locale writes).
  EnsureConversionLocale();
  // MB_CUR_MAX depends on the locale in force, so it is read after the call above. The minimum of
  // 3 covers UTF-8, where one unit that is no surrogate takes at most three bytes.
  const size_t perUnit = MB_CUR_MAX > 3 ? MB_CUR_MAX : 3;
  bool mayBeTooLong = false;
  size_t pathBytes = 0;
  for (size_t start = 0; start <= length;) {
    size_t end = start;
    while (end < length && !IsPathSeparator(units[end])) ++end;
    const size_t size = end - start;
    if (BeginsWithReserved(units + start, size)) {
      return EntryNameProblem::kReserved;
    }
    // Skips the components that EntryRelativePath leaves out, so that the estimate covers the same
    // path.
    if (size > 1 || (size == 1 && units[start] != u'.')) {
      // An estimate above the limit proves nothing yet. With 3 bytes a unit, 85 units give 255 and
      // need no conversion; 100 ASCII letters give 300, are converted below, and pass with their
      // real 100 bytes.
      if (size * perUnit > kEntryComponentMaxBytes) mayBeTooLong = true;
      pathBytes += size * perUnit + (pathBytes == 0 ? 0 : 1);
    }
    start = end + 1;
  }
  if (pathBytes >= kEntryPathMaxBytes) mayBeTooLong = true;
  // A name that is not Unicode is no damage to the kit; CheckEntryName reports it by its own check
  // afterwards. The same holds for the name that cannot be encoded below.
  if (!mayBeTooLong || !IsUnicode(units, length)) {
    return EntryNameProblem::kNone;
  }
  const TextString relative = EntryRelativePath(TextString(units, length));
  const NarrowString narrow = ToNarrow(relative);
  if (FromNarrow(narrow) != relative) return EntryNameProblem::kNone;
  return CheckLengths(narrow);
}

// Must list the same problems that CheckEntryNameDamage can return besides kNone.
bool EntryNameDamagesKit(EntryNameProblem problem) {
  return problem == EntryNameProblem::kReserved ||
         problem == EntryNameProblem::kComponentTooLong ||
         problem == EntryNameProblem::kPathTooLong;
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
      // The slash goes only between kept components, so a leading separator disappears and "/a"
      // becomes "a". A ".." would be kept as it stands, which is why CheckEntryName looks for it
      // beforehand.
      if (!relative.Empty()) relative.Append(u"/", 1);
      relative.Append(name.CStr() + start, size);
    }
    start = end + 1;
  }
  return relative;
}

// The texts are literals that the caller must not free. They spell out the prefixes and limits, so
// a change to those constants has to be repeated here.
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
    case EntryNameProblem::kReserved:
      return "entry name has a component beginning with .k7stp or .stp-, "
             "which the installer keeps for its own files";
    case EntryNameProblem::kComponentTooLong:
      return "entry name has a component longer than 255 bytes";
    case EntryNameProblem::kPathTooLong:
      return "entry path of 4096 bytes or more";
  }
  return "invalid entry name";
}
