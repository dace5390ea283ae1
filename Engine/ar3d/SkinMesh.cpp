/*
 * Poses skinned vertices on the CPU and manages the skins that hang from a skin. Three sets of
 * per-vertex bone influences are grown, filled and normalized, and deform blends them through the
 * world matrices of a plane's frames straight into its vertices, leaving the plane in world space.
 * Detail levels and the shadow partner are owned through raw pointers with a back pointer each,
 * and both ends of a link are cut before a delete so that destructors do not reach back into a
 * dying skin.
 */
#include "Engine/ar3d/SkinMesh.h"

#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/TransformFrame.h"
#include "Engine/ar3d/VertexType.h"
#include "Engine/ilib/Mem.h"

#include <cmath>

SkinMesh::SkinMesh() = default;

// Frees what this skin owns, then removes it from its owner's level slot and its main skin's
// shadow pointer, so neither deletes it a second time.
SkinMesh::~SkinMesh() {
  clear();
  free_lods();
  attach_to(nullptr, 0);
  if (main && main->shadow == this) main->shadow = nullptr;
  main = nullptr;
}

void SkinMesh::release(Set& set) {
  for (int32_t i = set.count - 1; i >= 0; --i) set.records[i].deinit();
  if (set.records) Mem::del(set.records, __FILE__, __LINE__);
  set = Set{};
}

// Empties the sets and bounds and destroys the shadow partner, but leaves the detail levels alone.
void SkinMesh::clear() {
  release(positions);
  release(second);
  release(third);
  centre = D3DVECTOR{0, 0, 0};
  radius = 0.0f;
  bounds_valid = 0;
  if (shadow) {
    SkinMesh* s = shadow;
    shadow = nullptr;
    s->main = nullptr;
    delete s;
  }
  // A partner skin stays its main skin's partner: the main skin still owns it and destroys it.
}

// Appends n initialized records and returns the index of the first, or -1 when n is negative or
// the total would pass MAX_RECORDS. The sum is taken in 64 bits so that it cannot overflow.
// Resizing may move the records, so pointers to them must not be kept across a call.
int32_t SkinMesh::grow(Set& set, int32_t n) {
  if (n < 0 || static_cast<int64_t>(set.count) + n > MAX_RECORDS) return -1;
  const int32_t first = set.count;
  if (set.count + n > set.capacity) {
    // The 32 spare records save a resize on small additions: a full set of 100 growing by 10 gets
    // room for 142.
    const int32_t capacity = set.count + n + 32;
    set.records = static_cast<SkinVertex*>(
        Mem::resize(set.records, static_cast<size_t>(capacity) * sizeof(SkinVertex), __FILE__, __LINE__));
    set.capacity = capacity;
  }
  for (int32_t i = 0; i < n; ++i) set.records[first + i].init();
  set.count += n;
  return first;
}

int32_t SkinMesh::add_vertices(int32_t n) { return grow(positions, n); }
int32_t SkinMesh::add_vertices2(int32_t n) { return grow(second, n); }
int32_t SkinMesh::add_vertices3(int32_t n) { return grow(third, n); }

int SkinMesh::add_to(Set& set, int32_t vertex, int32_t bone, const D3DVECTOR& offset, const D3DVECTOR& normal,
                     float weight) {
  // A plane has at most 255 frames, so no bone beyond them can ever be posed.
  if (vertex < 0 || vertex >= set.count || bone < 0 || bone >= 255) return -1;
  const int slot = set.records[vertex].add_bone(bone, offset, normal, weight);
  // Tracks the highest bone accepted, plus one. deform compares it with the plane's frame count
  // instead of checking each influence.
  if (slot >= 0 && bone + 1 > set.bone_limit) set.bone_limit = bone + 1;
  return slot;
}

int SkinMesh::add_influence(int32_t vertex, int32_t bone, const D3DVECTOR& offset, const D3DVECTOR& normal,
                            float weight) {
  return add_to(positions, vertex, bone, offset, normal, weight);
}
int SkinMesh::add_influence2(int32_t vertex, int32_t bone, const D3DVECTOR& offset, const D3DVECTOR& normal,
                             float weight) {
  return add_to(second, vertex, bone, offset, normal, weight);
}
int SkinMesh::add_influence3(int32_t vertex, int32_t bone, const D3DVECTOR& offset, const D3DVECTOR& normal,
                             float weight) {
  return add_to(third, vertex, bone, offset, normal, weight);
}

