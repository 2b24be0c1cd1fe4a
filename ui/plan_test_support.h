#ifndef UI_PLAN_TEST_SUPPORT_H_
#define UI_PLAN_TEST_SUPPORT_H_

// Support for the tests of what a run prepares and installs, which need no
// display: a private home, a writer of small kits and file helpers.

#include <cstdint>
#include <string>
#include <vector>

#include "base/scratch_test_util.h"

// Points HOME and TMPDIR at fresh scratch directories for one test and
// restores them afterwards.
class WizardHome {
 public:
  WizardHome();
  WizardHome(const WizardHome&) = delete;
  WizardHome& operator=(const WizardHome&) = delete;
  std::string Home() const { return home.Path(); }
  std::string Temp() const { return temp.Path(); }

 private:
  ScratchDirectory home;
  ScratchDirectory temp;
  ScopedEnvironment homeVariable;
  ScopedEnvironment tmpdirVariable;
};

// One file of a test kit.
struct TestKitFile {
  std::string name;  // relative, backslash separators
  std::string content;
  uint64_t time = 132000000000000000ULL;  // 100-ns units since 1601
};

// Writes a single-product kit (raw deflate of stored blocks around the
// container) to `path`.
void WriteSimpleKit(const std::string& path, const std::string& product,
                    const std::string& vendor, const std::string& description,
                    const std::vector<TestKitFile>& files);

// Writes a whole file, creating its parent directories; a failure fails
// the test.
void WriteFileCreatingDirs(const std::string& path, const std::string& content);
// Names in `dir` (not recursive), sorted; empty when it cannot be listed.
std::vector<std::string> ListNames(const std::string& dir);

#endif  // UI_PLAN_TEST_SUPPORT_H_
