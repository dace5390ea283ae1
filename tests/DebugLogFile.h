// The file a diagnostic list or time log of the game is written to: the user's "Debug Logs"
// folder (below QUELMARCH_HOME in the tests), as a plain path the tests can open.
#pragma once

#include <string>

#include "Framework/Base/cLogger.h"

inline std::string DebugLogFile(const char* name) {
  std::string path = GetDebugLogPath(name);
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}
