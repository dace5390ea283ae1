// Planar mirrors and reflection textures: the scene drawn reflected about a flat part of a
// plane, either through the stencil buffer where the plane shows or into a render-target
// texture that the material then projects onto the plane.
#include "Engine/ar3d/Mirror.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Engine/ar3d/Math3D.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/PlaneMath.h"
#include "Engine/ar3d/RenderDevice.h"
#include "Engine/ar3d/RenderTargetSwap.h"
#include "Engine/ar3d/Scene.h"
#include "Engine/ar3d/TextureBase.h"
#include "Engine/ar3d/TextureRenderTarget.h"
#include "Engine/ar3d/VectorLib.h"
#include "Engine/ar3d/VertexShaderSystem.h"
#include "Engine/ar3d/View.h"
#include "Platform/d3dx/D3DX9Math.h"

namespace {

constexpr int32_t MIRROR_RENDER_MODE = 21;

// Layouts whose position is read from the first twelve bytes of the vertex. A type may join this
// list only if its position comes first, because mirror_plane_of_triangle copies a corner straight
// from the vertex start.
bool positional_layout(int type) { return type == 1 || type == 2 || type == 4 || type == 5 || type == 8 || type == 9; }

// The transforms go to the device directly, so the shader system is told through its dirty bits:
// 0x40 goes with the view, 0x80 with the projection. Code below that changes the view alone sets
// just 0x40.
void set_view_and_projection(const D3DMATRIX& v, const D3DMATRIX& p) {
  RenderDevice::device->SetTransform(D3DTS_VIEW, &v);
  RenderDevice::device->SetTransform(D3DTS_PROJECTION, &p);
  if (VertexShaderSystem* vs = VertexShaderSystem::instance()) vs->dirty |= 0x40 | 0x80;
}

// The temporary view of both operations, given the main view's settings and the mirrored
// camera.
void prepare_view(View* tmp, View* view, const CameraParams& cam) {
  tmp->init();
  tmp->take_setup_of(*view);
  tmp->set_clear(0, 1, view->clear_colour);
  tmp->set_camera(&cam);
  // Comes last because the matrices have to follow from both the copied setup and the mirrored
  // camera.
  tmp->update_matrices();
}

}  // namespace

// Hands back the corners as well as the plane, because render_reflection_texture rebuilds the
// normal from them. Their order decides which way the normal points, and so which side is the
// front. On false, plane and corners may be partly written.
bool mirror_plane_of_triangle(const Plane* p, int32_t triangle, D3DXPLANE* plane, D3DVECTOR corners[3]) {
  if (!positional_layout(p->vertex_type) || !p->vertices || !p->triangles) return false;
  if (triangle < 0 || triangle >= p->triangle_count) return false;
  const int32_t stride = p->get_stride();
  for (int k = 0; k < 3; ++k) {
    const uint16_t i = p->triangles[static_cast<size_t>(triangle) * 3 + k];
    if (i >= p->vertex_count) return false;
    std::memcpy(&corners[k], p->vertices + static_cast<size_t>(i) * stride, sizeof(D3DVECTOR));
  }
  const D3DXVECTOR3 a(corners[0].x, corners[0].y, corners[0].z), b(corners[1].x, corners[1].y, corners[1].z),
      c(corners[2].x, corners[2].y, corners[2].z);
  D3DXPlaneFromPoints(plane, &a, &b, &c);
  D3DXPlaneNormalize(plane, plane);
  // A NaN or infinite coefficient would spread through the reflection matrix into the camera and
  // the view, so such a plane is refused.
  return std::isfinite(plane->a) && std::isfinite(plane->b) && std::isfinite(plane->c) && std::isfinite(plane->d);
}

// Scans from the end, so among several mirror materials the last one decides the plane.
int32_t mirror_last_material(const Plane* p) {
  for (int32_t i = p->material_count - 1; i >= 0; --i)
    if (p->materials[i].render_mode == MIRROR_RENDER_MODE) return i;
  return -1;
}

// With triangle materials 0, 1, 1, 0 and m = 1, the first match is triangle 1 and the last is
// triangle 2. The single-material shortcut returns 0 without looking at the indices;
// mirror_plane_of_triangle still checks them against the vertex count.
int32_t mirror_triangle(const Plane* p, int32_t m, bool last) {
  if (m < 0 || m >= p->material_count || !p->triangles || p->triangle_count <= 0) return -1;
  if (p->material_count == 1 && !last) return 0;
  // The material's run is found by scanning: the plane need not be grouped by material, and a
  // material without triangles has no run.
  auto usable = [p, m](int32_t t) {
    const uint16_t* tri = p->triangles + static_cast<size_t>(t) * 3;
    // A plane with one material needs no triangle_materials table. With several materials and no
    // table, no triangle is usable and the result is -1.
    const bool ours = p->material_count == 1 || (p->triangle_materials && p->triangle_materials[t] == m);
    return ours && tri[0] != PLANE_NO_INDEX && tri[1] != PLANE_NO_INDEX && tri[2] != PLANE_NO_INDEX;
  };
  if (last) {
    for (int32_t t = p->triangle_count - 1; t >= 0; --t)
      if (usable(t)) return t;
  } else {
    for (int32_t t = 0; t < p->triangle_count; ++t)
      if (usable(t)) return t;
  }
  return -1;
}

