/*
 * Turns a camera, a target rectangle and a depth range into the matrices and frustum that culling,
 * picking and drawing read. Setters that change the geometry store values and mark the view stale;
 * update_matrices later rebuilds everything in one go, and the matrix getters call it first. The
 * camera frame reports its changes through a callback that sets the same mark, so init must have
 * created the frame before any matrices can be built. Fog settings go straight on to the fog
 * object, while clip planes wait until apply_clip_planes sends them to the device.
 */
#include "Engine/ar3d/View.h"

#include <cmath>
#include <cstring>

#include "Engine/ar3d/ColorRGBA.h"
#include "Engine/ar3d/DisplaySurface.h"
#include "Engine/ar3d/Fog.h"
#include "Engine/ar3d/Math3D.h"
#include "Engine/ar3d/RenderDevice.h"
#include "Engine/ar3d/RenderQueue.h"
#include "Engine/ar3d/Scene.h"
#include "Engine/ar3d/SceneObject.h"
#include "Engine/ar3d/TransformFrame.h"
#include "Engine/ar3d/VectorLib.h"
#include "Engine/ar3d/ObjectGlow.h"

View main_view;

namespace {
const D3DMATRIX kIdentity = {{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}};
constexpr float kPitchLimit = 1.5725416560468908f;    // 90.1 degrees
constexpr float kRollLimit = 0.0017453292519943296f;  // 0.1 degrees

// A part the view owns lets go of what it holds on the device before it is deleted.
template <class Part>
void release_owned(Part*& part) {
  // Nulling the pointer through the reference lets release run from init and again from the
  // destructor without a double delete.
  if (!part) return;
  part->release();
  delete part;
  part = nullptr;
}

}  // namespace

void CameraParams::init() {
  std::memset(this, 0, sizeof(*this));
  distance = 100.0f;
  fov_tangent = 1.0f;
  ortho_scale = 1.0f;
}

// Here c is -cos(heading) and s is sin(heading), so the two steps stay perpendicular at any
// heading. At heading 0, pan(0, 10) moves the target by -10 in x and pan(10, 0) by -10 in y. The
// height is left alone.
void CameraParams::pan(float a, float b) {
  const float c = std::cos(3.14159265358979f - heading);
  const float s = std::sin(3.14159265358979f - heading);
  target.x += c * b + s * a;
  target.y += c * a - s * b;
}

void View::construct() {
  // Plain members only, so the record may be cleared as a whole.
  std::memset(static_cast<void*>(this), 0, sizeof(*this));
}

// Needs a constructed record, because release reads the owned pointers first. Scene, surfaces,
// rectangle and camera limits keep their values.
void View::init() {
  // A second init starts from a fresh frame and fog rather than losing the first ones.
  release();
  camera_frame = new TransformFrame();
  camera_frame->init(this, &View::on_camera_changed);
  camera.init();
  option_word = 0;
  near_plane = 1.0f;
  far_perspective = 8193.0f;
  far_orthographic = 16385.0f;
  far_plane = camera.projection == 1 ? far_orthographic : far_perspective;
  clear_colour_flag = 1;
  clear_depth_flag = 1;
  clear_colour = 0xFF000000u;
  invalidate();
  fog_mode = 0;
  fog_enabled = 0;
  fog_start = 0.0f;
  fog_end = 10000.0f;
  fog_density = 0.005f;
  fog_bottom = fog_top = 0.0f;
  fog_colour = clear_colour;
  fog = new Fog();
  fog->init();
  shadow_depth_pass = 0;
  shadow_lit_pass = 0;
}

void View::release() {
  if (render_queue) {
    delete render_queue;
    render_queue = nullptr;
  }
  if (camera_frame) {
    camera_frame->detach();
    delete camera_frame;
    camera_frame = nullptr;
  }
  release_owned(fog);
  release_owned(glow);
}

void View::set_target(DisplaySurface* surface, DisplaySurface* depth_surface, int32_t x0, int32_t y0, int32_t x1,
                      int32_t y1) {
  if (surface) target = surface;
  if (depth_surface) depth = depth_surface;
  left = x0;
  top = y0;
  right = x1;
  bottom = y1;
  width = x1 - x0 + 1;
  height = y1 - y0 + 1;
  invalidate();
}

void View::set_depth_range(float near_value, float far_persp, float far_ortho) {
  if (near_value > 0) near_plane = near_value;
  if (far_persp > 0) far_perspective = far_persp;
  if (far_ortho > 0) far_orthographic = far_ortho;
  invalidate();
}

