/*
 * Gives cFile two buffered modes. Opening for reading loads the whole disk file into memory, and
 * from then on Read and Seek only move a position within that copy. Opening for writing allocates
 * one chunk that Write fills and Flush passes to cFile each time more room is needed, before a
 * seek and at Close. Both modes share the same buffer and position, so Open resets them.
 */
#include "Framework/Base/cBufferedFile.h"

#include <cstdlib>
#include <cstring>

cBufferedFile::cBufferedFile() : m_Buffer(nullptr), m_BufferSize(0), m_BufferPos(0), m_ChunkSize(kWriteChunk) {}

cBufferedFile::cBufferedFile(const char* name, int16_t mode)
    : cFile(name, mode), m_Buffer(nullptr), m_BufferSize(0), m_BufferPos(0), m_ChunkSize(kWriteChunk) {}

cBufferedFile::~cBufferedFile() {
  // Closing must happen here: once the base destructor runs, this class's Close and its flush can
  // no longer be reached.
  if (m_Open) Close();
  FreeBuffer();
}

void cBufferedFile::FreeBuffer() {
  free(m_Buffer);
  m_Buffer = nullptr;
  m_BufferSize = 0;
}

bool cBufferedFile::Open(const char* name, int16_t mode) {
  if (m_Open) return false;
  m_BufferPos = 0;
  if (!cFile::Open(name, mode)) return false;
  if (mode == kFileRead) {
    FreeBuffer();
    int32_t size = cFile::GetSize();
    // Sizes past 2 GB do not fit the stream's 32-bit positions.
    if (size < 0) {
      cFile::Close();
      return false;
    }
    // An empty file still gets one byte, because malloc(0) may return null and would look like a
    // failed allocation.
    m_Buffer = static_cast<uint8_t*>(malloc(size > 0 ? static_cast<size_t>(size) : 1));
    if (!m_Buffer || cFile::Read(m_Buffer, size) != size) {
      FreeBuffer();
      cFile::Close();
      return false;
    }
    m_BufferSize = size;
    return true;
  }
  if (mode == kFileWrite) {
    FreeBuffer();
    m_Buffer = static_cast<uint8_t*>(malloc(static_cast<size_t>(m_ChunkSize)));
    if (!m_Buffer) {
      cFile::Close();
      return false;
    }
    m_BufferSize = m_ChunkSize;
  }
  return true;
}

bool cBufferedFile::Flush() {
  if (!m_Open || m_Mode != kFileWrite || m_BufferPos <= 0) return true;
  bool ok = cFile::Write(m_Buffer, m_BufferPos) == m_BufferPos;
  m_BufferPos = 0;
  return ok;
}

bool cBufferedFile::Close() {
  // Flushing comes first, as it needs both the buffer and the open disk file.
  Flush();
  FreeBuffer();
  m_BufferPos = 0;
  return cFile::Close();
}

int32_t cBufferedFile::Seek(int32_t offset, int16_t origin) {
  if (!m_Open) return 0;
  if (m_Mode == kFileRead && m_Buffer) {
    // The whole file is in the buffer: positions count within it, not from where the
    // disk file was left after loading.
    int64_t target = offset;
    if (origin == 1)
      target += m_BufferPos;
    else if (origin == 2)
      target += m_BufferSize;
    else if (origin != 0)
      return -1;
    // A target past the end is accepted; Read then returns 0 there.
    if (target < 0 || target > INT32_MAX) return -1;
    m_BufferPos = static_cast<int32_t>(target);
    return m_BufferPos;
  }
  if (m_Mode == kFileWrite) {
    // Buffered bytes belong where the disk file stands now.
    if (!Flush()) return -1;
    return cFile::Seek(offset, origin);
  }
  int32_t at = cFile::Seek(offset, origin);
  if (at != -1) m_BufferPos = at;
  return at;
}

int32_t cBufferedFile::Read(void* dst, int32_t n) {
  if (m_Mode != kFileRead) return cFile::Read(dst, n);
  if (!dst || n <= 0 || !m_Buffer || m_BufferPos >= m_BufferSize) return 0;
  // With 100 bytes loaded and the position at 90, a request for 50 yields 10.
  int32_t count = m_BufferSize - m_BufferPos < n ? m_BufferSize - m_BufferPos : n;
  memcpy(dst, m_Buffer + m_BufferPos, static_cast<size_t>(count));
  m_BufferPos += count;
  return count;
}

int32_t cBufferedFile::Write(const void* src, int32_t n) {
  if (m_Mode != kFileWrite) return -1;
  if (!m_Open || !m_Buffer || !src || n <= 0) return 0;
  const uint8_t* bytes = static_cast<const uint8_t*>(src);
  int32_t left = n;
  // With 99990 of 100000 bytes used, writing 30 copies 10, flushes, and leaves 20 for the start of
  // the buffer. An exact fit stays buffered until the next flush.
  while (m_BufferSize - m_BufferPos < left) {
    int32_t room = m_BufferSize - m_BufferPos;
    memcpy(m_Buffer + m_BufferPos, bytes, static_cast<size_t>(room));
    bytes += room;
    left -= room;
    m_BufferPos = m_BufferSize;
    if (!Flush()) return 0;
  }
  memcpy(m_Buffer + m_BufferPos, bytes, static_cast<size_t>(left));
  m_BufferPos += left;
  return n;
}
