// A handle on one registry key: a root and a path below it, with typed reads that fall
// back to the caller's default and typed writes. No registry handle is kept between calls:
// every operation opens the key, does its one read or write and closes it, so separate
// objects on one key never conflict.
#pragma once

#include <cstdint>

#include "Framework/Base/cString.h"
#include "Platform/win32/Win32Registry.h"

class cRegistryKey {
public:
  // The longest text SetString writes; GetString reads into a buffer one byte larger.
  static const int kMaxText = 254;

  cRegistryKey();
  ~cRegistryKey();

  cRegistryKey(const cRegistryKey&) = delete;
  cRegistryKey& operator=(const cRegistryKey&) = delete;

  // Empty path, HKEY_CURRENT_USER, lazy writes.
  bool Reset();
  // The game's settings name the same operation so.
  bool Close() { return Reset(); }
  // Only the four predefined roots are taken.
  bool SetRoot(HKEY root);

  // An empty path makes the root itself current and opens nothing.
  bool Open(const cString& path, bool create);
  bool CreateKey(const cString& path);
  // A null root means this key's own root.
  bool KeyExists(const cString& path, HKEY root = nullptr);
  bool DeleteKey(const cString& path);

  bool ValueExists(const cString& name);
  bool HasValue(const cString& name) { return ValueExists(name); }
  bool DeleteValue(const cString& name);
  // 0 when the key or the value is missing.
  DWORD GetValueType(const cString& name);
  int32_t GetValueSize(const cString& name);
  int32_t GetSubKeyCount();
  int32_t GetValueCount();

  // Reads never check the registry type: a value of the right size is taken as it is.
  int32_t GetInt(const cString& name, int32_t defaultValue);
  uint32_t GetDword(const cString& name, uint32_t defaultValue);
  float GetFloat(const cString& name, float defaultValue);
  uint8_t GetBool(const cString& name, uint8_t defaultValue);
  cString GetString(const cString& name, const cString& defaultValue);

  // Writes need the key to exist: Open with create makes it.
  bool SetInt(const cString& name, int32_t value);
  bool SetDword(const cString& name, uint32_t value);
  bool SetFloat(const cString& name, float value);
  bool SetBool(const cString& name, uint8_t value);
  // Texts over kMaxText characters are refused before anything is opened.
  bool SetString(const cString& name, const cString& text);

  LONG GetLastError() const { return m_LastError; }
  HKEY GetRoot() const { return m_Root; }
  const cString& GetPath() const { return m_Path; }
  bool IsLazyWrite() const { return m_LazyWrite != 0; }

private:
  bool OpenKey(REGSAM access, HKEY* key, bool keepError);
  // Sub-keys or values of the key; -1 when it cannot be opened or read.
  int32_t CountEntries(bool values);
  void CloseKey(HKEY key, bool flush);
  bool ReadBytes(const cString& name, void* data, DWORD size);
  bool WriteValue(const cString& name, DWORD type, const void* data, DWORD size);

  LONG m_LastError;
  HKEY m_Root;
  uint8_t m_LazyWrite;
  cString m_Path;
};