// Reflects the view axis as a direction and the target as a point, then reads heading and pitch
// back from the axis. In a mirror at z = 0, the axis (0.707, 0, -0.707) becomes (0.707, 0, 0.707),
// so pitch goes from 0.785 to -0.785 and heading stays 0. Other camera settings are kept as they
// were.
void mirror_camera(View* view, const D3DXMATRIX& r, float roll, CameraParams* out) {
  CameraParams cam;
  view->get_camera(&cam);
  D3DVECTOR z;
  matrix_get_axis_z(z, *view->get_camera_matrix());
  vector_transform(z, r);
  vector_normalize(z);
  D3DVECTOR t = cam.target;
  point_transform(t, r);
  const float s = -z.z;
  cam.heading = std::atan2(z.y, z.x);
  // Rounding can push s slightly past 1 in size, where asin gives NaN, so the ends are fixed at a
  // quarter turn.
  cam.pitch = s <= -1.0f ? -1.5707963f : s >= 1.0f ? 1.5707963f : std::asin(s);
  cam.roll = roll;
  cam.target = t;
  *out = cam;
}

// Marks the visible part of the mirror in the stencil buffer, then draws the reflected scene only
// where the mark is. The temporary view carries the mirrored camera for the scene's use, while the
// device gets the main view with the reflection put in front of it.
void Plane::render_mirror(View* view) {
  const int32_t m = mirror_last_material(this);
  if (m < 0 || !positional_layout(vertex_type) || !RenderDevice::device || !view->scene) return;
  // A single material mirrors through triangle 0.
  const int32_t t = material_count == 1 ? (triangle_count > 0 ? 0 : -1) : mirror_triangle(this, m, true);
  D3DXPLANE plane;
  D3DVECTOR corners[3];
  if (t < 0 || !mirror_plane_of_triangle(this, t, &plane, corners)) return;
  D3DXMATRIX r;
  D3DXMatrixReflect(&r, &plane);
  CameraParams cam;
  view->get_camera(&cam);
  view->set_camera(&cam);

  D3DMATRIX orient;
  // Distance 0 leaves out the step back from the target, so the matrix holds orientation alone.
  matrix_from_camera_angles(orient, cam.heading, cam.pitch, cam.roll, 0.0f);
  const D3DXMATRIX turned = D3DXMATRIX(orient) * r;
  CameraParams mirrored;
  mirror_camera(view, r, 0.0f, &mirrored);
  D3DMATRIX plain;
  matrix_from_camera_angles(plain, mirrored.heading, mirrored.pitch, 0.0f, 0.0f);
  D3DXMATRIX inverse;
  D3DXMatrixInverse(&inverse, nullptr, &turned);
  // With row vectors this undoes the reflected orientation first and then applies the mirrored
  // camera without roll. Only the angle of the result is used; the axis is dropped.
  const D3DXMATRIX between = inverse * D3DXMATRIX(plain);
  D3DVECTOR axis;
  float angle = 0.0f;
  matrix_to_axis_angle(between, axis, &angle);
  mirrored.roll = angle;

  View tmp;
  prepare_view(&tmp, view, mirrored);
  IDirect3DDevice9* dev = RenderDevice::device;
  // Stencil starts at 0 and becomes 1 only where the mirror passes the depth test. Where nearer
  // geometry hides it, ZFAIL keeps the 0 and no reflection will appear.
  dev->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0);
  dev->SetRenderState(D3DRS_STENCILENABLE, TRUE);
  dev->SetRenderState(D3DRS_STENCILREF, 1);
  dev->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
  dev->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE);
  dev->SetRenderState(D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP);
  dev->SetRenderState(D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP);
  dev->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
  // Colour writes are already off here, so this exit has to turn them on again or later drawing
  // would leave no colour.
  if (FAILED(dev->BeginScene())) {
    dev->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
    dev->SetRenderState(D3DRS_STENCILENABLE, FALSE);
    return;
  }
  draw(view, 1);
  draw(view, 2);
  dev->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
  // From here the stencil is only read: pixels marked 1 accept the reflection, and KEEP leaves the
  // marks unchanged while it is drawn.
  dev->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
  dev->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
  const D3DXMATRIX main_view_matrix(*view->get_device_view_matrix());
  // World points are reflected first and then seen by the main camera, which puts the image
  // exactly where the mirror shows it on screen.
  const D3DXMATRIX reflected = r * main_view_matrix;
  dev->SetTransform(D3DTS_VIEW, &reflected);
  if (VertexShaderSystem* vs = VertexShaderSystem::instance()) vs->dirty |= 0x40;
  // Reflected geometry lies behind the mirror's surface as the main camera sees it, so the depth
  // just written by the mirror would reject it.
  dev->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
  tmp.add_cull_plane(&plane);
  // A reflection reverses triangle winding, so the cull mode is the opposite of the CW set again
  // afterwards. The cache entry is written by hand because the device call goes past it.
  dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  RenderDevice::state_value_cache[0] = D3DCULL_CCW;
  if (tmp.scene) {
    tmp.set_extra_flag(1);
    tmp.scene->render(&tmp);
    tmp.set_extra_flag(0);
  }
  dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
  RenderDevice::state_value_cache[0] = D3DCULL_CW;
  dev->SetTransform(D3DTS_VIEW, &main_view_matrix);
  if (VertexShaderSystem* vs = VertexShaderSystem::instance()) vs->dirty |= 0x40;
  dev->SetRenderState(D3DRS_STENCILENABLE, FALSE);
  dev->EndScene();
}

