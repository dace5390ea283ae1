// The operations a plane applies to all of its materials, and the per-plane render options:
// tint, feature flags, stencil mark, vertex-shader constant blocks and texture animation.
#include "Engine/ar3d/Plane.h"

#include "Engine/ar3d/Actor.h"
#include "Engine/ar3d/GameNeeds.h"
#include "Engine/ar3d/PlaneNeeds.h"
#include "Engine/ar3d/Scene.h"
#include "Engine/ar3d/SceneObject.h"
#include "Engine/ar3d/VertexShaderConstants.h"
#include "Engine/ar3d/View.h"
#include "Engine/ilib/Mem.h"
#include "Engine/uti3d/TexelAnimationLibrary.h"

#include <cstring>

// A plane without materials answers false. A reflectivity other than zero in one material is
// enough, a negative one included.
bool Plane::has_reflective_material() const {
  for (int i = 0; i < material_count; ++i)
    if (!(materials[i].reflectivity == 0.0f)) return true;  // NaN counts as a mirror
  return false;
}

// Starts from opaque and lets a single material on layer 2 clear the flag, so a plane with no
// materials counts as opaque. Plane::queue skips pass 2 as a whole while the flag is 1, so it has
// to follow changes of a material's render_layer.
void Plane::update_opaque_flag() {
  opaque_state = 1;
  for (int i = 0; i < material_count; ++i)
    if (materials[i].render_layer == 2) opaque_state = 0;
}

void Plane::make_translucent(uint8_t alpha) {
  for (int i = 0; i < material_count; ++i) {
    materials[i].render_mode = 1;
    materials[i].render_layer = 2;
    // Only this bit is added; the other raster bits of the material stay as they were.
    materials[i].raster_state |= 0x100;
  }
  set_texture_factor_tint(1);
  // The alpha goes into the top byte above a white colour: 0x80 gives 0x80FFFFFF.
  set_color(0x00FFFFFFu | static_cast<uint32_t>(alpha) << 24);
  // The detail levels are planes with materials of their own, so each gets the same change, or the
  // look would jump when the level switches. Empty slots are passed over.
  for (Plane* l : lods)
    if (l) l->make_translucent(alpha);
}

void Plane::set_stencil_mode(uint32_t mode) {
  for (int i = 0; i < material_count; ++i) materials[i].stencil_mode = mode;
}

// Only vertex types 5 and 11 have tangent frames built for them, so on any other type, or with
// bump mapping off in the device, the flag keeps its old value whatever is asked for. The plane
// comes back so that calls can be chained.
Plane* Plane::set_bump(uint8_t on) {
  if ((vertex_type == 5 || vertex_type == 11) && RenderDevice::bump_mapping) bump = on;
  return this;
}

uint32_t Plane::get_render_flags(const View* view) const {
  uint32_t flags = 0;
  // The mode is either 0 or 2, so with shadows on, cast and receive levels 1 and 2 pass the
  // comparisons below and a level of 3 does not. Level 0 is shut out by its own test.
  const int32_t shadow_mode = game_shadow_quality() != 0 ? 2 : 0;
  // The depth pass is tested first, so a view in that pass never gets the 0x4000 flag, even for a
  // plane that casts nothing. Without a view neither shadow flag is set.
  if (view && view->shadow_depth_pass) {
    if (shadow_cast_level != 0 && shadow_mode >= shadow_cast_level) flags |= 0x2000;
  } else if (view && view->shadow_lit_pass && shadow_receive_level != 0 && shadow_mode >= shadow_receive_level) {
    flags |= 0x4000;
  }
  if (bump) flags |= 0x1;
  if (scattering) flags |= 0x40;
  if (texture_factor_tint) flags |= 0x80;
  if (cel_shading) flags |= 0x200;
  if (flag_0x800) flags |= 0x800;
  if (diffuse_only) flags |= 0x1000;
  if (two_sided) flags |= 0x8000;
  if (glow && View::get_glow_pass() == 2) flags |= 0x40000;
  return flags;
}

int32_t Plane::get_stencil_mark() const {
  // The cast is unchecked: a plane of kind 4 must have an Actor, or nothing, as its owner.
  if (kind == 4 && owner) return static_cast<const Actor*>(owner)->get_stencil_mark();
  return stencil_mark;
}

