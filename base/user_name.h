// Names of the system's user accounts.
#ifndef BASE_USER_NAME_H_
#define BASE_USER_NAME_H_

#include <cstdint>

#include "base/text_string.h"

// The login name of the account `uid` from the user database; empty when
// the database has no such account. Any thread.
NarrowString UserNameOf(uint32_t uid);

#endif  // BASE_USER_NAME_H_
