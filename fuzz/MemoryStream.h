// A stored block's fuzz input as a stream: the bytes in memory, read from their start.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Framework/Base/cMemoryFile.h"

namespace fuzz {

inline void Fill(cMemoryFile& stream, const uint8_t* data, size_t size) {
  stream.Open("block", kFileReadWrite);
  if (size > 0) stream.Write(data, static_cast<int32_t>(size));
  stream.Seek(0, 0);
}

}  // namespace fuzz
