// Which file Finish may hand to the desktop's opener: the kit's own
// description document, as installed, and nothing the opener would run.
#ifndef KIT_DESCRIPTION_DOCUMENT_H_
#define KIT_DESCRIPTION_DOCUMENT_H_

#include "base/text_string.h"
#include "kit/kit_archive.h"

struct DescriptionDocument {
  // The absolute path to open; empty when nothing may be opened.
  TextString path;
  // Why nothing may be opened, in fixed English for the log; empty when
  // `path` is set.
  NarrowString problem;
};

// The description the kit names for `language` (KitArchive::GetDescription)
// inside the absolute directory `templateDir`, when all of these hold:
// - it is a relative entry name (backslashes or slashes as separators)
//   that CheckEntryName accepts, so no ".." leads out of the directory;
// - it is an entry of the kit;
// - its name ends in a document type (.htm, .html, .xhtml, .txt, .text,
//   .md, .pdf, .rtf, .odt, .doc, .docx, .epub, any case): not a .desktop
//   file, a script or a program, which some openers run;
// - below `templateDir` it is a regular file reached without following a
//   link (StatContainedFile), with no execute bit, and its modification
//   time is the entry's, to the second: this run installed it or found it
//   up to date, and it is not a file the user has changed since.
// Otherwise `path` is empty and `problem` says which of these failed.
DescriptionDocument FindDescriptionDocument(const KitArchive& kit,
                                            const TextString& language,
                                            const TextString& templateDir);

#endif  // KIT_DESCRIPTION_DOCUMENT_H_
