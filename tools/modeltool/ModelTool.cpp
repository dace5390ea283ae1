/*
 * Builds simple 3D models in code and writes each as a section-501 file. The shape helpers append
 * vertices and triangle lists to a Material; build combines them, after first offering the kind to
 * build_building, and draws its variation from a generator seeded by the caller, which makes these
 * shapes repeatable. write_section_501 turns the triangle lists into strips and lays out the
 * bytes, and save scales a mesh just before that. generate drives it all: for each entry of
 * demo_models it writes three levels of detail and a merged shadow mesh, then hands over to
 * generate_animated.
 */
#include "tools/modeltool/ModelTool.h"

#include "Platform/win32/LittleEndian.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace modeltool {

namespace {

constexpr float PI = 3.14159265f;

Vec3 add(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 sub(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 scale(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// A zero-length vector has no direction, so it becomes straight up instead of dividing by zero.
Vec3 unit(Vec3 a) {
  const float l = std::sqrt(dot(a, a));
  return l > 0.0f ? scale(a, 1.0f / l) : Vec3{0, 0, 1};
}

// Darker toward the ground, so that the vertex colours vary and shade the model.
Vec3 shade(Vec3 colour, float height, float top) {
  // The factor runs from 0.65 at height 0 to 1 at `top` and is clamped outside that range: height
  // 3 under a top of 6 gives 0.65 + 0.35 * 0.5 = 0.825. A top of zero or less leaves the colour at
  // full strength.
  const float f = 0.65f + 0.35f * (top > 0.0f ? std::fmin(std::fmax(height / top, 0.0f), 1.0f) : 1.0f);
  return scale(colour, f);
}

}  // namespace

// Steps a linear congruential generator and returns a value from 0 to 1, both ends included. The
// product wraps modulo 2^32, which unsigned arithmetic defines. The lowest 8 bits are dropped
// because the low bits of such a generator repeat after short cycles.
float Random::next() {
  state = state * 1664525u + 1013904223u;
  return static_cast<float>((state >> 8) & 0xFFFF) / 65535.0f;
}

// Normalises the normal, so callers may pass any length. The returned index has 16 bits, so a
// material must stay within what put_strip accepts when the mesh is written.
uint16_t add_vertex(Material& m, Vec3 pos, Vec3 normal, float u, float v, Vec3 colour) {
  m.vertices.push_back({pos, unit(normal), u, v, colour});
  return static_cast<uint16_t>(m.vertices.size() - 1);
}

// Front faces turn clockwise seen from outside: the corners are put in the order whose face
// normal agrees with the outward direction.
void add_triangle(Material& m, uint16_t a, uint16_t b, uint16_t c, Vec3 outward) {
  // The cross product's sign tells which way a, b, c turn; swapping two corners reverses it.
  // Callers therefore need not care about corner order, only that `outward` points roughly away
  // from the solid.
  const Vec3 n = cross(sub(m.vertices[b].pos, m.vertices[a].pos), sub(m.vertices[c].pos, m.vertices[a].pos));
  if (dot(n, outward) < 0.0f) std::swap(b, c);
  m.triangles.insert(m.triangles.end(), {a, b, c});
}

// The corners must follow the outline, since the quad is split along p0 to p2. Each quad gets four
// vertices of its own, so that faces meeting at an edge keep their separate flat normals. `top` is
// the height at which shade reaches the full colour.
void add_quad(Material& m, Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, Vec3 normal, Vec3 colour, float top) {
  const uint16_t a = add_vertex(m, p0, normal, 0, 0, shade(colour, p0.z, top));
  const uint16_t b = add_vertex(m, p1, normal, 1, 0, shade(colour, p1.z, top));
  const uint16_t c = add_vertex(m, p2, normal, 1, 1, shade(colour, p2.z, top));
  const uint16_t d = add_vertex(m, p3, normal, 0, 1, shade(colour, p3.z, top));
  add_triangle(m, a, b, c, normal);
  add_triangle(m, a, c, d, normal);
}

// centre.z is the bottom of the box, not its middle, so boxes stack by their base: the chest's
// body with half.z 0.6 reaches from 0 to 1.2, where its lid starts. No face is made for the
// underside.
void add_box(Material& m, Vec3 centre, Vec3 half, Vec3 colour, float top) {
  const float x0 = centre.x - half.x, x1 = centre.x + half.x, y0 = centre.y - half.y, y1 = centre.y + half.y;
  const float z0 = centre.z, z1 = centre.z + 2 * half.z;
  add_quad(m, {x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}, {0, -1, 0}, colour, top);
  add_quad(m, {x1, y1, z0}, {x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}, {0, 1, 0}, colour, top);
  add_quad(m, {x0, y1, z0}, {x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}, {-1, 0, 0}, colour, top);
  add_quad(m, {x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}, {1, 0, 0}, colour, top);
  add_quad(m, {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}, {0, 0, 1}, colour, top);
}

// A gabled roof with its ridge along x. Only the x and y of `centre` and `half` count; the heights
// come from `eaves` and `ridge`.
void add_roof(Material& m, Vec3 centre, Vec3 half, float eaves, float ridge, Vec3 colour, float top) {
  const float x0 = centre.x - half.x, x1 = centre.x + half.x, y0 = centre.y - half.y, y1 = centre.y + half.y;
  const Vec3 r0{x0, centre.y, ridge}, r1{x1, centre.y, ridge};
  // The slope climbs by (half.y, ridge - eaves) in y and z, so swapping the two and negating one
  // gives a vector at right angles to it.
  add_quad(m, {x0, y0, eaves}, {x1, y0, eaves}, r1, r0, unit({0, -(ridge - eaves), half.y}), colour, top);
  add_quad(m, {x1, y1, eaves}, {x0, y1, eaves}, r0, r1, unit({0, ridge - eaves, half.y}), colour, top);
  // The two triangular gable ends, facing -x and then +x.
  for (int side = 0; side < 2; ++side) {
    const float x = side ? x1 : x0;
    const Vec3 n{side ? 1.0f : -1.0f, 0, 0};
    const uint16_t a = add_vertex(m, {x, y0, eaves}, n, 0, 0, shade(colour, eaves, top));
    const uint16_t b = add_vertex(m, {x, y1, eaves}, n, 1, 0, shade(colour, eaves, top));
    const uint16_t c = add_vertex(m, {x, centre.y, ridge}, n, 0.5f, 1, shade(colour, ridge, top));
    add_triangle(m, a, b, c, n);
  }
}

// A tube, or a cone when r1 is zero, standing on `base` without a bottom face. `lean` moves the
// top along x only, and the shape shears to follow. `height` must not be zero, since the slope
// divides by it.
void add_column(Material& m, Vec3 base, float r0, float r1, float height, int segments, Vec3 colour, float top,
                float lean) {
  const float slope = (r0 - r1) / height;
  const Vec3 apex{base.x + lean, base.y, base.z + height};
  for (int i = 0; i < segments; ++i) {
    const float a0 = 2 * PI * i / segments, a1 = 2 * PI * (i + 1) / segments;
    const Vec3 d0{std::cos(a0), std::sin(a0), 0}, d1{std::cos(a1), std::sin(a1), 0};
    // A side that narrows upward faces partly up, by the radius lost per unit of height. A pine
    // tier of radius 4.6 and height 4.5 has a slope of about 1.02, so its normals point some 45
    // degrees upward.
    const Vec3 n0 = unit({d0.x, d0.y, slope}), n1 = unit({d1.x, d1.y, slope});
    const Vec3 b0 = add(base, scale(d0, r0)), b1 = add(base, scale(d1, r0));
    const Vec3 t0 = add(apex, scale(d0, r1)), t1 = add(apex, scale(d1, r1));
    const float u0 = static_cast<float>(i) / segments, u1 = static_cast<float>(i + 1) / segments;
    const uint16_t a = add_vertex(m, b0, n0, u0, 0, shade(colour, b0.z, top));
    const uint16_t b = add_vertex(m, b1, n1, u1, 0, shade(colour, b1.z, top));
    const uint16_t c = add_vertex(m, t1, n1, u1, 1, shade(colour, t1.z, top));
    const Vec3 out = unit(add(n0, n1));
    // A flat top needs a second triangle for the side and a cap. The cap has its own vertices
    // because its normal points up while the side's points outward.
    if (r1 > 0.0f) {
      const uint16_t d = add_vertex(m, t0, n0, u0, 1, shade(colour, t0.z, top));
      add_triangle(m, a, b, c, out);
      add_triangle(m, a, c, d, out);
      const uint16_t centre = add_vertex(m, apex, {0, 0, 1}, 0.5f, 0.5f, shade(colour, apex.z, top));
      const uint16_t e = add_vertex(m, t0, {0, 0, 1}, u0, 1, shade(colour, t0.z, top));
      const uint16_t f = add_vertex(m, t1, {0, 0, 1}, u1, 1, shade(colour, t1.z, top));
      add_triangle(m, centre, e, f, {0, 0, 1});
    } else {
      // A pointed top takes the averaged normal of its segment, as the tip has no single normal
      // that suits every side.
      const uint16_t tip = add_vertex(m, apex, out, 0.5f * (u0 + u1), 1, shade(colour, apex.z, top));
      add_triangle(m, a, b, tip, out);
    }
  }
}

// A lumpy ball: rings by segments, each radius pushed in or out by the generator.
void add_ball(Material& m, Vec3 centre, Vec3 radii, int rings, int segments, Vec3 colour, float top, Random& rnd,
              float rough) {
  // The bumps are drawn once, before any corner is placed. Neighbouring patches ask for the same
  // corner separately and must get the same radius, or the surface would crack. With `rough` at
  // 0.5 the factors lie between 0.75 and 1.25.
  std::vector<float> bumps(static_cast<size_t>((rings + 1) * segments));
  for (float& b : bumps) b = 1.0f + rough * (rnd.next() - 0.5f);
  auto at = [&](int ring, int seg) {
    // Ring 0 is the bottom pole and ring `rings` the top one. The remainder makes the last segment
    // end exactly on the first, which closes the seam.
    const float t = PI * ring / rings, a = 2 * PI * (seg % segments) / segments;
    // A pole is one point reached from every segment, so it takes no bump; different radii there
    // would pull it apart.
    const float k = (ring == 0 || ring == rings) ? 1.0f : bumps[static_cast<size_t>(ring * segments + seg % segments)];
    const Vec3 d{std::sin(t) * std::cos(a), std::sin(t) * std::sin(a), -std::cos(t)};
    // The second value is the direction on the plain sphere, used as the normal. It ignores both
    // the bumps and unequal radii, so the lighting stays smooth over the lumps.
    return std::make_pair(
        Vec3{centre.x + d.x * radii.x * k, centre.y + d.y * radii.y * k, centre.z + d.z * radii.z * k}, d);
  };
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < segments; ++s) {
      const auto p00 = at(r, s), p01 = at(r, s + 1), p10 = at(r + 1, s), p11 = at(r + 1, s + 1);
      const float u0 = static_cast<float>(s) / segments, u1 = static_cast<float>(s + 1) / segments;
      const float v0 = static_cast<float>(r) / rings, v1 = static_cast<float>(r + 1) / rings;
      const Vec3 out = unit(add(add(p00.second, p01.second), add(p10.second, p11.second)));
      const uint16_t a = add_vertex(m, p00.first, p00.second, u0, v0, shade(colour, p00.first.z, top));
      const uint16_t b = add_vertex(m, p01.first, p01.second, u1, v0, shade(colour, p01.first.z, top));
      const uint16_t c = add_vertex(m, p11.first, p11.second, u1, v1, shade(colour, p11.first.z, top));
      const uint16_t d = add_vertex(m, p10.first, p10.second, u0, v1, shade(colour, p10.first.z, top));
      // At the bottom pole a and b coincide, and at the top pole c and d do, so one triangle of
      // the patch would have no area and is left out. That leaves 2 * segments * (rings - 1)
      // triangles.
      if (r > 0) add_triangle(m, a, b, c, out);
      if (r < rings - 1) add_triangle(m, a, c, d, out);
    }
}

namespace {

// Writes the two counts that precede a material's data and adds to the running `total`. The first
// is the strip's triangle count, two less than its indices, so the caller must follow with the
// indices of the same strip_of result. An empty strip counts 0 and has no indices.
bool put_strip(std::vector<uint8_t>& out, const Material& m, uint32_t& total, std::string* error) {
  const std::vector<uint16_t> strip = strip_of(m.triangles);
  const size_t s = strip.size() >= 2 ? strip.size() - 2 : 0;
  total += static_cast<uint32_t>(s);
  // The limit applies to each strip and also to the sum over the materials counted so far, so many
  // modest materials can fail together. Vertices are limited per material.
  if (s > 0xFFFF || total > 0xFFFF || m.vertices.size() > 0xFFFF) {
    if (error) *error = "a material's strip or vertices pass what a section holds";
    return false;
  }
  append_le32(out, static_cast<int32_t>(s));
  append_le32(out, static_cast<int32_t>(m.vertices.size()));
  return true;
}

}  // namespace

// Appends a material and returns its index. The append may move the whole vector, so a Material
// reference taken earlier must not be used after another call; finish one material first, or keep
// indices.
int Mesh::material(const Vec3& diffuse) {
  Material m;
  m.diffuse = diffuse;
  materials.push_back(m);
  return static_cast<int>(materials.size()) - 1;
}

size_t Mesh::triangle_count() const {
  size_t n = 0;
  for (const Material& m : materials) n += m.triangles.size() / 3;
  return n;
}

// Joins separate triangles into one strip by repeating indices, which makes triangles without area
// between them. Triangles (a,b,c) and (d,e,f) become a b c c d d d e f. The first triangle costs 3
// indices and each later one 6, so n triangles give 6n - 3. Leftover indices that make no full
// triangle are ignored.
std::vector<uint16_t> strip_of(const std::vector<uint16_t>& triangles) {
  std::vector<uint16_t> strip;
  for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
    const uint16_t a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
    if (!strip.empty()) {
      // Repeating the last index and then the next first one moves the strip to the new triangle
      // without drawing anything in between.
      strip.push_back(strip.back());
      strip.push_back(a);
    }
    strip.push_back(a);
    // The triangle starts at the last a; it keeps its winding only at an even position.
    if ((strip.size() - 1) & 1) strip.push_back(a);
    strip.push_back(b);
    strip.push_back(c);
  }
  return strip;
}

// Lays out the header, the materials with their strips and vertices, the texture names, the level
// blocks and the extension blocks, in that order. `out` must not be null, while `error` may be. On
// failure `out` is left empty or partly filled, so its content counts only when the result is
// true.
bool write_section_501(const Mesh& mesh, std::vector<uint8_t>* out, std::string* error) {
  std::vector<uint8_t>& o = *out;
  o.clear();
  std::vector<std::string> textures;
  std::vector<int32_t> texture_index;
  for (const Material& m : mesh.materials) {
    // Materials that name the same texture share one entry in the name table; -1 marks a material
    // without a texture.
    int32_t index = -1;
    for (size_t i = 0; i < textures.size() && !m.texture.empty(); ++i)
      if (textures[i] == m.texture) index = static_cast<int32_t>(i);
    if (index < 0 && !m.texture.empty()) {
      index = static_cast<int32_t>(textures.size());
      textures.push_back(m.texture);
    }
    texture_index.push_back(index);
  }
  if (mesh.levels.size() > 4) {
    if (error) *error = "more than four level-of-detail blocks";
    return false;
  }
  // The limits start inside out, so that the first vertex replaces them. If no vertex comes, lo
  // stays above hi, and the centre and radius remain zero.
  float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
  for (const Material& m : mesh.materials)
    for (const Vertex& v : m.vertices) {
      const float p[3] = {v.pos.x, v.pos.y, v.pos.z};
      for (int k = 0; k < 3; ++k) lo[k] = std::fmin(lo[k], p[k]), hi[k] = std::fmax(hi[k], p[k]);
    }
  Vec3 centre{0, 0, 0};
  float radius = 0;
  if (lo[0] <= hi[0]) {
    centre = {(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2};
    // The sphere is centred on the bounding box, and its radius is the distance to the farthest
    // vertex. It needs a second pass, because the centre is known only after the first. Vertices
    // in the level blocks are not counted.
    for (const Material& m : mesh.materials)
      for (const Vertex& v : m.vertices)
        radius = std::fmax(radius, std::sqrt(dot(sub(v.pos, centre), sub(v.pos, centre))));
  }
  append_le32(o, 501);
  append_le32(o, static_cast<int32_t>(mesh.materials.size()));
  append_le32(o, static_cast<int32_t>(textures.size()));
  append_le32(o, static_cast<int32_t>(mesh.levels.size()));
  for (float f : {centre.x, centre.y, centre.z, radius}) append_le_f32(o, f);
  uint32_t total = 0;
  for (size_t i = 0; i < mesh.materials.size(); ++i) {
    const Material& m = mesh.materials[i];
    if (!put_strip(o, m, total, error)) return false;
    // Colours are alpha, red, green, blue.
    for (float f : {1.0f, m.diffuse.x * 0.5f, m.diffuse.y * 0.5f, m.diffuse.z * 0.5f}) append_le_f32(o, f);
    for (float f : {1.0f, m.diffuse.x, m.diffuse.y, m.diffuse.z}) append_le_f32(o, f);
    for (float f : {1.0f, 0.0f, 0.0f, 0.0f}) append_le_f32(o, f);
    for (float f : {1.0f, 0.0f, 0.0f, 0.0f}) append_le_f32(o, f);
    for (int k = 0; k < 4; ++k) append_le_f32(o, 0.0f);
    append_le32(o, texture_index[i]);
    // Must be the same strip whose length put_strip has just written, since nothing else marks
    // where the indices end and the vertices begin.
    for (uint16_t x : strip_of(m.triangles)) append_le16(o, x);
    // Each vertex is 11 floats, the normal ahead of the position. The bone number is not part of
    // it.
    for (const Vertex& v : m.vertices)
      for (float f : {v.normal.x, v.normal.y, v.normal.z, v.pos.x, v.pos.y, v.pos.z, v.u, v.v, v.colour.x, v.colour.y,
                      v.colour.z})
        append_le_f32(o, f);
  }
  for (const std::string& t : textures) {
    // Names fill a fixed field of 20 bytes: shorter ones are padded with zeros, longer ones cut.
    // "strategic_point-C0" has 18 characters and fits.
    char name[20] = {};
    std::memcpy(name, t.data(), t.size() < sizeof name ? t.size() : sizeof name);
    o.insert(o.end(), name, name + 20);
    append_le32(o, 0);
  }
  for (const std::vector<Material>& level : mesh.levels) {
    // Level entries carry no material of their own and are matched by position, so each level must
    // list as many as the mesh, even if some are empty.
    if (level.size() != mesh.materials.size()) {
      if (error) *error = "a level block needs one entry per material";
      return false;
    }
    // Every level counts its triangles from zero, apart from the main mesh.
    uint32_t level_total = 0;
    for (const Material& m : level) {
      if (!put_strip(o, m, level_total, error)) return false;
      for (uint16_t x : strip_of(m.triangles)) append_le16(o, x);
      // Eight floats here, without the colour that the main mesh's vertices carry.
      for (const Vertex& v : m.vertices)
        for (float f : {v.normal.x, v.normal.y, v.normal.z, v.pos.x, v.pos.y, v.pos.z, v.u, v.v}) append_le_f32(o, f);
    }
  }
  // Only the number and the raw bytes are written. Any length a block needs must already be in its
  // bytes, and its number must not be 0, which ends the list.
  for (const auto& e : mesh.extensions) {
    append_le32(o, e.first);
    o.insert(o.end(), e.second.begin(), e.second.end());
  }
  append_le32(o, 0);  // ends the extension blocks
  return true;
}

namespace {

// A pole with a cloth at its top, the cloth in the side colour when a texture names it; red as
// stored, so that a model without one still shows a banner. The cloth has two vanes at right
// angles, so that its colour shows from any heading at the game's zoom.
void banner(Mesh& mesh, Vec3 foot, float top, const std::string& side_texture) {
  Material& pole = mesh.materials[mesh.material({0.35f, 0.25f, 0.15f})];
  add_column(pole, foot, 0.15f, 0.15f, 5.0f, 4, pole.diffuse, top + 3);
  Material& cloth = mesh.materials[mesh.material({0.8f, 0.1f, 0.1f})];
  cloth.texture = side_texture;
  // The vane begins at the pole's surface: 1.75 - 1.6 = 0.15, the pole's radius.
  add_box(cloth, {foot.x + 1.75f, foot.y, foot.z + 3.6f}, {1.6f, 0.2f, 1.1f}, cloth.diffuse, top + 3);
  add_box(cloth, {foot.x, foot.y + 1.75f, foot.z + 3.6f}, {0.2f, 1.6f, 1.1f}, cloth.diffuse, top + 3);
  // The cloth sways where the flag is animated.
  for (Vertex& v : cloth.vertices) v.bone = 1;
}

// Thin pointed stems (reeds, grass blades) of the material's colour, scattered within `spread`
// of the centre, each of its own height and lean. One draw per statement: the order of a call's
// arguments is the compiler's own, and every build must write the same model.
void add_stems(Material& m, Random& rnd, int count, float spread, float width, float min_height, float extra_height,
               float lean_range) {
  for (int i = 0; i < count; ++i) {
    // Drawing the distance evenly, not the area, crowds the stems toward the centre.
    const float a = 2 * PI * rnd.next(), r = spread * rnd.next();
    const float height = min_height + extra_height * rnd.next();
    const float lean = lean_range * (rnd.next() - 0.5f);
    add_column(m, {r * std::cos(a), r * std::sin(a), 0}, width, 0.0f, height, 3, m.diffuse, 4, lean);
  }
}

}  // namespace

// Detail 0 is the finest and 2 the coarsest. Both the generator and the order of draws shape the
// result, so adding a draw changes everything drawn after it for the same seed.
Mesh build(Kind kind, int detail, uint32_t seed, const std::string& side_texture, Stage stage) {
  Mesh mesh;
  if (build_building(kind, detail, seed, side_texture, stage, &mesh)) return mesh;
  Random rnd{seed * 2654435761u + 12345u};
  const int seg = detail == 0 ? 12 : detail == 1 ? 8 : 5;
  const int rings = detail == 0 ? 8 : detail == 1 ? 5 : 3;
  switch (kind) {
    case Kind::Chest: {
      Material& wood = mesh.materials[mesh.material({0.45f, 0.28f, 0.12f})];
      add_box(wood, {0, 0, 0}, {1.2f, 0.8f, 0.6f}, wood.diffuse, 1.8f);
      // The lid's band is the trim that shows the owner's colour.
      Material& brass = mesh.materials[mesh.material({0.85f, 0.7f, 0.25f})];
      brass.texture = side_texture;
      add_box(brass, {0, 0, 1.2f}, {1.25f, 0.85f, 0.25f}, brass.diffuse, 1.8f);
      break;
    }
    case Kind::Tree:
    case Kind::Pine: {
      // A trunk that leans a little, and a crown in layers of two greens.
      Material& bark = mesh.materials[mesh.material({0.35f, 0.24f, 0.14f})];
      // Drawn before anything that depends on `detail`, so the trunk leans the same way at every
      // level of detail for one seed.
      const float lean = 0.8f * (rnd.next() - 0.5f);
      add_column(bark, {0, 0, 0}, 0.9f, 0.35f, kind == Kind::Pine ? 12.0f : 7.5f, seg / 2 + 2, bark.diffuse, 6, lean);
      if (kind == Kind::Tree && detail < 2)
        for (int i = 0; i < 3; ++i) {
          const float a = 2 * PI * i / 3 + rnd.next();
          add_column(bark, {0.3f * std::cos(a), 0.3f * std::sin(a), 4.5f}, 0.3f, 0.1f, 4.0f, 4, bark.diffuse, 8,
                     2.5f * std::cos(a));
        }
      // Indices and not references, because creating the second material may move the first, and
      // both are used in turns below.
      const int dark = mesh.material({0.14f, 0.34f, 0.12f});
      const int light = mesh.material({0.26f, 0.5f, 0.18f});
      if (kind == Kind::Pine) {
        const int tiers = detail == 2 ? 3 : 5;
        for (int i = 0; i < tiers; ++i) {
          // Cones that shrink as they rise. Five tiers start at heights 3, 5, 7, 9 and 11, three
          // at about 3, 6.3 and 9.7; each is 4.5 high, so they overlap and leave no gap. The x
          // offset follows the trunk, which has leaned by lean * z / 12 at height z.
          const float r = 4.6f - 3.4f * i / tiers, z = 3.0f + 10.0f * i / tiers;
          add_column(mesh.materials[i % 2 ? light : dark], {lean * z / 12.0f, 0, z}, r, 0.0f, 4.5f, seg,
                     mesh.materials[i % 2 ? light : dark].diffuse, 17);
        }
      } else {
        // Before bumps the crown spans heights 5.4 to 12.6, so the trunk's end at 7.5 lies hidden
        // inside it.
        add_ball(mesh.materials[dark], {lean, 0, 9}, {5, 5, 3.6f}, rings, seg, mesh.materials[dark].diffuse, 13, rnd,
                 0.4f);
        const int clumps = detail == 2 ? 1 : 3;
        for (int i = 0; i < clumps; ++i) {
          const float a = 2 * PI * i / clumps + rnd.next();
          add_ball(mesh.materials[light], {lean + 2.6f * std::cos(a), 2.6f * std::sin(a), 11.0f + rnd.next()},
                   {3.0f, 3.0f, 2.4f}, rings > 4 ? rings - 2 : rings, seg, mesh.materials[light].diffuse, 13, rnd,
                   0.35f);
        }
      }
      break;
    }
    case Kind::Rock:
    case Kind::Slab: {
      Material& rock = mesh.materials[mesh.material({0.5f, 0.5f, 0.48f})];
      if (kind == Kind::Rock) {
        // A boulder with smaller stones against it, and moss on its top.
        add_ball(rock, {0, 0, 1.5f}, {3, 2.5f, 2.2f}, rings, seg, rock.diffuse, 4, rnd, 0.5f);
        if (detail < 2) {
          add_ball(rock, {2.8f, 1.2f, 0.5f}, {1.3f, 1.1f, 1.0f}, 4, 6, {0.42f, 0.42f, 0.4f}, 4, rnd, 0.5f);
          add_ball(rock, {-2.4f, -1.6f, 0.3f}, {0.9f, 0.8f, 0.7f}, 3, 5, {0.55f, 0.54f, 0.5f}, 4, rnd, 0.5f);
          // Made after the last use of `rock`, whose reference this call may invalidate.
          Material& moss = mesh.materials[mesh.material({0.3f, 0.42f, 0.18f})];
          add_ball(moss, {0.3f, 0.2f, 3.2f}, {1.8f, 1.5f, 0.5f}, 3, seg, moss.diffuse, 4, rnd, 0.3f);
        }
      } else {
        // A standing stone, its top broken off at a slant, on a rubble foot.
        add_box(rock, {0, 0, 0}, {1.5f, 0.6f, 3.2f}, rock.diffuse, 7);
        // Starts at 6.4, the top of the box (twice 3.2), and rises to 7.4 on the +x side.
        add_quad(rock, {-1.5f, -0.6f, 6.4f}, {1.5f, -0.6f, 7.4f}, {1.5f, 0.6f, 7.4f}, {-1.5f, 0.6f, 6.4f},
                 {-0.3f, 0, 1}, rock.diffuse, 7);
        if (detail < 2)
          for (int i = 0; i < 3; ++i)
            add_ball(rock, {-1.8f + 1.8f * i, -1.2f, 0.2f}, {0.6f, 0.5f, 0.4f}, 3, 5, {0.45f, 0.44f, 0.42f}, 7, rnd,
                     0.4f);
      }
      break;
    }
    case Kind::Column:
    case Kind::Arch: {
      Material& stone = mesh.materials[mesh.material({0.7f, 0.68f, 0.6f})];
      if (kind == Kind::Column) {
        // The height varies from 4 to 6. It is the first draw, so all levels of detail agree on
        // it.
        add_column(stone, {0, 0, 0}, 1.0f, 0.9f, 4.0f + 2 * rnd.next(), seg, stone.diffuse, 6);
      } else {
        add_column(stone, {-3, 0, 0}, 0.8f, 0.8f, 7.0f, seg, stone.diffuse, 8);
        add_column(stone, {3, 0, 0}, 0.8f, 0.8f, 3.0f, seg, stone.diffuse, 8);
        // The beam runs from x = -3.8, flush with the tall pillar's outer side, to 0.8, and so
        // ends short of the low pillar at x = 3.
        add_box(stone, {-1.5f, 0, 7}, {2.3f, 0.8f, 0.5f}, stone.diffuse, 8);
      }
      break;
    }
    case Kind::Campfire: {
      Material& logs = mesh.materials[mesh.material({0.3f, 0.2f, 0.1f})];
      for (int i = 0; i < 4; ++i) {
        const float a = PI * i / 2;
        // The lean cancels the foot's x, which puts every log's end at x = 0: the first starts at
        // x = 1 and leans by -1.
        add_column(logs, {std::cos(a), std::sin(a), 0}, 0.25f, 0.1f, 2.0f, 5, logs.diffuse, 2, -std::cos(a));
      }
      Material& stones = mesh.materials[mesh.material({0.45f, 0.45f, 0.45f})];
      for (int i = 0; i < (detail == 2 ? 4 : 8); ++i) {
        const float a = 2 * PI * i / (detail == 2 ? 4 : 8);
        add_ball(stones, {2 * std::cos(a), 2 * std::sin(a), 0.2f}, {0.4f, 0.4f, 0.3f}, 3, 5, stones.diffuse, 1, rnd,
                 0.3f);
      }
      break;
    }
    case Kind::Reeds: {
      Material& reed = mesh.materials[mesh.material({0.42f, 0.5f, 0.22f})];
      add_stems(reed, rnd, detail == 0 ? 14 : detail == 1 ? 9 : 5, 1.6f, 0.12f, 2.5f, 1.5f, 0.6f);
      break;
    }
    case Kind::GrassTuft:
    case Kind::DryTuft: {
      const Vec3 colour = kind == Kind::GrassTuft ? Vec3{0.36f, 0.55f, 0.2f} : Vec3{0.62f, 0.56f, 0.3f};
      Material& blades = mesh.materials[mesh.material(colour)];
      add_stems(blades, rnd, detail == 0 ? 7 : detail == 1 ? 5 : 3, 4.0f, 0.9f, 12.0f, 10.0f, 0.5f);
      break;
    }
    case Kind::Flag: {
      Material& pole = mesh.materials[mesh.material({0.35f, 0.25f, 0.15f})];
      add_column(pole, {0, 0, 0}, 0.2f, 0.15f, 8.0f, seg / 2 + 2, pole.diffuse, 8);
      banner(mesh, {0, 0, 4}, 8, side_texture);
      break;
    }
    case Kind::Meadow: {
      // Rings out from the middle, closer near it; greens that vary smoothly over the ground, a
      // dirt track across it, and far out a haze the colour of the scene's fog, so that the
      // ground melts into it.
      Material& ground = mesh.materials[mesh.material({0.3f, 0.45f, 0.18f})];
      const int ringCount = detail == 0 ? 20 : detail == 1 ? 12 : 6, segments = detail == 0 ? 48 : 24;
      const float radius = 1800.0f;
      auto at = [&](int ring, int segment) {
        // Squaring the ring number packs the rings near the middle: of 20 rings the first lies at
        // 1800 / 400 = 4.5 and the last at 1800.
        const float r = radius * ring * ring / (ringCount * ringCount), a = 2 * PI * segment / segments;
        return Vec3{r * std::cos(a), r * std::sin(a), 0.0f};
      };
      auto colour = [&](Vec3 p) {
        // The two sines together stay between -2 and 2, so n stays between 0 and 1.
        const float n = 0.5f + 0.25f * (std::sin(p.x * 0.031f + 1.3f) + std::sin(p.y * 0.027f + p.x * 0.011f));
        const Vec3 grass{0.2f + 0.08f * n, 0.32f + 0.12f * n, 0.11f + 0.04f * n}, dirt{0.4f, 0.32f, 0.2f};
        const Vec3 haze{0.59f, 0.55f, 0.47f};
        const float d = std::sqrt(p.x * p.x + p.y * p.y) / radius;
        // The track follows the line y = -0.15x. Colours are set per vertex, so its edges are only
        // as sharp as the rings and segments allow.
        const Vec3 base = std::fabs(p.y + 0.15f * p.x) < 9.0f ? dirt : grass;
        // The haze begins at 0.08 of the radius, 144 units out, and is complete at 0.58, 1044
        // units out.
        const float h = std::fmin(1.0f, std::fmax(0.0f, (d - 0.08f) / 0.5f));
        return add(scale(base, 1 - h), scale(haze, h));
      };
      // The centre must be the material's first vertex and the rings must follow in order, because
      // `index` computes positions from that layout. Vertices are shared here, as the whole ground
      // has one normal.
      const uint16_t centre = add_vertex(ground, {0, 0, 0}, {0, 0, 1}, 0.5f, 0.5f, colour({0, 0, 0}));
      for (int ring = 1; ring <= ringCount; ++ring)
        for (int segment = 0; segment < segments; ++segment) {
          const Vec3 p = at(ring, segment);
          add_vertex(ground, p, {0, 0, 1}, 0.5f + p.x / (2 * radius), 0.5f + p.y / (2 * radius), colour(p));
        }
      auto index = [&](int ring, int segment) {
        // Rings count from 1, and the remainder joins the last segment to the first. With 48
        // segments, ring 2, segment 0 is vertex 49.
        return static_cast<uint16_t>(1 + (ring - 1) * segments + (segment % segments));
      };
      for (int segment = 0; segment < segments; ++segment)
        add_triangle(ground, centre, index(1, segment), index(1, segment + 1), {0, 0, 1});
      for (int ring = 1; ring < ringCount; ++ring)
        for (int segment = 0; segment < segments; ++segment) {
          add_triangle(ground, index(ring, segment), index(ring + 1, segment), index(ring + 1, segment + 1), {0, 0, 1});
          add_triangle(ground, index(ring, segment), index(ring + 1, segment + 1), index(ring, segment + 1), {0, 0, 1});
        }
      break;
    }
    default: break;  // the buildings, made above
  }
  return mesh;
}

// Finds the first material whose texture name contains the mark that side_colour_texture adds, or
// returns -1 if there is none.
int side_material(const Mesh& mesh) {
  for (size_t i = 0; i < mesh.materials.size(); ++i)
    if (mesh.materials[i].texture.find("-C") != std::string::npos) return static_cast<int>(i);
  return -1;
}

std::string side_colour_texture(const std::string& base) { return base + "-C0"; }

// Merges the coarsest model of the same kind and seed into a single material, so that its outline
// matches the visible model's.
Mesh shadow_volume(Kind kind, uint32_t seed) {
  Mesh coarse = build(kind, 2, seed);
  Mesh out;
  Material& all = out.materials[out.material({0, 0, 0})];
  for (const Material& m : coarse.materials) {
    // Each material's indices start at 0, so they are shifted by the number of vertices already
    // merged: after 40 vertices, index 3 becomes 43. The sum must still fit 16 bits.
    const uint16_t base = static_cast<uint16_t>(all.vertices.size());
    all.vertices.insert(all.vertices.end(), m.vertices.begin(), m.vertices.end());
    for (uint16_t i : m.triangles) all.triangles.push_back(static_cast<uint16_t>(base + i));
  }
  return out;
}

// The order matters: generate seeds each entry by its position, so inserting or moving one
// reshapes the random parts of those after it. Append new entries at the end to keep existing
// models unchanged. The folder also decides, through shows_side, whether a model gets a side
// colour. The list is built once and stays valid for the whole run.
const std::vector<ModelEntry>& demo_models() {
  static const std::vector<ModelEntry> models = {
      {"Models/Fenwardens", "fen_village", Kind::Hamlet},
      {"Models/CopperLeague", "cl_village", Kind::Hamlet},
      {"Models/Common", "mc_camp", Kind::Camp},
      {"Models/Common", "site_farm", Kind::Farm},
      {"Models/Common", "site_mine", Kind::Mine},
      {"Models/Common", "site_temple", Kind::Temple},
      {"Models/Common", "site_altar", Kind::Altar},
      {"Models/Common", "site_forge", Kind::Forge},
      {"Models/Common", "site_barracks", Kind::Barracks},
      {"Models/Common", "site_tower", Kind::WatchTower},
      {"Models/Common", "site_stable", Kind::Stable},
      {"Models/Common", "site_tomb", Kind::Tomb},
      {"Models/Thornwild", "tw_rift", Kind::Gate},
      {"Models/Thornwild", "tw_gate", Kind::Gate},
      {"Models/Thornwild", "tw_maw", Kind::Gate},
      {"Models/Dreamrot", "dr_rift", Kind::Gate},
      {"Models/Dreamrot", "dr_gate", Kind::Gate},
      {"Models/Dreamrot", "dr_maw", Kind::Gate},
      {"Models/Common", "stone_wrath", Kind::Obelisk},
      {"Models/Common", "stone_ward", Kind::Obelisk},
      {"Models/Common", "stone_ages", Kind::Obelisk},
      {"Models/Common", "stone_command", Kind::Obelisk},
      {"Models/Common", "stone_frenzy", Kind::Obelisk},
      {"Models/Common", "stone_haste", Kind::Obelisk},
      {"Models/Common", "stone_might", Kind::Obelisk},
      {"Models/Common", "stone_vigour", Kind::Obelisk},
      {"Models/Common", "strategic_point", Kind::StoneCircle},
      {"Models/Features", "fen_willow", Kind::Tree},
      {"Models/Features", "marsh_pine", Kind::Pine},
      {"Models/Features", "grey_boulder", Kind::Rock},
      {"Models/Features", "standing_slab", Kind::Slab},
      {"Models/Features", "broken_column", Kind::Column},
      {"Models/Features", "fallen_arch", Kind::Arch},
      {"Models/Features", "campfire", Kind::Campfire},
      {"Models/Features", "marsh_reeds", Kind::Reeds},
      // The ground of the main menu's scene.
      {"Models/Features", "menu_meadow", Kind::Meadow},
      // The zone flag every game shows where a side holds a zone.
      {"Ardune/ZoneFlag", "zone_flag", Kind::Flag},
      // The dynamic grass's tufts, named by the game data's grass sets.
      {"Ardune/DynGrass", "grass_tuft", Kind::GrassTuft},
      {"Ardune/DynGrass", "dry_tuft", Kind::DryTuft},
  };
  return models;
}

namespace {

// Whatever a side can own shows its colour; the scenery and the grass belong to no one.
bool shows_side(const ModelEntry& e) {
  return std::strcmp(e.folder, "Models/Features") != 0 && e.kind != Kind::GrassTuft && e.kind != Kind::DryTuft;
}

}  // namespace

// Names that need side colour textures, the still models' first, followed by the animated ones not
// already listed.
std::vector<std::string> side_colour_bases() {
  std::vector<std::string> bases;
  for (const ModelEntry& e : demo_models())
    if (shows_side(e)) bases.push_back(e.name);
  // A building with both a still model and stage models has one set.
  for (const std::string& b : animated_side_colour_bases())
    if (std::find(bases.begin(), bases.end(), b) == bases.end()) bases.push_back(b);
  return bases;
}

bool save_bytes(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    if (error) *error = "cannot write " + path;
    return false;
  }
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose comes first in the condition so that the file is closed even after a short write. Its
  // result matters too, because buffered bytes may fail to reach the disk only at that point. A
  // failed write can leave a partial file behind.
  if (std::fclose(f) != 0 || !ok) {
    if (error) *error = "cannot write " + path;
    return false;
  }
  return true;
}

// Scales positions only. Normals keep their length and direction under an even scale, and
// extension bytes are left as they are, so anything in them that depends on size must already be
// scaled.
void scale_mesh(Mesh& mesh, float s) {
  auto scale_all = [s](std::vector<Material>& materials) {
    for (Material& m : materials)
      for (Vertex& v : m.vertices) v.pos = scale(v.pos, s);
  };
  scale_all(mesh.materials);
  for (std::vector<Material>& level : mesh.levels) scale_all(level);
}

namespace {

// Takes the mesh by value, so the caller's copy keeps its own size. Scaling comes before writing
// because the bounding sphere is computed there. If the section cannot be built, no file is
// opened.
bool save(const std::string& path, Mesh mesh, std::string* error) {
  scale_mesh(mesh, MODEL_SCALE);
  std::vector<uint8_t> bytes;
  return write_section_501(mesh, &bytes, error) && save_bytes(path, bytes, error);
}

}  // namespace

// Stops at the first failure and leaves the files written so far in place.
bool generate(const std::string& game_folder, std::string* error) {
  uint32_t seed = 1;
  for (const ModelEntry& e : demo_models()) {
    const std::filesystem::path folder = std::filesystem::path(game_folder) / "Assets" / e.folder;
    std::error_code ec;
    // The error code is not checked here: if the folder is missing, opening the first file in it
    // fails and save_bytes reports that.
    std::filesystem::create_directories(folder, ec);
    const std::string stem = (folder / e.name).string();
    const std::string side = shows_side(e) ? side_colour_texture(e.name) : std::string();
    // All four files of an entry use the same seed, so that the detail levels and the shadow come
    // from one model and not from different random ones.
    if (!save(stem + ".SMO", build(e.kind, 0, seed, side), error) ||
        !save(stem + "#2.SMO", build(e.kind, 1, seed, side), error) ||
        !save(stem + "#3.SMO", build(e.kind, 2, seed, side), error) ||
        !save(stem + "#V.SMO", shadow_volume(e.kind, seed), error))
      return false;
    ++seed;
  }
  return generate_animated(game_folder, error);
}

}  // namespace modeltool
