#include "Game/Session/cMemoryLog.h"

#include <cstring>
#include <string>

#include "Framework/Base/cLogger.h"
#include "Platform/win32/Win32Path.h"
#include "Platform/win32/Win32Process.h"

cMemoryLog::cMemoryLog() : m_Process(nullptr), m_File(nullptr) {}

cMemoryLog::~cMemoryLog() { Close(); }

void cMemoryLog::Open(const char* path, int32_t processId) {
  // A second Open starts afresh instead of leaking the first file and handle.
  Close();
  const DWORD id = processId == -1 ? GetCurrentProcessId() : static_cast<DWORD>(processId);
  m_Process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, id);
  if (path != nullptr && *path != '\0') {
    // A bare file name goes beside the game's other logs in the player's folder: an installed
    // game's own folder is not writable.
    std::string name = path;
    if (std::strpbrk(path, "\\/") == nullptr) {
      const char* folder = GetLogFolder("Quelmarch");
      if (folder[0]) name = std::string(folder) + "\\" + path;
    }
    m_File = win32::OpenStdioFile(name.c_str(), "w");
  }
  m_Levels.reserve(16);
  m_Levels.push_back(Level{std::string(), 0.0f});
}

void cMemoryLog::Marker(const char* sourceFile, int line, const char* text) {
  if (m_Process == nullptr || m_File == nullptr || m_Levels.empty()) return;
  PROCESS_MEMORY_COUNTERS counters;
  if (!GetProcessMemoryInfo(m_Process, &counters, sizeof(counters))) return;
  const float value = static_cast<float>(static_cast<double>(counters.WorkingSetSize) / 1024.0);
  Level& top = m_Levels.back();
  const float change = value - top.lastKb;
  std::fprintf(m_File, "%s%s\n%s%.1fKB (%s%.1fKB) at \"%s\" - Line %d\n\n", top.indent.c_str(), text ? text : "",
               top.indent.c_str(), value, change > 0.0f ? "+" : "", change, sourceFile ? sourceFile : "", line);
  std::fflush(m_File);
  top.lastKb = value;
}

void cMemoryLog::PushLevel() {
  const std::string indent = m_Levels.empty() ? std::string() : m_Levels.back().indent;
  m_Levels.push_back(Level{indent + "    ", 0.0f});
}

void cMemoryLog::PopLevel() {
  // The first level stays while the log is open: markers always have one to write to.
  if (m_Levels.size() > 1) m_Levels.pop_back();
}

void cMemoryLog::Close() {
  m_Levels.clear();
  if (m_File) {
    std::fclose(m_File);
    m_File = nullptr;
  }
  if (m_Process) {
    CloseHandle(m_Process);
    m_Process = nullptr;
  }
}
