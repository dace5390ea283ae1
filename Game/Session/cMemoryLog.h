// How much memory the process uses at named points of start-up, loading and closing, with the
// change since the previous point of the same nesting level, as plain text. Nothing reads it
// back. Closed until Open; markers write nothing while closed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "Platform/win32/Win32Types.h"

class cMemoryLog {
public:
  cMemoryLog();
  ~cMemoryLog();

  cMemoryLog(const cMemoryLog&) = delete;
  cMemoryLog& operator=(const cMemoryLog&) = delete;

  // Process id -1: the current process.
  void Open(const char* path, int32_t processId);
  void Marker(const char* sourceFile, int line, const char* text);
  void PushLevel();
  void PopLevel();
  void Close();

  bool IsOpen() const { return m_File != nullptr; }

private:
  struct Level {
    std::string indent;
    float lastKb;
  };

  HANDLE m_Process;
  FILE* m_File;
  std::vector<Level> m_Levels;
};
