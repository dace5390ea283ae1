/*
 * Keeps the set of live kernel objects, whose addresses serve as handles. Registering gives the
 * table ownership; lookup and release first check that the handle is in the set and of the wanted
 * kind, under one shared lock. Releasing removes the entry before deleting the object.
 */
#include "Platform/win32/Win32Handle.h"

#include <mutex>
#include <unordered_set>

namespace win32 {
namespace {

std::mutex& TableLock() {
  static std::mutex lock;
  return lock;
}

std::unordered_set<KernelObject*>& Table() {
  // Allocated once and not destroyed, so the table still exists for handles released while static
  // objects are being torn down.
  static std::unordered_set<KernelObject*>* table = new std::unordered_set<KernelObject*>();
  return *table;
}

}  // namespace

HANDLE RegisterHandle(KernelObject* object) {
  if (!object) return INVALID_HANDLE_VALUE;
  std::lock_guard<std::mutex> guard(TableLock());
  Table().insert(object);
  return static_cast<HANDLE>(object);
}

KernelObject* LookupHandle(HANDLE handle, KernelObject::Kind kind) {
  std::lock_guard<std::mutex> guard(TableLock());
  auto* object = static_cast<KernelObject*>(handle);
  // The handle is searched for by value and dereferenced only once found, so a stale or made-up
  // one yields an error.
  auto it = Table().find(object);
  if (it == Table().end() || (*it)->GetKind() != kind) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return *it;
}

bool ReleaseHandle(HANDLE handle, KernelObject::Kind kind) {
  KernelObject* object = nullptr;
  {
    std::lock_guard<std::mutex> guard(TableLock());
    auto it = Table().find(static_cast<KernelObject*>(handle));
    if (it == Table().end() || (*it)->GetKind() != kind) {
      SetLastError(ERROR_INVALID_HANDLE);
      return false;
    }
    object = *it;
    Table().erase(it);
  }
  // Deleted after the lock is dropped, so the destructor runs without holding up other threads.
  delete object;
  return true;
}

}  // namespace win32

BOOL CloseHandle(HANDLE handle) {
  win32::KernelObject* object = nullptr;
  {
    std::lock_guard<std::mutex> guard(win32::TableLock());
    auto it = win32::Table().find(static_cast<win32::KernelObject*>(handle));
    // Searches end with FindClose and registry keys with RegCloseKey, never with CloseHandle.
    if (it == win32::Table().end() || (*it)->GetKind() == win32::KernelObject::Kind::Find ||
        (*it)->GetKind() == win32::KernelObject::Kind::RegistryKey) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    object = *it;
    win32::Table().erase(it);
  }
  delete object;
  return TRUE;
}
