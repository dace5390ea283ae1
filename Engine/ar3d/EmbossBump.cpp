// Emboss bump mapping for planes of layout 2: a surface basis per vertex from the base
// texture's coordinates, the second coordinate set shifted up to one texel toward the light,
// and the base texture's emboss texture (a two-channel difference texture named "-EB").
#include "Engine/ar3d/EmbossBump.h"

#include <cstring>
#include <string>

#include "Engine/ar3d/Light.h"
#include "Engine/ar3d/Math3D.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/RenderDevice.h"
#include "Engine/ar3d/Texture2DImage.h"
#include "Engine/ar3d/TextureBase.h"
#include "Engine/ar3d/TextureManager.h"
#include "Engine/ar3d/TextureRenderTarget.h"
#include "Engine/ar3d/TransformFrame.h"
#include "Engine/ar3d/VectorLib.h"
#include "Engine/ilib/Mem.h"
#include "Platform/d3dx/D3DX9Tex.h"

namespace {

// The light is only pointed to, not owned, so it must stay alive while it is set here. Null means
// no relief.
Light* g_emboss_light = nullptr;

// Layout 2: position, normal, diffuse, specular, then four coordinate pairs.
constexpr int32_t LAYOUT2_STRIDE = 64;
// Byte offsets: position and normal take 12 bytes each, the two colours 4 each, so the coordinates
// start at 32, and four pairs of 8 bytes fill the stride of 64.
constexpr size_t POS = 0, NORMAL = 12, UV0 = 32, UV1 = 40;

D3DVECTOR vec_at(const uint8_t* v, size_t offset) {
  D3DVECTOR r;
  std::memcpy(&r, v + offset, sizeof r);
  return r;
}

void uv_at(const uint8_t* v, size_t offset, float* u, float* w) {
  std::memcpy(u, v + offset, 4);
  std::memcpy(w, v + offset + 4, 4);
}

D3DVECTOR scaled(const D3DVECTOR& a, float s) { return D3DVECTOR{a.x * s, a.y * s, a.z * s}; }

// The kind field decides which cast is valid; other kinds have no texture to give and yield null.
IDirect3DTexture9* d3d_texture_of(TextureBase* t) {
  if (!t) return nullptr;
  if (t->kind == TEXTURE_KIND_2D) return static_cast<Texture2DImage*>(t)->texture;
  if (t->kind == TEXTURE_KIND_RENDER_TARGET) return static_cast<TextureRenderTarget*>(t)->texture;
  return nullptr;
}

// A texture bound while the manager's stamp is old, so that the binding does not count as a
// use in this frame.
void bind_slot0(Plane* p, TextureBase* t) {
  const int32_t stamp = TextureManager::frame_stamp;
  TextureManager::frame_stamp = -5000;
  p->materials[0].set_texture(0, t);
  TextureManager::frame_stamp = stamp;
}

}  // namespace

void set_emboss_light(Light* light) { g_emboss_light = light; }
Light* get_emboss_light() { return g_emboss_light; }

// Expects 4 bytes per texel and compares only the first byte of each. Neighbours wrap round at the
// edges, so the result tiles like its base. Each output byte is a signed difference: left 40 and
// right 100 give -60, stored as 196.
void emboss_fill(const uint8_t* base, int32_t base_pitch, uint8_t* out, int32_t out_pitch, int32_t w, int32_t h) {
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* row = base + static_cast<size_t>(y) * base_pitch;
    const uint8_t* up = base + static_cast<size_t>(y == 0 ? h - 1 : y - 1) * base_pitch;
    const uint8_t* down = base + static_cast<size_t>(y == h - 1 ? 0 : y + 1) * base_pitch;
    uint8_t* o = out + static_cast<size_t>(y) * out_pitch;
    for (int32_t x = 0; x < w; ++x) {
      const int32_t left = x == 0 ? w - 1 : x - 1, right = x == w - 1 ? 0 : x + 1;
      o[x * 2] = static_cast<uint8_t>(row[left * 4] - row[right * 4]);
      o[x * 2 + 1] = static_cast<uint8_t>(up[x * 4] - down[x * 4]);
    }
  }
}

void Plane::set_bump_mode(int32_t mode) {
  bump_mode = mode;
  if (mode != 1) return;
  // The basis comes first, because update_emboss_offsets returns early while its arrays are
  // missing.
  build_bump_basis();
  update_emboss_offsets();
}

