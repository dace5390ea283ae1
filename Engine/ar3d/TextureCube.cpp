/*
 * Wraps a cube texture with one reference in texture and another in base_texture, both replaced
 * together by the base-class templates. Memory is counted over six faces.
 */
#include "Engine/ar3d/TextureCube.h"

#include "Engine/ar3d/RenderDevice.h"
#include "Platform/d3dx/D3DX9Tex.h"

TextureCube::~TextureCube() {
  if (texture) texture->Release();
  texture = nullptr;
}

uint32_t TextureCube::get_memory_size() { return memory_of(texture, 6); }

// Sky boxes are drawn opaque whatever their texels hold.
int32_t TextureCube::get_alpha_kind() { return alpha_kind = 0; }

int32_t TextureCube::get_alpha_bits() {
  D3DSURFACE_DESC desc;
  return alpha_bits_of(texture && SUCCEEDED(texture->GetLevelDesc(0, &desc)) ? &desc : nullptr);
}

// Cube faces are square, so size serves as both width and height. The managed pool lets Direct3D
// bring the texture back after a device reset, which is why this kind needs no reset listener.
int TextureCube::create(int32_t size, int32_t level_count) {
  IDirect3DCubeTexture9* made = nullptr;
  const HRESULT hr = D3DXCreateCubeTexture(RenderDevice::device, static_cast<UINT>(size),
                                           static_cast<UINT>(level_count), 0, D3DFMT_R8G8B8, D3DPOOL_MANAGED, &made);
  return take_made(&texture, hr, made, size, size, level_count, TEXTURE_KIND_CUBE);
}

void TextureCube::adopt(IDirect3DCubeTexture9* made, int32_t creation_kind) {
  adopt_into(&texture, made, creation_kind);
}
