// A camera looking at a scene and drawing into a target surface through a viewport. The view
// owns its camera frame, keeps the camera as a target point, three angles and a distance, and
// derives from it the view, projection and screen matrices and the frustum, which every test
// and projection below reads. Matrices are recomputed lazily: setters mark the view stale and
// the next getter or test rebuilds them, except while a scene pass holds the view locked.
#pragma once

#include <cstdint>

#include "Engine/ar3d/BoundingBox.h"
#include "Engine/ar3d/LineSegment.h"
#include "Platform/d3d9/D3D9Types.h"
#include "Platform/d3dx/D3DX9Math.h"

class TransformFrame;
class Scene;
class DisplaySurface;
class Fog;
class Light;
class ObjectGlow;
class RenderQueue;
class SceneObject;
struct SceneOccluder;
struct ColorRGBA;

// Copied whole; 40 bytes.
struct CameraParams {
  int32_t projection;  // 0 perspective, 1 orthographic
  D3DVECTOR target;
  float heading;
  float pitch;
  float roll;
  float distance;
  float fov_tangent;  // the vertical field of view is its arctangent
  float ortho_scale;  // world units per viewport pixel

  void init();
  // Moves the target across the ground, a along the screen's right and b away from the viewer.
  void pan(float a, float b);
};
static_assert(sizeof(CameraParams) == 40, "the camera block is copied whole");

constexpr int VIEW_MAX_PLANES = 6;

class View {
public:
  View() { construct(); }
  ~View() { destruct(); }
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  TransformFrame* camera_frame;
  Scene* scene;
  DisplaySurface* target;
  DisplaySurface* depth;
  int32_t left, top, right, bottom;  // inclusive
  int32_t width, height;
  int32_t option_word;
  float limits[6];  // min x, min y, max x, max y, min z, max z
  float near_plane;
  float far_plane;
  float far_perspective;
  float far_orthographic;
  Fog* fog;
  int32_t fog_mode;
  int32_t fog_enabled;
  float fog_start, fog_end;
  float fog_density;
  float fog_bottom, fog_top;
  D3DCOLOR fog_colour;
  CameraParams previous_camera;
  CameraParams camera;
  uint8_t option_byte;
  uint8_t clear_colour_flag, clear_depth_flag;
  D3DCOLOR clear_colour;
  int32_t pass_counter;
  int32_t extra_flag;
  RenderQueue* render_queue;
  uint8_t portals_enabled;
  SceneObject* camera_sector;
  uint8_t sky_height_set;
  float sky_height;
  uint8_t shadow_depth_pass;
  View* shadow_owner;
  uint8_t shadow_lit_pass;
  uint8_t hdr_flag;
  int32_t glowing_planes;
  uint8_t locked;
  uint8_t stale;
  D3DMATRIX view_matrix;
  D3DMATRIX projection_matrix;
  D3DMATRIX screen_matrix;
  D3DMATRIX device_view_projection;
  D3DMATRIX device_view_matrix;
  D3DMATRIX mirrored_camera_matrix;
  D3DMATRIX device_projection;
  D3DVIEWPORT9 viewport;
  D3DVECTOR frustum_corners[8];  // near 0..3, far 4..7
  D3DXPLANE frustum_planes[6];   // near, far, four sides; positive inside
  BoundingBox frustum_box;
  D3DXPLANE cull_planes[VIEW_MAX_PLANES];
  int32_t cull_plane_count;
  D3DXPLANE clip_planes[VIEW_MAX_PLANES];
  D3DXPLANE clip_space_planes[VIEW_MAX_PLANES];
  int32_t clip_plane_mask;
  int32_t clip_plane_state;  // 0 off, 0x10000 requested, 0x10001 world space, 0x10002 clip space
  ObjectGlow* glow;
  uint8_t suppress_shadow_maps;  // no light fits a shadow map for this view

  // Life cycle and settings.
  void construct();
  void init();
  void release();
  void destruct() { release(); }
  // Null surfaces keep the current ones; the rectangle is not checked here but by can_render.
  void set_target(DisplaySurface* surface, DisplaySurface* depth_surface, int32_t x0, int32_t y0, int32_t x1,
                  int32_t y1);
  void set_scene(Scene* s) { scene = s; }
  // Values of 0 or below keep the current ones.
  void set_depth_range(float near_value, float far_persp, float far_ortho);
  void set_clear(uint8_t colour_flag, uint8_t depth_flag, D3DCOLOR colour);
  void set_camera(const CameraParams* cam);
  void get_camera(CameraParams* out) const { *out = camera; }
  void set_camera_limits(int32_t min_x, int32_t min_y, int32_t max_x, int32_t max_y, int32_t min_z, int32_t max_z);
  // 0 invalid, 1 valid, 2 valid after clamping the target into the limits.
  int validate_camera(CameraParams* cam, bool clamp) const;
  void invalidate() { stale = 1; }
  static int on_camera_changed(void* view);
  bool is_ready() const { return camera_frame && target && depth; }
  bool can_render() const;
  void set_option_word(int32_t v) { option_word = v; }
  void set_option_byte(uint8_t v) { option_byte = v; }
  void set_extra_flag(int32_t v) { extra_flag = v; }
  int32_t get_extra_flag() const { return extra_flag; }
  void set_hdr_flag(uint8_t v) { hdr_flag = v; }
  uint8_t get_hdr_flag() const { return hdr_flag; }
  uint32_t get_render_flags() const;
  void enable_render_queue(bool on);
  bool enable_glow(bool on);
  bool is_glow_enabled() const;
  static int32_t get_glow_pass();

