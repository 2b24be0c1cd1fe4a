/*
 * Takes a real lock on a fresh temporary directory and checks the reported process before, during
 * and after it.
 */
#include "base/lock_holder.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "base/fs_calls.h"
#include "base/scratch_test_util.h"

namespace {

TEST(LockHolderTest, NamesTheProcessThatLockedTheDirectory) {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "lock_holder.XXXXXX").string();
  // mkdtemp replaces the X's in place, so `dir` and `other` must be built from the pattern after
  // this call.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const TextString dir = Text(pattern);
  const std::string other = pattern + "/other";
  std::filesystem::create_directory(other);

  EXPECT_EQ(LockHolderProcess(dir), 0);
  {
    // The inner scope bounds the lock's life: the expectation of 0 after the block relies on the
    // lock ending with this object.
    DirectoryLock lock;
    bool busy = true;
    ASSERT_EQ(lock.TryLock(dir, &busy), RESULT_OK);
    ASSERT_FALSE(busy);
    EXPECT_EQ(LockHolderProcess(dir), getpid());
    // Another directory on the same file system is not the locked one.
    EXPECT_EQ(LockHolderProcess(Text(other)), 0);
  }
  EXPECT_EQ(LockHolderProcess(dir), 0);
  EXPECT_EQ(LockHolderProcess(Text(pattern + "/missing")), 0);
  std::filesystem::remove_all(pattern);
}

}  // namespace
