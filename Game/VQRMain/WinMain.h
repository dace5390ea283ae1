// The process entry: brings the program up in a fixed order, hands control to the application
// object, and takes the program down again. 1 after a normal run, 0 after every early exit.
#pragma once

#include "Platform/win32/Win32Types.h"

// The single-instance mutex: the product code and a fixed GUID.
extern const char kInstanceMutexName[];

int WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);
