/*
 * Makes and frees Direct3D 9 textures for video playback: a caller takes an empty holder, fills it
 * with create and hands it back for release.
 */
#include "Engine/uti3d/VideoNeeds.h"

#include "Engine/ar3d/RenderDeviceNeeds.h"

#include <new>

bool Texture2DImage::create(int w, int h, int level_count, int format_code, int pool, int usage) {
  IDirect3DDevice9* device = RenderDevice::device;
  if (!device || w <= 0 || h <= 0 || format_code != TEXTURE_FORMAT_X8R8G8B8) return false;
  const D3DPOOL d3d_pool = pool == TEXTURE_POOL_SYSTEM_MEMORY ? D3DPOOL_SYSTEMMEM : D3DPOOL_DEFAULT;
  IDirect3DTexture9* made = nullptr;
  if (FAILED(device->CreateTexture(static_cast<UINT>(w), static_cast<UINT>(h), static_cast<UINT>(level_count),
                                   static_cast<DWORD>(usage), D3DFMT_X8R8G8B8, d3d_pool, &made, nullptr)))
    return false;
  // The old texture goes only once the new one exists, so a failed call leaves the holder as it
  // was.
  if (texture) texture->Release();
  texture = made;
  width = w;
  height = h;
  // Read back because a level_count of 0 asks Direct3D for the whole mip chain.
  levels = static_cast<int>(made->GetLevelCount());
  return true;
}

Texture2DImage* video_create_texture() { return new (std::nothrow) Texture2DImage; }

int video_release_texture(Texture2DImage* texture) {
  if (!texture) return 0;
  if (texture->texture) texture->texture->Release();
  delete texture;
  return 0;
}
