// The catalog's words for a template directory that cannot be used.
#ifndef I18N_TARGET_PROBLEM_TEXT_H_
#define I18N_TARGET_PROBLEM_TEXT_H_

#include "base/target_dir.h"
#include "i18n/catalog_keys.h"

// The key of the sentence that says why a directory with `problem` cannot
// take the templates: IDS_SETUP_EMPTYTARGET for a blank path,
// IDS_TARGET_UNUSABLE for kOther (and for kNone, which names no problem).
CatalogKey TargetProblemKey(TargetProblem problem);

#endif  // I18N_TARGET_PROBLEM_TEXT_H_