void View::set_clear(uint8_t colour_flag, uint8_t depth_flag, D3DCOLOR colour) {
  clear_colour_flag = colour_flag;
  clear_depth_flag = depth_flag;
  clear_colour = colour;
}

void View::set_camera(const CameraParams* cam) {
  previous_camera = camera;
  camera = *cam;
  invalidate();
}

void View::set_camera_limits(int32_t min_x, int32_t min_y, int32_t max_x, int32_t max_y, int32_t min_z, int32_t max_z) {
  limits[0] = static_cast<float>(min_x);
  limits[1] = static_cast<float>(min_y);
  limits[2] = static_cast<float>(max_x);
  limits[3] = static_cast<float>(max_y);
  limits[4] = static_cast<float>(min_z);
  limits[5] = static_cast<float>(max_z);
}

// Clamping writes into the caller's block: with a maximum x of 100, a target at 150 becomes 100
// and the result is 2. The limits start out as zeros, so without set_camera_limits only the origin
// passes unchanged.
int View::validate_camera(CameraParams* cam, bool clamp) const {
  if (cam->projection != 0 && cam->projection != 1) return 0;
  bool clamped = false;
  float* values[3] = {&cam->target.x, &cam->target.y, &cam->target.z};
  const float lo[3] = {limits[0], limits[1], limits[4]};
  const float hi[3] = {limits[2], limits[3], limits[5]};
  for (int i = 0; i < 3; ++i) {
    float& v = *values[i];
    if (v < lo[i] || v > hi[i]) {
      if (!clamp) return 0;
      v = v < lo[i] ? lo[i] : hi[i];
      clamped = true;
    }
  }
  // Written as a negated range so that a NaN angle, which fails both comparisons, is refused too.
  // Angles are not clamped, whatever clamp says.
  if (!(cam->pitch >= -kPitchLimit && cam->pitch <= kPitchLimit)) return 0;
  if (!(cam->roll >= -kRollLimit && cam->roll <= kRollLimit)) return 0;
  return clamped ? 2 : 1;
}

int View::on_camera_changed(void* view) {
  static_cast<View*>(view)->invalidate();
  return 0;
}

bool View::can_render() const {
  if (!camera_frame || !scene || !target || !depth || !target->surface || !depth->surface) return false;
  // An empty or inverted rectangle has nothing to draw into.
  if (left < 0 || top < 0 || right < left || bottom < top) return false;
  D3DSURFACE_DESC desc{};
  if (FAILED(target->surface->GetDesc(&desc))) return false;
  // The edges are inclusive, so on a surface 640 wide the last valid right is 639. Negative edges
  // were refused above, so the casts cannot wrap.
  if (static_cast<UINT>(right) >= desc.Width || static_cast<UINT>(bottom) >= desc.Height) return false;
  return RenderDevice::check_lost() == 0;
}

uint32_t View::get_render_flags() const {
  uint32_t flags = fog_enabled ? static_cast<uint32_t>(fog_mode) : 0u;
  if (extra_flag) flags |= 0x20;
  if (hdr_flag) flags |= 0x20000;
  return flags;
}

void View::enable_render_queue(bool on) {
  if (on) {
    if (!render_queue) {
      render_queue = new RenderQueue();
      render_queue->register_queue();
    }
  } else if (render_queue) {
    delete render_queue;
    render_queue = nullptr;
  }
}

bool View::enable_glow(bool on) {
  if (!glow) {
    glow = new ObjectGlow();
    glow->init();
  }
  return glow->set_enabled(on);
}

bool View::is_glow_enabled() const { return glow && glow->enabled; }

int32_t View::get_glow_pass() { return ObjectGlow::get_pass(); }

