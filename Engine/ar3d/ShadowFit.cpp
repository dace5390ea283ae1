/*
 * Renders a light's shadow map fitted to what one view sees. The view's frustum becomes eight
 * world-space corners, its far ones are drawn in to the ground, and four more points are set back
 * toward the light. fit_light_matrices encloses all twelve in a light view and an orthographic
 * projection, which are stored on the light and used on the device to draw the map. The light's
 * own View gets a looser camera around the same points and renders the scene. Flags and
 * shader-system pointers mark the pass while it runs, and the device state is put back afterwards.
 */
#include "Engine/ar3d/ShadowFit.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Engine/ar3d/Light.h"
#include "Engine/ar3d/PixelShaderTable.h"
#include "Engine/ar3d/RenderDevice.h"
#include "Engine/ar3d/RenderTargetSwap.h"
#include "Engine/ar3d/Scene.h"
#include "Engine/ar3d/ShadowMap.h"
#include "Engine/ar3d/VectorLib.h"
#include "Engine/ar3d/VertexShaderSystem.h"
#include "Engine/ar3d/View.h"
#include "Platform/d3d9/D3D9Format.h"
#include "Platform/d3dx/D3DX9Math.h"

namespace {

D3DXVECTOR3 x3(const D3DVECTOR& v) { return D3DXVECTOR3(v.x, v.y, v.z); }
D3DVECTOR dv(const D3DXVECTOR3& v) { return D3DVECTOR{v.x, v.y, v.z}; }

D3DVECTOR add(const D3DVECTOR& a, const D3DVECTOR& b) { return D3DVECTOR{a.x + b.x, a.y + b.y, a.z + b.z}; }
D3DVECTOR scale(const D3DVECTOR& a, float s) { return D3DVECTOR{a.x * s, a.y * s, a.z * s}; }

// SetRenderState takes a DWORD, so a float state is passed as its raw bits: 2.0f goes in as
// 0x40000000, where a plain conversion would give 2.
DWORD float_bits(float f) {
  DWORD d;
  std::memcpy(&d, &f, sizeof d);
  return d;
}

// A look-at matrix breaks down when up is parallel to the view direction. Within about 2.6 degrees
// of the y axis (cosine above 0.999) z takes over as up.
D3DVECTOR up_for(const D3DVECTOR& d) {
  return std::fabs(d.y) > 0.999f ? D3DVECTOR{0.0f, 0.0f, 1.0f} : D3DVECTOR{0.0f, 1.0f, 0.0f};
}

}  // namespace

void PointBounds::get_center(D3DVECTOR* out) const {
  *out = D3DVECTOR{(max.x + min.x) * 0.5f, (max.y + min.y) * 0.5f, (max.z + min.z) * 0.5f};
}

// out may be the same object as a or b, as in point_bounds: the result is built whole before it is
// assigned.
void vector_max(D3DVECTOR* out, const D3DVECTOR& a, const D3DVECTOR& b) {
  *out = D3DVECTOR{a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z};
}

void vector_min(D3DVECTOR* out, const D3DVECTOR& a, const D3DVECTOR& b) {
  *out = D3DVECTOR{a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z};
}

bool point_bounds(PointBounds* out, const D3DVECTOR* first, const D3DVECTOR* last) {
  if (first == last) return false;
  out->max = out->min = *first;
  for (const D3DVECTOR* p = first + 1; p != last; ++p) {
    vector_max(&out->max, out->max, *p);
    vector_min(&out->min, out->min, *p);
  }
  return true;
}

// Rewrites the points in place as positions: translation applies and the result is divided by w.
void transform_points(const D3DMATRIX& m, D3DVECTOR* first, D3DVECTOR* last) {
  const D3DXMATRIX mm(m);
  for (D3DVECTOR* p = first; p != last; ++p) {
    D3DXVECTOR3 v = x3(*p), r;
    D3DXVec3TransformCoord(&r, &v, &mm);
    *p = dv(r);
  }
}

void matrix_look_along(D3DMATRIX* out, const D3DVECTOR& eye, const D3DVECTOR& direction, const D3DVECTOR& up) {
  const D3DXVECTOR3 e = x3(eye), at = x3(add(eye, direction)), u = x3(up);
  D3DXMATRIX m;
  D3DXMatrixLookAtLH(&m, &e, &at, &u);
  *out = m;
}

