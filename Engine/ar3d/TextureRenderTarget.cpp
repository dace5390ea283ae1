#include "Engine/ar3d/TextureRenderTarget.h"

#include "Engine/ar3d/Texture2DImage.h"
#include "Platform/d3dx/D3DX9Tex.h"

namespace {

// Made again after a reset, the target holds nothing that was drawn into it: it starts opaque
// black rather than with whatever the memory held.
void clear_target(IDirect3DTexture9* texture) {
  IDirect3DDevice9* device = RenderDevice::device;
  if (!device || !texture) return;
  IDirect3DSurface9* old_target = nullptr;
  IDirect3DSurface9* old_depth = nullptr;
  IDirect3DSurface9* level0 = nullptr;
  device->GetRenderTarget(0, &old_target);
  device->GetDepthStencilSurface(&old_depth);
  if (SUCCEEDED(texture->GetSurfaceLevel(0, &level0))) {
    device->SetDepthStencilSurface(nullptr);
    device->SetRenderTarget(0, level0);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  }
  if (old_target) device->SetRenderTarget(0, old_target);
  device->SetDepthStencilSurface(old_depth);
  if (old_target) old_target->Release();
  if (old_depth) old_depth->Release();
  if (level0) level0->Release();
}

}  // namespace

D3DFORMAT render_target_format(D3DFORMAT requested) {
  return requested != D3DFMT_UNKNOWN ? requested : RenderDevice::present.BackBufferFormat;
}

D3DFORMAT depth_stencil_format(D3DFORMAT requested) {
  return requested != D3DFMT_UNKNOWN ? requested : RenderDevice::depth_format;
}

int make_default_pool_texture(TextureBase* owner, IDirect3DTexture9** slot, int32_t w, int32_t h, int32_t levels,
                              DWORD usage, D3DFORMAT format, int32_t creation_kind) {
  IDirect3DTexture9* made = nullptr;
  const HRESULT hr = D3DXCreateTexture(RenderDevice::device, static_cast<UINT>(w), static_cast<UINT>(h),
                                       static_cast<UINT>(levels), usage, format, D3DPOOL_DEFAULT, &made);
  if (FAILED(hr) || !made) return texture_creation_failed();
  if (*slot) (*slot)->Release();
  *slot = made;
  owner->set_interface(made, w, h, levels, creation_kind);
  return 1;
}

void drop_default_pool_texture(TextureBase* owner, IDirect3DTexture9** slot) {
  if (*slot) (*slot)->Release();
  if (owner->base_texture) owner->base_texture->Release();
  *slot = nullptr;
  owner->base_texture = nullptr;
}

TextureRenderTarget::TextureRenderTarget() = default;

TextureRenderTarget::~TextureRenderTarget() {
  if (texture) texture->Release();
  texture = nullptr;
  if (reset_listener.owner) RenderDevice::remove_reset_listener(&reset_listener);
  reset_listener = ResetListener();
}

uint32_t TextureRenderTarget::get_memory_size() { return memory_of(texture, 1); }
int32_t TextureRenderTarget::get_alpha_kind() { return texture_alpha_kind(texture); }

int32_t TextureRenderTarget::get_alpha_bits() {
  D3DSURFACE_DESC desc;
  return alpha_bits_of(texture && SUCCEEDED(texture->GetLevelDesc(0, &desc)) ? &desc : nullptr);
}

int TextureRenderTarget::create(int32_t w, int32_t h, int32_t level_count, D3DFORMAT format) {
  requested_format = format;
  if (!make_default_pool_texture(this, &texture, w, h, level_count, D3DUSAGE_RENDERTARGET, render_target_format(format),
                                 TEXTURE_KIND_RENDER_TARGET))
    return 0;
  reset_listener.init(&TextureRenderTarget::on_device_reset, reinterpret_cast<uintptr_t>(this), 0);
  RenderDevice::add_reset_listener(&reset_listener);
  return 1;
}

int TextureRenderTarget::create_with_kind(int32_t w, int32_t h, int32_t level_count, int32_t format_kind) {
  static const D3DFORMAT kFormats[10] = {
      D3DFMT_UNKNOWN,       D3DFMT_A8R8G8B8,      D3DFMT_R16F,    D3DFMT_R32F,    D3DFMT_D24X8,
      D3DFMT_A16B16G16R16F, D3DFMT_A32B32G32R32F, D3DFMT_G16R16F, D3DFMT_G32R32F, D3DFMT_A8,
  };
  if (format_kind < 0 || format_kind > 9) return 0;
  const D3DFORMAT format = format_kind == 0 ? RenderDevice::present.BackBufferFormat : kFormats[format_kind];
  return create(w, h, level_count, format);
}

void TextureRenderTarget::adopt(IDirect3DTexture9* made, int32_t creation_kind) {
  if (!made) return;
  adopt_2d(this, &texture, made, creation_kind);
  D3DSURFACE_DESC desc;
  if (SUCCEEDED(made->GetLevelDesc(0, &desc))) requested_format = desc.Format;
  reset_listener.init(&TextureRenderTarget::on_device_reset, reinterpret_cast<uintptr_t>(this), 0);
  RenderDevice::add_reset_listener(&reset_listener);
}

void TextureRenderTarget::on_device_reset(uintptr_t self, int mode, int32_t) {
  TextureRenderTarget* t = reinterpret_cast<TextureRenderTarget*>(self);
  if (mode == 0) {
    drop_default_pool_texture(t, &t->texture);
  } else if (mode == 1) {
    t->restore();
  }
}

int TextureRenderTarget::restore() {
  if (!make_default_pool_texture(this, &texture, width, height, levels, D3DUSAGE_RENDERTARGET,
                                 render_target_format(requested_format), TEXTURE_KIND_RENDER_TARGET))
    return 0;
  clear_target(texture);
  return 1;
}
