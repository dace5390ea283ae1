// Message boxes: on the display when there is one, else the text on stderr and the box's
// default answer, so a headless run never waits for a player who is not there.
#include "Platform/win32/Win32MessageBox.h"

#include "Platform/win32/Win32Dialog.h"

#include <cstdio>

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  int shown = win32::ShowDisplayMessageBox(owner, text, caption, type);
  if (shown != 0) return shown;
  std::fprintf(stderr, "%s: %s\n", caption ? caption : "Error", text ? text : "");
  std::fflush(stderr);
  return win32::MessageBoxDefaultAnswer(type);
}
