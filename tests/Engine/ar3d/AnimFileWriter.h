// Writes bone files and animation sets field by field, little-endian, for the tests and the
// fuzz seeds: the smallest files that show each case, made by our own code.
#pragma once

#include "Platform/d3d9/D3D9Types.h"
#include "Platform/win32/LittleEndian.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace anim_writer {

using Bytes = std::vector<unsigned char>;

struct Out {
  Bytes b;
  void i32(int32_t v) { append_le32(b, static_cast<uint32_t>(v)); }
  void u32(uint32_t v) { append_le32(b, v); }
  void f32(float v) { append_le_f32(b, v); }
  void vec(float x, float y, float z) {
    f32(x);
    f32(y);
    f32(z);
  }
  void u8(uint8_t v) { b.push_back(v); }
  // Zero-padded to n bytes; a longer text fills the field without a terminator.
  void text(const std::string& s, size_t n) {
    for (size_t i = 0; i < n; ++i) b.push_back(i < s.size() ? static_cast<unsigned char>(s[i]) : 0);
  }
};

struct BoneRecord {
  int32_t bone;
  std::string name;
  std::vector<int32_t> children;
};

inline Bytes bone_file(const std::vector<BoneRecord>& records) {
  Out o;
  o.i32(static_cast<int32_t>(records.size()));
  for (const BoneRecord& r : records) {
    o.i32(r.bone);
    o.text(r.name, 50);
    o.i32(static_cast<int32_t>(r.children.size()));
    for (int32_t c : r.children) o.i32(c);
  }
  return o.b;
}

struct Key {
  float time;
  D3DMATRIX m;
};
struct Action {
  std::string id;
  int32_t value;
  float start, end;
};
struct Marker {
  float time;
  int32_t track;
  std::string script;
  uint8_t mode;
};
struct Material {
  std::vector<std::vector<float>> colour;  // time, r, g, b
  std::vector<std::vector<float>> alpha;   // time, a
};

struct AnimSet {
  int32_t header1 = 0x11, header2 = 0x22;
  std::vector<Action> actions;
  std::vector<std::vector<Key>> tracks;
  std::vector<Material> materials;
  std::vector<Marker> markers;
  std::vector<Bytes> masks;              // per action, its mask bytes (empty: unmasked)
  std::vector<int32_t> blocks{1, 2, 0};  // tags in order; other tags are written bare
};

// The key's 12 floats are the matrix's first three columns, column by column.
inline void key_floats(Out& o, const D3DMATRIX& m) {
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 4; ++r) o.f32(m.m[r][c]);
}

inline Bytes anim_set(const AnimSet& s) {
  Out o;
  o.i32(static_cast<int32_t>(s.tracks.size()));
  o.i32(static_cast<int32_t>(s.actions.size()));
  o.i32(s.header1);
  o.i32(s.header2);
  for (const Action& a : s.actions) {
    o.text(a.id, 50);
    o.i32(a.value);
    o.f32(a.start);
    o.f32(a.end);
  }
  for (const auto& track : s.tracks) {
    o.i32(static_cast<int32_t>(track.size()));
    for (const Key& k : track) {
      o.f32(k.time);
      key_floats(o, k.m);
    }
  }
  for (int32_t tag : s.blocks) {
    o.i32(tag);
    if (tag == 1) {
      o.i32(static_cast<int32_t>(s.materials.size()));
      for (const Material& m : s.materials) {
        o.i32(static_cast<int32_t>(m.colour.size()));
        for (const auto& k : m.colour)
          for (int i = 0; i < 4; ++i) o.f32(k[static_cast<size_t>(i)]);
        o.i32(static_cast<int32_t>(m.alpha.size()));
        for (const auto& k : m.alpha)
          for (int i = 0; i < 2; ++i) o.f32(k[static_cast<size_t>(i)]);
      }
      o.i32(static_cast<int32_t>(s.markers.size()));
      for (const Marker& m : s.markers) {
        o.f32(m.time);
        o.i32(m.track);
        o.text(m.script, 50);
        o.u8(m.mode);
      }
    } else if (tag == 2) {
      for (size_t a = 0; a < s.actions.size(); ++a) {
        const Bytes mask = a < s.masks.size() ? s.masks[a] : Bytes{};
        o.i32(static_cast<int32_t>(mask.size()));
        o.b.insert(o.b.end(), mask.begin(), mask.end());
      }
    }
  }
  return o.b;
}

inline D3DMATRIX identity() {
  D3DMATRIX m{};
  m._11 = m._22 = m._33 = m._44 = 1.0f;
  return m;
}

}  // namespace anim_writer
