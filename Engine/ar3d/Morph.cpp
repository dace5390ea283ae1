/*
 * Loads morph targets, blends between them over time and writes the result into a plane's
 * vertices. read_mda parses a file into a temporary image, which MorphData::read then takes over
 * or appends. The set functions pick a shape or start a transition by filling the current, delta
 * and time fields; MorphData::apply advances the shape and copies it out, at most once per clock
 * tick. A keyed MorphAnim runs inside apply and feeds its weights back through set_weights. A
 * nonzero current_target means settled on that target, 0 a transition or a weighted sum.
 */
#include "Engine/ar3d/Morph.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Engine/ar3d/AnimFile.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/SkinMesh.h"
#include "Engine/ar3d/Sysar.h"
#include "Engine/ar3d/TransformFrame.h"
#include "Engine/ar3d/VectorLib.h"
#include "Engine/ar3d/VertexType.h"
#include "Engine/ilib/FileMem.h"
#include "Engine/ilib/FixedString.h"
#include "Engine/ilib/Util.h"

uint32_t morph_now() { return sys.game_time; }

namespace {

// Vertex indices beyond this cannot name a plane vertex (planes hold at most 65,535).
constexpr int64_t kMaxVertexIndex = 0x7FFFFFFF;
// Bytes of one morphed vertex of a group, one target entry and one key.
constexpr int64_t kGroupVertexBytes = 4 + 24;
// A 4-byte index, then four vectors of three 4-byte floats: position, normal and the delta of
// each.
constexpr int64_t kEntryBytes = 4 + 48;
constexpr int64_t kKeyBytes = 8;
constexpr int64_t kNameBytes = MORPH_NAME_MAX;
// Up to this many weights live on the stack in MorphAnim::apply.
constexpr int kLocalWeights = 256;

D3DVECTOR add(const D3DVECTOR& a, const D3DVECTOR& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
D3DVECTOR mul(const D3DVECTOR& a, float f) { return {a.x * f, a.y * f, a.z * f}; }

D3DVECTOR as_point(const D3DVECTOR& v, const D3DMATRIX* m) {
  D3DVECTOR out = v;
  if (m) point_transform(out, v, *m);
  return out;
}
// Normals and both kinds of delta come through here. A position delta is a difference of two
// points, so it must not pick up a translation.
D3DVECTOR as_direction(const D3DVECTOR& v, const D3DMATRIX* m) {
  D3DVECTOR out = v;
  if (m) vector_transform(out, v, *m);
  return out;
}

bool read_vector(anim_file::Reader& r, D3DVECTOR* out, const char* field) {
  float v[3];
  if (!r.floats(v, 3, field)) return false;
  *out = {v[0], v[1], v[2]};
  return true;
}

bool same_name(const char* a, const char* b) { return anim_file::compare_nocase(a, b) == 0; }

// What one ".MDA" file holds, read whole before the morph takes any of it.
struct MdaImage {
  // Plane vertex numbers with the group base already added. The base arrays and the four arrays of
  // each target run parallel to it.
  std::vector<uint32_t> indices;
  std::vector<D3DVECTOR> base_positions, base_normals;
  // First vertex number after the last group, which is where a further file's groups begin.
  uint32_t vertex_base = 0;
  std::vector<MorphTarget> targets;  // arrays over the file's own morphed vertices
};

// Indices in the file count from the start of their own group, so each is raised by the spans of
// the groups before it. With first_base 0 and spans 100 and 50, index 7 of the second group
// becomes 107 and vertex_base ends at 150. The image may be half filled when this returns false,
// so the caller must drop it.
bool read_mda(FileMem* f, uint32_t first_base, const D3DMATRIX* m, MdaImage* out) {
  anim_file::Reader r(f, "Morph data");
  int32_t groups = 0;
  if (!r.count(groups, "group count", kMaxVertexIndex, 8)) return false;
  std::vector<uint32_t> group_base(static_cast<size_t>(groups));
  // One slot more than there are groups, so that group g covers group_first[g] up to group_first[g
  // + 1], the last group included.
  std::vector<size_t> group_first(static_cast<size_t>(groups) + 1);
  int64_t base = first_base;
  for (int32_t g = 0; g < groups; ++g) {
    group_base[g] = static_cast<uint32_t>(base);
    group_first[g] = out->indices.size();
    int32_t span = 0, morphed = 0;
    if (!r.count(span, "group vertex count", kMaxVertexIndex, 0) ||
        !r.count(morphed, "morphed count", kMaxVertexIndex, kGroupVertexBytes))
      return false;
    for (int32_t i = 0; i < morphed; ++i) {
      int32_t index = 0;
      D3DVECTOR p, n;
      if (!r.count(index, "vertex index", kMaxVertexIndex, 0) || !read_vector(r, &p, "base position") ||
          !read_vector(r, &n, "base normal"))
        return false;
      // The sum is 64-bit, so the test sees the true value before it is narrowed to 32 bits.
      if (base + index > kMaxVertexIndex) return r.fail("vertex index", "lies beyond any plane");
      out->indices.push_back(static_cast<uint32_t>(base + index));
      out->base_positions.push_back(as_point(p, m));
      out->base_normals.push_back(as_direction(n, m));
    }
    base += span;
    if (base > kMaxVertexIndex) return r.fail("group vertex count", "adds up beyond any plane");
  }
  group_first[groups] = out->indices.size();
  out->vertex_base = static_cast<uint32_t>(base);

  int32_t target_count = 0;
  if (!r.count(target_count, "target count", kMaxVertexIndex, kNameBytes + 4 * static_cast<int64_t>(groups)))
    return false;
  // MorphData::read selects targets[0] right after loading, so an empty list must not get through.
  if (target_count == 0) return r.fail("target count", "is 0: a morph needs a target");
  const size_t n = out->indices.size();
  out->targets.resize(static_cast<size_t>(target_count));
  for (MorphTarget& t : out->targets) {
    if (!r.text(t.name, MORPH_NAME_MAX, "target name")) return false;
    // Each target starts as the base shape with zero deltas, so a vertex it has no entry for stays
    // at rest.
    t.positions = out->base_positions;
    t.normals = out->base_normals;
    t.position_deltas.assign(n, D3DVECTOR{0, 0, 0});
    t.normal_deltas.assign(n, D3DVECTOR{0, 0, 0});
    for (int32_t g = 0; g < groups; ++g) {
      int32_t entries = 0;
      if (!r.count(entries, "entry count", kMaxVertexIndex, kEntryBytes)) return false;
      // Entries follow the order of the group's morphed vertices, so each search goes on from
      // the last match; an entry that names none of them is passed over.
      size_t cursor = 0;
      for (int32_t e = 0; e < entries; ++e) {
        int32_t index = 0;
        D3DVECTOR p, nn, dp, dn;
        if (!r.count(index, "entry vertex index", kMaxVertexIndex, 0) || !read_vector(r, &p, "target position") ||
            !read_vector(r, &nn, "target normal") || !read_vector(r, &dp, "position delta") ||
            !read_vector(r, &dn, "normal delta"))
          return false;
        const int64_t wanted = static_cast<int64_t>(group_base[g]) + index;
        // With morphed vertices 3, 5 and 9, entries 3 and 9 match at places 0 and 2, and a 5
        // coming after the 9 is skipped. A miss leaves cursor alone, so later entries can still
        // match.
        size_t k = std::max(cursor, group_first[g]);
        while (k < group_first[g + 1] && out->indices[k] != wanted) ++k;
        if (k >= group_first[g + 1]) continue;
        t.positions[k] = as_point(p, m);
        t.normals[k] = as_direction(nn, m);
        t.position_deltas[k] = as_direction(dp, m);
        t.normal_deltas[k] = as_direction(dn, m);
        cursor = k + 1;
      }
    }
  }
  return r.ok();
}

// The parts are joined as they are, so folder has to end in its own separator. A null folder or
// file counts as empty.
bool open_morph_file(FileMem* f, const char* folder, const char* file, const char* extension, const char* missing,
                     FixedString* path) {
  *path = folder ? folder : "";
  *path += file ? file : "";
  *path += extension;
  if (!Util::file_exists(path->text) || !f->open(path->text, 0)) {
    anim_file::report(missing, path->text);
    return false;
  }
  return true;
}

}  // namespace

MorphData::MorphData() = default;
MorphData::~MorphData() { clear(); }

// resize keeps the values already there and zeroes just the new tail. The set functions index
// these arrays up to indices.size(), so this has to follow each change of indices.
void MorphData::resize_state() {
  const size_t n = indices.size();
  current_positions.resize(n, D3DVECTOR{0, 0, 0});
  current_normals.resize(n, D3DVECTOR{0, 0, 0});
  delta_positions.resize(n, D3DVECTOR{0, 0, 0});
  delta_normals.resize(n, D3DVECTOR{0, 0, 0});
}

int MorphData::load(const char* morph_name, const char* folder, const char* file, const D3DMATRIX* m) {
  if (loaded) return 1;
  std::strncpy(name, morph_name ? morph_name : "", MORPH_NAME_MAX);
  // strncpy writes no terminator when the name fills all MORPH_NAME_MAX characters.
  name[MORPH_NAME_MAX] = 0;
  FileMem f;
  FixedString path;
  if (!open_morph_file(&f, folder, file, ".MDA", "Error loading Morph Data : %s", &path)) return 0;
  return read(&f, path.text, m, false);
}

int MorphData::load_more(const char* folder, const char* file, const D3DMATRIX* m) {
  if (!loaded) return 0;
  FileMem f;
  FixedString path;
  if (!open_morph_file(&f, folder, file, ".MDA", "Error loading Morph Data : %s", &path)) return 0;
  return read(&f, path.text, m, true);
}

int MorphData::read(FileMem* f, const char*, const D3DMATRIX* m, bool more) {
  // A first read needs an empty morph and a further one a loaded morph; other pairings are refused
  // before the file is read.
  if (more != (loaded != 0)) return 0;
  MdaImage image;
  // A bad file fails here, before a member of the morph has changed.
  if (!read_mda(f, more ? vertex_base : 0, m, &image)) return 0;
  if (!more) {
    indices = std::move(image.indices);
    base_positions = std::move(image.base_positions);
    base_normals = std::move(image.base_normals);
    vertex_base = image.vertex_base;
    targets = std::move(image.targets);
    resize_state();
    loaded = 1;
    // set_target copies a shape just when the target differs from current_target, so the 0 forces
    // the copy.
    current_target = 0;
    set_target(targets[0].name);
    return 1;
  }
  const size_t old = indices.size();
  indices.insert(indices.end(), image.indices.begin(), image.indices.end());
  base_positions.insert(base_positions.end(), image.base_positions.begin(), image.base_positions.end());
  base_normals.insert(base_normals.end(), image.base_normals.begin(), image.base_normals.end());
  vertex_base = image.vertex_base;
  // Targets the file does not name hold the base shape on the new vertices.
  for (MorphTarget& t : targets) {
    // Cut to the old length first, so that the new vertices start at old, in step with indices.
    t.positions.resize(old);
    t.positions.insert(t.positions.end(), image.base_positions.begin(), image.base_positions.end());
    t.normals.resize(old);
    t.normals.insert(t.normals.end(), image.base_normals.begin(), image.base_normals.end());
    t.position_deltas.resize(indices.size(), D3DVECTOR{0, 0, 0});
    t.normal_deltas.resize(indices.size(), D3DVECTOR{0, 0, 0});
  }
  // Targets are matched by name, not by their place in the file. One that this morph does not have
  // is dropped.
  for (const MorphTarget& src : image.targets) {
    const int32_t k = find_target(src.name);
    if (!k) continue;
    MorphTarget& t = targets[k - 1];
    std::copy(src.positions.begin(), src.positions.end(), t.positions.begin() + old);
    std::copy(src.normals.begin(), src.normals.end(), t.normals.begin() + old);
    std::copy(src.position_deltas.begin(), src.position_deltas.end(), t.position_deltas.begin() + old);
    std::copy(src.normal_deltas.begin(), src.normal_deltas.end(), t.normal_deltas.begin() + old);
  }
  resize_state();
  if (!anim) {
    current_target = 0;
    set_target(targets[0].name);
  }
  return 1;
}

// Fills an empty morph with a transformed copy and does nothing to a loaded one. A transition
// under way in the source is not taken over.
void MorphData::copy_from(const MorphData* source, const D3DMATRIX* m) {
  if (loaded || !source || !source->loaded) return;
  std::memcpy(name, source->name, sizeof name);
  vertex_base = source->vertex_base;
  indices = source->indices;
  base_positions.clear();
  base_normals.clear();
  for (const D3DVECTOR& p : source->base_positions) base_positions.push_back(as_point(p, m));
  for (const D3DVECTOR& n : source->base_normals) base_normals.push_back(as_direction(n, m));
  resize_state();
  targets.clear();
  for (const MorphTarget& s : source->targets) {
    MorphTarget t;
    std::memcpy(t.name, s.name, sizeof t.name);
    for (const D3DVECTOR& v : s.positions) t.positions.push_back(as_point(v, m));
    for (const D3DVECTOR& v : s.position_deltas) t.position_deltas.push_back(as_direction(v, m));
    for (const D3DVECTOR& v : s.normals) t.normals.push_back(as_direction(v, m));
    for (const D3DVECTOR& v : s.normal_deltas) t.normal_deltas.push_back(as_direction(v, m));
    targets.push_back(std::move(t));
  }
  loaded = 1;
  if (source->anim) {
    anim = std::make_unique<MorphAnim>();
    // Runs after the targets are in place, because MorphAnim::copy_from sizes its tracks by
    // target_count().
    anim->copy_from(source->anim.get(), this);
    anim_start = morph_now();
    animated = 1;
  } else if (!targets.empty()) {
    set_target(targets[0].name);
  }
}

// Joins other's morphed vertices on after this morph's own, numbered from vertex_base: with a base
// of 120, other's vertex 5 becomes 125. Targets are paired by name. One found here alone holds
// other's base shape on the new vertices; one found in other alone is left out.
void MorphData::append(const MorphData* other, const D3DMATRIX* m) {
  if (!loaded || !other || !other->loaded) return;
  const size_t old = indices.size();
  for (uint32_t index : other->indices) indices.push_back(index + vertex_base);
  // Raised after the loop above, which needs the old value.
  vertex_base += other->vertex_base;
  for (const D3DVECTOR& p : other->base_positions) base_positions.push_back(as_point(p, m));
  for (const D3DVECTOR& n : other->base_normals) base_normals.push_back(as_direction(n, m));
  for (MorphTarget& t : targets) {
    // The tail of base_positions has already been through m, so it is copied without a second
    // transform.
    t.positions.insert(t.positions.end(), base_positions.begin() + static_cast<std::ptrdiff_t>(old),
                       base_positions.end());
    t.normals.insert(t.normals.end(), base_normals.begin() + static_cast<std::ptrdiff_t>(old), base_normals.end());
    t.position_deltas.resize(indices.size(), D3DVECTOR{0, 0, 0});
    t.normal_deltas.resize(indices.size(), D3DVECTOR{0, 0, 0});
  }
  for (const MorphTarget& s : other->targets) {
    const int32_t k = find_target(s.name);
    if (!k) continue;
    MorphTarget& t = targets[k - 1];
    for (size_t i = 0; i < s.positions.size() && old + i < t.positions.size(); ++i) {
      t.positions[old + i] = as_point(s.positions[i], m);
      t.normals[old + i] = as_direction(s.normals[i], m);
      t.position_deltas[old + i] = as_direction(s.position_deltas[i], m);
      t.normal_deltas[old + i] = as_direction(s.normal_deltas[i], m);
    }
  }
  resize_state();
  if (!anim && !targets.empty()) {
    current_target = 0;
    set_target(targets[0].name);
  }
}

// Case is ignored and the first match wins, so a repeated name reaches just its first target. The
// result is 1-based, hence the k - 1 where targets is indexed.
int32_t MorphData::find_target(const char* target) const {
  if (!target) return 0;
  for (size_t i = 0; i < targets.size(); ++i)
    if (same_name(targets[i].name, target)) return static_cast<int32_t>(i) + 1;
  return 0;
}

void MorphData::set_target(const char* target) {
  const int32_t k = find_target(target);
  if (k && k != current_target) {
    current_target = k;
    current_positions = targets[k - 1].positions;
    current_normals = targets[k - 1].normals;
  }
  start = end = morph_now();
  duration = 0;
}

// Starts from the current shape, not from the base, so a transition begun halfway through another
// runs on without a jump.
void MorphData::set_target_timed(const char* target, uint32_t d) {
  if (d == 0) {
    set_target(target);
    return;
  }
  const int32_t k = find_target(target);
  if (!k || k == current_target) return;
  const uint32_t now = morph_now();
  if (current_target == 0 && start == now && duration == d && pending_target == k) return;
  // 0 tells apply to interpolate; pending_target remembers where to settle at the end.
  current_target = 0;
  pending_target = k;
  const MorphTarget& t = targets[k - 1];
  for (size_t i = 0; i < indices.size(); ++i) {
    delta_positions[i] = vector_sub(t.positions[i], current_positions[i]);
    delta_normals[i] = vector_sub(t.normals[i], current_normals[i]);
  }
  start = now;
  end = now + d;
  duration = d;
}

// Moves the current shape along the running transition up to time a, so that a new one can start
// from there. The deltas span the whole transition, so a step is its share of the full duration:
// start 1000, duration 100, last_applied 1040 and a = 1060 give 20 / 100 = 0.2 of the delta.
void MorphData::catch_up(uint32_t a) {
  if (duration == 0 || last_applied >= end) return;
  const uint32_t from = std::max(last_applied, start);
  float f;
  if (start >= a)
    f = 0.0f;
  else if (a < end)
    f = static_cast<float>(a - from) / static_cast<float>(duration);
  else if (end < last_applied)
    f = 0.0f;
  else
    f = static_cast<float>(end - from) / static_cast<float>(duration);
  for (size_t i = 0; i < indices.size(); ++i) {
    current_positions[i] = add(current_positions[i], mul(delta_positions[i], f));
    current_normals[i] = add(current_normals[i], mul(delta_normals[i], f));
  }
}

void MorphData::set_target_at(const char* target, uint32_t a, uint32_t b) {
  const uint32_t now = morph_now();
  // Summed in 64 bits so that a + b cannot wrap. A transition from 1000 over 200, asked for at
  // 1250, is already over and becomes a jump.
  if (b == 0 || static_cast<uint64_t>(now) >= static_cast<uint64_t>(a) + b) {
    set_target(target);
    return;
  }
  const int32_t k = find_target(target);
  if (!k || k == current_target) return;
  // Asking again for the transition already set must not recompute the deltas from a shape partly
  // on its way.
  if (current_target == 0 && start == a && duration == b && pending_target == k) return;
  // Has to come before the deltas, start, end and duration are overwritten, as it works from the
  // old ones.
  catch_up(a);
  // The next apply measures its step from here. With a = 1000, b = 200 and the clock at 1050 it
  // takes 50 / 200 = 0.25 and makes up the lost time. A start at or after now gets now - 1, so
  // that apply does not return early in this same tick.
  last_applied = a < now ? a : now - 1;
  const MorphTarget& t = targets[k - 1];
  for (size_t i = 0; i < indices.size(); ++i) {
    delta_positions[i] = vector_sub(t.positions[i], current_positions[i]);
    delta_normals[i] = vector_sub(t.normals[i], current_normals[i]);
  }
  current_target = 0;
  pending_target = k;
  start = a;
  end = a + b;
  duration = b;
}

// Adds each target's deltas to the base shape in proportion to its weight; the weights need not
// add up to 1. A base x of 1 with deltas 2 and -1 and weights 0.5 and 1 gives 1 + 1 - 1 = 1. w
// must hold target_count() values, and both outputs must already have indices.size() elements.
void MorphData::weighted_shape(const float* w, std::vector<D3DVECTOR>* positions,
                               std::vector<D3DVECTOR>* normals) const {
  for (size_t i = 0; i < indices.size(); ++i) {
    D3DVECTOR p = base_positions[i], n = base_normals[i];
    for (size_t j = 0; j < targets.size(); ++j) {
      if (w[j] == 0.0f) continue;
      p = add(p, mul(targets[j].position_deltas[i], w[j]));
      n = add(n, mul(targets[j].normal_deltas[i], w[j]));
    }
    (*positions)[i] = p;
    (*normals)[i] = n;
  }
}

void MorphData::set_weights(const float* w) {
  if (!w) return;
  current_target = 0;
  // With no pending target, apply keeps the weighted shape instead of replacing it with a
  // target's.
  pending_target = 0;
  weighted_shape(w, &current_positions, &current_normals);
  start = end = morph_now();
  duration = 0;
}

void MorphData::set_weights_at(const float* w, uint32_t a, uint32_t b) {
  if (!w) return;
  const uint32_t now = morph_now();
  if (b == 0 || static_cast<uint64_t>(now) >= static_cast<uint64_t>(a) + b) {
    set_weights(w);
    return;
  }
  catch_up(a);
  // The delta arrays first hold the goal shape and are then turned into differences in place, so
  // catch_up must be finished with the old deltas by now.
  weighted_shape(w, &delta_positions, &delta_normals);
  for (size_t i = 0; i < indices.size(); ++i) {
    delta_positions[i] = vector_sub(delta_positions[i], current_positions[i]);
    delta_normals[i] = vector_sub(delta_normals[i], current_normals[i]);
  }
  last_applied = a < now ? a : now - 1;
  current_target = 0;
  pending_target = 0;
  start = a;
  end = a + b;
  duration = b;
}

// Brings the shape up to the current time and writes it into the plane. Once it has written, a
// second call in the same tick returns early, even for another plane.
void MorphData::apply(Plane* plane, SkinMesh* skin) {
  if (!loaded || !plane) return;
  if (plane->is_shallow) plane->make_unique();
  const uint32_t now = morph_now();
  if (last_applied == now) return;
  // Has to run while last_applied is still old, as MorphAnim::apply does nothing once it equals
  // the clock. The weights it sets put end at now, so the code below goes on to the write.
  if (animated && anim) anim->apply(this, static_cast<float>(now - anim_start), true);

  if (current_target == 0) {
    if (now < end) {
      if (now >= start) {
        // Each frame adds its share of the full delta. With start 1000 and duration 200, frames at
        // 1050 and 1100 add 0.25 each. max keeps the time before the start out of the first step.
        const float f = static_cast<float>(now - std::max(last_applied, start)) / static_cast<float>(duration);
        for (size_t i = 0; i < indices.size(); ++i) {
          current_positions[i] = add(current_positions[i], mul(delta_positions[i], f));
          current_normals[i] = add(current_normals[i], mul(delta_normals[i], f));
        }
      }
    } else {
      // The final shape has been written already, so the vertices need no further change.
      if (last_applied >= end) return;
      current_target = pending_target;
      if (current_target > 0 && current_target <= target_count()) {
        // The target's own arrays replace the summed steps, which removes their rounding error.
        current_positions = targets[current_target - 1].positions;
        current_normals = targets[current_target - 1].normals;
      }
    }
  }

  const VertexType* type = vertex_type_info(plane->vertex_type);
  uint8_t* vertices = plane->vertices;
  if (type && vertices) {
    const uint32_t stride = type->stride;
    for (size_t i = 0; i < indices.size(); ++i) {
      // A morph made for another plane must not write past this one.
      if (indices[i] >= static_cast<uint32_t>(plane->vertex_count)) continue;
      uint8_t* v = vertices + static_cast<size_t>(indices[i]) * stride;
      D3DVECTOR position = current_positions[i];
      D3DVECTOR normal = current_normals[i];
      // The position goes to byte 0 of the vertex, so an offset of 0 can stand for a type without
      // a normal.
      bool write_normal = type->normal_offset != 0;
      if (plane->vertex_type == 7) {
        vector_normalize(normal, position);
      } else if (skin) {
        const SkinVertex* record = skin->vertex(static_cast<int32_t>(indices[i]));
        TransformFrame* frame = record && record->count > 0 ? plane->get_frame(record->influence[0].bone) : nullptr;
        if (frame && record->influence[0].bone >= 0 && record->influence[0].bone < plane->frame_count) {
          point_transform(position, current_positions[i], *frame->get_world_matrix());
          vector_normalize(normal, position);
        }
      } else {
        vector_normalize(normal);
      }
      std::memcpy(v, &position, sizeof position);
      if (write_normal) std::memcpy(v + type->normal_offset, &normal, sizeof normal);
    }
  }
  last_applied = now;
  plane->mark_dirty(2);
}

void MorphData::clear() {
  if (!loaded) return;
  targets.clear();
  indices.clear();
  current_positions.clear();
  current_normals.clear();
  delta_positions.clear();
  delta_normals.clear();
  base_positions.clear();
  base_normals.clear();
  anim.reset();
  vertex_base = 0;
  current_target = pending_target = 0;
  animated = 0;
  loaded = 0;
}

// --- Animation

int MorphAnim::load(const char* folder, const char* file, const MorphData* morph) {
  if (loaded) return 1;
  FileMem f;
  FixedString path;
  if (!open_morph_file(&f, folder, file, ".MA", "Error loading Morph Animation : %s", &path)) return 0;
  return read(&f, path.text, morph);
}

// Tracks follow the morph's target order, not the file's, so the morph must have its targets
// first. If a name occurs twice, the later keys replace the earlier. Keys collect in read_tracks,
// so a bad file leaves the animation unchanged.
int MorphAnim::read(FileMem* f, const char*, const MorphData* morph) {
  if (loaded || !morph) return 0;
  anim_file::Reader r(f, "Morph animation");
  int32_t count = 0;
  float length = 0.0f;
  if (!r.count(count, "track count", kMaxVertexIndex, kNameBytes) || !r.f32(length, "duration")) return 0;
  std::vector<std::vector<MorphKey>> read_tracks(static_cast<size_t>(morph->target_count()));
  for (int32_t i = 0; i < count; ++i) {
    char target[MORPH_NAME_MAX + 1];
    if (!r.text(target, MORPH_NAME_MAX, "target name")) return 0;
    const int32_t k = morph->find_target(target);
    if (!k) continue;  // its keys are not in the file
    int32_t keys = 0;
    if (!r.count(keys, "key count", kMaxVertexIndex, kKeyBytes)) return 0;
    std::vector<MorphKey>& track = read_tracks[k - 1];
    track.resize(static_cast<size_t>(keys));
    for (MorphKey& key : track)
      if (!r.f32(key.time, "key time") || !r.f32(key.weight, "key weight")) return 0;
  }
  tracks = std::move(read_tracks);
  duration = length;
  loaded = 1;
  return 1;
}

// Tracks are paired by index, not by name, so morph must list its targets in the order of the
// source's morph. Targets beyond the source's tracks get an empty one, which apply treats as
// weight 0.
void MorphAnim::copy_from(const MorphAnim* source, const MorphData* morph) {
  if (loaded || !source || !morph) return;
  loaded = 1;
  tracks.assign(static_cast<size_t>(morph->target_count()), {});
  duration = source->duration;
  for (size_t i = 0; i < tracks.size() && i < source->tracks.size(); ++i) tracks[i] = source->tracks[i];
}

void MorphAnim::clear() {
  tracks.clear();
  duration = 0.0f;
}

// Turns time t into one weight per target and hands them to set_weights. A target without keys, or
// whose keys all lie after t, gets 0.
void MorphAnim::apply(MorphData* morph, float t, bool looping) const {
  if (!morph || morph->last_applied == morph_now()) return;
  const size_t n = static_cast<size_t>(morph->target_count());
  float local[kLocalWeights];
  std::vector<float> heap;
  float* w = local;
  if (n > static_cast<size_t>(kLocalWeights)) {
    heap.assign(n, 0.0f);
    w = heap.data();
  }
  std::fill(w, w + n, 0.0f);
  if (t >= duration) {
    // With a duration of 1000, t = 2300 wraps to 300. The duration test keeps fmod from a zero
    // divisor, which would give NaN.
    if (looping && duration > 0.0f) {
      t = std::fmod(t, duration);
    } else {
      for (size_t i = 0; i < n && i < tracks.size(); ++i) w[i] = tracks[i].empty() ? 0.0f : tracks[i].back().weight;
      morph->set_weights(w);
      return;
    }
  }
  for (size_t i = 0; i < n && i < tracks.size(); ++i) {
    const std::vector<MorphKey>& keys = tracks[i];
    size_t f = keys.size();
    // Ends on the last key at or before t, or on keys.size() if there is none. The key after it
    // lies later than t, so the divisor below is not 0 even where two keys share a time.
    for (size_t k = 0; k < keys.size(); ++k)
      if (keys[k].time <= t) f = k;
    if (f == keys.size()) continue;
    if (f + 1 == keys.size()) {
      w[i] = keys[f].weight;
      continue;
    }
    // h is the share of the earlier key. Weight 0 at time 0 and weight 1 at time 100 give, for t =
    // 25, h = 0.75 and a result of 0.25.
    const float h = (keys[f + 1].time - t) / (keys[f + 1].time - keys[f].time);
    w[i] = h * keys[f].weight + (1.0f - h) * keys[f + 1].weight;
  }
  morph->set_weights(w);
}
