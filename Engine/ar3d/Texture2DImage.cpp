#include "Engine/ar3d/Texture2DImage.h"

#include "Engine/ar3d/RenderDevice.h"
#include "Engine/ilib/ErrorHandler.h"
#include "Platform/d3dx/D3DX9Tex.h"

void adopt_2d(TextureBase* owner, IDirect3DTexture9** slot, IDirect3DTexture9* made, int32_t creation_kind) {
  if (!made) return;
  made->AddRef();
  if (*slot) (*slot)->Release();
  *slot = made;
  D3DSURFACE_DESC desc;
  if (FAILED(made->GetLevelDesc(0, &desc))) {
    ErrorHandler::fatal("Cannot read texture surface desc");
    return;
  }
  owner->set_interface(made, static_cast<int32_t>(desc.Width), static_cast<int32_t>(desc.Height),
                       static_cast<int32_t>(made->GetLevelCount()), creation_kind);
}

Texture2DImage::~Texture2DImage() {
  if (texture) texture->Release();
  texture = nullptr;
}

uint32_t Texture2DImage::get_memory_size() { return memory_of(texture, 1); }
int32_t Texture2DImage::get_alpha_kind() { return texture_alpha_kind(texture); }

int32_t Texture2DImage::get_alpha_bits() {
  D3DSURFACE_DESC desc;
  return alpha_bits_of(texture && SUCCEEDED(texture->GetLevelDesc(0, &desc)) ? &desc : nullptr);
}

int Texture2DImage::create(int32_t w, int32_t h, int32_t level_count, int32_t format_code, int32_t pool,
                           int32_t usage) {
  IDirect3DTexture9* made = nullptr;
  const HRESULT hr = D3DXCreateTexture(RenderDevice::device, static_cast<UINT>(w), static_cast<UINT>(h),
                                       static_cast<UINT>(level_count), static_cast<DWORD>(usage),
                                       code_to_format(format_code), static_cast<D3DPOOL>(pool), &made);
  if (FAILED(hr) || !made) return texture_creation_failed();
  if (texture) texture->Release();
  texture = made;
  set_interface(made, w, h, level_count, TEXTURE_KIND_2D);
  return 1;
}

void Texture2DImage::adopt(IDirect3DTexture9* made, int32_t creation_kind) {
  adopt_2d(this, &texture, made, creation_kind);
}
