// A clock that moves 20 ms at every reading, for the main loop's game clock, which reads it once a
// frame: after the reads asked for, a quit message ends the loop (a loop that would never end
// fails instead of hanging).
#pragma once

#include "Platform/win32/Win32Window.h"

struct SteppingClock {
  static inline DWORD now = 5000;
  static inline int reads = 0;
  static inline int readLimit = 0;

  // The loop ends after `limit` more reads.
  static void EndAfter(int limit) {
    reads = 0;
    readLimit = limit;
  }
  static DWORD Read() {
    now += 20;
    if (++reads == readLimit) PostQuitMessage(0);
    return now;
  }
};
