// Mesh sections written field by field, little-endian, for the mesh readers' tests, their
// benchmark and the fuzz seeds: one builder, so that a layout is spelled the same everywhere.
#pragma once

#include "Platform/d3d9/D3D9Types.h"
#include "Platform/win32/LittleEndian.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace mesh_bytes {

struct Bytes {
  std::string s;
  Bytes& i32(int32_t v) {
    append_le32(s, static_cast<uint32_t>(v));
    return *this;
  }
  Bytes& u16(uint16_t v) {
    append_le16(s, v);
    return *this;
  }
  Bytes& u8(uint8_t v) {
    s += static_cast<char>(v);
    return *this;
  }
  Bytes& f(float v) {
    append_le_f32(s, v);
    return *this;
  }
  Bytes& fs(std::initializer_list<float> v) {
    for (float x : v) f(x);
    return *this;
  }
  Bytes& vec(const D3DVECTOR& v) { return fs({v.x, v.y, v.z}); }
  // Cut or zero-padded to its 20 bytes.
  Bytes& name20(const std::string& n) {
    std::string field = n.substr(0, 20);
    field.resize(20, '\0');
    s += field;
    return *this;
  }
  std::vector<uint8_t> bytes() const { return std::vector<uint8_t>(s.begin(), s.end()); }
};

}  // namespace mesh_bytes