// Returns true only when it rebuilt. While locked it does nothing, so a pass keeps one set of
// matrices even if a setter runs meanwhile; the stale mark stays and is answered by the first call
// after unlocking.
bool View::update_matrices() {
  if (locked || !camera_frame) return false;
  camera_frame->update();
  if (!stale) return false;
  // An empty or inverted rectangle cannot render (can_render says so); the matrices are built
  // for one pixel instead so that they stay finite.
  const int32_t w = width > 0 ? width : 1;
  const int32_t h = height > 0 ? height : 1;
  viewport.X = static_cast<DWORD>(left);
  viewport.Y = static_cast<DWORD>(top);
  viewport.Width = static_cast<DWORD>(w);
  viewport.Height = static_cast<DWORD>(h);
  viewport.MinZ = 0.0f;
  viewport.MaxZ = 1.0f;

  matrix_from_camera_angles(camera_frame->local, camera.heading, camera.pitch, camera.roll, camera.distance);
  matrix_multiply_translation(camera_frame->local, camera.target);
  // The local matrix was written directly, so the frame has to be told before its world matrix is
  // read.
  camera_frame->invalidate();
  const D3DMATRIX& world = *camera_frame->get_world_matrix();
  // The frame's callback marked the view stale again; this recomputation answers it.
  matrix_inverse(view_matrix, world);
  // The device gets its own view matrix, the inverse of the camera mirrored in y, while
  // view_matrix and the frustum use the unmirrored camera.
  matrix_mirror_y(mirrored_camera_matrix, world);
  D3DXMATRIX mirrored(mirrored_camera_matrix), inverse;
  D3DXMatrixInverse(&inverse, nullptr, &mirrored);
  device_view_matrix = inverse;

  D3DXMATRIX proj;
  const float aspect = static_cast<float>(w) / static_cast<float>(h);
  if (camera.projection == 1) {
    far_plane = far_orthographic;
    D3DXMatrixOrthoLH(&proj, w * camera.ortho_scale, h * camera.ortho_scale, near_plane, far_plane);
  } else {
    far_plane = far_perspective;
    // The angle is the full vertical one, so a tangent of 1 gives 45 degrees from top to bottom.
    D3DXMatrixPerspectiveFovLH(&proj, std::atan(camera.fov_tangent), aspect, near_plane, far_plane);
  }
  projection_matrix = proj;
  device_projection = proj;

  matrix_multiply(screen_matrix, view_matrix, projection_matrix);
  matrix_multiply(device_view_projection, device_view_matrix, device_projection);
  // Takes clip space to pixels: at 800 wide, -1, 0 and 1 become 0, 400 and 800. Y is not flipped
  // here, and left and top are not added, so the results are relative to the viewport.
  D3DMATRIX s = kIdentity;
  s._11 = w / 2.0f;
  s._22 = h / 2.0f;
  s._33 = viewport.MaxZ - viewport.MinZ;
  s._41 = w / 2.0f;
  s._42 = h / 2.0f;
  s._43 = viewport.MinZ;
  matrix_multiply(screen_matrix, s);
  update_frustum();
  stale = 0;
  return true;
}

TransformFrame* View::get_camera_frame() {
  update_matrices();
  return camera_frame;
}

const D3DMATRIX* View::get_camera_matrix() {
  update_matrices();
  return camera_frame ? camera_frame->get_world_matrix() : &kIdentity;
}

// The reference names a member that is rebuilt in place, so the pointer yields the new values, and
// its contents change again at the next rebuild.
const D3DMATRIX* View::updated(const D3DMATRIX& matrix) {
  update_matrices();
  return &matrix;
}

const D3DMATRIX* View::get_view_matrix() { return updated(view_matrix); }

const D3DMATRIX* View::get_projection_matrix() { return updated(projection_matrix); }

const D3DMATRIX* View::get_device_view_matrix() { return updated(device_view_matrix); }

const D3DMATRIX* View::get_mirrored_camera_matrix() { return updated(mirrored_camera_matrix); }

const D3DMATRIX* View::get_device_projection_matrix() { return updated(device_projection); }

const D3DMATRIX* View::get_device_view_projection() { return updated(device_view_projection); }

void View::set_fog_range(float start, float end) {
  fog_start = start;
  fog_end = end;
  if (fog) fog->set_range(fog_colour, fog_start, fog_end);
}

// The camera is not copied. The scene goes in before the height fog, which reads its bounds, and
// the colour before both fog setters, which pass it on to the fog object.
void View::take_setup_of(const View& from) {
  set_target(from.target, from.depth, from.left, from.top, from.right, from.bottom);
  set_depth_range(from.near_plane, from.far_perspective, from.far_orthographic);
  set_scene(from.scene);
  set_camera_limits(static_cast<int32_t>(from.limits[0]), static_cast<int32_t>(from.limits[1]),
                    static_cast<int32_t>(from.limits[2]), static_cast<int32_t>(from.limits[3]),
                    static_cast<int32_t>(from.limits[4]), static_cast<int32_t>(from.limits[5]));
  enable_fog(from.is_fog_enabled());
  set_fog_mode(from.get_fog_mode());
  fog_colour = from.fog_colour;
  set_fog_range(from.fog_start, from.fog_end);
  set_height_fog(from.fog_density, from.fog_top, from.fog_bottom);
}

