// A stream whose disk file holds a 12-byte header and one zlib stream:
//   int32 1 (format), int32 C (compressed bytes), int32 U (uncompressed bytes), C bytes.
// All little-endian. Written streams collect in memory and are compressed once at Close;
// read streams inflate on demand, as far as the reads reach. Scenarios, path caches and
// multiplayer transfers use this format.
#pragma once

#include <cstdint>

#include "Framework/Base/cFile.h"

struct z_stream_s;

class cCompressedFile : public cFile {
public:
  cCompressedFile();
  cCompressedFile(const char* name, int16_t mode);
  // A written stream reaches the disk when its object dies.
  ~cCompressedFile() override;

  using cFile::Open;
  // Mode 1 reads and checks the header; mode 2 starts collecting. Modes 0 and 3 only open
  // the disk file (Read and Write then give -1).
  bool Open(const char* name, int16_t mode) override;
  // Mode 2: compresses and stores everything up to the position. False when that failed.
  bool Close() override;
  // Reading: offsets at or past U are refused. Writing: only moves back are allowed.
  // -1 when refused, the position unchanged.
  int32_t Seek(int32_t offset, int16_t origin) override;
  // Mode 1 only (else -1). At most the bytes left before U; -1 once the stream has turned
  // out corrupt or truncated (decoding stops there and never writes past U).
  int32_t Read(void* dst, int32_t n) override;
  // Mode 2 only (else -1).
  int32_t Write(const void* src, int32_t n) override;
  // U while reading, 0 while writing, -1 when closed.
  int32_t GetSize() override;
  int32_t GetCompressedSize() const;

  static const int32_t kFormat = 1;
  static const int32_t kHeaderSize = 12;
  static const int32_t kStep = 131072;
  // Refused as a declared size: no stream of the game comes near it, and deflate cannot
  // expand data by more than 1032 to 1. A read stream's buffer starts at one step and grows
  // as it inflates, never past the declared size.
  static const int32_t kMaxRawSize = 1 << 30;
  static const int32_t kMaxRatio = 1032;

protected:
  void Reset();
  bool Store();
  bool Reserve(int32_t bytes);
  bool InflateMore();
  void EndInflate();

  uint8_t* m_Data;
  int32_t m_Decoded;
  int32_t m_RawSize;
  int32_t m_CompressedSize;
  int32_t m_Position;
  int32_t m_Consumed;
  int32_t m_Capacity;
  z_stream_s* m_Inflate;
  // Inflation has met the end of the zlib stream, or an error (m_Corrupt).
  bool m_Finished;
  bool m_Corrupt;
};
