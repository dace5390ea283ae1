/*
 * Reads and writes typed values below a remembered root and path. Open and CreateKey only check or
 * make the key and store its path; later value calls reopen it through OpenKey. The typed getters
 * mostly go through ReadBytes and return the caller's default on failure, and the setters all end
 * in WriteValue. Numbers are stored as raw bytes, so getter and setter must agree on the size.
 */
#include "Framework/Services/cRegistryKey.h"

#include "Platform/win32/LittleEndian.h"

#include <cstring>

cRegistryKey::cRegistryKey() : m_LastError(0), m_Root(HKEY_CURRENT_USER), m_LazyWrite(1) {}

cRegistryKey::~cRegistryKey() { Reset(); }

// m_LastError survives a reset, and there is no handle to release.
bool cRegistryKey::Reset() {
  m_Path.Clear();
  m_Root = HKEY_CURRENT_USER;
  m_LazyWrite = 1;
  return true;
}

// The path is kept, so later calls look for the same path below the new root. A refused root
// changes nothing.
bool cRegistryKey::SetRoot(HKEY root) {
  if (root != HKEY_CLASSES_ROOT && root != HKEY_CURRENT_USER && root != HKEY_LOCAL_MACHINE && root != HKEY_USERS) {
    return false;
  }
  m_Root = root;
  return true;
}

// RegFlushKey forces the change to disk and is slow; with lazy writes the system saves it in its
// own time. Either way the handle is closed here.
void cRegistryKey::CloseKey(HKEY key, bool flush) {
  if (flush && !m_LazyWrite) RegFlushKey(key);
  RegCloseKey(key);
}

// On failure the earlier path stays current, so a caller that ignores the result goes on working
// on the old key.
bool cRegistryKey::Open(const cString& path, bool create) {
  if (path.IsEmpty()) {
    m_Path.Clear();
    return true;
  }
  HKEY key = nullptr;
  LONG result;
  if (create) {
    DWORD disposition = 0;
    result = RegCreateKeyExA(m_Root, TextOf(path), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                             &disposition);
  } else {
    // Full access is requested even for reading, so a key the user may only read fails to open
    // here.
    result = RegOpenKeyExA(m_Root, TextOf(path), 0, KEY_ALL_ACCESS, &key);
    m_LastError = result;
  }
  if (result != ERROR_SUCCESS) return false;
  m_Path = path;
  CloseKey(key, true);
  return true;
}

// An existing key is opened rather than refused, so success does not mean the key is new.
bool cRegistryKey::CreateKey(const cString& path) {
  HKEY key = nullptr;
  DWORD disposition = 0;
  if (RegCreateKeyExA(m_Root, TextOf(path), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                      &disposition) != ERROR_SUCCESS) {
    return false;
  }
  CloseKey(key, true);
  m_Path = path;
  return true;
}

// The path is taken from the root, not from the current path.
bool cRegistryKey::KeyExists(const cString& path, HKEY root) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root ? root : m_Root, TextOf(path), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

// A key that is already gone counts as success. RegDeleteKeyA refuses a key that still has
// sub-keys, so those must be deleted first. The current path is not changed, even when it names
// the deleted key.
bool cRegistryKey::DeleteKey(const cString& path) {
  if (!KeyExists(path)) return true;
  return RegDeleteKeyA(m_Root, TextOf(path)) == ERROR_SUCCESS;
}

// On success the caller owns the handle and must close it. keepError decides whether GetLastError
// will report this open.
bool cRegistryKey::OpenKey(REGSAM access, HKEY* key, bool keepError) {
  LONG result = RegOpenKeyExA(m_Root, TextOf(m_Path), 0, access, key);
  if (keepError) m_LastError = result;
  return result == ERROR_SUCCESS;
}

bool cRegistryKey::ValueExists(const cString& name) {
  HKEY key = nullptr;
  if (!OpenKey(KEY_ALL_ACCESS, &key, false)) return false;
  bool found = RegQueryValueExA(key, TextOf(name), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
  RegCloseKey(key);
  return found;
}

// Unlike DeleteKey, a missing value gives false.
bool cRegistryKey::DeleteValue(const cString& name) {
  HKEY key = nullptr;
  if (!OpenKey(KEY_SET_VALUE, &key, false)) return false;
  bool deleted = RegDeleteValueA(key, TextOf(name)) == ERROR_SUCCESS;
  CloseKey(key, true);
  return deleted;
}

DWORD cRegistryKey::GetValueType(const cString& name) {
  HKEY key = nullptr;
  if (!OpenKey(KEY_QUERY_VALUE, &key, true)) return 0;
  DWORD type = 0;
  m_LastError = RegQueryValueExA(key, TextOf(name), nullptr, &type, nullptr, nullptr);
  RegCloseKey(key);
  return m_LastError == ERROR_SUCCESS ? type : 0;
}

// The size is in bytes and counts a stored terminator: "abc" written by SetString gives 4. An
// empty value gives 0, which differs from the -1 of a failure.
int32_t cRegistryKey::GetValueSize(const cString& name) {
  HKEY key = nullptr;
  if (!OpenKey(KEY_QUERY_VALUE, &key, false)) return -1;
  DWORD size = 0;
  LONG result = RegQueryValueExA(key, TextOf(name), nullptr, nullptr, nullptr, &size);
  RegCloseKey(key);
  return result == ERROR_SUCCESS ? int32_t(size) : -1;
}

int32_t cRegistryKey::GetSubKeyCount() { return CountEntries(false); }

int32_t cRegistryKey::GetValueCount() { return CountEntries(true); }

int32_t cRegistryKey::CountEntries(bool values) {
  HKEY key = nullptr;
  if (!OpenKey(KEY_ALL_ACCESS, &key, false)) return -1;
  DWORD subKeys = 0, valueCount = 0;
  LONG result = RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &valueCount, nullptr,
                                 nullptr, nullptr, nullptr);
  RegCloseKey(key);
  if (result != ERROR_SUCCESS) return -1;
  return int32_t(values ? valueCount : subKeys);
}

