// Diagnostic text logs under the user's documents. Every line opens, appends to and closes
// the file, so a log is complete up to its last line after a crash. The first enabling writes
// a header that describes the machine.
#pragma once

#include <cstdint>

#include "Platform/win32/Win32Types.h"

class cLogger {
public:
  enum { FLAG_TITLE_FOLDER = 1 };  // the game-title folder instead of "Debug Logs"
  enum { INDENT_IN = 1, INDENT_OUT = 2, INDENT_RULE = 3 };

  cLogger(const char* fileName, int flags, int16_t indentStep, bool enabled);
  virtual ~cLogger();

  void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void Indent(int16_t op);
  // The game's callers name the same operation so.
  void SetIndent(int16_t op) { Indent(op); }
  void Enable();
  void Disable();
  void WriteHeader();

  bool IsEnabled() const { return m_Enabled; }
  const char* GetPath() const { return m_Path; }
  int16_t GetIndent() const { return m_Indent; }

private:
  bool m_Enabled;
  char m_Path[MAX_PATH];  // empty when the full name does not fit: nothing is written then
  bool m_HeaderWritten;
  int16_t m_IndentStep;
  int16_t m_Indent;
};

// The log folder below the documents folder, created, without a trailing "\"; null names the
// "Debug Logs" folder. The text lives in a static buffer.
const char* GetLogFolder(const char* name);

// A diagnostic file's path in the "Debug Logs" folder, so that the game folder (read-only once
// installed) is never written; empty when there is no log folder. The text lives in a static
// buffer.
const char* GetDebugLogPath(const char* fileName);

// The first name of format applied to 0..999 that names no file in the "Debug Logs" folder;
// the name of 999 when all exist.
void FindFreeLogName(const char* format, char* out, int size = MAX_PATH);
