/*
 * Loads a model's main file and then looks beside it for optional variants: coarser levels of
 * detail, a partner plane and a shadow volume. The main plane comes first because the levels and
 * the partner share its frames, and it takes ownership of the variants that are accepted. Bounds
 * are worked out before the level-of-detail distance, which depends on the radius. A bone tree is
 * loaded or copied separately, and link_frames then uses it to parent the plane's frames.
 * Releasing the model frees the tree, the skin and the plane, after which it can be loaded again.
 */
#include "Engine/ar3d/Model.h"

#include "Engine/ar3d/AnimFile.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/RenderDevice.h"
#include "Engine/ar3d/SkinMesh.h"
#include "Engine/ilib/ErrorHandler.h"
#include "Engine/ilib/FileMem.h"
#include "Engine/ilib/FixedString.h"
#include "Engine/ilib/Util.h"

#include <cmath>
#include <cstring>

namespace {

// Offset of the file name within a path: after the last separator of either kind.
const char* file_part(const char* path) {
  // The result points into path itself, so it lives only as long as path does. A path ending in a
  // separator gives an empty name.
  const char* name = path;
  for (const char* p = path; *p; ++p)
    if (*p == '\\' || *p == '/') name = p + 1;
  return name;
}

// A skin selects the skinned reader; without one the file is read as a plain mesh and
// hardware_skinning has no effect.
int read_section(const char* path, Plane* plane, SkinMesh* skin, bool hardware_skinning) {
  // A file that cannot be opened is a fatal report in the file layer: look first.
  FileMem f;
  if (!Util::file_exists(path) || !f.open(path, 0)) {
    anim_file::report("Error opening file %s.", path);
    return 0;
  }
  return skin ? plane->read_skinned_mesh(&f, skin, hardware_skinning, 0) : plane->read_mesh(&f, 0);
}

// A variant shares the main plane's frames, so it may not name more of them than there are.
bool frames_fit(const Plane* variant, const Plane* main, const char* path) {
  if (variant->frame_count <= main->frame_count) return true;
  anim_file::report("Model %s: %d bone frames, more than the %d of the main model", path, variant->frame_count,
                    main->frame_count);
  return false;
}

}  // namespace

// For "mon/rat.AM1", LEVEL_2 gives "mon/rat#2.AM1", PARTNER gives "mon/rat#S.AM1" and
// SHADOW_VOLUME gives "mon/rat#V.SMO". Without a "." the first two simply end after the suffix.
void Model::variant_path(FixedString& out, const char* path, int variant) {
  if (!path) path = "";
  // The stem ends at the first "." of the file name; a "." in a folder name is not the
  // extension's.
  const char* dot = std::strchr(file_part(path), '.');
  const size_t stem = dot ? static_cast<size_t>(dot - path) : std::strlen(path);
  // Levels 2 to 5 are small numbers and become digits; the other variants are already character
  // codes.
  char suffix[3] = {'#', static_cast<char>(variant >= LEVEL_2 && variant <= LEVEL_5 ? '0' + variant : variant), 0};
  out = "";
  for (size_t i = 0; i < stem && i < FIXED_STRING_MAX; ++i) out.append_char(path[i]);
  out += suffix;
  out += variant == SHADOW_VOLUME ? ".SMO" : (dot ? dot : "");
}

