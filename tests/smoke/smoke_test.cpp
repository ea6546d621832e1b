/*
 * Shows that the test program builds, links and runs at all.
 */
#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#endif
TEST(Smoke, Runs) {
#ifdef _WIN32
  EXPECT_NE(GetCurrentProcessId(), 0u);
#endif
  EXPECT_EQ(1 + 1, 2);
}
