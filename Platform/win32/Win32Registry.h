// The registry of our Win32 stand-in: keys and typed values kept in readable text files in
// the user config folder (Win32Shell.h), one for HKEY_CURRENT_USER and one for
// HKEY_LOCAL_MACHINE. Key and value names are case-insensitive, as on Windows. Changes
// are held in memory and written lazily, as a registry's are: by the message pump at most once
// a second (a burst of settings is one write), on RegFlushKey or FlushRegistry (a screen closing)
// and at exit; each write goes through a temporary file renamed over the old one, so a crash
// never leaves a broken store. A store file that cannot be read as one is left untouched
// and every call on that root fails with ERROR_BADDB until it is mended.
#pragma once

#include "Platform/win32/Win32Handle.h"
#include "Platform/win32/Win32Types.h"

#include <chrono>
#include <string>

#define HKEY_CLASSES_ROOT (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000000u)))
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000001u)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000002u)))
#define HKEY_USERS (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000003u)))

#define REG_NONE 0u
#define REG_SZ 1u
#define REG_EXPAND_SZ 2u
#define REG_BINARY 3u
#define REG_DWORD 4u
#define REG_MULTI_SZ 7u

#define REG_OPTION_NON_VOLATILE 0x00000000u
#define REG_OPTION_VOLATILE 0x00000001u
#define REG_CREATED_NEW_KEY 0x00000001u
#define REG_OPENED_EXISTING_KEY 0x00000002u

#define KEY_QUERY_VALUE 0x0001u
#define KEY_SET_VALUE 0x0002u
#define KEY_CREATE_SUB_KEY 0x0004u
#define KEY_ENUMERATE_SUB_KEYS 0x0008u
#define KEY_NOTIFY 0x0010u
#define KEY_CREATE_LINK 0x0020u
#define KEY_READ 0x00020019u
#define KEY_WRITE 0x00020006u
#define KEY_ALL_ACCESS 0x000F003Fu

typedef DWORD REGSAM;
typedef FILETIME* PFILETIME;

// Only HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE have stores; the other roots answer
// ERROR_INVALID_HANDLE. Each call returns its error code (ERROR_SUCCESS on success).
LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR className, DWORD options, REGSAM access,
                     LPSECURITY_ATTRIBUTES security, PHKEY result, LPDWORD disposition);
LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM access, PHKEY result);
LONG RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD dataSize);
LONG RegSetValueExA(HKEY key, LPCSTR valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD dataSize);
// Refuses (ERROR_ACCESS_DENIED) a key that still has sub-keys, as Windows does.
LONG RegDeleteKeyA(HKEY key, LPCSTR subKey);
LONG RegDeleteValueA(HKEY key, LPCSTR valueName);
LONG RegQueryInfoKeyA(HKEY key, LPSTR className, LPDWORD classLength, LPDWORD reserved, LPDWORD subKeys,
                      LPDWORD maxSubKeyLength, LPDWORD maxClassLength, LPDWORD values, LPDWORD maxValueNameLength,
                      LPDWORD maxValueLength, LPDWORD securityDescriptorSize, PFILETIME lastWriteTime);
LONG RegFlushKey(HKEY key);
LONG RegCloseKey(HKEY key);

namespace win32 {

// The store file of a root (empty for a root without one).
std::string RegistryFilePath(HKEY root);
// Writes every change still held in memory; the first error, or ERROR_SUCCESS.
LONG FlushRegistry();
// Writes the changes held for a second or more since the store was last read or written (the
// message pump calls it).
void FlushRegistryIfDue();
// Tests replace the clock that times the writes; null restores the real one.
void SetRegistryClockForTesting(std::chrono::steady_clock::time_point (*clock)());
// Writes what is held, then drops it, so the next call reads the store files again.
void ForgetRegistry();

}  // namespace win32
