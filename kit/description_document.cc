/*
 * Turns the description a kit names into an absolute path to open, or into a refusal with its
 * reason. The checks go from the name to the disk: the name is normalised, looked up among the
 * entries and matched against the allowed endings, and only then is the installed file examined.
 * The first failing check returns, so a result carries one reason at most. The entry index found
 * on the way is needed again at the end, to compare times.
 */
#include "kit/description_document.h"

#include <string>

#include "base/contained_file.h"
#include "base/entry_name.h"
#include "base/file_io.h"
#include "base/line_escape.h"
#include "base/path.h"
#include "base/result_text.h"

namespace {

constexpr const char16_t* kDocumentTypes[] = {
    u".htm", u".html", u".xhtml", u".txt", u".text", u".md",
    u".pdf", u".rtf",  u".odt",   u".doc", u".docx", u".epub",
};

// The length test comes first because the subtraction is unsigned: for "a" and ".html" it would
// wrap and point far outside the text.
bool EndsWithNoCase(const TextString& text, const TextString& ending) {
  if (text.Length() < ending.Length()) return false;
  const TextString tail(text.CStr() + text.Length() - ending.Length(),
                        ending.Length());
  return CompareNoCase(tail, ending) == 0;
}

bool IsDocumentName(const TextString& name) {
  for (const char16_t* type : kDocumentTypes) {
    if (EndsWithNoCase(name, TextString(type))) return true;
  }
  return false;
}

DescriptionDocument Refused(const TextString& description, const char* why) {
  DescriptionDocument document;
  document.problem = NarrowString("description ") +
                     EscapeForLine(description) + NarrowString(": ") +
                     NarrowString(why);
  return document;
}

}  // namespace

DescriptionDocument FindDescriptionDocument(const KitArchive& kit,
                                            const TextString& language,
                                            const TextString& templateDir) {
  const TextString description = kit.GetDescription(language);
  if (description.Empty()) {
    DescriptionDocument none;
    none.problem = NarrowString("the kit names no description");
    return none;
  }
  TextString relative;
  // The empty description has returned above, so reading its first character is valid here. From
  // here on the checks use `relative`, while refusals quote the description as the kit gives it.
  if (IsPathSeparator(description[0]) ||
      CheckEntryName(description, &relative) != EntryNameProblem::kNone) {
    return Refused(description, "not a file inside the template directory");
  }
  const KitEntryTable& entries = kit.Entries();
  size_t index = 0;
  // Entry names go through EntryRelativePath so that both sides have the same form, as with
  // "docs\readme.htm". The first match wins, and its time is the one compared below.
  while (index < kit.EntryCount() &&
         !(EntryRelativePath(entries.Name(index)) == relative)) {
    ++index;
  }
  if (index == kit.EntryCount()) {
    return Refused(description, "not an entry of the kit");
  }
  if (!IsDocumentName(relative)) {
    return Refused(description, "not a document type the opener only shows");
  }
  if (templateDir.Empty() || templateDir[0] != u'/') {
    return Refused(description, "the template directory is not absolute");
  }
  ContainedFileStatus status;
  const ResultCode found = StatContainedFile(templateDir, relative, &status);
  if (found != RESULT_OK) {
    return Refused(description, found == RESULT_BAD_FILE_TYPE
                                    ? "a link, or not a regular file"
                                    : ResultCodeText(found));
  }
  // One execute bit is enough, be it the owner's, the group's or the others': 0755 & 0111 is 0111,
  // while 0644 & 0111 is 0.
  if ((status.mode & 0111) != 0) {
    return Refused(description, "executable");
  }
  if (status.modifiedSeconds !=
      FileTimeToPlatformSeconds(entries.Time(index))) {
    return Refused(description, "not the kit's copy (changed since)");
  }
  DescriptionDocument document;
  document.path = WithTrailingSlash(templateDir) + relative;
  return document;
}
