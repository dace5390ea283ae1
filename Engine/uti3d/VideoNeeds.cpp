#include "Engine/uti3d/VideoNeeds.h"

#include <new>

namespace {
IDirect3DDevice9* g_device = nullptr;
}

bool Texture2DImage::create(int w, int h, int level_count, int format_code, int pool, int usage) {
  IDirect3DDevice9* device = video_render_device();
  if (!device || w <= 0 || h <= 0 || format_code != TEXTURE_FORMAT_X8R8G8B8) return false;
  const D3DPOOL d3d_pool = pool == TEXTURE_POOL_SYSTEM_MEMORY ? D3DPOOL_SYSTEMMEM : D3DPOOL_DEFAULT;
  IDirect3DTexture9* made = nullptr;
  if (FAILED(device->CreateTexture(static_cast<UINT>(w), static_cast<UINT>(h), static_cast<UINT>(level_count),
                                   static_cast<DWORD>(usage), D3DFMT_X8R8G8B8, d3d_pool, &made, nullptr)))
    return false;
  if (texture) texture->Release();
  texture = made;
  width = w;
  height = h;
  levels = static_cast<int>(made->GetLevelCount());
  return true;
}

IDirect3DDevice9* video_render_device() { return g_device; }

void video_use_render_device(IDirect3DDevice9* device) { g_device = device; }

Texture2DImage* video_create_texture() { return new (std::nothrow) Texture2DImage; }

int video_release_texture(Texture2DImage* texture) {
  if (!texture) return 0;
  if (texture->texture) texture->texture->Release();
  delete texture;
  return 0;
}

void video_flush_texture_cache() {}
