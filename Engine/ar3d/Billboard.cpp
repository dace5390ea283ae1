/*
 * Builds a textured quad and turns it toward the camera. build makes a plane of unit size with one
 * material; orient then writes the plane's frame 0 from scale, rotation and draw position, so size
 * and position can change without touching the vertices. draw_position serves both orient and
 * get_draw_position and remembers its result, as orient remembers its last yaw, for camera
 * positions that give no direction. The sprite path instead appends rectangles in pixel units to
 * the same plane, and fit_to_vertices brings them to the unit size that orient scales.
 */
#include "Engine/ar3d/Billboard.h"

#include <cmath>
#include <cstring>
#include <new>

#include "Engine/ar3d/BoneTree.h"
#include "Engine/ar3d/Math3D.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/PlaneMaterial.h"
#include "Engine/ar3d/TextureBase.h"
#include "Engine/ar3d/TextureManager.h"
#include "Engine/ar3d/TransformFrame.h"
#include "Engine/ar3d/VectorLib.h"
#include "Engine/ar3d/View.h"
#include "Engine/ilib/ErrorHandler.h"
#include "Platform/win32/CRuntime.h"

namespace {

// Layout 4: position, colour, one texture coordinate pair.
constexpr int COLOUR_OFFSET = 12;
constexpr int UV_OFFSET = 16;

// Packs 24 bytes: 12 of position, 4 of colour, 8 of texture coordinates. memcpy is used because v
// is a raw byte pointer into the vertex buffer.
void write_vertex(uint8_t* v, float x, float y, float z, D3DCOLOR colour, float u, float w) {
  const float pos[3] = {x, y, z};
  const float uv[2] = {u, w};
  std::memcpy(v, pos, sizeof pos);
  std::memcpy(v + COLOUR_OFFSET, &colour, 4);
  std::memcpy(v + UV_OFFSET, uv, sizeof uv);
}

D3DCOLOR to_d3d(const ColorRGBA& c) {
  ColorBGRA b;
  color_from_rgba(b, c);
  return color_get_value(b);
}

// The matrix keeps its translation in the fourth row, which is the camera's place in the world.
D3DVECTOR camera_position(View* view) {
  const D3DMATRIX& m = *view->get_camera_matrix();
  return D3DVECTOR{m._41, m._42, m._43};
}

}  // namespace

// Scans the constant list rather than g_bone_names, so it works before that table is filled and
// does not see names added to it later.
uint32_t bone_id_by_name(const char* name) {
  if (!name) return 0;
  for (const BoneNameEntry& e : BONE_WELL_KNOWN_NAMES)
    if (_stricmp(e.name, name) == 0) return static_cast<uint32_t>(e.id);
  return 0;
}

Billboard::Billboard()
    : built(0),
      plane(nullptr),
      position{0, 0, 0},
      width(0),
      height(0),
      orientation_mode(0),
      pull(0),
      parallax{0, 0, 0},
      natural_width(0),
      natural_height(0) {}

Billboard::~Billboard() { release(0); }

void Billboard::build(D3DVECTOR at, float w, float h, const char* texture_name, int16_t mode, ColorRGBA colour,
                      float pull_by, float parallax_x, float parallax_y, float parallax_z, int32_t render_mode,
                      int32_t texture_mode, int32_t render_layer) {
  if (built) return;
  position = at;
  width = w;
  height = h;
  orientation_mode = mode;
  pull = pull_by;
  parallax = D3DVECTOR{parallax_x, parallax_y, parallax_z};

  TextureBase* texture = texture_name ? TextureManager::load(texture_name, TEXTURE_LOAD_2D, 0) : nullptr;

  Plane* p = new (std::nothrow) Plane();
  if (!p) {
    // This path leaves built at 0, so build can be tried again; the texture reference taken above
    // must be given back before returning.
    if (texture) TextureManager::release(texture);
    ErrorHandler::out_of_memory();
    return;
  }
  p->init(4, 0);
  p->setup(4, 2, 1, 1);
  p->kind = 5;
  plane = p;

  PlaneMaterial& m = p->materials[0];
  m.set_texture(0, texture);
  m.render_mode = render_mode;
  m.texture_mode = texture_mode;
  m.render_layer = render_layer;

  int stride = 0;
  uint8_t* v = static_cast<uint8_t*>(p->get_vertices(&stride));
  const D3DCOLOR c = to_d3d(colour);
  // Mode 1's quad lies in the xy plane, the others in the yz plane at x = 0, and orient scales the
  // matching pair of axes. In both layouts u runs along y, the width axis, and v along the height
  // axis.
  if (mode == 1) {
    write_vertex(v, -0.5f, -0.5f, 0.0f, c, 0, 0);
    write_vertex(v + stride, 0.5f, -0.5f, 0.0f, c, 0, 1);
    write_vertex(v + 2 * stride, -0.5f, 0.5f, 0.0f, c, 1, 0);
    write_vertex(v + 3 * stride, 0.5f, 0.5f, 0.0f, c, 1, 1);
  } else {
    write_vertex(v, 0.0f, -0.5f, 0.5f, c, 0, 0);
    write_vertex(v + stride, 0.0f, -0.5f, -0.5f, c, 0, 1);
    write_vertex(v + 2 * stride, 0.0f, 0.5f, 0.5f, c, 1, 0);
    write_vertex(v + 3 * stride, 0.0f, 0.5f, -0.5f, c, 1, 1);
  }
  p->set_triangle(0, 0, 0, 1, 2);
  p->set_triangle(1, 0, 2, 1, 3);
  p->mark_dirty(0xFFFFFFFFu);

  if (texture) TextureManager::release(texture);
  // Seeds the fallback, so a first draw with the camera exactly on a pulled billboard yields its
  // position and not the origin.
  last_draw = position;
  built = 1;
}