// Returns 1 and fills out only when the texture was drawn; on 0, out is untouched. Everything that
// can be refused cheaply is checked before the render target is swapped.
int Plane::render_reflection_texture(int32_t m, View* view, TextureBase* target, D3DMATRIX* out) {
  if (!target || target->kind != TEXTURE_KIND_RENDER_TARGET || !target->base_texture || !RenderDevice::device ||
      !view->scene)
    return 0;
  // A render target's base texture is a 2D texture.
  auto* rt_texture = static_cast<IDirect3DTexture9*>(target->base_texture);
  const int32_t t = mirror_triangle(this, m, false);
  D3DXPLANE plane;
  D3DVECTOR corners[3];
  if (t < 0 || !mirror_plane_of_triangle(this, t, &plane, corners)) return 0;
  const D3DMATRIX* cm = view->get_camera_matrix();
  // The camera is behind the mirror's front side, so there is nothing to reflect. A camera exactly
  // on the plane still goes on.
  if (plane_distance(plane, D3DVECTOR{cm->_41, cm->_42, cm->_43}) < 0.0f) return 0;
  D3DXMATRIX r;
  D3DXMatrixReflect(&r, &plane);
  CameraParams mirrored;
  mirror_camera(view, r, 0.0f, &mirrored);

  // Has to run before the swap is built, because growing the surface releases the old
  // extra_depth_buffer and creates another.
  if (!reflection_depth_surface_fits(target->width, target->height)) return 0;
  IDirect3DDevice9* dev = RenderDevice::device;
  IDirect3DSurface9* surface = nullptr;
  if (FAILED(rt_texture->GetSurfaceLevel(0, &surface)) || !surface) return 0;
  RenderTargetSwap swap(dev, surface, RenderDevice::extra_depth_buffer);

  View tmp;
  prepare_view(&tmp, view, mirrored);
  Scene* scene = view->scene;
  const int shadow_volumes = static_cast<int>(scene->shadow_volumes_on());
  scene->set_shadow_volumes(0);
  // Both exits after the swap go through here. GetSurfaceLevel added a reference to the surface,
  // and it is released only after the swap has let go of the target.
  auto restore = [&] {
    swap.restore();
    set_view_and_projection(*view->get_device_view_matrix(), *view->get_device_projection_matrix());
    scene->set_shadow_volumes(shadow_volumes);
    surface->Release();
  };
  if (FAILED(dev->BeginScene())) {
    restore();
    return 0;
  }
  D3DXMATRIX pr(*tmp.get_device_projection_matrix());
  const D3DXMATRIX main_view_matrix(*view->get_device_view_matrix());
  D3DXMATRIX v = r * main_view_matrix;
  D3DVECTOR z;
  matrix_get_axis_z(z, *tmp.get_camera_matrix());
  const D3DVECTOR normal{plane.a, plane.b, plane.c};
  // Geometry between the mirrored camera and the plane must not show. Without user clip planes the
  // projection's near plane does the cutting; otherwise a device clip plane does.
  if (RenderDevice::clip_plane_count < 1) {
    if (dot_product(normal, z) > 0.0f) {
      // The near plane is pushed onto the reflecting plane: an oblique projection.
      D3DVECTOR p0 = corners[0];
      point_transform(p0, main_view_matrix);
      D3DVECTOR e1{corners[1].x - corners[0].x, corners[1].y - corners[0].y, corners[1].z - corners[0].z};
      D3DVECTOR e2{corners[2].x - corners[0].x, corners[2].y - corners[0].y, corners[2].z - corners[0].z};
      D3DVECTOR n;
      cross_product(n, e1, e2);
      vector_normalize(n);
      vector_transform(n, main_view_matrix);
      D3DXPLANE c;
      plane_from_point_normal(&c, p0, n);
      D3DXMATRIX rv;
      D3DXMatrixReflect(&rv, &c);
      // Viewing first and then reflecting about the plane in view space gives the same transform
      // as reflecting in world space first.
      v = main_view_matrix * rv;
      if (c.c != 0.0f && pr._11 != 0.0f && pr._22 != 0.0f) {
        const float f = view->far_plane;
        // Depth becomes 0 on the plane, and k scales it so that the far corner with the largest
        // value reaches 1. For a facing plane at z = 2 with far 100, c is (0, 0, 1, -2) and k =
        // 100 / 98: z = 2 gives 0, and z = 100 gives 100, which divided by w = 100 is 1.
        const float k = f / (f + f * std::fabs(c.a / c.c) / pr._11 + f * std::fabs(c.b / c.c) / pr._22 + c.d / c.c);
        pr._13 = k * c.a / c.c;
        pr._23 = k * c.b / c.c;
        pr._33 = k;
        pr._43 = k * c.d / c.c;
        pr._14 = 0.0f;
        pr._24 = 0.0f;
        pr._34 = 1.0f;
        pr._44 = 0.0f;
      }
      dev->SetTransform(D3DTS_PROJECTION, &pr);
    }
  } else {
    // The plane is normalised, so adding 2 moves the cut two units behind the mirror. For a mirror
    // at z = 0 facing up, geometry down to z = -2 survives.
    const D3DXPLANE world_plane(plane.a, plane.b, plane.c, plane.d + 2.0f);
    D3DXMATRIX vp = v * pr, inverse;
    D3DXMatrixInverse(&inverse, nullptr, &vp);
    const float w[4] = {world_plane.a, world_plane.b, world_plane.c, world_plane.d};
    float cp[4];
    // A plane goes to clip space through the inverse matrix, each row dotted with the plane.
    // Direct3D 9 wants clip-space planes with vertex shaders and world-space planes with the fixed
    // pipeline, so both forms are passed.
    for (int j = 0; j < 4; ++j)
      cp[j] = w[0] * inverse.m[j][0] + w[1] * inverse.m[j][1] + w[2] * inverse.m[j][2] + w[3] * inverse.m[j][3];
    const D3DXPLANE clip(cp[0], cp[1], cp[2], cp[3]);
    tmp.set_user_clip_plane(0, true, &world_plane, &clip);
  }
  D3DXMATRIX s;
  D3DXMatrixIdentity(&s);
  // Shrinks the image so that a point on the screen edge lands at 0.95, leaving a margin of extra
  // scene around it. The matrix in out includes the same scale, so the lookup agrees with the
  // drawing.
  s._11 = 0.95f;
  s._22 = 0.95f;
  const D3DXMATRIX w = pr * s;
  set_view_and_projection(v, w);
  dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, view->fog_colour & 0x00FFFFFFu, 1.0f, 0);
  tmp.add_cull_plane(&plane);
  RenderDevice::set_mirror(1);
  tmp.set_extra_flag(1);
  tmp.locked = 1;
  scene->render(&tmp);
  tmp.locked = 0;
  tmp.set_extra_flag(0);
  RenderDevice::set_mirror(0);
  dev->EndScene();
  restore();

  D3DXMATRIX tex;
  D3DXMatrixIdentity(&tex);
  tex._11 = 0.5f;
  // Clip-space y points up while texture v points down, hence the negative scale.
  tex._22 = -0.5f;
  tex._31 = 0.5f;
  tex._32 = 0.5f;
  *out = w * tex;
  return 1;
}

bool reflection_depth_surface_fits(int32_t width, int32_t height) {
  if (RenderDevice::extra_depth_width < width || RenderDevice::extra_depth_height < height) {
    // Takes the larger of old and new in each direction, so the surface never shrinks: 512 x 256
    // asked for 256 x 512 becomes 512 x 512.
    const int w = std::max(RenderDevice::extra_depth_width, width);
    const int h = std::max(RenderDevice::extra_depth_height, height);
    RenderDevice::release_extra_depth_buffer();
    init_extra_depth_buffer(w, h);
  }
  return RenderDevice::extra_depth_buffer != nullptr;
}

// Does nothing when m is out of range or the plane lacks either table. Matrix and slot are set
// together.
void Plane::set_reflection(int32_t m, const D3DMATRIX& matrix, int32_t slot) {
  if (m < 0 || m >= material_count || !texture_matrices || !texture_stages) return;
  texture_matrices[m] = matrix;
  texture_stages[m] = slot;
}
