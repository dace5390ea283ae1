// A disk file read whole into memory (mode 1) or written through a buffer of
// kWriteChunk bytes (mode 2). Other modes behave as cFile.
#pragma once

#include <cstdint>

#include "Framework/Base/cFile.h"

class cBufferedFile : public cFile {
public:
  cBufferedFile();
  cBufferedFile(const char* name, int16_t mode);
  ~cBufferedFile() override;

  using cFile::Open;
  bool Open(const char* name, int16_t mode) override;
  // Bytes still in the write buffer reach the disk before it closes.
  bool Close() override;
  int32_t Seek(int32_t offset, int16_t origin) override;
  int32_t Read(void* dst, int32_t n) override;
  // -1 unless opened in mode 2.
  int32_t Write(const void* src, int32_t n) override;

  static const int32_t kWriteChunk = 100000;

protected:
  bool Flush();
  void FreeBuffer();

  uint8_t* m_Buffer;
  int32_t m_BufferSize;
  int32_t m_BufferPos;
  int32_t m_ChunkSize;
};