// Shortens the position set only. Capacity and bone_limit stay, so deform still asks for as many
// frames as before.
void SkinMesh::truncate(int32_t count) {
  if (count < 0) count = 0;
  while (positions.count > count) positions.records[--positions.count].deinit();
}

void SkinMesh::normalize_vertex(int32_t vertex) {
  if (vertex >= 0 && vertex < positions.count) positions.records[vertex].normalize();
}
void SkinMesh::normalize_vertex2(int32_t vertex) {
  if (vertex >= 0 && vertex < second.count) second.records[vertex].normalize();
}
void SkinMesh::normalize_vertex3(int32_t vertex) {
  if (vertex >= 0 && vertex < third.count) third.records[vertex].normalize();
}

// Estimates a sphere around the origin without posing: the longest weighted bone offset times log2
// of the bone count. With 8 bones and a longest offset of 2 the radius is 3 * 2 = 6. The count
// starts at 1, so an empty skin gives log2(1) = 0 rather than minus infinity.
void SkinMesh::compute_bounds() {
  int32_t bones = 1;
  float longest = 0.0f;
  for (int32_t i = 0; i < positions.count; ++i) {
    const SkinVertex& v = positions.records[i];
    for (int k = 0; k < v.count && k < SkinVertex::MAX_INFLUENCES; ++k) {
      const SkinInfluence& in = v.influence[k];
      // Influences without a positive weight do not move the vertex, so they do not widen the
      // bounds; a NaN weight is dropped too.
      if (!(in.weight > 0.0f)) continue;
      if (in.bone + 1 > bones) bones = in.bone + 1;
      const float sq = in.position.x * in.position.x + in.position.y * in.position.y + in.position.z * in.position.z;
      if (sq > longest) longest = sq;
    }
  }
  centre = D3DVECTOR{0, 0, 0};
  radius = std::log2(static_cast<float>(bones)) * std::sqrt(longest);
  bounds_valid = 1;
}

void SkinMesh::set_bounds(const D3DVECTOR& c, float r) {
  centre = c;
  radius = r;
  bounds_valid = 1;
}

// Updates the frames in every case with a plane, but rewrites vertices only for types other than
// 7, 10 and 11 and only when each bone has a frame.
void SkinMesh::deform(Plane* plane) {
  if (!plane) return;
  const int type = plane->vertex_type;
  const int frames = plane->frames ? plane->frame_count : 0;
  if (type == 7 || type == 10 || type == 11) {
    for (int i = 0; i < frames; ++i) plane->frames[i].update();
    return;
  }
  // Must come before get_vertices: the posed data is written in place and would otherwise land in
  // arrays shared with other planes.
  plane->make_unique();
  int stride = 0;
  uint8_t* vertices = static_cast<uint8_t*>(plane->get_vertices(&stride));
  for (int i = 0; i < frames; ++i) plane->frames[i].update();
  // Bone b is frame b: a skin naming more bones than the plane has frames would pose from
  // outside the frame array, so such a pairing is left as it is.
  if (!vertices || stride <= 0 || frames == 0 || positions.bone_limit > frames || second.bone_limit > frames ||
      third.bone_limit > frames)
    return;
  const VertexType* info = vertex_type_info(type);
  // Stands in for an output that is not wanted. With a stride of 0 each vertex overwrites the same
  // vector.
  D3DVECTOR scratch;
  D3DVECTOR* normals = &scratch;
  int normal_stride = 0;
  if (info && info->normal_offset > 0 && static_cast<int>(info->normal_offset) + 12 <= stride) {
    normals = reinterpret_cast<D3DVECTOR*>(vertices + info->normal_offset);
    normal_stride = stride;
  }
  // Each matrix lies inside its frame, so stepping by the size of a frame from frame 0's matrix
  // reaches bone b's matrix at step b.
  const D3DMATRIX* matrices = plane->frames[0].get_world_matrix();
  const int matrix_stride = static_cast<int>(sizeof(TransformFrame));
  // The smaller count bounds the loop; vertices beyond the skin's records keep their data.
  const int32_t n = positions.count < plane->vertex_count ? positions.count : plane->vertex_count;
  skin_deform(n, reinterpret_cast<D3DVECTOR*>(vertices), stride, normals, normal_stride, positions.records,
              static_cast<int>(sizeof(SkinVertex)), matrices, matrix_stride);
  // Type 5 carries two more vectors per vertex, at bytes 36 and 60. They go through the normal
  // output, while the position output is thrown away into scratch.
  if (type == 5) {
    const Set* extra[2] = {&second, &third};
    const int offsets[2] = {36, 60};
    for (int s = 0; s < 2; ++s) {
      if (extra[s]->count == 0) continue;
      const int32_t m = extra[s]->count < plane->vertex_count ? extra[s]->count : plane->vertex_count;
      skin_deform(m, &scratch, 0, reinterpret_cast<D3DVECTOR*>(vertices + offsets[s]), stride, extra[s]->records,
                  static_cast<int>(sizeof(SkinVertex)), matrices, matrix_stride);
    }
  }
  // The bones' world matrices put the posed vertices in world space already.
  plane->world_space = 1;
  // The changed bits are put back after mark_dirty, so posing leaves them as they were while its
  // other effects stand.
  const uint8_t changed = plane->changed;
  plane->mark_dirty(PLANE_CHANGED_VERTICES);
  plane->changed = changed;
}

