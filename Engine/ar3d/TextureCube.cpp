#include "Engine/ar3d/TextureCube.h"

#include "Engine/ar3d/RenderDevice.h"
#include "Engine/ilib/ErrorHandler.h"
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

int TextureCube::create(int32_t size, int32_t level_count) {
  IDirect3DCubeTexture9* made = nullptr;
  const HRESULT hr = D3DXCreateCubeTexture(RenderDevice::device, static_cast<UINT>(size),
                                           static_cast<UINT>(level_count), 0, D3DFMT_R8G8B8, D3DPOOL_MANAGED, &made);
  if (FAILED(hr) || !made) return texture_creation_failed();
  if (texture) texture->Release();
  texture = made;
  set_interface(made, size, size, level_count, TEXTURE_KIND_CUBE);
  return 1;
}

void TextureCube::adopt(IDirect3DCubeTexture9* made, int32_t creation_kind) {
  if (!made) return;
  made->AddRef();
  if (texture) texture->Release();
  texture = made;
  D3DSURFACE_DESC desc;
  if (FAILED(made->GetLevelDesc(0, &desc))) {
    ErrorHandler::fatal("Cannot read texture surface desc");
    return;
  }
  set_interface(made, static_cast<int32_t>(desc.Width), static_cast<int32_t>(desc.Height),
                static_cast<int32_t>(made->GetLevelCount()), creation_kind);
}