void Billboard::release(int keep_plane) {
  if (!built) return;
  // With keep_plane the plane outlives the billboard. The caller must have taken the pointer
  // through get_plane beforehand, because the member is cleared either way.
  if (!(keep_plane && plane)) plane_delete(plane);
  plane = nullptr;
  built = 0;
}

// Pull comes first, then parallax. With the billboard at the origin, the camera at (10, 0, 0) and
// a pull of 2, k is 0.2 and the quad lands at (2, 0, 0). A pull longer than the distance carries
// it past the camera, and a negative one moves it away.
D3DVECTOR Billboard::draw_position(const D3DVECTOR& camera, bool always_parallax) {
  D3DVECTOR p = position;
  if (pull != 0.0f) {
    const D3DVECTOR d{camera.x - p.x, camera.y - p.y, camera.z - p.z};
    const float len = length(d);
    // A camera standing on the billboard gives no direction: the last position stands.
    if (!(len > 0.0f) || !std::isfinite(pull / len)) return last_draw;
    const float k = pull / len;
    p.x += d.x * k;
    p.y += d.y * k;
    p.z += d.z * k;
  }
  // The factors scale the camera's world coordinates, so a factor of 1 keeps the quad at a
  // constant offset from the camera on that axis, and 0 leaves it fixed in the world.
  if (always_parallax || parallax.x != 0.0f || parallax.y != 0.0f || parallax.z != 0.0f) {
    p.x += camera.x * parallax.x;
    p.y += camera.y * parallax.y;
    p.z += camera.z * parallax.z;
  }
  // Stored after both steps, so the fallback returned above already includes parallax.
  last_draw = p;
  return p;
}

void Billboard::get_draw_position(D3DVECTOR* out, View* view) { *out = draw_position(camera_position(view), true); }

void Billboard::orient(View* view) {
  if (!plane || !plane->frames) return;
  const D3DVECTOR c = camera_position(view);
  const D3DVECTOR p = draw_position(c, false);

  // Width always scales y; height scales x for the flat quad and z for the others, matching the
  // vertices written by build.
  D3DMATRIX s = identity_matrix;
  if (orientation_mode == 1) {
    s._11 = height;
    s._22 = width;
  } else {
    s._22 = width;
    s._33 = height;
  }

  D3DMATRIX r = identity_matrix;
  // Mode 3 looks from the draw position to the camera's position. The other modes copy the
  // camera's orientation, so where the quad stands does not affect its turn.
  if (orientation_mode == 3) {
    D3DVECTOR d{c.x - p.x, c.y - p.y, c.z - p.z};
    vector_normalize(d);
    const float h = std::sqrt(d.x * d.x + d.y * d.y);
    // Straight above or below: no horizontal direction to face, the last turn stands.
    if (h > 0.0f) {
      float cosine = d.x / h;
      // Rounding can push the ratio just beyond 1, where acos returns NaN.
      if (cosine > 1.0f) cosine = 1.0f;
      if (cosine < -1.0f) cosine = -1.0f;
      float yaw = std::acos(cosine);
      // acos covers only 0 to pi, so the sign of y picks the half. A camera straight toward -y has
      // cosine 0 and acos pi/2, which becomes a yaw of -pi/2.
      if (d.y / h < 0.0f) yaw = -yaw;
      last_yaw = yaw;
    }
    matrix_rotation_z(r, last_yaw);
  } else {
    D3DMATRIX k;
    if (orientation_mode == 0) {
      k = *view->get_camera_matrix();
    } else {
      CameraParams cam;
      view->get_camera(&cam);
      matrix_from_camera_angles(k, cam.heading, 0.0f, cam.roll, 0.0f);
    }
    // Maps the quad's axes onto the camera's rows: local x becomes the negated third row, y the
    // first row and z the negated second.
    r._11 = -k._31, r._12 = -k._32, r._13 = -k._33;
    r._21 = k._11, r._22 = k._12, r._23 = k._13;
    r._31 = -k._21, r._32 = -k._22, r._33 = -k._23;
  }

  TransformFrame& f = plane->frames[0];
  // Scale must come before rotation so that width and height stretch the quad's own axes, and the
  // translation comes last so that neither affects it.
  matrix_multiply(f.local, s, r);
  matrix_multiply_translation(f.local, p);
  f.invalidate();
}

