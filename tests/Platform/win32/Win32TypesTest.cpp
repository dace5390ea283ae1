/*
 * Checks the integer widths, the packing of two words into a long and that the last error belongs
 * to one thread.
 */
#include "Platform/win32/Win32Types.h"

#include <gtest/gtest.h>

#include <thread>

TEST(Win32Types, WidthsMatchTheStoredLayouts) {
  static_assert(sizeof(DWORD) == 4 && sizeof(LONG) == 4 && sizeof(WORD) == 2, "stored widths");
  EXPECT_EQ(MAKELONG(0x1234, 0xABCD), static_cast<LONG>(0xABCD1234u));
  EXPECT_EQ(LOWORD(0xABCD1234u), 0x1234);
  EXPECT_EQ(HIWORD(0xABCD1234u), 0xABCD);
}

TEST(Win32Types, LastErrorIsPerThread) {
  SetLastError(ERROR_ALREADY_EXISTS);
  // Starts nonzero, so ERROR_SUCCESS must come from the thread.
  DWORD other = 1;
  std::thread([&] { other = GetLastError(); }).join();
  EXPECT_EQ(other, static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
}
