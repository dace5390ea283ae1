// Morphs: a subset of a plane's vertices moved between named target shapes, at once, by a
// timed transition or as a weighted sum of the targets' deltas, and the keyed weight tracks
// that animate them. Files: ".MDA" (morph data) and ".MA" (morph animation), little-endian.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Platform/d3d9/D3D9Types.h"

class FileMem;
class SkinMesh;
struct Plane;
class MorphAnim;

constexpr int MORPH_NAME_MAX = 50;

struct MorphTarget {
  char name[MORPH_NAME_MAX + 1] = {};
  std::vector<D3DVECTOR> positions;
  std::vector<D3DVECTOR> position_deltas;
  std::vector<D3DVECTOR> normals;
  std::vector<D3DVECTOR> normal_deltas;
};

class MorphData {
public:
  MorphData();
  ~MorphData();
  MorphData(const MorphData&) = delete;
  MorphData& operator=(const MorphData&) = delete;

  // Reads folder + file + ".MDA". A missing or malformed file is reported and leaves the morph
  // as it was (0).
  int load(const char* morph_name, const char* folder, const char* file, const D3DMATRIX* m);
  int load_more(const char* folder, const char* file, const D3DMATRIX* m);
  // The same from an open image; `source` names it in reports.
  int read(FileMem* f, const char* source, const D3DMATRIX* m, bool more);
  void copy_from(const MorphData* source, const D3DMATRIX* m);
  void append(const MorphData* other, const D3DMATRIX* m);
  void add_vertex_base(uint32_t n) { vertex_base += n; }
  // 1-based; 0 for none.
  int32_t find_target(const char* target) const;
  void set_target(const char* target);
  void set_target_timed(const char* target, uint32_t duration);
  void set_target_at(const char* target, uint32_t start, uint32_t duration);
  // One weight per target.
  void set_weights(const float* weights);
  void set_weights_at(const float* weights, uint32_t start, uint32_t duration);
  void apply(Plane* plane, SkinMesh* skin);
  void deinit() { clear(); }
  void clear();
  int32_t target_count() const { return static_cast<int32_t>(targets.size()); }
  int32_t morphed_count() const { return static_cast<int32_t>(indices.size()); }

  uint8_t loaded = 0;
  char name[MORPH_NAME_MAX + 1] = {};
  std::vector<MorphTarget> targets;
  uint32_t vertex_base = 0;
  std::vector<uint32_t> indices;  // plane vertex of each morphed vertex
  uint32_t start = 0, end = 0, duration = 0, last_applied = 0;
  std::vector<D3DVECTOR> current_positions, current_normals;
  std::vector<D3DVECTOR> delta_positions, delta_normals;
  std::vector<D3DVECTOR> base_positions, base_normals;
  int32_t current_target = 0;
  int32_t pending_target = 0;
  int32_t animated = 0;
  uint32_t anim_start = 0;
  std::unique_ptr<MorphAnim> anim;

private:
  void catch_up(uint32_t a);
  void weighted_shape(const float* weights, std::vector<D3DVECTOR>* positions, std::vector<D3DVECTOR>* normals) const;
  void resize_state();
};

struct MorphKey {
  float time;
  float weight;
};

class MorphAnim {
public:
  MorphAnim() = default;
  ~MorphAnim() { clear(); }
  MorphAnim(const MorphAnim&) = delete;
  MorphAnim& operator=(const MorphAnim&) = delete;

  // Reads folder + file + ".MA" for the morph's targets; a missing or malformed file is
  // reported and leaves the animation as it was (0).
  int load(const char* folder, const char* file, const MorphData* morph);
  int read(FileMem* f, const char* source, const MorphData* morph);
  void copy_from(const MorphAnim* source, const MorphData* morph);
  void clear();
  void apply(MorphData* morph, float t, bool looping) const;

  int32_t loaded = 0;
  std::vector<std::vector<MorphKey>> tracks;  // track i belongs to target i + 1
  float duration = 0.0f;
};

// The engine clock the morphs run on; tests may set it.
uint32_t morph_now();