void Billboard::set_color(ColorRGBA colour) {
  if (!plane) return;
  int stride = 0;
  uint8_t* v = static_cast<uint8_t*>(plane->get_vertices(&stride));
  if (!v) return;
  const D3DCOLOR c = to_d3d(colour);
  // Only the quad's four vertices are recoloured; rectangles appended after them keep the colour
  // given to add_rect.
  const int n = plane->vertex_count < 4 ? plane->vertex_count : 4;
  for (int i = 0; i < n; ++i) std::memcpy(v + i * stride + COLOUR_OFFSET, &c, 4);
  plane->mark_dirty(0xFFFFFFFFu);
}

// Reads the first vertex alone. Without a plane or vertices *out is left as it was, so the caller
// should set it beforehand.
void Billboard::get_color(ColorRGBA* out) const {
  int stride = 0;
  const uint8_t* v =
      plane && plane->vertex_count > 0 ? static_cast<const uint8_t*>(plane->get_vertices(&stride)) : nullptr;
  if (!v) return;
  ColorBGRA c;
  std::memcpy(&c, v + COLOUR_OFFSET, 4);
  out->set_from_color(c);
}

// Measures the plane's extent in y and z, keeps it as the natural size, and rewrites the vertices
// to -0.5..0.5. Since the vertices are overwritten, a second call would measure the unit quad.
// width and height are not changed here.
void Billboard::fit_to_vertices() {
  if (!plane) return;
  int stride = 0;
  uint8_t* v = static_cast<uint8_t*>(plane->get_vertices(&stride));
  if (!v) return;
  // Starting from zero makes the origin part of the bounds. Vertices with y from 0 to 64 give a
  // natural width of 64, and y = 16 becomes 16 / 64 - 0.5 = -0.25.
  float min_y = 0, max_y = 0, min_z = 0, max_z = 0;
  for (int i = 0; i < plane->vertex_count; ++i) {
    float pos[3];
    std::memcpy(pos, v + i * stride, sizeof pos);
    if (pos[1] < min_y) min_y = pos[1];
    if (pos[1] > max_y) max_y = pos[1];
    if (pos[2] < min_z) min_z = pos[2];
    if (pos[2] > max_z) max_z = pos[2];
  }
  natural_width = max_y - min_y;
  natural_height = max_z - min_z;
  // An axis without extent cannot be scaled to the unit range: its coordinates stay.
  for (int i = 0; i < plane->vertex_count; ++i) {
    float pos[3];
    std::memcpy(pos, v + i * stride, sizeof pos);
    if (natural_width > 0.0f) pos[1] = (pos[1] - min_y) / natural_width - 0.5f;
    if (natural_height > 0.0f) pos[2] = (pos[2] - min_z) / natural_height - 0.5f;
    std::memcpy(v + i * stride, pos, sizeof pos);
  }
  plane->mark_dirty(0xFFFFFFFFu);
}

