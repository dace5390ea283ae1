/*
 * Queues textured rectangles as pre-transformed triangles and draws them through the Direct3D 9
 * fixed-function pipeline. Begin opens a batch and, depending on its flags, saves the device state
 * and sets its own; Draw only computes vertices on the CPU and queues them. Flush sorts the queue,
 * joins neighbouring quads with the same texture into one draw call and empties the queue; End
 * flushes, then puts back saved state. Draw, Flush and End fail outside a Begin/End pair, and
 * Begin fails inside one. The state tables drive setting, saving and restoring alike, so a state
 * added to a table is covered by all three.
 */
#include "Platform/d3dx/D3DX9Sprite.h"

#include "Platform/d3dx/D3DXObject.h"

#include <algorithm>
#include <new>
#include <vector>

namespace {

// The member order must match kSpriteFvf: position with rhw, diffuse colour, one set of texture
// coordinates. Flush hands these structs to the device as raw memory, with their size as the
// stride.
struct SpriteVertex {
  float x, y, z, rhw;
  D3DCOLOR color;
  float u, v;
};
const DWORD kSpriteFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

struct Quad {
  IDirect3DTexture9* texture;  // one reference while queued
  SpriteVertex v[6];           // two triangles
  float depth;
  size_t order;
};

struct RenderValue {
  D3DRENDERSTATETYPE state;
  DWORD value;
};
struct StageValue {
  DWORD stage;
  D3DTEXTURESTAGESTATETYPE state;
  DWORD value;
};
struct SamplerValue {
  D3DSAMPLERSTATETYPE state;
  DWORD value;
};

// Alpha blending and testing start disabled here, and set_state enables them for
// D3DXSPRITE_ALPHABLEND. With GREATER and a reference of 0, the alpha test then drops fully
// transparent pixels.
const RenderValue kRenderStates[] = {
    {D3DRS_ALPHABLENDENABLE, FALSE},
    {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
    {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
    {D3DRS_BLENDOP, D3DBLENDOP_ADD},
    {D3DRS_ALPHATESTENABLE, FALSE},
    {D3DRS_ALPHAFUNC, D3DCMP_GREATER},
    {D3DRS_ALPHAREF, 0},
    {D3DRS_SEPARATEALPHABLENDENABLE, FALSE},
    {D3DRS_CULLMODE, D3DCULL_NONE},
    {D3DRS_FILLMODE, D3DFILL_SOLID},
    {D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
    {D3DRS_ZENABLE, D3DZB_FALSE},
    {D3DRS_ZWRITEENABLE, FALSE},
    {D3DRS_STENCILENABLE, FALSE},
    {D3DRS_LIGHTING, FALSE},
    {D3DRS_FOGENABLE, FALSE},
    {D3DRS_SPECULARENABLE, FALSE},
    {D3DRS_CLIPPING, TRUE},
    {D3DRS_CLIPPLANEENABLE, 0},
    {D3DRS_VERTEXBLEND, D3DVBF_DISABLE},
    {D3DRS_SCISSORTESTENABLE, FALSE},
    {D3DRS_COLORWRITEENABLE, 0xF},
};
const StageValue kStageStates[] = {
    {0, D3DTSS_COLOROP, D3DTOP_MODULATE}, {0, D3DTSS_COLORARG1, D3DTA_TEXTURE},
    {0, D3DTSS_COLORARG2, D3DTA_DIFFUSE}, {0, D3DTSS_ALPHAOP, D3DTOP_MODULATE},
    {0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE}, {0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE},
    {0, D3DTSS_TEXCOORDINDEX, 0},         {0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE},
    {1, D3DTSS_COLOROP, D3DTOP_DISABLE},  {1, D3DTSS_ALPHAOP, D3DTOP_DISABLE},
};
const SamplerValue kSamplerStates[] = {
    {D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP}, {D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP}, {D3DSAMP_MAGFILTER, D3DTEXF_LINEAR},
    {D3DSAMP_MINFILTER, D3DTEXF_LINEAR},   {D3DSAMP_MIPFILTER, D3DTEXF_LINEAR},
};
// These counts size the save arrays, whose entry i holds the device's value for entry i of the
// matching table.
const size_t kRenderCount = sizeof(kRenderStates) / sizeof(kRenderStates[0]);
const size_t kStageCount = sizeof(kStageStates) / sizeof(kStageStates[0]);
const size_t kSamplerCount = sizeof(kSamplerStates) / sizeof(kSamplerStates[0]);

class Sprite : public d3dx::DeviceChild<ID3DXSprite> {
public:
  explicit Sprite(IDirect3DDevice9* device) : DeviceChild(device) { D3DXMatrixIdentity(&transform_); }

  HRESULT GetTransform(D3DXMATRIX* transform) override {
    if (!transform) return D3DERR_INVALIDCALL;
    *transform = transform_;
    return D3D_OK;
  }
  // The matrix is applied while Draw runs, so a change affects later Draw calls and leaves queued
  // quads as they are.
  HRESULT SetTransform(const D3DXMATRIX* transform) override {
    if (!transform) return D3DERR_INVALIDCALL;
    transform_ = *transform;
    return D3D_OK;
  }

  // Object-space and billboard modes are refused because the vertices are already in screen space.
  // On refusal nothing changes, so an open batch carries on.
  HRESULT Begin(DWORD flags) override {
    if (begun_ || (flags & (D3DXSPRITE_OBJECTSPACE | D3DXSPRITE_BILLBOARD))) return D3DERR_INVALIDCALL;
    flags_ = flags;
    begun_ = true;
    saved_ = false;
    if (!(flags & D3DXSPRITE_DONOTSAVESTATE)) save_state();
    if (!(flags & D3DXSPRITE_DONOTMODIFY_RENDERSTATE)) set_state();
    return D3D_OK;
  }

  HRESULT Draw(IDirect3DTexture9* texture, const RECT* source, const D3DXVECTOR3* center, const D3DXVECTOR3* position,
               D3DCOLOR color) override {
    if (!begun_ || !texture) return D3DERR_INVALIDCALL;
    D3DSURFACE_DESC desc;
    HRESULT hr = texture->GetLevelDesc(0, &desc);
    if (FAILED(hr)) return hr;
    // Without a source rectangle the whole top level is drawn. The rectangle is in texels and sets
    // both the size on screen and the texture coordinates.
    RECT r = {0, 0, static_cast<LONG>(desc.Width), static_cast<LONG>(desc.Height)};
    if (source) r = *source;
    const D3DXVECTOR3 c = center ? *center : D3DXVECTOR3(0, 0, 0);
    const D3DXVECTOR3 p = position ? *position : D3DXVECTOR3(0, 0, 0);
    const float w = static_cast<float>(r.right - r.left), h = static_cast<float>(r.bottom - r.top);
    const float tw = static_cast<float>(desc.Width), th = static_cast<float>(desc.Height);
    const float u0 = r.left / tw, v0 = r.top / th, u1 = r.right / tw, v1 = r.bottom / th;
    // Corners run clockwise from the top left as x, y, u, v. For a 64x32 texture and source (16,
    // 0, 48, 32), w and h are 32, u runs from 0.25 to 0.75 and v from 0 to 1.
    const float corners[4][4] = {{0, 0, u0, v0}, {w, 0, u1, v0}, {w, h, u1, v1}, {0, h, u0, v1}};
    SpriteVertex v[4];
    for (int i = 0; i < 4; ++i) {
      // The centre is the point of the sprite that lands on the position, before the transform.
      // With centre (16, 16) and position (100, 50) the first corner is (84, 34), which under an
      // identity transform is stored as (83.5, 33.5).
      D3DXVECTOR3 at(corners[i][0] - c.x + p.x, corners[i][1] - c.y + p.y, p.z - c.z), screen;
      D3DXVec3TransformCoord(&screen, &at, &transform_);
      // Direct3D 9 puts pixel centres at whole coordinates, so the half-pixel shift lines texels
      // up with pixels. An rhw of 1 marks the vertex as already projected.
      v[i] = {screen.x - 0.5f, screen.y - 0.5f, screen.z, 1.0f, color, corners[i][2], corners[i][3]};
    }
    Quad q;
    q.texture = texture;
    q.v[0] = v[0];
    q.v[1] = v[1];
    q.v[2] = v[2];
    q.v[3] = v[0];
    q.v[4] = v[2];
    q.v[5] = v[3];
    q.depth = v[0].z;
    q.order = queue_.size();
    // The queue holds its own reference, so the caller may release the texture before the flush.
    // Flush gives it back, or the destructor if the queue was never flushed.
    texture->AddRef();
    queue_.push_back(q);
    return D3D_OK;
  }

  HRESULT Flush() override {
    if (!begun_) return D3DERR_INVALIDCALL;
    if (queue_.empty()) return D3D_OK;
    // Sorting by address merely brings equal textures together. The depth sort comes second and is
    // stable, so depth decides first, texture order survives among equal depths, and the order of
    // the Draw calls settles the rest.
    if (flags_ & D3DXSPRITE_SORT_TEXTURE)
      std::stable_sort(queue_.begin(), queue_.end(),
                       [](const Quad& a, const Quad& b) { return a.texture < b.texture; });
    if (flags_ & D3DXSPRITE_SORT_DEPTH_FRONTTOBACK)
      std::stable_sort(queue_.begin(), queue_.end(), [](const Quad& a, const Quad& b) { return a.depth < b.depth; });
    else if (flags_ & D3DXSPRITE_SORT_DEPTH_BACKTOFRONT)
      std::stable_sort(queue_.begin(), queue_.end(), [](const Quad& a, const Quad& b) { return a.depth > b.depth; });
    // These are set whatever flags Begin got, so with D3DXSPRITE_DONOTSAVESTATE they stay changed
    // after End.
    device_->SetVertexShader(nullptr);
    device_->SetPixelShader(nullptr);
    device_->SetFVF(kSpriteFvf);
    HRESULT result = D3D_OK;
    // The batch keeps its room from flush to flush: a steady frame allocates nothing.
    std::vector<SpriteVertex>& batch = batch_;
    // One draw call covers each run of equal textures. Queued textures A, A, B, A give three
    // calls, the first with 12 vertices, or 4 triangles.
    for (size_t i = 0; i < queue_.size();) {
      size_t end = i;
      batch.clear();
      while (end < queue_.size() && queue_[end].texture == queue_[i].texture) {
        batch.insert(batch.end(), queue_[end].v, queue_[end].v + 6);
        ++end;
      }
      device_->SetTexture(0, queue_[i].texture);
      const HRESULT hr = device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(batch.size() / 3), batch.data(),
                                                  sizeof(SpriteVertex));
      // A failed call does not stop later runs. The last failure is returned, and the queue is
      // emptied anyway, so nothing is drawn again by the next flush.
      if (FAILED(hr)) result = hr;
      i = end;
    }
    for (Quad& q : queue_) q.texture->Release();
    queue_.clear();
    return result;
  }

  HRESULT End() override {
    if (!begun_) return D3DERR_INVALIDCALL;
    // The flush must come before the restore, since it draws with the sprite states and changes
    // shaders, format and texture itself. The batch closes even if drawing failed.
    const HRESULT hr = Flush();
    if (saved_) restore_state();
    begun_ = false;
    return hr;
  }

private:
  // Destroying the sprite inside an open batch drops the held references without drawing the queue
  // or restoring the device.
  ~Sprite() override {
    for (Quad& q : queue_) q.texture->Release();
    release_saved();
  }

  void set_state() {
    for (const RenderValue& r : kRenderStates) device_->SetRenderState(r.state, r.value);
    // This must follow the table loop, which would switch both states off again.
    if (flags_ & D3DXSPRITE_ALPHABLEND) {
      device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
      device_->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    }
    for (const StageValue& s : kStageStates) device_->SetTextureStageState(s.stage, s.state, s.value);
    for (const SamplerValue& s : kSamplerStates) device_->SetSamplerState(0, s.state, s.value);
  }

  // What Begin changes, and what drawing changes (shaders, format, texture, stream 0).
  void save_state() {
    for (size_t i = 0; i < kRenderCount; ++i) device_->GetRenderState(kRenderStates[i].state, &render_[i]);
    for (size_t i = 0; i < kStageCount; ++i)
      device_->GetTextureStageState(kStageStates[i].stage, kStageStates[i].state, &stage_[i]);
    for (size_t i = 0; i < kSamplerCount; ++i) device_->GetSamplerState(0, kSamplerStates[i].state, &sampler_[i]);
    // The getters for shaders, declaration, texture and stream add a reference to what they
    // return; release_saved gives it back.
    device_->GetVertexShader(&vertex_shader_);
    device_->GetPixelShader(&pixel_shader_);
    device_->GetVertexDeclaration(&declaration_);
    device_->GetFVF(&fvf_);
    device_->GetTexture(0, &texture_);
    // DrawPrimitiveUP clears stream 0, so the caller's vertex buffer has to be saved too.
    device_->GetStreamSource(0, &stream_, &stream_offset_, &stream_stride_);
    saved_ = true;
  }

  void restore_state() {
    for (size_t i = 0; i < kRenderCount; ++i) device_->SetRenderState(kRenderStates[i].state, render_[i]);
    for (size_t i = 0; i < kStageCount; ++i)
      device_->SetTextureStageState(kStageStates[i].stage, kStageStates[i].state, stage_[i]);
    for (size_t i = 0; i < kSamplerCount; ++i) device_->SetSamplerState(0, kSamplerStates[i].state, sampler_[i]);
    device_->SetVertexShader(vertex_shader_);
    device_->SetPixelShader(pixel_shader_);
    // A declaration and an FVF replace each other on the device, so only one is set, and the FVF
    // serves when no declaration was saved.
    if (declaration_)
      device_->SetVertexDeclaration(declaration_);
    else
      device_->SetFVF(fvf_);
    device_->SetTexture(0, texture_);
    device_->SetStreamSource(0, stream_, stream_offset_, stream_stride_);
    release_saved();
  }

  // Clearing the pointers makes a second call harmless, as when the destructor runs after End.
  void release_saved() {
    if (vertex_shader_) vertex_shader_->Release();
    if (pixel_shader_) pixel_shader_->Release();
    if (declaration_) declaration_->Release();
    if (texture_) texture_->Release();
    if (stream_) stream_->Release();
    vertex_shader_ = nullptr;
    pixel_shader_ = nullptr;
    declaration_ = nullptr;
    texture_ = nullptr;
    stream_ = nullptr;
    saved_ = false;
  }

  D3DXMATRIX transform_;
  bool begun_ = false;
  DWORD flags_ = 0;
  std::vector<Quad> queue_;
  std::vector<SpriteVertex> batch_;

  bool saved_ = false;
  DWORD render_[kRenderCount] = {};
  DWORD stage_[kStageCount] = {};
  DWORD sampler_[kSamplerCount] = {};
  IDirect3DVertexShader9* vertex_shader_ = nullptr;
  IDirect3DPixelShader9* pixel_shader_ = nullptr;
  IDirect3DVertexDeclaration9* declaration_ = nullptr;
  DWORD fvf_ = 0;
  IDirect3DBaseTexture9* texture_ = nullptr;
  IDirect3DVertexBuffer9* stream_ = nullptr;
  UINT stream_offset_ = 0, stream_stride_ = 0;
};

}  // namespace

// When allocation fails the caller's pointer becomes null; with a null argument it is left
// untouched.
HRESULT D3DXCreateSprite(IDirect3DDevice9* device, ID3DXSprite** sprite) {
  if (!device || !sprite) return D3DERR_INVALIDCALL;
  *sprite = new (std::nothrow) Sprite(device);
  return *sprite ? D3D_OK : E_OUTOFMEMORY;
}
