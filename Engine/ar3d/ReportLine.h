// One report line of the renderer's readers: formatted, ended with a newline and handed to the
// reader's own output hook, or to the debug output when none is set.
#pragma once

#include <cstdarg>

void report_line(void (*output)(const char* line), const char* format, va_list args);
