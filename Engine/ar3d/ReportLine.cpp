/*
 * Formats into a 512-byte stack buffer, cutting text at 510 characters so that the newline and
 * terminator fit.
 */
#include "Engine/ar3d/ReportLine.h"

#include <cstdio>
#include <cstring>

#include "Platform/win32/Win32MessageBox.h"

void report_line(void (*output)(const char* line), const char* format, va_list args) {
  char line[512];
  std::vsnprintf(line, sizeof line - 1, format, args);
  std::strcat(line, "\n");
  if (output)
    output(line);
  else
    OutputDebugStringA(line);
}