// h is how far the segment moves along the plane's normal, and s the fraction of it needed to
// reach the plane. From z = 10 to z = -30 against the ground, h = -40 and s = -10 / -40 = 0.25.
// Both ends count as hits; t and out are written only on success.
bool segment_plane_crossing(const D3DVECTOR& p0, const D3DVECTOR& p1, const float plane[4], float* t, D3DVECTOR* out) {
  const D3DVECTOR d = vector_sub(p1, p0);
  const float h = plane[0] * d.x + plane[1] * d.y + plane[2] * d.z;
  if (std::fabs(h) < 0.001f) return false;
  const float s = (plane[3] - (plane[0] * p0.x + plane[1] * p0.y + plane[2] * p0.z)) / h;
  if (s < 0.0f || s > 1.0f) return false;
  *t = s;
  *out = add(p0, scale(d, s));
  return true;
}

// The edges are slopes at distance 1, later multiplied by depth. The angle applies to the shorter
// side: with s = 0.5, aspect 2 gives top 0.5 and right 1, while aspect 0.5 gives right 0.5 and top
// 1. A zero aspect falls back to a square instead of dividing by zero.
void CameraFrustumHull::init(float fovy, float aspect, float near_value, float far_value, const D3DMATRIX& camera,
                             const D3DMATRIX& camera_view) {
  const float s = std::tan(fovy / 2.0f);
  if (aspect > 1.0f) {
    top = s;
    right = aspect * s;
  } else {
    right = s;
    top = aspect != 0.0f ? s / aspect : s;
  }
  left = -right;
  bottom = -top;
  near_plane = near_value;
  far_plane = far_value;
  camera_matrix = camera;
  camera_view_matrix = camera_view;
  bounds = PointBounds{};
  build_corners();
}

// Near corners fill 0 to 3 and far corners 4 to 7 in the same order, so corner i - 4 is the near
// end of the edge to far corner i. render_shadow_map_of depends on this pairing.
void CameraFrustumHull::corners_in_camera_space(D3DVECTOR out[8]) const {
  const float n = near_plane, f = far_plane;
  out[0] = D3DVECTOR{n * left, n * top, n};
  out[1] = D3DVECTOR{n * left, n * bottom, n};
  out[2] = D3DVECTOR{n * right, n * top, n};
  out[3] = D3DVECTOR{n * right, n * bottom, n};
  out[4] = D3DVECTOR{f * left, f * top, f};
  out[5] = D3DVECTOR{f * left, f * bottom, f};
  out[6] = D3DVECTOR{f * right, f * top, f};
  out[7] = D3DVECTOR{f * right, f * bottom, f};
}

void CameraFrustumHull::build_corners() {
  corners_in_camera_space(corners);
  transform_points(camera_matrix, corners, corners + 8);
  point_bounds(&bounds, corners, corners + 8);
}

// Works in camera space: points and light direction go through the camera's view matrix, then
// through a look-along matrix from the camera's origin. The box of the results gives the
// projection's limits, its smallest z mapping to depth 0 and its largest to 1.
void fit_light_matrices(D3DMATRIX out[2], const D3DVECTOR& light_direction, const CameraFrustumHull* hull,
                        const D3DVECTOR* points, size_t count) {
  const D3DMATRIX& c = hull->camera_view_matrix;
  D3DVECTOR q[kShadowFitPoints];
  // q has room for kShadowFitPoints only, so extra points are dropped.
  count = std::min(count, kShadowFitPoints);
  std::copy(points, points + count, q);
  transform_points(c, q, q + count);
  const D3DXMATRIX cm(c);
  D3DXVECTOR3 d = x3(light_direction), dc;
  D3DXVec3TransformNormal(&dc, &d, &cm);
  D3DMATRIX l2;
  matrix_look_along(&l2, D3DVECTOR{0, 0, 0}, dv(dc), up_for(dv(dc)));
  transform_points(l2, q, q + count);
  PointBounds b{};
  point_bounds(&b, q, q + count);
  const D3DXMATRIX lm(l2);
  D3DXMATRIX view;
  // Row-vector order: world to camera first, then camera to light. Swapping the factors would
  // break the match with the bounds above.
  D3DXMatrixMultiply(&view, &cm, &lm);
  out[0] = view;
  D3DXMATRIX proj;
  D3DXMatrixOrthoOffCenterLH(&proj, b.min.x, b.max.x, b.min.y, b.max.y, b.min.z, b.max.z);
  out[1] = proj;
}

