// Kernel-object handles of our Win32 stand-in: files, searches and mutexes are objects
// behind a HANDLE. Every handle handed out is registered, so a stale or foreign handle
// is refused with ERROR_INVALID_HANDLE instead of being dereferenced.
#pragma once

#include "Platform/win32/Win32Types.h"

namespace win32 {

class KernelObject {
public:
  enum class Kind { File, Find, Mutex, RegistryKey, Other };
  explicit KernelObject(Kind kind) : m_kind(kind) {}
  virtual ~KernelObject() = default;
  Kind GetKind() const { return m_kind; }

  KernelObject(const KernelObject&) = delete;
  KernelObject& operator=(const KernelObject&) = delete;

private:
  Kind m_kind;
};

// Takes ownership of the object and returns its handle.
HANDLE RegisterHandle(KernelObject* object);
// The live object of that handle and kind, or null (GetLastError: ERROR_INVALID_HANDLE).
KernelObject* LookupHandle(HANDLE handle, KernelObject::Kind kind);
// Unregisters and destroys the object; false when the handle is not a live one of that kind.
bool ReleaseHandle(HANDLE handle, KernelObject::Kind kind);

}  // namespace win32

// Closes a file or mutex handle.
BOOL CloseHandle(HANDLE handle);
