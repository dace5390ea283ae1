/*
 * Gives out handles on processes and reads their memory use from /proc. OpenProcess stores just
 * the process id in a registered object; GetProcessMemoryInfo turns the handle back into that id
 * and reads the status text afresh at each call. A failure leaves its reason in SetLastError.
 */
#include "Platform/win32/Win32Process.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <unistd.h>

namespace {

class ProcessObject : public win32::KernelObject {
public:
  explicit ProcessObject(DWORD id) : KernelObject(Kind::Other), m_id(id) {}
  DWORD m_id;
};

// Other objects share Kind::Other with processes: only ours are processes.
ProcessObject* LookupProcess(HANDLE handle) {
  win32::KernelObject* object = win32::LookupHandle(handle, win32::KernelObject::Kind::Other);
  return dynamic_cast<ProcessObject*>(object);
}

// Reads "Name:   123 kB" from /proc/<pid>/status into bytes.
bool ReadStatusField(const std::string& status, const char* name, size_t* bytes) {
  const size_t at = status.find(name);
  if (at == std::string::npos) return false;
  unsigned long long kb = 0;
  // A false return leaves *bytes untouched, so a value set beforehand stands. The kernel counts in
  // kB: 123 becomes 123 * 1024 = 125952.
  if (std::sscanf(status.c_str() + at + std::strlen(name), " %llu", &kb) != 1) return false;
  *bytes = static_cast<size_t>(kb * 1024ull);
  return true;
}

}  // namespace

DWORD GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }

HANDLE OpenProcess(DWORD, BOOL, DWORD processId) {
  const std::string path = "/proc/" + std::to_string(processId);
  if (processId == 0 || access(path.c_str(), F_OK) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto* object = new (std::nothrow) ProcessObject(processId);
  if (!object) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return win32::RegisterHandle(object);
}

BOOL GetProcessMemoryInfo(HANDLE process, PPROCESS_MEMORY_COUNTERS counters, DWORD size) {
  ProcessObject* object = LookupProcess(process);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!counters || size < sizeof(PROCESS_MEMORY_COUNTERS)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::string path = "/proc/" + std::to_string(object->m_id) + "/status";
  FILE* file = std::fopen(path.c_str(), "r");
  // The process may have ended since the handle was opened; its folder under /proc is then gone.
  if (!file) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Files under /proc report no size, so the text is gathered until fread returns 0.
  std::string status;
  char buffer[1024];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof(buffer), file)) > 0) status.append(buffer, n);
  std::fclose(file);

  PROCESS_MEMORY_COUNTERS result{};
  result.cb = sizeof(result);
  if (!ReadStatusField(status, "VmRSS:", &result.WorkingSetSize)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!ReadStatusField(status, "VmHWM:", &result.PeakWorkingSetSize)) result.PeakWorkingSetSize = result.WorkingSetSize;
  // Without this line the usage stays 0, from the empty initialisation above.
  ReadStatusField(status, "RssAnon:", &result.PagefileUsage);
  // No peak is read for private memory, so the current reading serves.
  result.PeakPagefileUsage = result.PagefileUsage;
  *counters = result;
  return TRUE;
}
