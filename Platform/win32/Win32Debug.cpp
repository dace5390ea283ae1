#include "Platform/win32/Win32MessageBox.h"

#include <cstdio>
#include <cstdlib>

void OutputDebugStringA(LPCSTR text) {
  if (!text || !std::getenv("QUELMARCH_DEBUG")) return;
  std::fputs(text, stderr);
  std::fflush(stderr);
}

namespace win32 {

int MessageBoxDefaultAnswer(UINT type) {
  // A default beyond the box's buttons falls back to its first button.
  static const int kButtons[6][3] = {
      {IDOK, IDOK, IDOK},            // MB_OK
      {IDOK, IDCANCEL, IDOK},        // MB_OKCANCEL
      {IDABORT, IDRETRY, IDIGNORE},  // MB_ABORTRETRYIGNORE
      {IDYES, IDNO, IDCANCEL},       // MB_YESNOCANCEL
      {IDYES, IDNO, IDYES},          // MB_YESNO
      {IDRETRY, IDCANCEL, IDRETRY},  // MB_RETRYCANCEL
  };
  UINT kind = type & MB_TYPEMASK;
  if (kind > 5) kind = 0;
  UINT button = (type & MB_DEFMASK) >> 8;
  if (button > 2) button = 0;
  return kButtons[kind][button];
}

}  // namespace win32
