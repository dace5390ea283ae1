// The engine's mesh object: one vertex array in one of eleven layouts, a list of triangle,
// line and point entries that each name a material, the materials, the frames (frame 0 the
// plane's world frame, the others bones), up to four lower levels of detail and two attached
// planes (a shadow mesh and a second mesh). A shallow clone shares its source's geometry and
// becomes independent at its first geometry change. Callers own the record's memory: init or
// clone it, destroy it, then free it.
#pragma once

#include "Engine/ar3d/PlaneMaterial.h"
#include "Engine/ar3d/RenderDevice.h"
#include "Engine/ar3d/TransformFrame.h"
#include "Platform/d3d9/D3D9.h"

#include <cstdint>

class File;
class Light;
class TextureBase;
class FileMem;
class RenderQueue;
class SkinMesh;
class View;
struct LineSegment;

// What one plane can hold: its indices are 16-bit and 0xFFFF marks lines and points.
constexpr int32_t PLANE_MAX_VERTICES = 65535;
constexpr int32_t PLANE_MAX_FRAMES = 255;
constexpr uint16_t PLANE_NO_INDEX = 0xFFFF;
constexpr int PLANE_MAX_LODS = 4;

enum PlaneChange : uint32_t {
  PLANE_CHANGED_MATERIALS = 0x1,
  PLANE_CHANGED_VERTICES = 0x2,
  PLANE_CHANGED_TRIANGLES = 0x4,
  PLANE_CHANGED_FRAMES = 0x8,
};

struct PlaneConstantBlock {
  int32_t id;
  int32_t count;
  void* data;  // owned by the plane
};

struct PlaneGroupRange {
  uint16_t lowest, highest;
};

struct Plane {
  TransformFrame* frames;
  int8_t vertex_type;
  uint8_t buffer_mode;
  uint8_t frame_count;
  uint8_t owns_frames;
  uint8_t has_lines_or_points;
  uint8_t opaque_state;  // 255 unknown, 0 some material is in layer 2, 1 none is
  uint8_t changed;
  uint8_t is_shallow;
  Plane* source;
  int32_t vertex_count;
  int32_t vertex_capacity;
  int32_t world_space;
  // The array of the current layout only (a layout change keeps only the new layout's data).
  uint8_t* vertices;
  D3DCOLOR tint;
  int32_t triangle_count;
  int32_t triangle_capacity;
  uint16_t* triangles;  // three indices per entry
  uint16_t* triangle_materials;
  uint8_t strips_in_use;
  uint8_t has_strips;
  uint16_t strip_triangle_total;
  uint16_t* strip_counts;
  int32_t strip_index_capacity;
  int32_t strip_index_count;
  uint16_t* strip_indices;
  int32_t material_count;
  int32_t material_capacity;
  PlaneMaterial* materials;
  int32_t texture_animation;  // 1-based set of the texture animation library, -1 none found, 0 none
  int32_t texture_animation_start;
  int32_t kind;
  void* owner;
  D3DVECTOR bump_light;
  D3DMATRIX* texture_matrices;
  int32_t* texture_stages;
  int32_t constant_block_capacity;
  int32_t constant_block_count;
  PlaneConstantBlock* constant_blocks;
  int32_t shadow_cast_level;
  int32_t shadow_receive_level;
  uint32_t change_flags;
  IDirect3DVertexBuffer9* vertex_buffer;
  IDirect3DIndexBuffer9* index_buffer;
  ResetListener reset_listener;
  // One past each material's last entry; 32-bit, as a plane may hold more than 65,535 entries.
  uint32_t* group_ends;
  PlaneGroupRange* group_ranges;
  int32_t queue_handles_valid;
  int32_t queue_handles[4];
  int32_t* queue_handles_more;
  Plane* lods[PLANE_MAX_LODS];
  float lod_distance;
  int8_t lod_count;
  Plane* lod_parent;
  Plane* shadow_plane;
  Plane* extra_plane;
  Plane* attached_to;
  uint8_t tangents_built;
  uint8_t skin_tangents_added;
  uint8_t bump;
  uint8_t scattering;
  uint8_t texture_factor_tint;
  uint8_t cel_shading;
  uint8_t flag_0x800;
  uint8_t diffuse_only;
  uint8_t two_sided;
  uint8_t glow;
  uint16_t* weld_map;
  int32_t stencil_mark;
  int32_t bump_mode;
  D3DVECTOR* bump_basis_u;
  D3DVECTOR* bump_basis_v;

  // Life cycle.
  Plane* init(int8_t type, uint8_t mode);
  Plane* init_like(const Plane* other);
  // False, changing nothing, for more than 255 frames, more than 65,535 vertices, negative
  // counts, or frame count 0 without a level-of-detail parent that has frames.
  bool setup(int32_t vertices, int32_t triangle_entries, int32_t material_entries, int32_t frame_entries);
  static int on_frame_changed(void* plane);
  static void on_device_reset(uintptr_t plane, int mode, int32_t value);
  void free_contents();
  void destroy();
  void clear();
  void clear_geometry();

