/*
 * Checks memory files by reading them back through their descriptor path, and library loading with
 * one name that should not exist and one common library.
 */
#include "base/runtime_library.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string ReadAll(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(RuntimeLibraryTest, MemoryFileHoldsTheBytesUnderItsDescriptorPath) {
  // The size makes a short write more likely to show. As 7 and 256 share no factor, the pattern
  // runs through all 256 byte values, zero included, before it repeats.
  std::string bytes(200000, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  int fd = -1;
  ASSERT_EQ(RESULT_OK,
            CreateMemoryFile("test", bytes.data(), bytes.size(), &fd));
  ASSERT_GE(fd, 0);
  const NarrowString path = DescriptorPath(fd);
  EXPECT_EQ("/proc/self/fd/" + std::to_string(fd), path.CStr());
  // Opening the path starts at offset 0, although the writes left the descriptor itself at the
  // end. Comparing inside EXPECT_TRUE keeps a failure from printing both long strings.
  EXPECT_TRUE(ReadAll(path.CStr()) == bytes);
  close(fd);
}

TEST(RuntimeLibraryTest, AMissingLibrarySaysWhy) {
  NarrowString error;
  EXPECT_EQ(nullptr, LoadRuntimeLibrary("libsetup-none.so.9", &error));
  EXPECT_NE(std::string::npos,
            std::string(error.CStr()).find("libsetup-none.so.9"));
  // Null reason: only the result.
  EXPECT_EQ(nullptr, LoadRuntimeLibrary("libsetup-none.so.9", nullptr));
}

TEST(RuntimeLibraryTest, ALoadedLibraryGivesItsSymbols) {
  void* library = LoadRuntimeLibrary("libz.so.1", nullptr);
  if (library == nullptr) GTEST_SKIP() << "no shared zlib here";
  EXPECT_NE(nullptr, FindRuntimeSymbol(library, "inflate"));
  EXPECT_EQ(nullptr, FindRuntimeSymbol(library, "no_such_symbol_here"));
}

}  // namespace
