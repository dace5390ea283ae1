// Message boxes without a display. Kept alone in this file so that the window layer can
// replace it with boxes on screen.
#include "Platform/win32/Win32MessageBox.h"

#include <cstdio>

int MessageBoxA(HWND /*owner*/, LPCSTR text, LPCSTR caption, UINT type) {
  std::fprintf(stderr, "%s: %s\n", caption ? caption : "Error", text ? text : "");
  std::fflush(stderr);
  return win32::MessageBoxDefaultAnswer(type);
}
