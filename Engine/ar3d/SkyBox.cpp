/*
 * Appends the geometry of a sky box to a plane and offers two helpers that move a quad's corners.
 * setup chooses between cube map and per-face textures, and build then follows that choice: eight
 * shared corners with directions as texture coordinates, or four separate corners for each
 * requested face. Both paths write raw 28-byte vertices, so the plane must be in layout 3 before
 * any vertex is stored.
 */
#include "Engine/ar3d/SkyBox.h"

#include "Engine/ar3d/Math3D.h"
#include "Engine/ar3d/VectorLib.h"

#include <cstring>

namespace {

struct Corner {
  float x, y, z;
};

void put_vertex(uint8_t* v, const Corner& p, const Corner& t) {
  const float pos[3] = {p.x, p.y, p.z}, tex[3] = {t.x, t.y, t.z};
  const uint32_t white = 0xFFFFFFFF;
  std::memcpy(v, pos, 12);
  std::memcpy(v + 12, &white, 4);
  std::memcpy(v + 16, tex, 12);
}

const Corner kCube[8] = {{-1, 1, 1}, {1, 1, 1},   {-1, -1, 1}, {1, -1, 1},
                         {1, 1, -1}, {-1, 1, -1}, {1, -1, -1}, {-1, -1, -1}};
// Each pair of triangles covers one side, in the order x = 1, y = 1, x = -1, y = -1, z = 1, z =
// -1.
const uint16_t kCubeTriangles[12][3] = {{1, 4, 3}, {3, 4, 6}, {0, 5, 1}, {1, 5, 4}, {2, 7, 0}, {0, 7, 5},
                                        {3, 6, 2}, {2, 6, 7}, {0, 1, 2}, {2, 1, 3}, {4, 5, 6}, {6, 5, 7}};
// The row number is the bit tested in the faces mask: y = -1, x = 1, y = 1, x = -1, z = 1, z = -1.
const Corner kFaces[6][4] = {
    {{1, -1, 1}, {1, -1, -1}, {-1, -1, 1}, {-1, -1, -1}}, {{1, 1, 1}, {1, 1, -1}, {1, -1, 1}, {1, -1, -1}},
    {{-1, 1, 1}, {-1, 1, -1}, {1, 1, 1}, {1, 1, -1}},     {{-1, -1, 1}, {-1, -1, -1}, {-1, 1, 1}, {-1, 1, -1}},
    {{-1, 1, 1}, {1, 1, 1}, {-1, -1, 1}, {1, -1, 1}},     {{1, 1, -1}, {-1, 1, -1}, {1, -1, -1}, {-1, -1, -1}}};
const Corner kFaceCoords[4] = {{0, 0, 1}, {0, 1, 1}, {1, 0, 1}, {1, 1, 1}};

}  // namespace

SkyBox::SkyBox() {
  init(1, 0);
  cube = 0;
  size = 0.0f;
}

void SkyBox::setup(uint8_t cube_map) {
  Plane::setup(0, 0, 0, 1);
  cube = cube_map;
  if (cube) convert_vertex_type(3, nullptr);
}

bool SkyBox::build(float half_size, int32_t first_material, uint32_t faces) {
  size = half_size;
  if (!convert_vertex_type(3, nullptr)) return false;
  int face_count = 0;
  for (int f = 0; f < 6; ++f)
    if (faces & (1u << f)) ++face_count;
  const int32_t nv = cube ? 8 : 4 * face_count;
  // Checked before anything is appended, and in 64 bits so that the sum cannot overflow.
  if (static_cast<int64_t>(vertex_count) + nv > PLANE_MAX_VERTICES) return false;
  const float s = half_size;
  const int32_t v0 = add_vertices(nv);
  if (cube) {
    for (int i = 0; i < 8; ++i) {
      const Corner p{kCube[i].x * s, kCube[i].y * s, kCube[i].z * s};
      // A cube map is looked up by direction alone, so the coordinate can keep the box's scale.
      // With s = 10, corner 0 at (-10, 10, 10) gets (-10, 10, -10).
      put_vertex(vertices + static_cast<size_t>(v0 + i) * 28, p, Corner{-p.y, p.z, p.x});
    }
    const int32_t t0 = add_triangles(12);
    for (int k = 0; k < 12; ++k)
      set_triangle(t0 + k, static_cast<uint16_t>(first_material), static_cast<uint16_t>(v0 + kCubeTriangles[k][0]),
                   static_cast<uint16_t>(v0 + kCubeTriangles[k][1]), static_cast<uint16_t>(v0 + kCubeTriangles[k][2]));
    return true;
  }
  int added = 0;
  for (int f = 0; f < 6; ++f) {
    if (!(faces & (1u << f))) continue;
    const int32_t base = v0 + 4 * added;
    for (int i = 0; i < 4; ++i) {
      const Corner p{kFaces[f][i].x * s, kFaces[f][i].y * s, kFaces[f][i].z * s};
      put_vertex(vertices + static_cast<size_t>(base + i) * 28, p, kFaceCoords[i]);
    }
    const int32_t t0 = add_triangles(2);
    // Materials count the faces added, not the face numbers: a mask of 5 adds faces 0 and 2 with
    // first_material and first_material + 1.
    const uint16_t m = static_cast<uint16_t>(first_material + added);
    const uint16_t b = static_cast<uint16_t>(base);
    set_triangle(t0, m, b, static_cast<uint16_t>(b + 1), static_cast<uint16_t>(b + 2));
    // Shares the edge between corners 1 and 2 with the first triangle and keeps the same winding,
    // so both halves face the same way under culling.
    set_triangle(t0 + 1, m, static_cast<uint16_t>(b + 2), static_cast<uint16_t>(b + 1), static_cast<uint16_t>(b + 3));
    ++added;
  }
  return true;
}

void SkyBox::destroy() {
  free_contents();
  Plane::destroy();
}

void quad_rotate(D3DVECTOR points[4], float a, float b, float c, float scale) {
  D3DMATRIX rotation;
  matrix_from_euler(rotation, a, b, c);
  D3DMATRIX m{};
  m._11 = m._22 = m._33 = m._44 = 1.0f;
  // Only the 3x3 part is taken, so the translation stays zero and the points turn and scale about
  // the origin, not about the quad's own centre.
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k) m.m[r][k] = scale != 1.0f ? rotation.m[r][k] * scale : rotation.m[r][k];
  for (int i = 0; i < 4; ++i) point_transform(points[i], m);
}

void quad_translate(D3DVECTOR points[4], const D3DVECTOR& offset) {
  for (int i = 0; i < 4; ++i) {
    points[i].x += offset.x;
    points[i].y += offset.y;
    points[i].z += offset.z;
  }
}
