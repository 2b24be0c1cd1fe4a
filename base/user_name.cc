#include "base/user_name.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

NarrowString UserNameOf(uint32_t uid) {
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  if (size <= 0) size = 16384;
  std::vector<char> buffer(static_cast<size_t>(size));
  struct passwd entry;
  struct passwd* found = nullptr;
  // A database that needs more room than the system suggests is retried
  // with more.
  while (getpwuid_r(static_cast<uid_t>(uid), &entry, buffer.data(),
                    buffer.size(), &found) == ERANGE &&
         buffer.size() < (1u << 20)) {
    buffer.resize(buffer.size() * 2);
  }
  if (found == nullptr) return NarrowString();
  return NarrowString(found->pw_name);
}
