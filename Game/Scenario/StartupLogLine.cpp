#include "Game/Scenario/StartupLogLine.h"

#include <cstdarg>
#include <cstdio>

#include "Framework/Base/cLogger.h"
#include "Framework/Core/CoreNeeds.h"

// The game's static objects hand their log to the framework, which writes its own start-up
// lines there too; going through the framework's slot keeps the model free of the application.
void StartupLogLine(const char* format, ...) {
  cLogger* log = StartupLog();
  if (!log) return;
  char line[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof(line), format, args);
  va_end(args);
  log->Log("%s", line);
}

void StartupLogIndent(int16_t op) {
  if (cLogger* log = StartupLog()) log->SetIndent(op);
}
