// The process calls of our Win32 stand-in: the current process's id and command line, a
// handle on a process, and its memory readings from /proc.
#pragma once

#include "Platform/win32/Win32Handle.h"
#include "Platform/win32/Win32Types.h"

#define PROCESS_QUERY_INFORMATION 0x0400
#define PROCESS_VM_READ 0x0010

struct PROCESS_MEMORY_COUNTERS {
  DWORD cb;
  DWORD PageFaultCount;
  size_t PeakWorkingSetSize;
  size_t WorkingSetSize;
  size_t QuotaPeakPagedPoolUsage;
  size_t QuotaPagedPoolUsage;
  size_t QuotaPeakNonPagedPoolUsage;
  size_t QuotaNonPagedPoolUsage;
  size_t PagefileUsage;
  size_t PeakPagefileUsage;
};
typedef PROCESS_MEMORY_COUNTERS* PPROCESS_MEMORY_COUNTERS;

DWORD GetCurrentProcessId();
// Null (ERROR_INVALID_PARAMETER) when no such process exists. Closed with CloseHandle.
HANDLE OpenProcess(DWORD access, BOOL inherit, DWORD processId);
// The working set is the resident size, its peak the high-water mark; the page-file usage is
// the private memory. FALSE for a stale handle, a short buffer or a process that has gone.
BOOL GetProcessMemoryInfo(HANDLE process, PPROCESS_MEMORY_COUNTERS counters, DWORD size);
