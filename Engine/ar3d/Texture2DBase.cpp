/*
 * Holds two counted references to one Direct3D texture: the typed pointer released here and
 * base_texture, which the base class releases. Creation and adoption both go through base-class
 * templates that replace the two together.
 */
#include "Engine/ar3d/Texture2DBase.h"

#include "Engine/ar3d/RenderDevice.h"
#include "Platform/d3dx/D3DX9Tex.h"

Texture2DBase::~Texture2DBase() {
  if (texture) texture->Release();
  texture = nullptr;
}

uint32_t Texture2DBase::get_memory_size() { return memory_of(texture, 1); }
int32_t Texture2DBase::get_alpha_kind() { return texture_alpha_kind(texture); }

int32_t Texture2DBase::get_alpha_bits() {
  D3DSURFACE_DESC desc;
  return alpha_bits_of(texture && SUCCEEDED(texture->GetLevelDesc(0, &desc)) ? &desc : nullptr);
}

void Texture2DBase::adopt(IDirect3DTexture9* made, int32_t creation_kind) { adopt_into(&texture, made, creation_kind); }

int Texture2DBase::make(int32_t w, int32_t h, int32_t level_count, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                        int32_t creation_kind) {
  IDirect3DTexture9* made = nullptr;
  const HRESULT hr = D3DXCreateTexture(RenderDevice::device, static_cast<UINT>(w), static_cast<UINT>(h),
                                       static_cast<UINT>(level_count), usage, format, pool, &made);
  // The reference D3DX hands back becomes the one in texture; set_interface then adds the second
  // for base_texture.
  return take_made(&texture, hr, made, w, h, level_count, creation_kind);
}
