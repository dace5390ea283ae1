// Mutexes of our Win32 stand-in.
#pragma once

#include "Platform/win32/Win32Handle.h"
#include "Platform/win32/Win32Types.h"

#define INFINITE 0xFFFFFFFFu
#define WAIT_OBJECT_0 0x00000000u
#define WAIT_ABANDONED 0x00000080u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu

// A named mutex is also visible to other processes: it exists while some process holds
// a handle to it (a locked file in the user runtime folder, released by the system when
// the holder ends, even by a crash). Creating one that exists elsewhere returns a handle
// with GetLastError() == ERROR_ALREADY_EXISTS, as on Windows. Unnamed mutexes are
// recursive locks within the process. Returns null on failure.
HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES security, BOOL initialOwner, LPCSTR name);
inline HANDLE CreateMutex(LPSECURITY_ATTRIBUTES security, BOOL initialOwner, LPCSTR name) {
  return CreateMutexA(security, initialOwner, name);
}
BOOL ReleaseMutex(HANDLE mutex);

// Waits for a mutex handle (the kinds of object this layer has so far).
DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds);