// The scene's bounds are read at the time of the call, so after a change of scene this has to be
// called again.
void View::set_height_fog(float density, float top_value, float bottom_value) {
  fog_density = density;
  fog_top = top_value;
  fog_bottom = bottom_value;
  if (!fog) return;
  const D3DVECTOR none{0, 0, 0};
  fog->set_height_band(fog_colour, fog_density, fog_bottom, fog_top, scene ? scene->world_bounds.min : none,
                       scene ? scene->world_bounds.max : none);
}

void View::set_fog_color(const ColorRGBA* colour) {
  fog_colour = (static_cast<D3DCOLOR>(colour->alpha) << 24) | (static_cast<D3DCOLOR>(colour->red) << 16) |
               (static_cast<D3DCOLOR>(colour->green) << 8) | colour->blue;
  set_fog_range(fog_start, fog_end);
  set_height_fog(fog_density, fog_top, fog_bottom);
}

void View::apply_fog(int32_t stage) {
  if (!fog) return;
  if (fog_enabled && (RenderDevice::get_applied_render_flags() & 0x802u) != 0)
    fog->enable(fog_mode, stage, camera.target);
  else
    fog->disable();
}

void View::add_cull_plane(const D3DXPLANE* plane) {
  // A plane past the sixth is dropped without notice. The positive side is the one kept.
  if (cull_plane_count < VIEW_MAX_PLANES) cull_planes[cull_plane_count++] = *plane;
}

bool View::get_cull_plane(int index, D3DXPLANE* out) const {
  if (index < 0 || index >= cull_plane_count) return false;
  *out = cull_planes[index];
  return true;
}

bool View::get_frustum_plane(int index, D3DXPLANE* out) const {
  if (index < 0 || index >= 6) return false;
  *out = frustum_planes[index];
  return true;
}

void View::set_user_clip_plane(int index, bool on, const D3DXPLANE* world_plane, const D3DXPLANE* clip_plane) {
  if (index < 0 || index >= VIEW_MAX_PLANES) return;
  if (!on) {
    clip_plane_mask &= ~(1 << index);
    return;
  }
  clip_plane_mask |= 1 << index;
  clip_planes[index] = *world_plane;
  clip_space_planes[index] = *clip_plane;
}

// The two lists run in different orders: entry 1 is the far plane in world space but the right
// side in clip space, where far is entry 5. This works because all six are switched together. The
// all-zero entry gives 0 for any point and so cuts nothing, and k puts the sides a hair outside
// the edge, at x = 1.00001 for w = 1.
void View::set_frustum_clip_planes(bool on) {
  const float k = 0.99999f;
  const D3DXPLANE clip[6] = {{0, 0, 0, 0}, {-k, 0, 0, 1}, {0, -k, 0, 1}, {k, 0, 0, 1}, {0, k, 0, 1}, {0, 0, -1, 1}};
  for (int i = 0; i < 6; ++i) set_user_clip_plane(i, on, &frustum_planes[i], &clip[i]);
}

void View::request_clip_planes() {
  // Planes already sent keep their state, so later changes to them reach the device only after
  // disable_clip_planes and a new request, or when a vertex shader is bound or unbound.
  if (clip_plane_state < 0x10000) clip_plane_state = 0x10000;
}

void View::disable_clip_planes() {
  if (clip_plane_state == 0) return;
  if (RenderDevice::device) RenderDevice::device->SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
  clip_plane_state = 0;
}

void View::apply_clip_planes() {
  if (clip_plane_state < 0x10000) return;
  const bool shader = RenderDevice::vertex_shader_bound != 0;
  // Direct3D 9 takes clip planes in world space for the fixed pipeline and in clip space under a
  // vertex shader, so they are sent again when that changes and skipped while the matching set is
  // in place.
  if ((clip_plane_state == 0x10001 && !shader) || (clip_plane_state == 0x10002 && shader)) return;
  IDirect3DDevice9* dev = RenderDevice::device;
  if (!dev) return;
  for (int i = 0; i < VIEW_MAX_PLANES; ++i) {
    if (!(clip_plane_mask & (1 << i))) continue;
    const D3DXPLANE& p = shader ? clip_space_planes[i] : clip_planes[i];
    dev->SetClipPlane(static_cast<DWORD>(i), &p.a);
  }
  dev->SetRenderState(D3DRS_CLIPPLANEENABLE, static_cast<DWORD>(clip_plane_mask));
  clip_plane_state = shader ? 0x10002 : 0x10001;
}
