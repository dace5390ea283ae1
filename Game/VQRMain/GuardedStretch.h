// A stretch of start-up that survives a fault: a fatal signal inside it (a bad memory access,
// a bus error, an arithmetic fault, an illegal instruction) writes the crash report, offers it
// in the "Bug Report" dialog, and lets the program go on after the stretch. Outside the
// stretches the crash reporter's own handlers stand again.
#pragma once

#include "Platform/win32/Win32Types.h"

// True when the body ran to its end; false after a fault.
bool RunGuardedStretch(HINSTANCE instance, void (*body)(void* context), void* context);