int Model::load(const char* path, int16_t anim, uint8_t hardware_skinning) {
  if (loaded) return 1;
  if (!path) path = "";
  animated = anim;
  const char* base = file_part(path);
  // The model's name is cut at the last ".", unlike variant_path, which cuts at the first:
  // "a.b.AM1" is named "a.b", but its level 2 file is "a#2.b.AM1".
  const char* ext = std::strrchr(base, '.');
  const size_t n = ext ? static_cast<size_t>(ext - base) : std::strlen(base);
  // The array is one longer than MODEL_NAME_MAX, so clearing it first leaves a terminator even
  // after a name of full length.
  std::memset(name, 0, sizeof name);
  std::memcpy(name, base, n < MODEL_NAME_MAX ? n : MODEL_NAME_MAX);

  SkinMesh* main_skin = animated ? new SkinMesh : nullptr;
  Plane* main = new Plane();
  main->init(1, 0);
  // The members are assigned only after this succeeds, so on failure the two local objects are
  // freed here and loaded stays 0.
  if (!read_section(path, main, main_skin, hardware_skinning != 0)) {
    anim_file::report("Error loading 3D Model : %s", path);
    plane_delete(main);
    delete main_skin;
    return 0;
  }
  plane = main;
  skin = main_skin;
  if (animated) {
    plane->find_texture_animation(name, 1);
    plane->changed = 0;
    if (plane->vertex_type != 7 && plane->vertex_type != 10) plane->buffer_mode = 1;
  }
  plane->update_buffers();

  FixedString file;
  int levels = 0;
  for (int level = 1; level <= PLANE_MAX_LODS; ++level) {
    // Level 1 is the file marked "#2", since the main file counts as the first. A missing level is
    // skipped and the search goes on.
    variant_path(file, path, level + 1);
    if (!Util::file_exists(file)) continue;
    Plane* lod = plane->set_lod(level, nullptr);
    SkinMesh* lod_skin = skin ? skin->make_lod(level, nullptr) : nullptr;
    // The main plane and skin already hold the level at this point, so a refused one is removed
    // through them instead of being deleted directly.
    if (!read_section(file, lod, lod_skin, hardware_skinning != 0) || !frames_fit(lod, plane, file)) {
      plane->drop_lod(level);
      if (skin) skin->free_lod(level);
      continue;
    }
    if (animated && lod->vertex_type != 7) lod->buffer_mode = 1;
    lod->share_frames(plane);
    lod->update_buffers();
    lod->changed = 0;
    ++levels;
  }
  if (animated)
    bounds_from_skin();
  else
    compute_bounds();
  // Needs the radius set just above: a radius of 400 gives the minimum distance of 1500, and 2200
  // gives 2200.
  plane->set_lod_params(levels, lod_distance_for(radius));
  if (skin) skin->set_lod_count(levels);

  variant_path(file, path, PARTNER);
  if (Util::file_exists(file)) {
    Plane* partner = new Plane();
    partner->init(1, 1);
    SkinMesh* partner_skin = skin ? new SkinMesh : nullptr;
    // The partner is skinned on the processor: hardware skinning stays off.
    if (read_section(file, partner, partner_skin, false) && frames_fit(partner, plane, file)) {
      plane->set_shadow_plane(partner);
      if (skin) skin->set_shadow_skin(partner_skin);
      if (animated && partner->vertex_type != 7) partner->buffer_mode = 1;
      partner->share_frames(plane);
      partner->update_buffers();
      partner->changed = 0;
    } else {
      plane_delete(partner);
      delete partner_skin;
    }
  }

  variant_path(file, path, SHADOW_VOLUME);
  if (Util::file_exists(file)) load_shadow_volume(file);
  loaded = 1;
  return 1;
}

// Read without a skin even for an animated model. A file that cannot be read is dropped and load
// still succeeds.
void Model::load_shadow_volume(const char* path) {
  Plane* volume = new Plane();
  volume->init(1, 0);
  if (!read_section(path, volume, nullptr, false)) {
    plane_delete(volume);
    return;
  }
  if (volume->material_count != 1)
    ErrorHandler::message_box("Shadow volume model %s does not have exactly 1 material", path);
  const bool two_sided = (RenderDevice::caps.StencilCaps & D3DSTENCILCAPS_TWOSIDED) != 0;
  // Overrides whatever modes the file gave its materials and drops their textures. A wrong
  // material count is only reported, so the loop covers however many there are.
  for (int32_t i = 0; i < volume->material_count; ++i) {
    PlaneMaterial& m = volume->materials[i];
    m.render_mode = MODEL_SHADOW_RENDER_MODE;
    m.texture_mode = MODEL_SHADOW_TEXTURE_MODE;
    if (animated && two_sided) m.raster_state = MODEL_SHADOW_TWO_SIDED_RASTER;
    m.release_textures();
  }
  volume->mark_dirty(PLANE_CHANGED_MATERIALS);
  if (!animated) {
    volume->mark_dirty(PLANE_CHANGED_MATERIALS | PLANE_CHANGED_VERTICES | PLANE_CHANGED_TRIANGLES |
                       PLANE_CHANGED_FRAMES);
    volume->changed = 0;
  }
  plane->set_extra_plane(volume);
}

