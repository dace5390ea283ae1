// The bone influences of an animated model's plane and the deformation that poses the plane's
// vertices from its bone frames. Record i of the position set belongs to plane vertex i. Planes
// of layout 5 add two more sets built from the position set (the tangents and binormals, at
// byte offsets 36 and 60 of the vertex), which turn with the bones but have no position.
//
// A skin owns its level-of-detail skins (slots for levels 1..4) and its partner skin (the skin
// of the model's shadow-casting partner plane); destroying a skin destroys both. A level or
// partner skin that is destroyed on its own first takes itself out of its owner, so no owner is
// left pointing at it.
#pragma once

#include "Engine/ar3d/SkinVertex.h"
#include "Platform/d3d9/D3D9Types.h"

#include <cstdint>

struct Plane;

class SkinMesh {
public:
  enum { MAX_LODS = 4 };
  // Records a set can hold: one per plane vertex.
  static constexpr int32_t MAX_RECORDS = 65535;

  // One array of influence records, grown in steps of 32 spare records.
  struct Set {
    int32_t count = 0;
    int32_t capacity = 0;
    SkinVertex* records = nullptr;
    // 1 + the highest bone index any influence was given with, 0 for none: the frames a plane
    // needs for this set to be deformed without reading past its frame array.
    int32_t bone_limit = 0;
  };

  SkinMesh();
  ~SkinMesh();
  SkinMesh(const SkinMesh&) = delete;
  SkinMesh& operator=(const SkinMesh&) = delete;

  // Empties the three sets and destroys the partner skin; a skin that is itself a partner
  // leaves its main skin. Level skins stay.
  void clear();

  // Each appends n empty records and gives the index of the first, or -1 (nothing changed) for
  // a negative n or more than MAX_RECORDS in all.
  int32_t add_vertices(int32_t n);
  int32_t add_vertices2(int32_t n);
  int32_t add_vertices3(int32_t n);
  // Adds an influence to a record: the slot it took, or -1 when the record keeps its four
  // heavier influences instead, or when the record or the bone index (negative, or not below
  // the plane frame limit of 255) is out of range.
  int add_influence(int32_t vertex, int32_t bone, const D3DVECTOR& offset, const D3DVECTOR& normal, float weight);
  int add_influence2(int32_t vertex, int32_t bone, const D3DVECTOR& offset, const D3DVECTOR& normal, float weight);
  int add_influence3(int32_t vertex, int32_t bone, const D3DVECTOR& offset, const D3DVECTOR& normal, float weight);
  // Takes the position set's records from `count` on back out, as a reader does with a block it
  // could not finish.
  void truncate(int32_t count);
  // Once after a record's last influence; an index out of range does nothing.
  void normalize_vertex(int32_t vertex);
  void normalize_vertex2(int32_t vertex);
  void normalize_vertex3(int32_t vertex);

  // The bounding sphere from the influences: centre at the origin, radius log2(bones in use) x
  // the longest offset; weightless influences count for neither.
  void compute_bounds();
  // The sphere a mesh section stores.
  void set_bounds(const D3DVECTOR& centre, float radius);
  const D3DVECTOR& get_centre() const { return centre; }
  float get_radius() const { return radius; }
  bool has_bounds() const { return bounds_valid != 0; }

  // Poses the plane's vertices from its frames (bone b is frame b). Device-skinned layouts (7,
  // 10, 11) only bring the frames up to date. Nothing is written when the plane has fewer
  // frames than the skin's bones; records beyond the plane's vertices are not used. Allocates
  // nothing.
  void deform(Plane* plane);

  // Level-of-detail skins 1..4. make_lod destroys the skin at that level and puts the given
  // skin (or a new one) there; null for a level out of range.
  SkinMesh* make_lod(int level, SkinMesh* skin);
  void free_lod(int level);
  void free_lods();
  SkinMesh* get_lod(int level) const;
  void set_lod_count(int n) { lod_count = static_cast<uint8_t>(n); }
  int get_lod_count() const { return lod_count; }
  // Takes this skin out of its present owner's slot and, with an owner, puts it into that
  // owner's slot for the level (destroying what the slot held). A level out of range, or an
  // owner that is this skin or one of its own levels, only takes it out.
  void attach_to(SkinMesh* new_owner, int level);
  SkinMesh* get_owner() const { return owner; }

  // The partner skin. The previous partner is let go, not destroyed: whoever set it takes it
  // back.
  void set_shadow_skin(SkinMesh* skin);
  SkinMesh* get_shadow_skin() const { return shadow; }
  // For a partner skin, the main skin it belongs to.
  SkinMesh* get_main_skin() const { return main; }

  // 1 + the highest bone index of an influence of the position set; 0 for an empty skin.
  int32_t bone_count() const;
  // The largest influence count of a record of the position set.
  int32_t max_influences() const;

  int32_t vertex_count() const { return positions.count; }
  const SkinVertex* vertex(int32_t i) const { return i >= 0 && i < positions.count ? &positions.records[i] : nullptr; }
  const Set& position_set() const { return positions; }
  const Set& second_set() const { return second; }
  const Set& third_set() const { return third; }

private:
  static int32_t grow(Set& set, int32_t n);
  static int add_to(Set& set, int32_t vertex, int32_t bone, const D3DVECTOR& offset, const D3DVECTOR& normal,
                    float weight);
  static void release(Set& set);
  bool owns_in_tree(const SkinMesh* other) const;

  Set positions, second, third;
  D3DVECTOR centre{0, 0, 0};
  float radius = 0.0f;
  uint8_t bounds_valid = 0;
  SkinMesh* lods[MAX_LODS] = {};
  uint8_t lod_count = 0;
  SkinMesh* owner = nullptr;
  SkinMesh* shadow = nullptr;
  SkinMesh* main = nullptr;
};
