// Clocks of our Win32 stand-in.
#pragma once

#include "Platform/win32/Win32Types.h"

// Milliseconds of a steady clock, 32-bit: wraps after about 49.7 days, as Windows'
// timer does, so code must compare times by unsigned difference.
DWORD timeGetTime();
// A steady counter of 10,000,000 ticks per second.
BOOL QueryPerformanceCounter(LARGE_INTEGER* counter);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);
// The local date and time (day of week 0 = Sunday).
void GetLocalTime(LPSYSTEMTIME time);
// Sleep(0) gives up the rest of the time slice.
void Sleep(DWORD milliseconds);

namespace win32 {

// Added to timeGetTime's reading, so tests can bring the clock to its wrap.
void SetTimeGetTimeOffset(DWORD offset);
// While frozen, timeGetTime reads the moment of freezing (plus the offset), so a test that steps
// the clock by offsets alone is not disturbed by a slow machine.
void FreezeTimeGetTime(bool frozen);
// While set, Sleep calls the hook in place of waiting, so tests of blocking waits run at once;
// null restores the real sleep.
void SetSleepHook(void (*hook)(DWORD milliseconds));

}  // namespace win32