  // Copies.
  void clone(const Plane* source, bool shallow);
  void copy_materials(const Plane* other);
  void share_frames(const Plane* other);
  // Levels of detail 1..4. set_lod destroys the plane at that level and installs lod there, or
  // a new empty plane like this one when lod is null; null for a level out of range.
  Plane* set_lod(int level, Plane* lod);
  void drop_lod(int level);
  void destroy_lods();
  void set_lod_parent(Plane* parent, int level);
  void set_lod_params(int32_t count, float distance) {
    lod_count = static_cast<int8_t>(count);
    lod_distance = distance;
  }
  // lods at *level; with fallback, the next finer level present, *level ending at 0 (and the
  // result null) when none is.
  Plane* get_lod(int* level, bool fallback) const;
  // The level 0..4 to draw for the view; it need not exist (get_lod falls back).
  int select_lod(View* view) const;
  // The nearest triangle the segment passes through: 0 none, i + 1 the front of entry i, -(i + 1)
  // its back (two-sided planes only, when two_sided is set). *t changes only on a hit.
  int intersect_segment(float* t, const LineSegment* segment, int two_sided_pick, float tolerance);

  // Arrays. Each returns the first new index, or -1 (nothing changed) when the result would
  // pass a limit: 65,535 vertices.
  int32_t add_vertices(int32_t n);
  int32_t add_triangles(int32_t n);
  int32_t add_materials(int32_t n);
  void* get_vertices(int* stride);
  int32_t get_stride() const;
  void set_triangle(int32_t index, uint16_t material, uint16_t i0, uint16_t i1, uint16_t i2);
  void set_line(int32_t index, uint16_t material, uint16_t i0, uint16_t i1);
  void set_point(int32_t index, uint16_t material, uint16_t i0);
  bool has_geometry() const;

  // Frames.
  TransformFrame* get_frames() const { return frames; }
  TransformFrame* get_frame(int i) const { return frames ? &frames[i] : nullptr; }
  // False for more than 255 frames.
  bool set_frame_count(int32_t n);

  void mark_dirty(uint32_t flags);
  void set_owner(void* o);
  bool get_glow() const { return glow != 0; }
  bool has_pass(int32_t pass) const;

  // Device buffers and drawing. Every draw names a pass: 1 opaque, 2 blended, 3 glow; a
  // material takes part when its render layer equals the pass (in pass 3 also when its glow
  // flag is set). Callers draw between the device's begin and end of scene with a view whose
  // camera, scene and fog are set up.
  //
  // Brings the frames up to date and, when the change flags or a missing buffer call for it,
  // refills the buffers: 1 when that work was due, else 0 (always 0 for a shallow clone). A
  // buffer that cannot be made or locked while the device is lost is left missing for the next
  // try; a plane past the limits of its buffers is not filled.
  int update_buffers();
  void draw(View* view, int32_t pass);
  // Hands the material runs of the pass to the queue instead of drawing them.
  void queue(RenderQueue* q, View* view, int32_t pass);
  // Only materials passing the filter: 0 or above 0x3000000 all, below 0x10000 that texture
  // mode, 0x10000..0x3000000 every texture mode above 0xFFFF.
  void draw_filtered(View* view, int32_t pass, int32_t texture_mode_filter);
  // One group of a plane sorted by material, with `material` or the group's own when null: 0
  // when the material is not drawn in this pass, else 1 (also when a shadow-map view skips the
  // plane).
  int draw_group(View* view, int32_t pass, int32_t group, const PlaneMaterial* material);
  // The whole plane again, or one group, over the render state, textures and buffers of the
  // draw just made: only transforms, constants and the draw call.
  void redraw(View* view, int32_t pass);
  void redraw_group(View* view, int32_t pass, int32_t group);
  // One group after another group whose render state was equal: only its textures, the
  // buffers when bind_buffers, transforms and bone palettes when set_matrices.
  void draw_group_textures(View* view, int32_t pass, int32_t group, bool bind_buffers, bool set_matrices);

  // Shallow copies and attached planes.
  bool make_unique();
  Plane* borrow_source_arrays();
  Plane* return_source_arrays();
  Plane* get_shadow_plane() const { return shadow_plane; }
  Plane* get_extra_plane() const { return extra_plane; }
  // The replaced plane is destroyed and freed: the plane owns what is attached to it. Null
  // detaches.
  void set_shadow_plane(Plane* p);
  void set_extra_plane(Plane* p);

  // Materials as a whole.
  bool has_reflective_material() const;
  void update_opaque_flag();
  void make_translucent(uint8_t alpha);
  void set_stencil_mode(uint32_t mode);

