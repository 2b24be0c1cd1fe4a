/*
 * Maps the reason a directory was refused to the catalog key of its sentence.
 */
#include "i18n/target_problem_text.h"

CatalogKey TargetProblemKey(TargetProblem problem) {
  switch (problem) {
    case TargetProblem::kBlank:
      return IDS_SETUP_EMPTYTARGET;
    case TargetProblem::kNotDirectory:
      return IDS_TARGET_NOTDIR;
    case TargetProblem::kNotWritable:
      return IDS_TARGET_NOTWRITABLE;
    case TargetProblem::kReadOnly:
      return IDS_TARGET_READONLY;
    case TargetProblem::kNoSpace:
      return IDS_TARGET_NOSPACE;
    case TargetProblem::kOtherUser:
      return IDS_TARGET_OTHERUSER;
    // These leave the switch for the general sentence, as would a value that has no case here.
    case TargetProblem::kNone:
    case TargetProblem::kOther:
      break;
  }
  return IDS_TARGET_UNUSABLE;
}