// Takes over the plane, which deinit will delete. If the model is already loaded the plane is not
// taken and stays with the caller.
void Model::init_from_plane(Plane* p, const float* sphere) {
  if (loaded) return;
  animated = 0;
  name[0] = 0;
  plane = p;
  if (sphere) {
    centre = D3DVECTOR{sphere[0], sphere[1], sphere[2]};
    radius = sphere[3];
  } else {
    compute_bounds();
  }
  if (plane) plane->changed = 0;
  loaded = 1;
}

void Model::deinit() {
  if (!loaded) return;
  frames_linked = 0;
  bone_tree.reset();
  delete skin;
  skin = nullptr;
  plane_delete(plane);
  plane = nullptr;
  loaded = 0;
}

// Centres the sphere on the bounding box and reaches to the farthest vertex. Vertices (0,0,0),
// (4,0,0) and (0,2,0) give centre (2,1,0) and radius 2.236. Without vertices the sphere is a point
// at the origin.
void Model::compute_bounds() {
  centre = D3DVECTOR{0, 0, 0};
  radius = 0.0f;
  int stride = 0;
  const uint8_t* v = plane ? static_cast<const uint8_t*>(plane->get_vertices(&stride)) : nullptr;
  const int32_t n = plane ? plane->vertex_count : 0;
  if (!v || n <= 0 || stride <= 0) return;
  auto at = [&](int32_t i) {
    D3DVECTOR p;
    std::memcpy(&p, v + static_cast<size_t>(i) * static_cast<size_t>(stride), sizeof p);
    return p;
  };
  D3DVECTOR lo = at(0), hi = lo;
  for (int32_t i = 1; i < n; ++i) {
    const D3DVECTOR p = at(i);
    // fmin and fmax ignore a NaN when the other value is a number.
    lo.x = std::fmin(lo.x, p.x), lo.y = std::fmin(lo.y, p.y), lo.z = std::fmin(lo.z, p.z);
    hi.x = std::fmax(hi.x, p.x), hi.y = std::fmax(hi.y, p.y), hi.z = std::fmax(hi.z, p.z);
  }
  centre = D3DVECTOR{(lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f, (lo.z + hi.z) * 0.5f};
  // Distances are compared squared, so one square root at the end is enough.
  float largest = 0.0f;
  for (int32_t i = 0; i < n; ++i) {
    const D3DVECTOR p = at(i);
    const float dx = p.x - centre.x, dy = p.y - centre.y, dz = p.z - centre.z;
    largest = std::fmax(largest, dx * dx + dy * dy + dz * dz);
  }
  radius = std::sqrt(largest);
}

// Without a skin the current bounds stay as they are.
void Model::bounds_from_skin() {
  if (!skin) return;
  centre = skin->get_centre();
  radius = skin->get_radius();
}

int Model::load_bone_tree(const char* path) {
  if (!Util::file_exists(path)) return 0;
  FileMem f;
  if (!f.open(path, 0)) {
    anim_file::report("Error opening file %s.", path);
    return 0;
  }
  return read_bone_tree(&f);
}

// The new tree replaces the old only after a successful read, so a tree already held survives a
// refused file.
int Model::read_bone_tree(FileMem* f) {
  std::unique_ptr<BoneTree> tree(new BoneTree);
  const int result = tree->read(f);
  // A refused file leaves the model without a tree rather than with an empty one.
  if (result) bone_tree = std::move(tree);
  return result;
}

int Model::copy_bone_tree(const BoneTree& tree) {
  if (!plane || plane->frame_count != tree.bone_count()) return 0;
  bone_tree.reset(new BoneTree);
  bone_tree->copy(tree);
  return 1;
}

// Runs once until deinit, and counts as done even when there was nothing to link, so the tree must
// be in place before the first call.
int Model::link_frames() {
  if (frames_linked) return 1;
  if (bone_tree && plane && plane->frames) {
    // A tree may name more bones than the plane has frames: those links have nowhere to go.
    const int32_t frames = plane->frame_count;
    for (int32_t i = 0; i < bone_tree->bone_count() && i < frames; ++i) {
      const int32_t parent = bone_tree->get_parent(i);
      // A parent outside the plane's frames makes the frame a root. With 3 frames and 5 bones,
      // bones 0 to 2 are linked, and one whose parent is bone 4 gets none.
      plane->get_frame(i)->set_parent(parent >= 0 && parent < frames ? plane->get_frame(parent) : nullptr);
    }
  }
  frames_linked = 1;
  return 1;
}
