#include "Engine/ar3d/TextureDepthStencil.h"

#include "Engine/ar3d/Texture2DImage.h"
#include "Engine/ar3d/TextureRenderTarget.h"
#include "Platform/d3dx/D3DX9Tex.h"

TextureDepthStencil::TextureDepthStencil() = default;

TextureDepthStencil::~TextureDepthStencil() {
  if (texture) texture->Release();
  texture = nullptr;
  if (reset_listener.owner) RenderDevice::remove_reset_listener(&reset_listener);
  reset_listener = ResetListener();
}

uint32_t TextureDepthStencil::get_memory_size() { return memory_of(texture, 1); }
int32_t TextureDepthStencil::get_alpha_kind() { return texture_alpha_kind(texture); }

int32_t TextureDepthStencil::get_alpha_bits() {
  D3DSURFACE_DESC desc;
  return alpha_bits_of(texture && SUCCEEDED(texture->GetLevelDesc(0, &desc)) ? &desc : nullptr);
}

int TextureDepthStencil::create(int32_t w, int32_t h, int32_t level_count, D3DFORMAT format) {
  requested_format = format;
  if (!make_default_pool_texture(this, &texture, w, h, level_count, D3DUSAGE_DEPTHSTENCIL, depth_stencil_format(format),
                                 TEXTURE_KIND_DEPTH_STENCIL))
    return 0;
  reset_listener.init(&TextureDepthStencil::on_device_reset, reinterpret_cast<uintptr_t>(this), 0);
  RenderDevice::add_reset_listener(&reset_listener);
  return 1;
}

void TextureDepthStencil::adopt(IDirect3DTexture9* made, int32_t creation_kind) {
  if (!made) return;
  adopt_2d(this, &texture, made, creation_kind);
  D3DSURFACE_DESC desc;
  if (SUCCEEDED(made->GetLevelDesc(0, &desc))) requested_format = desc.Format;
  reset_listener.init(&TextureDepthStencil::on_device_reset, reinterpret_cast<uintptr_t>(this), 0);
  RenderDevice::add_reset_listener(&reset_listener);
}

void TextureDepthStencil::on_device_reset(uintptr_t self, int mode, int32_t) {
  TextureDepthStencil* t = reinterpret_cast<TextureDepthStencil*>(self);
  if (mode == 0) {
    drop_default_pool_texture(t, &t->texture);
  } else if (mode == 1) {
    t->restore();
  }
}

int TextureDepthStencil::restore() {
  return make_default_pool_texture(this, &texture, width, height, levels, D3DUSAGE_DEPTHSTENCIL,
                                   depth_stencil_format(requested_format), TEXTURE_KIND_DEPTH_STENCIL);
}
