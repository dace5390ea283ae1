#include "Framework/Base/cCompressedFile.h"

#include "Platform/win32/LittleEndian.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>

cCompressedFile::cCompressedFile()
    : m_Data(nullptr),
      m_Decoded(0),
      m_RawSize(0),
      m_CompressedSize(0),
      m_Position(0),
      m_Consumed(0),
      m_Capacity(kStep),
      m_Inflate(nullptr),
      m_Finished(false),
      m_Corrupt(false) {}

cCompressedFile::cCompressedFile(const char* name, int16_t mode) : cCompressedFile() {
  m_Mode = mode;
  StoreName(name);
}

cCompressedFile::~cCompressedFile() {
  if (m_Open) Close();
  Reset();
}

void cCompressedFile::EndInflate() {
  if (!m_Inflate) return;
  inflateEnd(m_Inflate);
  free(m_Inflate);
  m_Inflate = nullptr;
}

void cCompressedFile::Reset() {
  free(m_Data);
  m_Data = nullptr;
  EndInflate();
  m_Decoded = 0;
  m_RawSize = 0;
  m_CompressedSize = 0;
  m_Position = 0;
  m_Consumed = 0;
  m_Capacity = kStep;
  m_Finished = false;
  m_Corrupt = false;
}

bool cCompressedFile::Open(const char* name, int16_t mode) {
  // An open stream keeps its data: opening it again is refused before anything changes.
  if (m_Open) return false;
  Reset();
  if (!cFile::Open(name, mode)) return false;

  if (mode == kFileRead) {
    uint8_t header[kHeaderSize];
    bool ok = cFile::Read(header, kHeaderSize) == kHeaderSize && le_i32(header) == kFormat;
    int32_t compressed = ok ? le_i32(header + 4) : 0;
    int32_t raw = ok ? le_i32(header + 8) : 0;
    int32_t fileSize = ok ? cFile::GetSize() : 0;
    // The sizes come from the file: both must fit what is on disk and what deflate can
    // produce before any memory is taken for them.
    ok = ok && compressed >= 0 && raw >= 0 && fileSize >= kHeaderSize && compressed <= fileSize - kHeaderSize &&
         raw <= kMaxRawSize && static_cast<int64_t>(raw) <= static_cast<int64_t>(compressed) * kMaxRatio;
    // The declared size is only a bound: the buffer grows as the stream inflates, so a small
    // file claiming a large stream costs memory only for what it really holds.
    const int32_t initial = raw < kStep ? (raw > 0 ? raw : 1) : kStep;
    if (ok) {
      m_Data = static_cast<uint8_t*>(malloc(static_cast<size_t>(initial)));
      ok = m_Data != nullptr;
    }
    if (!ok) {
      // A refused file is closed at once: no half-open stream is left for a Read to meet.
      cFile::Close();
      Reset();
      return false;
    }
    m_CompressedSize = compressed;
    m_RawSize = raw;
    m_Capacity = initial;
    m_Consumed = 0;
    return true;
  }

  if (mode == kFileWrite) {
    m_Data = static_cast<uint8_t*>(malloc(kStep));
    if (!m_Data) {
      cFile::Close();
      Reset();
      return false;
    }
    m_Capacity = kStep;
  }
  return true;
}

bool cCompressedFile::Store() {
  int32_t raw = m_Position;
  z_stream zs;
  memset(&zs, 0, sizeof zs);
  if (deflateInit(&zs, Z_DEFAULT_COMPRESSION) != Z_OK) return false;
  zs.next_in = m_Data;
  zs.avail_in = static_cast<uInt>(raw);

  uint8_t* out = nullptr;
  size_t outLength = 0;
  int result = Z_OK;
  while (result != Z_STREAM_END) {
    uint8_t* grown = static_cast<uint8_t*>(realloc(out, outLength + kStep));
    if (!grown) {
      result = Z_MEM_ERROR;
      break;
    }
    out = grown;
    zs.next_out = out + outLength;
    zs.avail_out = kStep;
    result = deflate(&zs, Z_FINISH);
    outLength += kStep - zs.avail_out;
    if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) break;
  }
  deflateEnd(&zs);

  bool ok = result == Z_STREAM_END && outLength <= static_cast<size_t>(INT32_MAX);
  if (ok) {
    uint8_t header[kHeaderSize];
    put_le32(header, kFormat);
    put_le32(header + 4, static_cast<int32_t>(outLength));
    put_le32(header + 8, raw);
    ok = cFile::Write(header, kHeaderSize) == kHeaderSize &&
         cFile::Write(out, static_cast<int32_t>(outLength)) == static_cast<int32_t>(outLength);
  }
  free(out);
  return ok;
}

bool cCompressedFile::Close() {
  bool stored = true;
  if (m_Open && m_Mode == kFileWrite && m_Data) stored = Store();
  Reset();
  bool closed = cFile::Close();
  return stored && closed;
}

int32_t cCompressedFile::Seek(int32_t offset, int16_t origin) {
  if (!m_Open) return 0;
  if (m_Mode == kFileWrite && offset >= m_Position) return -1;
  if (m_Mode == kFileRead && offset >= GetSize()) return -1;
  int64_t target = offset;
  if (origin == 1)
    target += m_Position;
  else if (origin == 2)
    target += GetSize();
  else if (origin != 0)
    return -1;
  // A position before the data would make Read and Write touch bytes outside it.
  if (target < 0 || target > INT32_MAX) return -1;
  m_Position = static_cast<int32_t>(target);
  return m_Position;
}

