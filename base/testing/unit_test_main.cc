// Entry point of the unit test program.
#include <gtest/gtest.h>
#include <stdlib.h>

int main(int argc, char** argv) {
  // The text conversions take the locale from the environment when they first
  // run; every test converts in UTF-8, which Debian always has.
  setenv("LC_ALL", "C.UTF-8", 1);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
