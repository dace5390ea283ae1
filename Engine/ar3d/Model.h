// The loaded geometry of one actor definition: the main plane of a static (".SMO") or animated
// (".AM1") model file with its skin, the level-of-detail, partner ("#S") and shadow-volume
// ("#V") planes that lie beside it under derived names, the bounding sphere actors use, and
// the bone tree that binds the plane's frames to an animation set. Every file is read before
// load returns.
#pragma once

#include "Engine/ar3d/BoneTree.h"
#include "Platform/d3d9/D3D9Types.h"

#include <cstdint>
#include <memory>

class FileMem;
class FixedString;
class SkinMesh;
struct Plane;

constexpr int MODEL_NAME_MAX = 32;
// The plane chooses its levels of detail from this distance at least.
constexpr float MODEL_MIN_LOD_DISTANCE = 1500.0f;
// Render and texture modes of shadow-volume materials, and their raster word when the device
// has two-sided stencil (no culling: both faces count in one pass).
constexpr int32_t MODEL_SHADOW_RENDER_MODE = 19;
constexpr int32_t MODEL_SHADOW_TEXTURE_MODE = 1;
constexpr uint32_t MODEL_SHADOW_TWO_SIDED_RASTER = 18;

class Model {
public:
  enum Variant { LEVEL_2 = 2, LEVEL_5 = 5, PARTNER = 'S', SHADOW_VOLUME = 'V' };

  Model() = default;
  ~Model() { deinit(); }
  Model(const Model&) = delete;
  Model& operator=(const Model&) = delete;

  // Loads the main file and every variant file present beside it. A loaded model stays as it
  // is (1). A main file that cannot be read is reported and leaves the model unloaded (0); a
  // variant that cannot be read, or that has more bone frames than the main plane whose
  // frames it would share, is reported and left out.
  int load(const char* path, int16_t animated, uint8_t hardware_skinning);
  // Adopts the plane as a static model; sphere is centre x, y, z and radius, or null to
  // compute it from the vertices. Nothing when loaded.
  void init_from_plane(Plane* plane, const float* sphere);
  void deinit();

  void compute_bounds();
  void bounds_from_skin();
  // 0 when the file does not exist or cannot be read, else the reader's result.
  int load_bone_tree(const char* path);
  int read_bone_tree(FileMem* f);
  // 0 unless the plane has exactly as many frames as the tree has bones.
  int copy_bone_tree(const BoneTree& tree);
  // Parents every plane frame to the frame of its bone's parent, once.
  int link_frames();

  // The name of a variant file of path: the file name cut before its first "." + "#" + the
  // variant's character + the rest from that "." on (".SMO" for the shadow volume).
  static void variant_path(FixedString& out, const char* path, int variant);
  static float lod_distance_for(float radius) {
    return radius > MODEL_MIN_LOD_DISTANCE ? radius : MODEL_MIN_LOD_DISTANCE;
  }

  uint8_t loaded = 0;
  int16_t animated = 0;
  char name[MODEL_NAME_MAX + 1] = {};
  Plane* plane = nullptr;
  SkinMesh* skin = nullptr;
  D3DVECTOR centre{0, 0, 0};
  float radius = 0.0f;
  std::unique_ptr<BoneTree> bone_tree;
  int32_t frames_linked = 0;

private:
  Plane* read_variant(const char* path, bool skinned, bool hardware_skinning, SkinMesh* skin_out, int8_t type,
                      uint8_t mode);
  void load_shadow_volume(const char* path);
};