// Read mode: room for `bytes` decoded bytes, doubling up to the declared size.
bool cCompressedFile::Reserve(int32_t bytes) {
  if (bytes <= m_Capacity) return true;
  int64_t capacity = static_cast<int64_t>(m_Capacity) * 2;
  if (capacity < bytes) capacity = bytes;
  if (capacity > m_RawSize) capacity = m_RawSize;
  uint8_t* grown = static_cast<uint8_t*>(realloc(m_Data, static_cast<size_t>(capacity)));
  if (!grown) return false;
  m_Data = grown;
  m_Capacity = static_cast<int32_t>(capacity);
  return true;
}

bool cCompressedFile::InflateMore() {
  if (m_Finished || m_Corrupt || !m_Inflate) return false;
  if (m_Consumed >= m_CompressedSize) {
    // The compressed bytes ran out before the zlib stream ended.
    m_Corrupt = true;
    EndInflate();
    return false;
  }
  int32_t chunk = m_CompressedSize - m_Consumed < kStep ? m_CompressedSize - m_Consumed : kStep;
  uint8_t* work = static_cast<uint8_t*>(malloc(static_cast<size_t>(chunk)));
  if (!work || cFile::Read(work, chunk) != chunk) {
    free(work);
    m_Corrupt = true;
    EndInflate();
    return false;
  }
  m_Consumed += chunk;

  m_Inflate->next_in = work;
  m_Inflate->avail_in = static_cast<uInt>(chunk);
  for (;;) {
    // Output never goes past the declared size; one spare byte beyond it tells a stream
    // that decodes to more than it declared.
    uint8_t spare;
    uInt room;
    if (m_Decoded < m_RawSize) {
      room = static_cast<uInt>(m_RawSize - m_Decoded < kStep ? m_RawSize - m_Decoded : kStep);
      if (!Reserve(m_Decoded + static_cast<int32_t>(room))) {
        m_Corrupt = true;  // out of memory: the stream cannot be read, as if damaged
        break;
      }
      m_Inflate->next_out = m_Data + m_Decoded;
    } else {
      room = 1;
      m_Inflate->next_out = &spare;
    }
    m_Inflate->avail_out = room;
    int result = inflate(m_Inflate, Z_NO_FLUSH);
    int32_t produced = static_cast<int32_t>(room - m_Inflate->avail_out);
    if (m_Decoded >= m_RawSize && produced > 0) {
      m_Corrupt = true;
      break;
    }
    m_Decoded += produced;
    if (result == Z_STREAM_END) {
      m_Finished = true;
      if (m_Decoded != m_RawSize) m_Corrupt = true;
      break;
    }
    if (result != Z_OK && result != Z_BUF_ERROR) {
      // Data and memory errors, and a request for a preset dictionary.
      m_Corrupt = true;
      break;
    }
    if (result == Z_BUF_ERROR || (m_Inflate->avail_in == 0 && m_Inflate->avail_out > 0)) break;
  }
  free(work);
  if (m_Finished || m_Corrupt) EndInflate();
  return !m_Corrupt;
}

int32_t cCompressedFile::Read(void* dst, int32_t n) {
  if (m_Mode != kFileRead) return -1;
  if (!m_Open || !m_Data || !dst || n <= 0) return 0;
  if (m_Position < 0 || m_Position >= m_RawSize) return 0;
  if (n > m_RawSize - m_Position) n = m_RawSize - m_Position;

  if (!m_Inflate && !m_Finished && !m_Corrupt) {
    m_Inflate = static_cast<z_stream*>(calloc(1, sizeof(z_stream)));
    if (!m_Inflate || inflateInit(m_Inflate) != Z_OK) {
      free(m_Inflate);
      m_Inflate = nullptr;
      m_Corrupt = true;
    }
  }
  while (m_Position + n > m_Decoded) {
    if (!InflateMore()) break;
  }
  // Bytes of a stream found corrupt (a checksum that fails, a size that does not hold)
  // are not handed out, even when they were decoded.
  if (m_Corrupt || m_Position + n > m_Decoded) return -1;
  memcpy(dst, m_Data + m_Position, static_cast<size_t>(n));
  m_Position += n;
  return n;
}

int32_t cCompressedFile::Write(const void* src, int32_t n) {
  if (m_Mode != kFileWrite) return -1;
  if (!m_Open || !m_Data || !src || n <= 0) return 0;
  int64_t need = static_cast<int64_t>(m_Position) + n;
  if (need > INT32_MAX - kStep) return -1;
  int64_t capacity = m_Capacity;
  while (need > capacity) capacity += kStep;
  if (capacity != m_Capacity) {
    uint8_t* grown = static_cast<uint8_t*>(realloc(m_Data, static_cast<size_t>(capacity)));
    if (!grown) return -1;
    m_Data = grown;
    m_Capacity = static_cast<int32_t>(capacity);
  }
  memcpy(m_Data + m_Position, src, static_cast<size_t>(n));
  m_Position += n;
  return n;
}

int32_t cCompressedFile::GetSize() { return m_Open ? m_RawSize : -1; }

int32_t cCompressedFile::GetCompressedSize() const { return m_Open ? m_CompressedSize : -1; }
