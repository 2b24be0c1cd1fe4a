// Shared fixture of the configuration tests: a private home directory, so
// no test ever reads or writes the real one, and the UTF-8 locale.
#ifndef CONFIG_CONFIG_TEST_SUPPORT_H_
#define CONFIG_CONFIG_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <string>

#include "base/scratch_test_util.h"
#include "base/text_string.h"
#include "config/config_file.h"

// A directory of its own for each test, which HOME names while the test
// runs.
class HomeDirTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The temporary home directory, without a trailing slash.
  const std::string& home() const { return homeDir; }

  // Writes or reads a whole file as bytes; WriteBytes creates the missing
  // parent directories.
  static void WriteBytes(const std::string& path, const std::string& bytes);
  static std::string ReadBytes(const std::string& path);
  static bool Exists(const std::string& path);

 private:
  std::string homeDir;
  std::string savedHome;
  bool hadHome = false;
};

// The kind of the ConfigFileError that `action` throws, or -1 when it
// throws none.
template <typename Action>
int ThrownInteger(Action action) {
  try {
    action();
  } catch (const ConfigFileError& error) {
    return error.kind;
  }
  return -1;
}

#endif  // CONFIG_CONFIG_TEST_SUPPORT_H_
