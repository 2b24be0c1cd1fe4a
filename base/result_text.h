// Result codes in words, for the detail lines that scripts and
// administrators read (fixed English, whatever the interface language).
#ifndef BASE_RESULT_TEXT_H_
#define BASE_RESULT_TEXT_H_

#include "base/result_codes.h"

// A short lower-case phrase for `code` ("permission denied", "no space
// left"); "unexpected error" for a code without one. A static text.
const char* ResultCodeText(ResultCode code);

#endif  // BASE_RESULT_TEXT_H_
