/*
 * Gives each test a fresh temporary directory as HOME, and afterwards restores the previous value,
 * or its absence, before deleting the directory.
 */
#include "config/config_test_support.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>

void HomeDirTest::SetUp() {
  const char* current = getenv("HOME");
  // An unset HOME and an empty one are told apart: TearDown unsets the first and restores the
  // second.
  hadHome = current != nullptr;
  if (hadHome) savedHome = current;
  std::string pattern =
      (std::filesystem::temp_directory_path() / "config_test.XXXXXX").string();
  // mkdtemp overwrites the X's in place, so pattern names the real directory only after this call.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  homeDir = pattern;
  ASSERT_EQ(setenv("HOME", homeDir.c_str(), 1), 0);
  // The conversions must be UTF-8 for the byte-level expectations.
  ASSERT_EQ(Narrow(Text("\xC3\xBC")), "\xC3\xBC");
}

void HomeDirTest::TearDown() {
  if (hadHome) {
    setenv("HOME", savedHome.c_str(), 1);
  } else {
    unsetenv("HOME");
  }
  std::error_code ignored;
  // homeDir is still empty when mkdtemp failed, and then there is nothing to remove.
  if (!homeDir.empty()) std::filesystem::remove_all(homeDir, ignored);
}

void HomeDirTest::WriteBytes(const std::string& path,
                             const std::string& bytes) {
  std::filesystem::create_directories(
      std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  ASSERT_TRUE(out.good()) << path;
}

std::string HomeDirTest::ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in),
                     std::istreambuf_iterator<char>());
}

bool HomeDirTest::Exists(const std::string& path) {
  std::error_code ignored;
  // The link itself is examined, so a dangling link counts as existing.
  return std::filesystem::exists(
      std::filesystem::symlink_status(path, ignored));
}