// Finds the direction in the surface at corner a along which u stays constant and v falls.
// Weighting the edges with du2 and -du1 cancels the change in u. With coordinates a (0, 0), b (1,
// 0), c (0, 1) the result is -e2, from c towards a.
D3DVECTOR Plane::corner_bump_direction(const uint8_t* a, const uint8_t* b, const uint8_t* c) {
  make_unique();
  const D3DVECTOR pa = vec_at(a, POS), n = vec_at(a, NORMAL);
  D3DVECTOR e1 = vector_sub(vec_at(b, POS), pa), e2 = vector_sub(vec_at(c, POS), pa);
  // Removes the part of each edge along the normal, so the result is perpendicular to this
  // corner's normal.
  e1 = vector_sub(e1, scaled(n, dot_product(n, e1)));
  e2 = vector_sub(e2, scaled(n, dot_product(n, e2)));
  float ua, va, ub, vb, uc, vc;
  uv_at(a, UV0, &ua, &va);
  uv_at(b, UV0, &ub, &vb);
  uv_at(c, UV0, &uc, &vc);
  float du1 = ub - ua, du2 = uc - ua;
  const float dv1 = vb - va, dv2 = vc - va;
  // Flipping both signs for mirrored coordinates keeps the result pointing towards falling v,
  // whichever order b and c come in.
  if (du1 * dv2 < du2 * dv1) {
    du1 = -du1;
    du2 = -du2;
  }
  D3DVECTOR r = vector_sub(scaled(e1, du2), scaled(e2, du1));
  vector_normalize(r);
  return r;
}

void Plane::build_bump_basis() {
  make_unique();
  if (vertex_type != 2 || !vertices || vertex_count <= 0) return;
  const size_t bytes = static_cast<size_t>(vertex_count) * sizeof(D3DVECTOR);
  // Replaced whole: a plane that has grown since the last build gets arrays of its new size.
  if (bump_basis_u) Mem::del(bump_basis_u, __FILE__, __LINE__);
  if (bump_basis_v) Mem::del(bump_basis_v, __FILE__, __LINE__);
  // The arrays must start at zero, since the triangle loop adds into them.
  bump_basis_u = static_cast<D3DVECTOR*>(Mem::alloc_zeroed(bytes, __FILE__, __LINE__));
  bump_basis_v = static_cast<D3DVECTOR*>(Mem::alloc_zeroed(bytes, __FILE__, __LINE__));
  for (int32_t t = 0; t < triangle_count; ++t) {
    const uint16_t* tri = triangles + static_cast<size_t>(t) * 3;
    // A triangle with an index past the vertices is skipped, as it would read and write outside
    // the arrays.
    if (tri[0] >= vertex_count || tri[1] >= vertex_count || tri[2] >= vertex_count) continue;
    const uint8_t* v[3];
    for (int k = 0; k < 3; ++k) v[k] = vertices + static_cast<size_t>(tri[k]) * LAYOUT2_STRIDE;
    // Each corner is worked out with its own normal. The second call reverses the winding, which
    // the sign flip in corner_bump_direction makes up for.
    const D3DVECTOR d0 = corner_bump_direction(v[0], v[1], v[2]);
    const D3DVECTOR d1 = corner_bump_direction(v[1], v[0], v[2]);
    const D3DVECTOR d2 = corner_bump_direction(v[2], v[0], v[1]);
    const D3DVECTOR d[3] = {d0, d1, d2};
    for (int k = 0; k < 3; ++k) {
      // Vertices shared by several triangles collect a sum, which the loop below turns into an
      // average direction of length 1.
      D3DVECTOR& u = bump_basis_u[tri[k]];
      u.x += d[k].x;
      u.y += d[k].y;
      u.z += d[k].z;
    }
  }
  for (int32_t i = 0; i < vertex_count; ++i) {
    vector_normalize(bump_basis_u[i]);
    const D3DVECTOR n = vec_at(vertices + static_cast<size_t>(i) * LAYOUT2_STRIDE, NORMAL);
    cross_product(bump_basis_v[i], n, bump_basis_u[i]);
  }
}

