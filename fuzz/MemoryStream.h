// A stored block's fuzz input as a stream (the bytes in memory, read from their start), and what
// a block writes as bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Framework/Base/cMemoryFile.h"
#include "Game/Scenario/StoredFields.h"

namespace fuzz {

inline void Fill(cMemoryFile& stream, const uint8_t* data, size_t size) {
  stream.Open("block", kFileReadWrite);
  if (size > 0) stream.Write(data, static_cast<int32_t>(size));
  stream.Seek(0, 0);
}

// A saved block's input: its first byte the version the block is read as, the rest its stream.
// False for an input without that byte.
inline bool FillVersioned(cMemoryFile& stream, const uint8_t* data, size_t size, int32_t* version) {
  if (size < 1) return false;
  *version = data[0];
  Fill(stream, data + 1, size - 1);
  return true;
}

// Everything the stream holds, from its start.
inline std::vector<uint8_t> Contents(cMemoryFile& stream) {
  std::vector<uint8_t> bytes(static_cast<size_t>(stream.GetSize()));
  stream.Seek(0, 0);
  if (!bytes.empty()) stream.Read(bytes.data(), static_cast<int32_t>(bytes.size()));
  return bytes;
}

// What `save(stream)` writes, which must succeed: the target aborts otherwise.
template <class Save>
std::vector<uint8_t> Written(Save save) {
  cMemoryFile out;
  out.Open("saved", kFileWrite);
  if (save(out) != kStoredOk) std::abort();
  return Contents(out);
}

}  // namespace fuzz
