// Small model files for the model and actor-definition tests: static sections written by the
// engine's own version-50 writer, and skinned version-50 sections written field by field.
#pragma once

#include "AnimFileWriter.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ilib/File.h"
#include "Platform/d3d9/D3D9Types.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace model_files {

// A layout-1 static plane of one triangle per material over the given corner positions (three
// per material), written as a version-50 section.
inline void write_static(const std::string& path, const std::vector<D3DVECTOR>& corners, int materials = 1) {
  Plane p;
  p.init(1, 0);
  p.setup(static_cast<int32_t>(corners.size()), materials, materials, 1);
  int stride = 0;
  uint8_t* v = static_cast<uint8_t*>(p.get_vertices(&stride));
  for (size_t i = 0; i < corners.size(); ++i) std::memcpy(v + i * static_cast<size_t>(stride), &corners[i], 12);
  for (int m = 0; m < materials; ++m)
    p.set_triangle(m, static_cast<uint16_t>(m), static_cast<uint16_t>(3 * m), static_cast<uint16_t>(3 * m + 1),
                   static_cast<uint16_t>(3 * m + 2));
  File f;
  ASSERT_EQ(f.create(path.c_str(), 0), 1) << path;
  ASSERT_EQ(p.write_mesh(&f), 1) << path;
  f.close();
  p.destroy();
}

inline std::vector<D3DVECTOR> triangle(float size) { return {{0, 0, 0}, {size, 0, 0}, {0, size, 0}}; }

// A skinned version-50 section: `frames` bone frames and one triangle whose corners hang each
// on one bone (bones 0, 1 and the last) at the given offset.
inline anim_writer::Bytes skinned(int32_t frames, float offset = 10.0f) {
  anim_writer::Out o;
  o.i32(50);                                // version
  o.i32(frames);                            // frame count
  o.i32(1);                                 // materials
  o.i32(0);                                 // textures
  o.i32(0);                                 // reserved
  o.i32(1);                                 // triangles
  o.i32(3);                                 // vertices
  for (int c = 0; c < 9; ++c) o.f32(0.5f);  // ambient, diffuse, specular
  o.i32(-1);                                // no texture
  for (uint16_t i = 0; i < 3; ++i) {
    o.u8(static_cast<uint8_t>(i));
    o.u8(0);
  }
  for (int32_t k = 0; k < 3; ++k) {
    o.f32(0.0f);  // u
    o.f32(0.0f);  // v
    o.i32(0);     // extra words
    o.i32(1);     // influences
    o.i32(k == 2 ? frames - 1 : k % frames);
    o.f32(1.0f);
    o.f32(offset);
    o.f32(0.0f);
    o.f32(0.0f);
  }
  return o.b;
}

inline void write_bytes(const std::string& path, const anim_writer::Bytes& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

}  // namespace model_files
