/*
 * Implements the cFile stream calls over a byte vector. Open compares the name with the stored one
 * and keeps the contents when they match; Close only clears the open flag. Seek moves m_Position,
 * Read copies from there, and Write accepts bytes only at the end.
 */
#include "Framework/Base/cMemoryFile.h"

#include <cstring>

cMemoryFile::cMemoryFile() : m_Position(0), m_ReserveSize(0) { Reserve(kDefaultReserve); }

cMemoryFile::cMemoryFile(const char* /*name*/, int16_t /*mode*/) : cMemoryFile() {}

cMemoryFile::~cMemoryFile() { m_Open = 0; }

void cMemoryFile::Release() {
  // Swapping with an empty vector gives the storage back, which clear() would not do; the usual
  // reserve is then taken again.
  std::vector<uint8_t>().swap(m_Contents);
  m_Contents.reserve(static_cast<size_t>(m_ReserveSize));
}

// The size is also remembered for the next Release. A smaller value does not shrink the present
// storage.
void cMemoryFile::Reserve(int32_t n) {
  if (n < 0) n = 0;
  m_ReserveSize = n;
  m_Contents.reserve(static_cast<size_t>(n));
}

bool cMemoryFile::Open(const char* name, int16_t mode) {
  if (m_Open || !name || name[0] == 0) return false;
  if (strlen(name) > static_cast<size_t>(kMaxName)) return false;
  // Another name drops the old contents, so even append mode then starts at position 0.
  if (strncmp(name, m_Name, sizeof m_Name) != 0) {
    Release();
    StoreName(name);
  }
  m_Mode = mode;
  m_Open = 1;
  switch (mode) {
    case kFileReadWrite:
    case kFileRead: m_Position = 0; break;
    case kFileWrite:
      Release();
      m_Position = 0;
      break;
    case kFileAppend: m_Position = GetSize(); break;
    default: break;
  }
  return true;
}

bool cMemoryFile::Close() {
  m_Open = 0;
  return true;
}

int32_t cMemoryFile::Seek(int32_t offset, int16_t origin) {
  if (!m_Open) return 0;
  int64_t target;
  switch (origin) {
    case 0: target = offset; break;
    case 1: target = static_cast<int64_t>(m_Position) + offset; break;
    case 2: target = static_cast<int64_t>(GetSize()) - offset; break;
    default: target = 0; break;
  }
  // Positions outside the contents are kept (Read and Write refuse them), but must fit.
  if (target < INT32_MIN || target > INT32_MAX) return -1;
  m_Position = static_cast<int32_t>(target);
  return m_Position;
}

int32_t cMemoryFile::Read(void* dst, int32_t n) {
  int32_t size = GetSize();
  if (!dst || n <= 0 || m_Position < 0 || m_Position >= size) return 0;
  // With 10 bytes and position 8, a request for 5 returns 2.
  if (n > size - m_Position) n = size - m_Position;
  memcpy(dst, m_Contents.data() + m_Position, static_cast<size_t>(n));
  m_Position += n;
  return n;
}

int32_t cMemoryFile::Write(const void* src, int32_t n) {
  if (!src || n <= 0 || m_Position != GetSize()) return 0;
  // Checked in 64 bits, since sizes and positions must fit an int32_t.
  if (static_cast<int64_t>(m_Position) + n > INT32_MAX) return 0;
  const uint8_t* bytes = static_cast<const uint8_t*>(src);
  m_Contents.insert(m_Contents.end(), bytes, bytes + n);
  m_Position += n;
  return n;
}

int32_t cMemoryFile::GetSize() { return static_cast<int32_t>(m_Contents.size()); }