void View::render_shadow_map(Light* light) {
  const int stage = RenderDevice::pass_stage;
  RenderDevice::set_pass_stage(PASS_SHADOWS);
  render_shadow_map_of(light);
  RenderDevice::set_pass_stage(stage);
}

void View::render_shadow_map_of(Light* light) {
  light->shadow_pass = 1;
  CameraFrustumHull hull;
  const float aspect = height != 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
  hull.init(std::atan(camera.fov_tangent), aspect, near_plane, far_perspective, *get_mirrored_camera_matrix(),
            *get_device_view_matrix());
  // Positive pitch aims down: heading 0 with pitch 0 gives (1, 0, 0), and a pitch of 90 degrees
  // gives (0, 0, -1).
  D3DXVECTOR3 dir(std::cos(light->heading) * std::cos(light->pitch), std::sin(light->heading) * std::cos(light->pitch),
                  -std::sin(light->pitch));
  D3DXVec3Normalize(&dir, &dir);
  const D3DVECTOR d = dv(dir);

  D3DVECTOR points[kShadowFitPoints];
  std::copy(hull.corners, hull.corners + 8, points);
  // A far corner below the ground moves up its edge to z = 0, so the map spends no texels past it.
  // With near z = 20 and far z = -180 the hit is at t = 0.1. Edges that miss the ground keep their
  // far corner.
  static const float kGround[4] = {0.0f, 0.0f, 1.0f, 0.0f};
  for (int i = 4; i < 8; ++i) {
    float t;
    D3DVECTOR hit;
    if (segment_plane_crossing(hull.corners[i - 4], hull.corners[i], kGround, &t, &hit)) points[i] = hit;
  }
  PointBounds b{};
  point_bounds(&b, points, points + 8);
  D3DVECTOR c;
  b.get_center(&c);
  // The near corners spread 12.5 percent from the centre, and copies of them go a quarter of the
  // far distance against the light's direction (1000 units for a far plane of 4000). This
  // stretches the fitted depth range toward the light, taking in casters that stand between it and
  // the view.
  const float s = hull.far_plane * 0.25f;
  for (int j = 0; j < 4; ++j) {
    points[j] = add(c, scale(vector_sub(points[j], c), 1.125f));
    points[8 + j] = vector_sub(points[j], scale(d, s));
  }
  D3DVECTOR* const end = points + kShadowFitPoints;
  D3DMATRIX fitted[2];
  fit_light_matrices(fitted, d, &hull, points, kShadowFitPoints);

  // The light's shadow view is made once and kept: its frame and fog live as long as it does.
  if (!light->shadow_view) {
    light->shadow_view = new View();
    light->shadow_view->init();
  }
  View* sv = light->shadow_view;
  sv->shadow_depth_pass = 1;
  sv->shadow_owner = this;
  sv->shadow_lit_pass = 0;
  shadow_depth_pass = 1;
  shadow_lit_pass = 0;
  const int32_t n = std::max<int32_t>(ShadowMap::size, 1);
  sv->set_target(nullptr, nullptr, 0, 0, n - 1, n - 1);
  sv->clear_cull_planes();

  const D3DVECTOR up = up_for(d);
  point_bounds(&b, points, end);
  D3DVECTOR c2;
  b.get_center(&c2);
  // Doubling the points about their box centre gives the shadow view's camera spare room; the
  // matrices in fitted were computed before this and stay tight.
  for (D3DVECTOR& p : points) p = add(c2, scale(vector_sub(p, c2), 2.0f));
  point_bounds(&b, points, end);
  D3DVECTOR c3;
  b.get_center(&c3);
  D3DMATRIX lv;
  matrix_look_along(&lv, c3, d, up);
  transform_points(lv, points, end);
  point_bounds(&b, points, end);
  const float w = b.max.x - b.min.x, h = b.max.y - b.min.y;

  CameraParams cam;
  cam.init();
  cam.projection = 1;
  cam.target = c3;
  cam.heading = light->heading;
  cam.pitch = light->pitch;
  cam.roll = 0.0f;
  // World units per pixel. The larger extent is used so a square map covers both: 3072 units over
  // 1536 pixels gives 2.
  cam.ortho_scale = std::max(w, h) / static_cast<float>(std::max<int32_t>(sv->width, 1));
  // The eye sits at the box centre, so points can lie behind it and the near value can be
  // negative, which an orthographic view allows.
  sv->near_plane = b.min.z;
  sv->far_orthographic = b.max.z;
  sv->set_camera(&cam);
  sv->set_scene(scene);
  sv->invalidate();
  sv->update_matrices();
  light->shadow_view_matrix = fitted[0];
  light->shadow_projection_matrix = fitted[1];
  light->shadow_valid = 1;

  IDirect3DDevice9* dev = RenderDevice::device;
  IDirect3DSurface9* colour = ShadowMap::get_color_surface();
  IDirect3DSurface9* depth_surface = ShadowMap::get_depth_surface();
  if (dev && colour && depth_surface) {
    RenderTargetSwap swap(dev, colour, depth_surface);
    // Pushes steep surfaces deeper in the map so that they do not shadow themselves; set back to
    // zero after the pass.
    dev->SetRenderState(D3DRS_SLOPESCALEDEPTHBIAS, float_bits(2.0f));
    // The whole map: the projection covers all n texels, so the viewport does too.
    D3DVIEWPORT9 vp{0, 0, static_cast<DWORD>(n), static_cast<DWORD>(n), 0.0f, 1.0f};
    dev->SetViewport(&vp);
    dev->SetTransform(D3DTS_VIEW, &fitted[0]);
    dev->SetTransform(D3DTS_PROJECTION, &fitted[1]);
    VertexShaderSystem* vs = VertexShaderSystem::instance();
    PixelShaderTable* ps = PixelShaderTable::instance();
    // The device transforms were changed directly, so the shader system is told its copies are
    // stale, and told again once the view's own transforms are back.
    if (vs) vs->dirty |= 0x40 | 0x80;
    // A map of depth alone never writes or reads its colour target: only depth is cleared
    // (the colour of a 1536 x 1536 map is 9 MB a frame to a software renderer). The stencil
    // beside the depth is cleared with it: the map's pass starts from nothing, and a depth
    // clear that must keep the stencil bits is a slower one.
    D3DSURFACE_DESC depth_desc{};
    const bool stencil = SUCCEEDED(depth_surface->GetDesc(&depth_desc)) && d3d9_stencil_bits(depth_desc.Format) > 0;
    DWORD flags = D3DCLEAR_ZBUFFER | (stencil ? D3DCLEAR_STENCIL : 0);
    if (!ShadowMap::depth_only()) flags |= D3DCLEAR_TARGET;
    // Depth 1.0 is the farthest value, so a texel that nothing covers casts no shadow.
    dev->Clear(0, nullptr, flags, 0xFFFFFFFFu, 1.0f, 0);
    if (vs) vs->shadow_view = this;
    if (ps) ps->shadow_view = this;
    sv->locked = 1;
    if (SUCCEEDED(dev->BeginScene())) {
      if (ShadowMap::depth_only()) dev->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
      // A priority of 1 or less becomes 1 while the map is drawn and is put back after; a higher
      // one is left alone.
      const int32_t threshold = RenderDevice::get_stencil_priority();
      if (threshold <= 1) {
        RenderDevice::set_stencil_mode(0, 1);
        RenderDevice::set_stencil_priority(1);
      }
      if (sv->scene && sv->scene->supports_shadow_maps()) sv->scene->render(sv);
      // 15 turns all four colour channels back on (1 + 2 + 4 + 8).
      if (ShadowMap::depth_only()) dev->SetRenderState(D3DRS_COLORWRITEENABLE, 15);
      if (threshold <= 1) RenderDevice::set_stencil_priority(threshold);
      dev->EndScene();
    }
    sv->locked = 0;
    dev->SetRenderState(D3DRS_SLOPESCALEDEPTHBIAS, float_bits(0.0f));
    swap.restore();
    dev->SetTransform(D3DTS_VIEW, get_device_view_matrix());
    dev->SetTransform(D3DTS_PROJECTION, get_device_projection_matrix());
    if (vs) vs->dirty |= 0x40 | 0x80;
    if (vs) vs->shadow_view = nullptr;
    if (ps) ps->shadow_view = nullptr;
  }
  // Both getters hand out counted references. The releases stand outside the block because one
  // surface may exist without the other.
  if (colour) colour->Release();
  if (depth_surface) depth_surface->Release();
  light->shadow_pass = 0;
  shadow_depth_pass = 0;
  shadow_lit_pass = 0;
}