// Needs the arrays from build_bump_basis, which are indexed by vertex, so they have to be rebuilt
// before this runs on a plane that has grown. Run it again when the light or the plane moves,
// since the offsets are stored in the vertices.
void Plane::update_emboss_offsets() {
  make_unique();
  if (vertex_type != 2 || !vertices || !bump_basis_u || !bump_basis_v || material_count <= 0) return;
  TextureBase* base = materials[0].textures[0];
  const Light* light = g_emboss_light;
  const bool usable = base && base->width > 0 && base->height > 0 && light &&
                      (light->type == LIGHT_POINT || light->type == LIGHT_DIRECTIONAL);
  D3DMATRIX world, inverse;
  std::memset(&world, 0, sizeof world);
  world._11 = world._22 = world._33 = world._44 = 1.0f;
  inverse = world;
  TransformFrame* f0 = frame_count > 0 ? get_frame(0) : nullptr;
  // For a plane in world space, or one without a frame, both matrices stay the identity and the
  // light position is used as it is.
  if (!world_space && f0) {
    world = *f0->get_world_matrix();
    // Bringing the light into the plane's own space once saves transforming each vertex to world
    // space.
    matrix_inverse(inverse, world);
  }
  D3DVECTOR point{0, 0, 0};
  if (usable) {
    if (light->type == LIGHT_POINT) {
      point = light->position;
    } else {
      D3DMATRIX m;
      matrix_from_camera_angles(m, light->heading, light->pitch, 0.0f, 0.0f);
      const D3DMATRIX local = f0 ? f0->local : world;
      // A directional light is replaced by a point 500 units from the frame's position, against
      // the third row of the light's rotation.
      point = D3DVECTOR{local._41 - 500.0f * m._31, local._42 - 500.0f * m._32, local._43 - 500.0f * m._33};
    }
    point_transform(point, inverse);
  }
  for (int32_t i = 0; i < vertex_count; ++i) {
    uint8_t* v = vertices + static_cast<size_t>(i) * LAYOUT2_STRIDE;
    float u0, v0;
    uv_at(v, UV0, &u0, &v0);
    float u1 = u0, v1 = v0;
    // Without a point or directional emboss light the second set is the first: no relief.
    if (usable) {
      D3DVECTOR l = vector_sub(point, vec_at(v, POS));
      vector_normalize(l);
      // Normalizing with z at 0 keeps only the direction within the surface, so the shift is one
      // texel long in all. For ab = (0.6, 0.8) and a 256 by 128 base, u grows by 0.6 / 256 =
      // 0.00234 and v falls by 0.8 / 128 = 0.00625.
      D3DVECTOR ab{dot_product(l, bump_basis_u[i]), dot_product(l, bump_basis_v[i]), 0.0f};
      vector_normalize(ab);
      u1 = u0 + ab.x / static_cast<float>(base->width);
      v1 = v0 - ab.y / static_cast<float>(base->height);
    }
    std::memcpy(v + UV1, &u1, 4);
    std::memcpy(v + UV1 + 4, &v1, 4);
  }
  // The coordinates were changed in place, so the plane has to be told that its vertices differ.
  mark_dirty(PLANE_CHANGED_VERTICES);
}

bool Plane::make_emboss_texture() {
  if (material_count <= 0 || !materials[0].textures[0]) return false;
  TextureBase* base = materials[0].textures[0];
  const std::string name = std::string(base->name) + "-EB";
  // The name is derived from the base texture's, so planes that share a base also share one emboss
  // texture, built on first use.
  if (TextureBase* found = TextureManager::find(name.c_str())) {
    bind_slot0(this, found);
    return true;
  }
  IDirect3DTexture9* source = d3d_texture_of(base);
  D3DSURFACE_DESC desc{};
  if (!source || FAILED(source->GetLevelDesc(0, &desc))) return false;
  // emboss_fill steps 4 bytes per texel and would misread other formats.
  if (desc.Format != D3DFMT_A8R8G8B8 && desc.Format != D3DFMT_X8R8G8B8) return false;  // 4 bytes per texel only
  IDirect3DTexture9* made = nullptr;
  // D3DFMT_V8U8 holds two signed bytes per texel, which is what emboss_fill writes. The managed
  // pool allows the lock below.
  const HRESULT hr = RenderDevice::device ? D3DXCreateTexture(RenderDevice::device, desc.Width, desc.Height, 1, 0,
                                                              D3DFMT_V8U8, D3DPOOL_MANAGED, &made)
                                          : D3DERR_INVALIDCALL;
  if (FAILED(hr) || !made) {
    texture_log("Cannot create emboss texture %s: drawn without emboss", name.c_str());
    return false;
  }
  D3DLOCKED_RECT from{}, to{};
  // Each unlock sits inside the success branch of its own lock, so a failed lock is never
  // unlocked.
  if (SUCCEEDED(source->LockRect(0, &from, nullptr, D3DLOCK_READONLY))) {
    if (SUCCEEDED(made->LockRect(0, &to, nullptr, 0))) {
      emboss_fill(static_cast<const uint8_t*>(from.pBits), from.Pitch, static_cast<uint8_t*>(to.pBits), to.Pitch,
                  static_cast<int32_t>(desc.Width), static_cast<int32_t>(desc.Height));
      made->UnlockRect(0);
    }
    source->UnlockRect(0);
  }
  Texture2DImage* emboss = TextureManager::create_2d();
  emboss->adopt(made, TEXTURE_KIND_2D);
  // The creation reference may go only after adopt has taken the texture over.
  made->Release();
  emboss->set_name(name.c_str());
  bind_slot0(this, emboss);
  // The local hold is given up last, once the texture is bound to the plane's material.
  TextureManager::release(emboss);
  return true;
}