  // Render options.
  Plane* set_color(D3DCOLOR c) {
    tint = c;
    return this;
  }
  void get_color(D3DCOLOR* out) const { *out = tint; }
  Plane* set_bump(uint8_t on);
  uint8_t get_bump() const { return bump; }
  Plane* set_scattering(uint8_t on) { return scattering = on, this; }
  uint8_t get_scattering() const { return scattering; }
  Plane* set_texture_factor_tint(uint8_t on) { return texture_factor_tint = on, this; }
  uint8_t get_texture_factor_tint() const { return texture_factor_tint; }
  Plane* set_cel_shading(uint8_t on) { return cel_shading = on, this; }
  uint8_t get_cel_shading() const { return cel_shading; }
  Plane* set_flag_0x800(uint8_t on) { return flag_0x800 = on, this; }
  uint8_t get_flag_0x800() const { return flag_0x800; }
  Plane* set_diffuse_only(uint8_t on) { return diffuse_only = on, this; }
  uint8_t get_diffuse_only() const { return diffuse_only; }
  Plane* set_two_sided(uint8_t on) { return two_sided = on, this; }
  uint8_t get_two_sided() const { return two_sided; }
  uint32_t get_render_flags(const View* view) const;
  void set_stencil_mark(int32_t value) { stencil_mark = value; }
  int32_t get_stencil_mark() const;
  int32_t add_constant_block(int32_t id);
  void set_constant_block(int32_t id, const void* data, int32_t n);
  void remove_constant_block(int32_t id);
  void find_texture_animation(const char* name, int8_t model_kind);
  void apply_texture_animation(int32_t material) const;

  // Layouts and tangent frames.
  int build_tangent_frames();
  int add_skin_tangents(SkinMesh* skin);

  // Geometry operations. The converters and merge return false, leaving the plane as it was,
  // when they cannot do the work (a conversion the table lacks, a merge past 65,535 vertices).
  bool convert_vertex_type(int8_t new_type, SkinMesh* skin);
  bool merge(Plane* other, bool keep_coordinates, int material_mode);
  void copy_strips(const Plane* other);
  void group_by_material(bool sort);
  void bake_to_world();

  // Strip storage: per material a strip of n triangles in n + 2 entries of strip_indices.
  // add_strip_indices gives the position at which the caller writes n further triangles of the
  // material, -1 when the counts would pass 65,535.
  int32_t add_strip_indices(int32_t material, int32_t n);
  void clear_strips(bool free);
  bool use_strips(uint8_t on);

  // Mesh sections and the chunk format (PlaneMesh.h). Each gives 1, or 0 with a report line.
  int read_mesh(FileMem* f, uint8_t async);
  int write_mesh(File* f);
  int write_chunks(File* f);
  int read_chunks(FileMem* f, uint8_t async);
  // The sections of animated models: bone influences into skin, one bone frame per stored
  // frame. Layout 7 (skinned on the device) when hardware skinning is wanted, the device skins
  // and has room for every bone, else layout 1, which the skin deforms. The rigid form holds
  // single-bone vertices in layout 10. Each gives 1, or 0 with a report line.
  int read_skinned_mesh(FileMem* f, SkinMesh* skin, bool hardware_skinning, uint8_t async);
  int read_rigid_mesh(FileMem* f, SkinMesh* skin, uint8_t async);

  // Stencil shadow volume (ShadowVolume.cpp): the lit cap and outline quads in the plane's
  // own space, in the shared scratch buffers, with the matrix that places them. Null buffers
  // for a layout other than 1, 2 and 5, fewer than 3 vertices, or more vertices than 16-bit
  // extruded indices can name.
  void build_shadow_volume(View* view, Light* light, void** out_vertices, int32_t* out_vertex_count,
                           uint16_t** out_indices, int32_t* out_triangle_count, int32_t* out_flag,
                           D3DMATRIX* out_matrix, float extra_distance);

  // Planar mirrors and reflection textures (Mirror.cpp).
  void render_mirror(View* view);
  // 1 when it rendered the reflection of the material into the texture, with the matrix that
  // projects it onto the plane; 0 otherwise.
  int render_reflection_texture(int32_t material, View* view, TextureBase* target, D3DMATRIX* out);
  // The projected reflection a material's draw uses: its texture matrix and stage.
  void set_reflection(int32_t material, const D3DMATRIX& matrix, int32_t slot);

  // Emboss bump mapping (EmbossBump.cpp), layout 2 only.
  void set_bump_mode(int32_t mode);
  void build_bump_basis();
  D3DVECTOR corner_bump_direction(const uint8_t* a, const uint8_t* b, const uint8_t* c);
  void update_emboss_offsets();
  bool make_emboss_texture();

private:
  void free_strips();
  void bake_one();
  void tangent_frames_5();
  void tangent_frames_11();
};

// Bytes per vertex of a layout 1..11, 0 for any other.
int32_t plane_vertex_stride(int type);
// 4 for a triangle entry, 2 for a line, 1 for a point.
int triangle_entry_size(const uint16_t* triangles, int32_t index);
// Destroys a plane made by new Plane and frees it.
void plane_delete(Plane* p);
// An owner's plane slot takes p, destroying the plane it held; giving it the plane it holds
// changes nothing.
void plane_replace(Plane*& slot, Plane* p);
