/*
 * Reads the system clocks for the Win32 time calls and puts three test controls in front of them:
 * an offset, a frozen moment and a sleep hook. timeGetTime picks the live or the frozen reading
 * and then adds the offset, while the performance counter and GetLocalTime ignore these controls.
 * The controls are atomics, so a test may set them while other threads read the clock.
 */
#include "Platform/win32/Win32Time.h"

#include <sched.h>

#include <atomic>
#include <cerrno>
#include <ctime>

namespace {
std::atomic<DWORD> g_timeOffset{0};
std::atomic<bool> g_timeFrozen{false};
std::atomic<DWORD> g_frozenAt{0};

DWORD SteadyMilliseconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  uint64_t ms = static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
  // The cast keeps the low 32 bits, which gives the wrap: 4,294,967,296 ms reads as 0.
  return static_cast<DWORD>(ms);
}
std::atomic<void (*)(DWORD)> g_sleepHook{nullptr};
}  // namespace

namespace win32 {
void SetTimeGetTimeOffset(DWORD offset) { g_timeOffset.store(offset); }
void SetSleepHook(void (*hook)(DWORD milliseconds)) { g_sleepHook.store(hook); }
void FreezeTimeGetTime(bool frozen) {
  // The moment is stored before the flag, so a reader that sees the clock frozen finds the new
  // moment.
  if (frozen) g_frozenAt.store(SteadyMilliseconds());
  g_timeFrozen.store(frozen);
}
}  // namespace win32

DWORD timeGetTime() {
  const DWORD ms = g_timeFrozen.load() ? g_frozenAt.load() : SteadyMilliseconds();
  // Unsigned addition, so an offset may carry the reading past the wrap.
  return ms + g_timeOffset.load();
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* counter) {
  if (!counter) return FALSE;
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  // One tick is 100 ns, matching the frequency below: 2 s and 500 ns give 20,000,005.
  counter->QuadPart = static_cast<LONGLONG>(now.tv_sec) * 10000000LL + now.tv_nsec / 100;
  return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  if (!frequency) return FALSE;
  frequency->QuadPart = 10000000LL;
  return TRUE;
}

void GetLocalTime(LPSYSTEMTIME time) {
  if (!time) return;
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  struct tm local;
  time_t seconds = now.tv_sec;
  localtime_r(&seconds, &local);
  time->wYear = static_cast<WORD>(local.tm_year + 1900);
  time->wMonth = static_cast<WORD>(local.tm_mon + 1);
  time->wDayOfWeek = static_cast<WORD>(local.tm_wday);
  time->wDay = static_cast<WORD>(local.tm_mday);
  time->wHour = static_cast<WORD>(local.tm_hour);
  time->wMinute = static_cast<WORD>(local.tm_min);
  // A leap second reads as the 59th, as Windows never reports a 60th.
  time->wSecond = static_cast<WORD>(local.tm_sec > 59 ? 59 : local.tm_sec);
  time->wMilliseconds = static_cast<WORD>(now.tv_nsec / 1000000);
}

void Sleep(DWORD milliseconds) {
  // Loaded once into a local, so a hook cleared by another thread meanwhile cannot turn into a
  // null call.
  if (void (*hook)(DWORD) = g_sleepHook.load()) {
    hook(milliseconds);
    return;
  }
  if (milliseconds == 0) {
    sched_yield();
    return;
  }
  timespec wait;
  // 1500 ms becomes 1 s and 500,000,000 ns; tv_nsec must stay below one second.
  wait.tv_sec = static_cast<time_t>(milliseconds / 1000u);
  wait.tv_nsec = static_cast<long>(milliseconds % 1000u) * 1000000L;
  // When a signal interrupts the sleep, nanosleep writes the remaining time back into wait, so the
  // loop sleeps the rest and not the whole time again.
  while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
  }
}
