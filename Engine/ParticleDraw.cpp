// Particle drawing: one camera-facing (or fixed, or moving-direction) quad per living particle of
// a sequence, written straight into the emitter's plane, and the turning of model particles.
#include "Engine/ParticleEmitter.h"

#include "Engine/ar3d/Actor.h"
#include "Engine/ar3d/Math3D.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/PlaneMaterial.h"
#include "Engine/ar3d/TransformFrame.h"
#include "Engine/ar3d/VectorLib.h"
#include "Engine/ar3d/VertexType.h"
#include "Engine/ar3d/View.h"

#include <cmath>
#include <cstring>

namespace {

constexpr float kDegree = 0.017453292f;

// Layout 4: position, colour, one texture coordinate pair.
constexpr int kColourOffset = 12;
// Three floats take 12 bytes and the packed colour 4, so the texture pair begins at 16 and ends at
// 24.
constexpr int kUvOffset = 16;

// Writes one vertex at p plus h times the corner offset. The bytes are copied because v points
// into raw vertex memory with a stride known only at run time.
inline void put_vertex(uint8_t* v, const D3DVECTOR& p, float h, const D3DVECTOR& corner, D3DCOLOR colour, float u,
                       float w) {
  const float pos[3] = {p.x + h * corner.x, p.y + h * corner.y, p.z + h * corner.z};
  const float uv[2] = {u, w};
  std::memcpy(v, pos, sizeof pos);
  std::memcpy(v + kColourOffset, &colour, 4);
  std::memcpy(v + kUvOffset, uv, sizeof uv);
}

inline bool is_zero_vector(const D3DVECTOR& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

// Reorders red, green, blue, alpha bytes into Direct3D's alpha-first layout: {255, 128, 0, 64}
// becomes 0x40FF8000.
inline D3DCOLOR pack(const Particle& p) {
  return (static_cast<D3DCOLOR>(p.color[3]) << 24) | (static_cast<D3DCOLOR>(p.color[0]) << 16) |
         (static_cast<D3DCOLOR>(p.color[1]) << 8) | static_cast<D3DCOLOR>(p.color[2]);
}

// The corners turned by the matrix whose rows are r0, r1, r2.
inline void turn_rows(D3DVECTOR (&c)[4], const D3DVECTOR& r0, const D3DVECTOR& r1, const D3DVECTOR& r2) {
  for (D3DVECTOR& v : c) {
    // The copy is needed because v is overwritten one component at a time while the old values are
    // still in use.
    const D3DVECTOR o = v;
    v.x = o.x * r0.x + o.y * r1.x + o.z * r2.x;
    v.y = o.x * r0.y + o.y * r1.y + o.z * r2.y;
    v.z = o.x * r0.z + o.y * r1.z + o.z * r2.z;
  }
}

// Corrects by one turn at most, so the result lies in 0 to a full turn only if the angle went less
// than one turn past either end.
inline float wrap_turn(float a) {
  if (a < 0.0f) a += kTwoPi;
  if (a >= kTwoPi) a -= kTwoPi;
  return a;
}

// Heading of v in the x-y plane, in radians. The arctangent covers only the half with positive x,
// so half a turn is added for negative x: (-1, 0) gives pi. A vector without x or y gives 0.
float yaw_of(const D3DVECTOR& v) {
  if (v.x == 0.0f) return v.y > 0.0f ? kTwoPi / 4 : (v.y < 0.0f ? 3 * kTwoPi / 4 : 0.0f);
  float a = std::atan(v.y / v.x);
  if (v.x < 0.0f) a += kTwoPi / 2;
  return a;
}

// Angle between v and the +z axis: 0 for straight up, a quarter turn for level, half a turn for
// straight down. The clamp keeps rounding from pushing the arcsine out of its domain, and a zero
// vector gives 0.
float tilt_of(const D3DVECTOR& v) {
  const float len = length(v);
  if (!(len > 0.0f)) return 0.0f;
  float s = v.z / len;
  if (s > 1.0f) s = 1.0f;
  if (s < -1.0f) s = -1.0f;
  return kTwoPi / 4 - std::asin(s);
}

// The spin of a model that keeps its orientation: the spin about "SELFROTAXIS" (turned by the
// emitter's heading) on top of the orientation, taken apart into the heading, pitch and roll
// the actor is turned by.
struct FreeSpin {
  bool ready = false;
  D3DMATRIX base;
  D3DVECTOR axis{0, 0, 0};
  bool turns = false;

  // Builds what is the same for every particle of the sequence, so one call serves a whole pass.
  // With no orientation given (flat), the emitter's heading stands alone.
  void prepare(const ParticleSequence& s, float heading, bool flat) {
    ready = true;
    float a0 = 0.0f, a1 = 0.0f;
    bool has_heading = false, has_pitch = false;
    particle_orientation_angles(s.orientation, &a0, &has_heading, &a1, &has_pitch);
    a0 = flat ? heading : a0 + heading;
    matrix_from_euler(base, a0, a1, 0.0f);
    D3DMATRIX rz;
    matrix_rotation_z(rz, heading);
    axis = s.self_rot_axis;
    vector_transform(axis, rz);
    // A zero axis turns nothing rather than making a matrix of no numbers.
    turns = length_sq(axis) > 0.0f;
  }

  // Composes the orientation with the spin and splits the result into three angles, because the
  // actor is set by heading, pitch and roll and not by a matrix.
  void angles(float spin_angle, float* heading, float* pitch, float* roll) const {
    D3DMATRIX q = base;
    if (turns) {
      D3DMATRIX r;
      matrix_rotation_axis(r, axis, spin_angle);
      matrix_multiply(q, base, r);
    }
    // The first row is where the model's x axis ends up. Its x and y give the heading and its z
    // the pitch, with the sign turned: z of 0.5 gives a pitch of -30 degrees.
    const D3DVECTOR x{q._11, q._12, q._13};
    *heading = std::atan2(x.y, x.x);
    *pitch = std::asin(x.z > 1.0f ? -1.0f : (x.z < -1.0f ? 1.0f : -x.z));
    // The roll is what remains between the heading-and-pitch turn and the whole one.
    D3DMATRIX m2, inverse, rest;
    matrix_from_euler(m2, *heading, *pitch, 0.0f);
    matrix_inverse(inverse, q);
    matrix_multiply(rest, inverse, m2);
    D3DVECTOR rest_axis{0, 0, 0};
    float angle = 0.0f;
    matrix_to_axis_angle(rest, rest_axis, &angle);
    // The remaining turn is about the model's x axis, but its axis may come out pointing either
    // way along it. The signs are compared on the largest component, where rounding cannot flip
    // them. The remainder leads from the whole turn back to the heading-and-pitch one, so 0.3
    // about an axis along x means a roll of -0.3.
    const float ax = std::fabs(rest_axis.x), ay = std::fabs(rest_axis.y), az = std::fabs(rest_axis.z);
    float along = rest_axis.z, matching = x.z;
    if (ax >= ay && ax >= az)
      along = rest_axis.x, matching = x.x;
    else if (ay >= az)
      along = rest_axis.y, matching = x.y;
    *roll = (along > 0.0f) == (matching > 0.0f) && along != 0.0f && matching != 0.0f ? -angle : angle;
  }
};

}  // namespace

// Adds one material to the plane, works out corner offsets shared by the sequence, reserves room,
// writes a quad per drawable particle and cuts the counts back to what was written. It also
// advances the spin angles, so it should run once per time step t. Returns the number of quads, 0
// when nothing could be added.
int32_t particle_draw_quads(ParticleSequence& s, Plane* plane, View* view, const D3DMATRIX& m, int16_t source_blend,
                            int16_t dest_blend, float t, ParticleList& list) {
  const int32_t n = list.occupied_count();
  if (n <= 0 || !plane || !view) return 0;

  plane->make_unique();
  const int32_t material = plane->add_materials(1);
  if (material < 0) return 0;
  PlaneMaterial& mat = plane->materials[material];
  // The texture the sequence loaded once: the material takes its own reference.
  mat.set_texture(0, s.texture);
  mat.render_mode = source_blend | 0x10000 | (dest_blend << 4);
  mat.texture_mode = s.color_op | 0x20000 | s.alpha_op;
  mat.render_layer = 2;
  mat.raster_state &= ~0xF00u;
  plane->opaque_state = 0;

  const D3DMATRIX& camera = *view->get_camera_frame()->get_world_matrix();
  // The camera's world matrix holds its right and up axes in the first two rows and its position
  // in the fourth.
  D3DVECTOR right{camera._11, camera._12, camera._13};
  D3DVECTOR up{camera._21, camera._22, camera._23};
  const D3DVECTOR camera_at{camera._41, camera._42, camera._43};
  CameraParams cam;
  view->get_camera(&cam);

  D3DVECTOR corners[4] = {{-1, 1, 0}, {1, 1, 0}, {-1, -1, 0}, {1, -1, 0}};
  // Mode 1 faces the camera fully, mode 2 stands upright and turns with the camera's heading, and
  // modes 3 and 4 keep the plain square here and are turned inside the particle loop. Other values
  // use the sequence's fixed orientation.
  switch (s.follow_camera) {
    case 1:
      corners[0] = D3DVECTOR{-right.x - up.x, -right.y - up.y, -right.z - up.z};
      corners[1] = D3DVECTOR{right.x - up.x, right.y - up.y, right.z - up.z};
      corners[2] = D3DVECTOR{-right.x + up.x, -right.y + up.y, -right.z + up.z};
      corners[3] = D3DVECTOR{right.x + up.x, right.y + up.y, right.z + up.z};
      break;
    case 2: {
      D3DMATRIX rz;
      matrix_rotation_z(rz, cam.heading);
      corners[0] = D3DVECTOR{0, 1, 1};
      corners[1] = D3DVECTOR{0, -1, 1};
      corners[2] = D3DVECTOR{0, 1, -1};
      corners[3] = D3DVECTOR{0, -1, -1};
      for (D3DVECTOR& c : corners) vector_transform(c, rz);
      break;
    }
    case 3:
    case 4: break;
    default: {
      D3DVECTOR o = s.orientation;
      vector_normalize(o);
      D3DVECTOR axis;
      // The cross product gives the axis that tips +z towards the orientation, and its length is
      // the sine of the angle. For (0.6, 0, 0.8) the axis is (0, 0.6, 0) and the angle about 36.9
      // degrees.
      cross_product(axis, D3DVECTOR{0, 0, 1}, o);
      const float len = length(axis);
      // A length near zero means there is no tilt to apply and no usable axis, so the square stays
      // flat and the division is avoided.
      if (len > 0.00001f) {
        vector_scale_in_place(axis, 1.0f / len);
        D3DMATRIX r;
        matrix_rotation_axis(r, axis, std::asin(len > 1.0f ? 1.0f : len));
        for (D3DVECTOR& c : corners) vector_transform(c, r);
      }
      break;
    }
  }
  // Corners and camera axes are taken through the inverse of m, so that applying m to them later
  // gives back the directions chosen above.
  D3DMATRIX inverse;
  matrix_inverse(inverse, m);
  for (D3DVECTOR& c : corners) vector_transform(c, inverse);
  vector_transform(right, inverse);
  vector_transform(up, inverse);
  D3DVECTOR spin_axis = s.self_rot_axis;
  // Quads that are not fixed spin about the normal of the camera's right and up axes. Both must
  // already have gone through the inverse, so that axis and corners share one space.
  if (s.follow_camera != 0) cross_product(spin_axis, right, up);
  const bool spin_ok = s.self_rotation && length_sq(spin_axis) > 0.0f;
  const D3DVECTOR translation{m._41, m._42, m._43};

  // The plane's room in one fill of the shared buffers; the rest waits for a later frame.
  int32_t room = PARTICLE_MAX_QUADS_PER_PLANE - plane->vertex_count / 4;
  if (room <= 0) return 0;
  const int32_t reserve = n < room ? n : room;
  const int32_t first_vertex = plane->add_vertices(4 * reserve);
  if (first_vertex < 0) return 0;
  const int32_t first_triangle = plane->add_triangles(2 * reserve);
  if (first_triangle < 0) {
    // Gives the reserved vertices back, so the plane does not keep four per quad that were never
    // filled in.
    plane->vertex_count = first_vertex;
    return 0;
  }
  int stride = 0;
  // The array pointers are taken after both reservations, since growing the arrays may move them.
  uint8_t* base = static_cast<uint8_t*>(plane->get_vertices(&stride));
  const uint16_t mat_index = static_cast<uint16_t>(material);
  // Written in place, quad by quad: the plane owns its arrays (made unique above).
  uint16_t* tris = plane->triangles;
  uint16_t* tri_materials = plane->triangle_materials;

  bool mode4_ready = false, mode4_none = false;
  D3DVECTOR m4_p{}, m4_o{}, m4_q{};
  float du = 1.0f;
  // Frames lie side by side in the texture: with 4 frames each is 0.25 wide, and frame 2 covers
  // 0.5 to 0.75.
  if (s.texture_frames > 1) du = 1.0f / static_cast<float>(s.texture_frames);

  int32_t written = 0;
  const int32_t slots = list.slot_count();
  for (int32_t slot = 1; slot <= slots && written < reserve; ++slot) {
    Particle& p = list.at(slot);
    if (!p.in_use || !p.alive) continue;
    D3DVECTOR c[4] = {corners[0], corners[1], corners[2], corners[3]};
    if (s.follow_camera == 3) {
      D3DVECTOR d = p.velocity;
      vector_normalize(d);
      // Vector from the particle to the camera; the particle's position is relative to the
      // translation of m.
      const D3DVECTOR w{camera_at.x - p.world_position.x - translation.x,
                        camera_at.y - p.world_position.y - translation.y,
                        camera_at.z - p.world_position.z - translation.z};
      D3DVECTOR x;
      cross_product(x, p.velocity, w);
      // The product vanishes when the particle stands still or flies straight along the line to
      // the camera. No quad can be laid out then, so it is skipped and its spin does not advance
      // either.
      if (is_zero_vector(x)) continue;
      vector_normalize(x);
      D3DVECTOR z;
      cross_product(z, x, d);
      // The square's y side runs along the motion, and its x side lies across both the motion and
      // the line of sight.
      turn_rows(c, x, d, z);
    } else if (s.follow_camera == 4) {
      // These axes depend on the sequence and the camera alone, so the first particle works them
      // out for the rest. If the orientation is parallel to the camera's level direction, or zero,
      // no axes exist and nothing is drawn.
      if (!mode4_ready) {
        mode4_ready = true;
        m4_o = s.orientation;
        vector_normalize(m4_o);
        const D3DVECTOR g{-std::cos(cam.heading), -std::sin(cam.heading), 0.0f};
        cross_product(m4_p, m4_o, g);
        cross_product(m4_q, m4_p, m4_o);
        mode4_none = is_zero_vector(m4_p) || is_zero_vector(m4_q);
      }
      if (mode4_none) continue;
      turn_rows(c, m4_p, m4_o, m4_q);
    }
    if (s.self_rotation) {
      // Speed is in turns per second: 0.5 over a step of 0.1 seconds adds about 0.314 radians. The
      // angle advances even when a zero axis leaves nothing to turn about.
      p.spin_angle = wrap_turn(p.spin_angle + t * kTwoPi * p.spin_speed);
      if (spin_ok) {
        D3DMATRIX r;
        matrix_rotation_axis(r, spin_axis, p.spin_angle);
        for (D3DVECTOR& v : c) vector_transform(v, r);
      }
    }
    const float u0 = s.texture_frames > 1 ? static_cast<float>(p.frame) * du : 0.0f;
    const D3DCOLOR colour = pack(p);
    // Corners reach from -1 to 1, so half the size makes the quad's edge equal to the size.
    const float h = p.size * 0.5f;
    const int32_t v0 = first_vertex + 4 * written;
    uint8_t* v = base + static_cast<size_t>(v0) * static_cast<size_t>(stride);
    put_vertex(v, p.world_position, h, c[0], colour, u0, 0.0f);
    put_vertex(v + stride, p.world_position, h, c[2], colour, u0, 1.0f);
    put_vertex(v + 2 * stride, p.world_position, h, c[1], colour, u0 + du, 0.0f);
    put_vertex(v + 3 * stride, p.world_position, h, c[3], colour, u0 + du, 1.0f);
    const int32_t tri = first_triangle + 2 * written;
    const uint16_t i0 = static_cast<uint16_t>(v0);
    uint16_t* idx = tris + 3 * static_cast<size_t>(tri);
    // Vertices were written in the corner order 0, 2, 1, 3, so the triangles 0-1-2 and 2-1-3 share
    // the diagonal and wind the same way.
    idx[0] = i0, idx[1] = static_cast<uint16_t>(i0 + 1), idx[2] = static_cast<uint16_t>(i0 + 2);
    idx[3] = static_cast<uint16_t>(i0 + 2), idx[4] = static_cast<uint16_t>(i0 + 1),
    idx[5] = static_cast<uint16_t>(i0 + 3);
    tri_materials[tri] = mat_index;
    tri_materials[tri + 1] = mat_index;
    ++written;
  }
  // Skipped particles leave reserved entries unused at the end. With 10 reserved and 7 written on
  // an empty plane, the counts become 28 vertices and 14 triangles.
  plane->vertex_count = first_vertex + 4 * written;
  plane->triangle_count = first_triangle + 2 * written;
  plane->mark_dirty(0xFFFFFFFFu);
  return written;
}

// Turns the actors of a model sequence by the same mode numbers as the quads. Headings, pitches
// and rolls from the mode are set only when angle_step_changed reports a change, and the spin is
// then applied over them.
void particle_orient_models(ParticleSequence& s, View* view, float heading, float t, ParticleList& list) {
  if (!view) return;
  CameraParams cam;
  view->get_camera(&cam);
  const float orientation_yaw = yaw_of(s.orientation);
  const float orientation_tilt = tilt_of(s.orientation);
  const bool flat = is_zero_vector(s.orientation);
  FreeSpin spin;
  for (int32_t slot = list.slot_count(); slot >= 1; --slot) {
    Particle& p = list.at(slot);
    if (!p.in_use || !p.alive || !p.model) continue;
    Actor* a = p.model;
    auto set_heading = [&](float v) {
      if (angle_step_changed(a->get_heading(), v, kDegree, 360)) a->set_heading(v);
    };
    auto set_pitch = [&](float v) {
      if (angle_step_changed(a->get_pitch(), v, kDegree, 360)) a->set_pitch(v);
    };
    auto set_roll = [&](float v) {
      if (angle_step_changed(a->get_roll(), v, kDegree, 360)) a->set_roll(v);
    };
    switch (s.follow_camera) {
      case 0: set_heading(flat ? heading : orientation_yaw + heading); break;
      case 1:
        set_heading(cam.heading - kTwoPi / 4);
        set_roll(-cam.pitch);
        break;
      case 2: set_heading(cam.heading - kTwoPi / 4); break;
      case 3:
        set_heading(yaw_of(p.velocity) + heading);
        set_pitch(-tilt_of(p.velocity));
        break;
      case 4:
        set_heading(orientation_yaw + heading);
        set_pitch(-orientation_tilt);
        break;
      default: break;
    }
    if (s.self_rotation) {
      const float before = p.spin_angle;
      p.spin_angle = wrap_turn(p.spin_angle + t * kTwoPi * p.spin_speed);
      // The new angle is already stored, so steps too small to pass this test still add up.
      if (angle_step_changed(p.spin_angle, before, kDegree, 360) == 0) continue;
      // Outside mode 0 the spin becomes the roll, replacing the roll that mode 1 has just set from
      // the camera's pitch.
      if (s.follow_camera != 0) {
        a->set_roll(p.spin_angle);
        continue;
      }
      // Prepared by the first particle that really turns, so a sequence without such particles
      // pays nothing for it.
      if (!spin.ready) spin.prepare(s, heading, flat);
      float h, pitch, roll;
      spin.angles(p.spin_angle, &h, &pitch, &roll);
      // The extra roll is given in degrees and added after the split, so it turns the model about
      // its own x axis.
      if (s.orir != 0.0f) roll += s.orir * kTwoPi / 360.0f;
      a->set_heading_pitch_roll(h, pitch, roll);
    }
  }
}
