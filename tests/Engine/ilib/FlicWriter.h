// Builds FLIC images for the decoder's tests: the 128-byte header, frame chunks and their
// sub-chunks, each chunk's size counted from what it holds.
#pragma once

#include <cstdint>
#include <vector>

#include "Platform/win32/LittleEndian.h"

namespace flic {

using Bytes = std::vector<unsigned char>;

enum : uint16_t {
  COLOR_256 = 4,
  DELTA_FLC = 7,
  COLOR_64 = 11,
  DELTA_FLI = 12,
  BLACK = 13,
  BYTE_RUN = 15,
  FLI_COPY = 16,
  FRAME = 0xF1FA,
  PREFIX = 0xF100,  // a top-level chunk that is not a frame
};

inline void append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }

// A sub-chunk or a plain top-level chunk: size, type, data.
inline Bytes chunk(uint16_t type, const Bytes& data) {
  Bytes b;
  append_le32(b, static_cast<uint32_t>(data.size() + 6));
  append_le16(b, type);
  append(b, data);
  return b;
}

// A frame chunk: size, 0xF1FA, sub-chunk count, eight reserved bytes, the sub-chunks.
inline Bytes frame(const std::vector<Bytes>& subs) {
  Bytes body;
  for (const Bytes& s : subs) append(body, s);
  Bytes b;
  append_le32(b, static_cast<uint32_t>(body.size() + 16));
  append_le16(b, FRAME);
  append_le16(b, static_cast<uint32_t>(subs.size()));
  b.resize(16, 0);
  append(b, body);
  return b;
}

// Header and chunks. The frame count is the header's, not the number of chunks: a ring
// frame after the last counts for nothing.
inline Bytes image(uint16_t width, uint16_t height, uint16_t frames, const std::vector<Bytes>& chunks,
                   uint16_t depth = 8) {
  Bytes b;
  size_t total = 128;
  for (const Bytes& c : chunks) total += c.size();
  append_le32(b, static_cast<uint32_t>(total));
  append_le16(b, 0xAF12);
  append_le16(b, frames);
  append_le16(b, width);
  append_le16(b, height);
  append_le16(b, depth);
  b.resize(128, 0);
  for (const Bytes& c : chunks) append(b, c);
  return b;
}

// BYTE_RUN data of a whole picture: runs of three or more as repeats, the rest as literals.
inline Bytes byte_run(const Bytes& pixels, int width, int height) {
  Bytes b;
  for (int y = 0; y < height; ++y) {
    const unsigned char* line = pixels.data() + y * width;
    Bytes packets;
    int count = 0;
    int x = 0;
    while (x < width) {
      int run = 1;
      while (x + run < width && run < 127 && line[x + run] == line[x]) ++run;
      if (run >= 3) {
        packets.push_back(static_cast<unsigned char>(run));
        packets.push_back(line[x]);
        x += run;
      } else {
        int lit = 0;
        while (x + lit < width && lit < 127) {
          int r = 1;
          while (x + lit + r < width && r < 3 && line[x + lit + r] == line[x + lit]) ++r;
          if (r >= 3) break;
          ++lit;
        }
        packets.push_back(static_cast<unsigned char>(-lit));
        packets.insert(packets.end(), line + x, line + x + lit);
        x += lit;
      }
      ++count;
    }
    b.push_back(static_cast<unsigned char>(count));
    append(b, packets);
  }
  return b;
}

}  // namespace flic