// Searches the detail levels below this skin, not the skin itself. make_lod and attach_to use it
// to refuse links that would close an ownership loop.
bool SkinMesh::owns_in_tree(const SkinMesh* other) const {
  for (SkinMesh* l : lods)
    if (l && (l == other || l->owns_in_tree(other))) return true;
  return false;
}

// Puts the given skin, or a new one, at the level and returns it, or null when the level or the
// link is refused. A skin already in that slot is returned early, because free_lod would destroy
// it.
SkinMesh* SkinMesh::make_lod(int level, SkinMesh* skin) {
  if (level < 1 || level > MAX_LODS) return nullptr;
  if (skin && (skin == this || skin->owns_in_tree(this))) return nullptr;
  if (skin && lods[level - 1] == skin) return skin;
  free_lod(level);
  SkinMesh* s = skin ? skin : new SkinMesh();
  s->attach_to(this, level);
  return s;
}

void SkinMesh::free_lod(int level) {
  if (level < 1 || level > MAX_LODS || !lods[level - 1]) return;
  SkinMesh* l = lods[level - 1];
  lods[level - 1] = nullptr;
  l->owner = nullptr;
  delete l;
}

void SkinMesh::free_lods() {
  for (int level = MAX_LODS; level >= 1; --level) free_lod(level);
  lod_count = 0;
}

SkinMesh* SkinMesh::get_lod(int level) const { return level >= 1 && level <= MAX_LODS ? lods[level - 1] : nullptr; }

// Detaches first, so a refused attachment still leaves the skin without an owner. A null owner is
// the plain way to detach. A different skin in the target slot is destroyed.
void SkinMesh::attach_to(SkinMesh* new_owner, int level) {
  if (owner) {
    for (SkinMesh*& slot : owner->lods)
      if (slot == this) slot = nullptr;
    owner = nullptr;
  }
  if (!new_owner || level < 1 || level > MAX_LODS || new_owner == this || owns_in_tree(new_owner)) return;
  SkinMesh*& slot = new_owner->lods[level - 1];
  if (slot && slot != this) {
    slot->owner = nullptr;
    delete slot;
  }
  slot = this;
  owner = new_owner;
}

// Takes ownership of the partner, removing it from any earlier main skin. The previous partner is
// only unlinked, not deleted, so it passes to the caller. If A already has B as partner, giving A
// to B is refused: the walk from A reaches B.
void SkinMesh::set_shadow_skin(SkinMesh* skin) {
  if (skin == shadow) return;
  // A partner chain that leads back here would make the skins destroy one another in a loop.
  for (const SkinMesh* s = skin; s; s = s->shadow)
    if (s == this) return;
  if (shadow) shadow->main = nullptr;
  shadow = skin;
  if (!skin) return;
  if (skin->main && skin->main->shadow == skin) skin->main->shadow = nullptr;
  skin->main = this;
}

// Counts zero-weight influences as well, unlike compute_bounds, and looks at the position set
// only. Returns 0 for an empty skin.
int32_t SkinMesh::bone_count() const {
  int32_t n = 0;
  for (int32_t i = 0; i < positions.count; ++i) {
    const SkinVertex& v = positions.records[i];
    for (int k = 0; k < v.count && k < SkinVertex::MAX_INFLUENCES; ++k)
      if (v.influence[k].bone + 1 > n) n = v.influence[k].bone + 1;
  }
  return n;
}

int32_t SkinMesh::max_influences() const {
  int32_t n = 0;
  for (int32_t i = 0; i < positions.count; ++i)
    if (positions.records[i].count > n) n = positions.records[i].count;
  return n;
}