// size is the capacity of data. A longer stored value fails the query, while a shorter one
// succeeds and leaves the remaining bytes untouched, so callers zero their buffers first.
bool cRegistryKey::ReadBytes(const cString& name, void* data, DWORD size) {
  HKEY key = nullptr;
  if (!OpenKey(KEY_READ, &key, false)) return false;
  // The query overwrites its size argument with the stored length.
  DWORD got = size;
  bool ok = RegQueryValueExA(key, TextOf(name), nullptr, nullptr, static_cast<LPBYTE>(data), &got) == ERROR_SUCCESS;
  RegCloseKey(key);
  return ok;
}

// A stored value shorter than the read leaves the rest of the buffer zero.
int32_t cRegistryKey::GetInt(const cString& name, int32_t defaultValue) {
  uint8_t bytes[4] = {0, 0, 0, 0};
  if (!ReadBytes(name, bytes, 4)) return defaultValue;
  return le_i32(bytes);
}

uint32_t cRegistryKey::GetDword(const cString& name, uint32_t defaultValue) {
  // The casts keep the bit pattern both ways, so a default of 0xFFFFFFFF passes through as -1 and
  // comes back whole.
  return uint32_t(GetInt(name, int32_t(defaultValue)));
}

float cRegistryKey::GetFloat(const cString& name, float defaultValue) {
  uint8_t bytes[4] = {0, 0, 0, 0};
  if (!ReadBytes(name, bytes, 4)) return defaultValue;
  return le_f32(bytes);
}

// The byte is returned as stored, not reduced to 0 or 1. A four-byte value written by SetInt does
// not fit and yields the default.
uint8_t cRegistryKey::GetBool(const cString& name, uint8_t defaultValue) {
  uint8_t byte = 0;
  if (!ReadBytes(name, &byte, 1)) return defaultValue;
  return byte;
}

cString cRegistryKey::GetString(const cString& name, const cString& defaultValue) {
  DWORD type = GetValueType(name);
  // REG_EXPAND_SZ text is returned with its environment variables unexpanded.
  if (type != REG_SZ && type != REG_EXPAND_SZ) return defaultValue;
  HKEY key = nullptr;
  if (!OpenKey(KEY_READ, &key, true)) return defaultValue;
  // One byte beyond the read keeps a stored text without its terminator terminated.
  char buffer[kMaxText + 2] = {};
  // 255 bytes hold the longest text and its terminator; a larger value fails the query and gives
  // the default.
  DWORD size = kMaxText + 1;
  m_LastError = RegQueryValueExA(key, TextOf(name), nullptr, nullptr, reinterpret_cast<LPBYTE>(buffer), &size);
  RegCloseKey(key);
  if (m_LastError != ERROR_SUCCESS) return defaultValue;
  return cString(buffer);
}

// Creates the value or replaces it, along with its former type.
bool cRegistryKey::WriteValue(const cString& name, DWORD type, const void* data, DWORD size) {
  HKEY key = nullptr;
  if (!OpenKey(KEY_WRITE, &key, false)) return false;
  bool ok = RegSetValueExA(key, TextOf(name), 0, type, static_cast<const BYTE*>(data), size) == ERROR_SUCCESS;
  CloseKey(key, true);
  return ok;
}

bool cRegistryKey::SetInt(const cString& name, int32_t value) { return SetDword(name, uint32_t(value)); }

bool cRegistryKey::SetDword(const cString& name, uint32_t value) {
  uint8_t bytes[4];
  put_le32(bytes, value);
  // Numbers are stored as REG_BINARY, so GetValueType reports that and not REG_DWORD.
  return WriteValue(name, REG_BINARY, bytes, 4);
}

bool cRegistryKey::SetFloat(const cString& name, float value) {
  uint32_t bits;
  // Copies the bits without converting the number: 1.0f is stored as 0x3F800000.
  std::memcpy(&bits, &value, 4);
  return SetDword(name, bits);
}

bool cRegistryKey::SetBool(const cString& name, uint8_t value) { return WriteValue(name, REG_BINARY, &value, 1); }

bool cRegistryKey::SetString(const cString& name, const cString& text) {
  int length = text.GetLength();
  if (length > kMaxText) return false;
  char buffer[kMaxText + 1];
  std::memcpy(buffer, TextOf(text), size_t(length));
  buffer[length] = '\0';
  // The terminator is stored too, so 254 characters take 255 bytes, exactly what GetString can
  // read.
  return WriteValue(name, REG_SZ, buffer, DWORD(length) + 1);
}
