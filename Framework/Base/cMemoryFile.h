// A stream kept in memory (undo snapshots, scenario data in transit). The name only
// identifies the contents: opening again under the same name finds them.
#pragma once

#include <cstdint>
#include <vector>

#include "Framework/Base/cFile.h"

class cMemoryFile : public cFile {
public:
  cMemoryFile();
  // Name and mode are ignored, as for the default constructor.
  cMemoryFile(const char* name, int16_t mode);
  ~cMemoryFile() override;

  using cFile::Open;
  bool Open(const char* name, int16_t mode) override;
  bool Close() override;
  // Origin 2 counts back from the end: Seek(2, 2) on 10 bytes gives 8.
  int32_t Seek(int32_t offset, int16_t origin) override;
  // Reads need not be open. Fewer bytes than asked at the end; 0 outside the contents.
  int32_t Read(void* dst, int32_t n) override;
  // Appends only: 0 unless the position is at the end.
  int32_t Write(const void* src, int32_t n) override;
  int32_t GetSize() override;
  // Storage for at least n bytes, contents unchanged.
  virtual void Reserve(int32_t n);

  static const int32_t kDefaultReserve = 16384;

protected:
  void Release();

  std::vector<uint8_t> m_Contents;
  int32_t m_Position;
  int32_t m_ReserveSize;
};