  // Matrices; each brings the view up to date first.
  bool update_matrices();
  TransformFrame* get_camera_frame();
  const D3DMATRIX* get_camera_matrix();
  const D3DMATRIX* get_view_matrix();
  const D3DMATRIX* get_projection_matrix();
  const D3DMATRIX* get_device_view_matrix();
  const D3DMATRIX* get_mirrored_camera_matrix();
  const D3DMATRIX* get_device_projection_matrix();
  const D3DMATRIX* get_device_view_projection();

  // Fog settings, forwarded to the fog object.
  void enable_fog(bool on) { fog_enabled = on ? 1 : 0; }
  bool is_fog_enabled() const { return fog_enabled != 0; }
  void set_fog_mode(int32_t bits) { fog_mode = bits; }
  int32_t get_fog_mode() const { return fog_mode; }
  void set_fog_range(float start, float end);
  void set_height_fog(float density, float top, float bottom);
  // The target, depth range, scene, camera limits and fog of another view, for a view that draws
  // what that view sees from elsewhere (a mirror's or a portal's).
  void take_setup_of(const View& from);
  void set_fog_color(const ColorRGBA* colour);
  void apply_fog(int32_t stage);

  // Extra culling planes and user clip planes. The getters refuse an index out of range and
  // leave out as it was.
  void add_cull_plane(const D3DXPLANE* plane);
  void clear_cull_planes() { cull_plane_count = 0; }
  int32_t get_cull_plane_count() const { return cull_plane_count; }
  bool get_cull_plane(int index, D3DXPLANE* out) const;
  bool get_frustum_plane(int index, D3DXPLANE* out) const;
  void set_user_clip_plane(int index, bool on, const D3DXPLANE* world_plane, const D3DXPLANE* clip_plane);
  void set_frustum_clip_planes(bool on);
  void request_clip_planes();
  void disable_clip_planes();
  void apply_clip_planes();

  // Frustum, occlusion and projection.
  void update_frustum();
  // 0 outside, 1 intersecting, 2 inside.
  int classify_box(const BoundingBox* box);
  int classify_box_beyond_near(const BoundingBox* box);
  int classify_sphere(const D3DVECTOR* centre, float radius);
  int classify_bounding_sphere(const BoundingSphere* sphere, float margin);
  bool polygon_in_frustum(int count, const D3DVECTOR* points);
  float near_plane_distance(const D3DVECTOR* p);
  bool sphere_reaches_near_plane(const BoundingSphere* sphere) const;
  bool box_reaches_near_plane(const BoundingBox* box) const;
  bool setup_occluder(SceneOccluder* occluder);
  bool is_sphere_occluded(const BoundingSphere* sphere, float margin) const;
  bool is_box_occluded(const BoundingBox* box) const;
  // The pixel of a world point (floored, so points just left of or above the viewport give
  // -1); false when it is off the viewport or beyond the far plane.
  bool project_point(const D3DVECTOR* p, int* x, int* y, float* depth_out);
  // The pick ray through a viewport pixel, from the near to the far plane.
  void unproject(int x, int y, LineSegment* out);
  bool screen_to_viewport(int x, int y, int* vx, int* vy) const;
  bool viewport_to_screen(int vx, int vy, int* x, int* y) const;

  // Rendering (ViewRender.cpp). Callers test can_render first.
  void render();
  void render_with_glow(int with_shadow_maps);
  void render_with_shadow_maps();
  void render_shadow_maps();
  // One light's shadow map, fitted to this view (ShadowFit.cpp).
  void render_shadow_map(Light* light);
  void render_shadow_map_of(Light* light);  // the map itself; render_shadow_map times it as the shadow pass
  void render_lit_pass();
  void render_to_queue();
  void render_reflections();

private:
  // One of the view's matrices, brought up to date with the camera first.
  const D3DMATRIX* updated(const D3DMATRIX& matrix);
  float plane_distance_near(const D3DVECTOR& p) const;
};

extern View main_view;