namespace {
// Bytes in one constant of the given kind. An unknown kind gives 0, which leaves a block without
// data.
int32_t element_bytes(int16_t kind) { return kind == 1 ? 4 : kind == 2 || kind == 3 ? 16 : 0; }
}  // namespace

// Appends a block and returns the new count, so the new block's index is the result minus 1. An id
// that is already present is not looked for; setting and removing by id reach the first match
// only. Growing may move the array, so pointers to blocks must not be kept across this call.
int32_t Plane::add_constant_block(int32_t id) {
  if (constant_block_count >= constant_block_capacity) {
    constant_block_capacity += 2;
    constant_blocks = static_cast<PlaneConstantBlock*>(
        Mem::resize(constant_blocks, sizeof(PlaneConstantBlock) * static_cast<size_t>(constant_block_capacity),
                    __FILE__, __LINE__));
  }
  int16_t kind = 0, count = 0;
  // An id the constant table does not know still gets a block, with count 0 and null data, and
  // set_constant_block then ignores writes to it.
  if (!vertex_shader_constant_info(id, &kind, &count) || count < 0) kind = count = 0;
  PlaneConstantBlock& b = constant_blocks[constant_block_count++];
  b.id = id;
  b.count = count;
  const int32_t bytes = element_bytes(kind) * count;
  b.data = bytes > 0 ? Mem::alloc_zeroed(static_cast<size_t>(bytes), __FILE__, __LINE__) : nullptr;
  return constant_block_count;
}

// Here n counts constants, not bytes, and is cut to the block's size: with 16-byte constants and a
// count of 4, an n of 6 copies 64 bytes. An unknown id, null data or an n of zero or less changes
// nothing.
void Plane::set_constant_block(int32_t id, const void* data, int32_t n) {
  for (int i = 0; i < constant_block_count; ++i) {
    PlaneConstantBlock& b = constant_blocks[i];
    if (b.id != id) continue;
    int16_t kind = 0, count = 0;
    if (!b.data || !data || !vertex_shader_constant_info(id, &kind, &count)) return;
    if (n > b.count) n = b.count;
    if (n > 0) std::memcpy(b.data, data, static_cast<size_t>(n) * element_bytes(kind));
    return;
  }
}

void Plane::remove_constant_block(int32_t id) {
  for (int i = 0; i < constant_block_count; ++i) {
    if (constant_blocks[i].id != id) continue;
    // The data has to go first, because the move below overwrites the only pointer to it.
    if (constant_blocks[i].data) Mem::del(constant_blocks[i].data, __FILE__, __LINE__);
    std::memmove(constant_blocks + i, constant_blocks + i + 1,
                 sizeof(PlaneConstantBlock) * static_cast<size_t>(constant_block_count - i - 1));
    --constant_block_count;
    return;
  }
}

void Plane::find_texture_animation(const char* name, int8_t model_kind) {
  if (texture_animation != 0 || material_count == 0 || !name || !name[0]) return;
  const TexelAnimationModel* model = TexelAnimationLibrary::find_model(name);
  const TexelAnimationSet* set = model ? model->find_set(model_kind, nullptr) : nullptr;
  // Zero means not looked up yet, so a failed search is stored as -1 and later calls return at
  // once instead of searching again.
  texture_animation = set && set->number != 0 ? set->number : -1;
}

void Plane::apply_texture_animation(int32_t material) const {
  const TexelAnimationSet* set =
      texture_animation >= 1 && material >= 0 ? TexelAnimationLibrary::set(texture_animation) : nullptr;
  // Without a set, or with a negative material, all eight stages are cleared, so that an animation
  // set for an earlier draw does not carry over into this one.
  if (!set) {
    for (int s = 0; s < 8; ++s) RenderDevice::set_stage_uv_animation(s, nullptr);
    RenderDevice::uv_animation_start = 0;
    return;
  }
  for (int i = 0; i < set->entries.count; ++i) {
    const TexelAnimationEntry& e = set->entries[i];
    if (e.material == material) RenderDevice::set_stage_uv_animation(e.stage, &e.animation);
    RenderDevice::uv_animation_start = static_cast<uint32_t>(texture_animation_start);
  }
}