void Billboard::add_rect(int16_t x1, int16_t y1, int16_t x2, int16_t y2, ColorRGBA colour, TextureBase* texture,
                         int16_t src_left, int16_t src_top, int16_t src_right, int16_t src_bottom, int16_t rotation,
                         int32_t blend) {
  if (!plane) return;
  // The size of the texture is needed below, so one that is not ready adds nothing. A null texture
  // goes on with all coordinates at zero.
  if (texture && !texture->is_ready()) return;
  float ua = 0, va = 0, ub = 0, vb = 0;
  if (texture) {
    // A ready texture without a size would divide by zero: it spans the whole picture.
    const float w = static_cast<float>(texture->width), h = static_cast<float>(texture->height);
    ua = src_left == -1 || w <= 0 ? 0.0f : src_left / w;
    va = src_top == -1 || h <= 0 ? 0.0f : src_top / h;
    // The right and bottom texels are inclusive, hence the + 1: texels 0 to 31 of a 64-texel width
    // give 0 to 32 / 64 = 0.5.
    ub = src_right == -1 || w <= 0 ? 1.0f : (src_right + 1) / w;
    vb = src_bottom == -1 || h <= 0 ? 1.0f : (src_bottom + 1) / h;
  }
  const int32_t first_vertex = plane->vertex_count;
  // A plane holds 65,535 vertices: a rectangle past that is left out rather than wrapped.
  if (first_vertex + 4 > 0xFFFF) return;
  const int32_t mi = plane->add_materials(1);
  if (mi < 0) return;
  PlaneMaterial& m = plane->materials[mi];
  m.render_layer = 1;
  m.render_mode = 13;
  m.texture_mode = blend == 1 ? 0x20001 : 0x20000;
  m.raster_state |= 0x100;
  m.set_texture(0, texture);

  if (plane->add_vertices(4) < 0) return;
  const int32_t t = plane->add_triangles(2);
  if (t < 0) return;
  int stride = 0;
  // The buffer is fetched after the vertices were added, and first_vertex was read before, so v
  // points at the first new one.
  uint8_t* v = static_cast<uint8_t*>(plane->get_vertices(&stride)) + first_vertex * stride;
  const D3DCOLOR c = to_d3d(colour);
  const float corners[4][2] = {{ua, va}, {ub, va}, {ub, vb}, {ua, vb}};
  const float xs[4] = {static_cast<float>(x1), static_cast<float>(x2), static_cast<float>(x2), static_cast<float>(x1)};
  // Pixel y grows downward while local z grows upward, so it is negated; pixel x becomes local y.
  const float ys[4] = {static_cast<float>(-y1), static_cast<float>(-y1), static_cast<float>(-y2),
                       static_cast<float>(-y2)};
  for (int k = 0; k < 4; ++k) {
    // Each step of rotation shifts the texture corners by one vertex. The second modulo handles
    // negative turns: -1 with k = 0 gives -1 + 4 = 3.
    const int corner = ((rotation + k) % 4 + 4) % 4;
    write_vertex(v + k * stride, 0.0f, xs[k], ys[k], c, corners[corner][0], corners[corner][1]);
  }
  const uint16_t b = static_cast<uint16_t>(first_vertex);
  const uint16_t mat = static_cast<uint16_t>(mi);
  // Same winding as the quad in build; the two triangles share the edge between b + 1 and b + 3.
  plane->set_triangle(t, mat, b, static_cast<uint16_t>(b + 3), static_cast<uint16_t>(b + 1));
  plane->set_triangle(t + 1, mat, static_cast<uint16_t>(b + 1), static_cast<uint16_t>(b + 3),
                      static_cast<uint16_t>(b + 2));
  plane->mark_dirty(0xFFFFFFFFu);
}

bool Billboard::add_sprite(int16_t x, int16_t y, const void* target, const SpriteRegion* sprite, int32_t blend,
                           int16_t sub_left, int16_t sub_top, int16_t sub_right, int16_t sub_bottom,
                           int16_t extra_rotation) {
  if (!target || !sprite) return false;
  char name[sizeof sprite->texture_name];
  // The field may fill all its bytes without a terminator, so a copy is cut and terminated before
  // the lookup.
  std::memcpy(name, sprite->texture_name, sizeof name);
  name[sizeof name - 1] = '\0';
  TextureBase* texture = TextureManager::find(name);
  if (!texture || !texture->is_ready()) return false;
  int32_t left = sprite->left == -1 ? 0 : sprite->left;
  int32_t top = sprite->top == -1 ? 0 : sprite->top;
  int32_t right = sprite->right == -1 ? texture->width - 1 : sprite->right;
  int32_t bottom = sprite->bottom == -1 ? texture->height - 1 : sprite->bottom;
  // Sub-rectangle offsets count from the sprite's own corner, which is saved before left and top
  // move. With left 10, sub_left 4 and sub_right 11 the columns are 14 to 21, a width of 8.
  const int32_t base_left = left, base_top = top;
  if (sub_left != -1) left = base_left + sub_left;
  if (sub_top != -1) top = base_top + sub_top;
  if (sub_right != -1) right = base_left + sub_right;
  if (sub_bottom != -1) bottom = base_top + sub_bottom;
  const int32_t r = sprite->rotation + extra_rotation;
  int32_t w = right - left + 1, h = bottom - top + 1;
  // An odd number of quarter turns swaps the sides of the target rectangle; the source rectangle
  // stays as it is.
  if (r & 1) {
    const int32_t t = w;
    w = h;
    h = t;
  }
  add_rect(x, y, static_cast<int16_t>(x + w - 1), static_cast<int16_t>(y + h - 1), ColorRGBA(255, 255, 255, 255),
           texture, static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
           static_cast<int16_t>(bottom), static_cast<int16_t>(r), blend);
  return true;
}
