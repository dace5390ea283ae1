/*
 * Checks the millisecond clock, the performance counter and the local time against real sleeps and
 * the C library. The offset and the frozen state of timeGetTime outlast a test, so each test that
 * changes them sets them back.
 */
#include "Platform/win32/Win32Time.h"

#include <gtest/gtest.h>

#include <ctime>

namespace QM_FILE_LOCAL {

TEST(Win32Time, TimeGetTimeWrapsAt32Bits) {
  DWORD now = timeGetTime();
  // Bring the reading to 10 ms before the wrap.
  win32::SetTimeGetTimeOffset(static_cast<DWORD>(0xFFFFFFF6u - now));
  DWORD before = timeGetTime();
  Sleep(30);
  DWORD after = timeGetTime();
  win32::SetTimeGetTimeOffset(0);
  EXPECT_GE(before, 0xFFFFFFF6u);
  EXPECT_LT(after, before);  // wrapped
  // Unsigned subtraction survives the wrap: from 0xFFFFFFF6 to 20 gives 30.
  DWORD elapsed = after - before;
  EXPECT_GE(elapsed, 30u);
  EXPECT_LT(elapsed, 60000u);
}

TEST(Win32Time, AFrozenClockMovesOnlyByItsOffset) {
  win32::FreezeTimeGetTime(true);
  const DWORD frozen = timeGetTime();
  Sleep(20);
  EXPECT_EQ(timeGetTime(), frozen);
  win32::SetTimeGetTimeOffset(5);
  EXPECT_EQ(timeGetTime(), frozen + 5);
  win32::SetTimeGetTimeOffset(0);
  win32::FreezeTimeGetTime(false);
  Sleep(20);
  // Measured from the frozen reading, so at least the last sleep must show once the clock runs
  // again.
  EXPECT_GE(timeGetTime() - frozen, 20u);
}

TEST(Win32Time, PerformanceCounterIsSteadyAtTenMegahertz) {
  LARGE_INTEGER frequency, first, second;
  ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
  EXPECT_EQ(frequency.QuadPart, 10000000);
  ASSERT_TRUE(QueryPerformanceCounter(&first));
  Sleep(2);
  ASSERT_TRUE(QueryPerformanceCounter(&second));
  // Ten million ticks a second are 10000 a millisecond, so 2 ms give at least 20000.
  EXPECT_GE(second.QuadPart - first.QuadPart, 20000);
  EXPECT_FALSE(QueryPerformanceCounter(nullptr));
}

TEST(Win32Time, LocalTimeMatchesTheCalendar) {
  SYSTEMTIME local;
  time_t before = time(nullptr);
  GetLocalTime(&local);
  struct tm expected;
  localtime_r(&before, &expected);
  // tm_year counts from 1900 and tm_mon from 0, while SYSTEMTIME holds the plain year and months
  // from 1.
  EXPECT_EQ(local.wYear, expected.tm_year + 1900);
  EXPECT_EQ(local.wMonth, expected.tm_mon + 1);
  EXPECT_GE(local.wDay, 1);
  EXPECT_LE(local.wDay, 31);
  EXPECT_LE(local.wDayOfWeek, 6);
  EXPECT_LE(local.wHour, 23);
  EXPECT_LE(local.wSecond, 59);
  EXPECT_LE(local.wMilliseconds, 999);
}

}  // namespace QM_FILE_LOCAL
