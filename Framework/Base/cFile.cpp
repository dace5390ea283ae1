#include "Framework/Base/cFile.h"

#include <cstring>

#include "Platform/win32/Win32File.h"

cFile::cFile() : m_Mode(kFileRead), m_Open(0), m_Handle(INVALID_HANDLE_VALUE) { m_Name[0] = 0; }

cFile::cFile(const char* name, int16_t mode) : m_Mode(mode), m_Open(0), m_Handle(INVALID_HANDLE_VALUE) {
  m_Name[0] = 0;
  StoreName(name);
}

cFile::~cFile() {
  if (m_Open) cFile::Close();
}

bool cFile::StoreName(const char* name) {
  if (!name) return false;
  size_t n = strlen(name);
  // A cut name would open some other file.
  if (n > static_cast<size_t>(kMaxName)) return false;
  if (name != m_Name) memcpy(m_Name, name, n + 1);
  return true;
}

bool cFile::Open() {
  if (m_Open || m_Name[0] == 0) return false;
  char name[kMaxName + 1];
  memcpy(name, m_Name, sizeof name);
  return Open(name, m_Mode);
}

bool cFile::Open(const char* name, int16_t mode) {
  if (m_Open || !name || name[0] == 0) return false;
  DWORD access;
  DWORD share;
  DWORD disposition;
  switch (mode) {
    case kFileReadWrite:
    case kFileAppend:
      access = GENERIC_READ | GENERIC_WRITE;
      share = 0;
      disposition = OPEN_ALWAYS;
      break;
    case kFileRead:
      access = GENERIC_READ;
      share = FILE_SHARE_READ;
      disposition = OPEN_EXISTING;
      break;
    case kFileWrite:
      access = GENERIC_WRITE;
      share = 0;
      disposition = CREATE_ALWAYS;
      break;
    default: return false;
  }
  if (!StoreName(name)) return false;
  m_Mode = mode;
  m_Handle = CreateFileA(m_Name, access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (m_Handle == INVALID_HANDLE_VALUE) return false;
  m_Open = 1;
  if (mode == kFileAppend) SeekEnd();
  return true;
}

bool cFile::Close() {
  if (m_Open && m_Handle != INVALID_HANDLE_VALUE) CloseHandle(m_Handle);
  m_Handle = INVALID_HANDLE_VALUE;
  m_Open = 0;
  return true;
}

int32_t cFile::Seek(int32_t offset, int16_t origin) {
  if (!m_Open) return 0;
  return static_cast<int32_t>(SetFilePointer(m_Handle, offset, nullptr, static_cast<DWORD>(origin)));
}

bool cFile::SeekStart() {
  Seek(0, 0);
  return true;
}

bool cFile::SeekEnd() {
  Seek(0, 2);
  return true;
}

int32_t cFile::Read(void* dst, int32_t n) {
  if (!m_Open || n <= 0 || !dst) return 0;
  DWORD got = 0;
  if (!ReadFile(m_Handle, dst, static_cast<DWORD>(n), &got, nullptr)) return 0;
  return static_cast<int32_t>(got);
}

int32_t cFile::Write(const void* src, int32_t n) {
  if (!m_Open || n <= 0 || !src) return 0;
  const char* bytes = static_cast<const char*>(src);
  int32_t done = 0;
  while (done < n) {
    DWORD wrote = 0;
    if (!WriteFile(m_Handle, bytes + done, static_cast<DWORD>(n - done), &wrote, nullptr) || wrote == 0) return 0;
    done += static_cast<int32_t>(wrote);
  }
  return done;
}

int32_t cFile::GetSize() {
  if (m_Open) return static_cast<int32_t>(GetFileSize(m_Handle, nullptr));
  if (m_Name[0] == 0) return 0;
  // A size query must not create or empty the file, whatever its stored mode.
  HANDLE h = CreateFileA(m_Name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return 0;
  DWORD size = GetFileSize(h, nullptr);
  CloseHandle(h);
  return size == INVALID_FILE_SIZE ? 0 : static_cast<int32_t>(size);
}

bool cFile::IsOpen() const { return m_Open != 0; }

const char* cFile::GetName() const { return m_Name; }

bool cFile::IsUpToDate(const char* otherName) {
  // A closed file is looked at through a read-only handle of its own: opening it in its
  // stored mode could empty it (mode 2) or, for a compressed stream, rewrite it.
  HANDLE own = m_Handle;
  bool opened = false;
  if (!m_Open || own == INVALID_HANDLE_VALUE) {
    if (m_Name[0] == 0) return false;
    own = CreateFileA(m_Name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (own == INVALID_HANDLE_VALUE) return false;
    opened = true;
  }
  FILETIME mine = {0, 0};
  bool haveMine = GetFileTime(own, nullptr, nullptr, &mine) != FALSE;
  if (opened) CloseHandle(own);
  if (!haveMine) return false;

  FILETIME theirs = {0, 0};
  if (otherName && otherName[0]) {
    HANDLE other =
        CreateFileA(otherName, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (other != INVALID_HANDLE_VALUE) {
      if (!GetFileTime(other, nullptr, nullptr, &theirs)) theirs = {0, 0};
      CloseHandle(other);
    }
  }
  return CompareFileTime(&mine, &theirs) >= 0;
}

bool cFile::Opens(const char* path) {
  cFile file;
  if (!file.Open(path, kFileRead)) return false;
  file.Close();
  return true;
}
