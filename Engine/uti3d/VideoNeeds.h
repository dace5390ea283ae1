// What video playback takes from the render device and its texture manager, which are not
// built yet: the device, and two-dimensional textures made, released and flushed through
// the texture manager. The bodies in VideoNeeds.cpp are stand-ins; the issue that builds the
// render device replaces them with `RenderDevice`'s device, `TextureManager::create_2d`,
// `Texture2DImage::create`, `TextureManager::release` and `TextureManager::age_cache`, and
// removes this pair of files.
#pragma once

#include "Platform/d3d9/D3D9.h"

// Texture format code and pools as the texture manager numbers them.
enum {
  TEXTURE_FORMAT_X8R8G8B8 = 7,
  TEXTURE_POOL_DEFAULT = 0,
  TEXTURE_POOL_SYSTEM_MEMORY = 2
};

// Stand-in for the render device's two-dimensional texture: its Direct3D texture and size.
struct Texture2DImage {
  IDirect3DTexture9* texture = nullptr;
  int width = 0;
  int height = 0;
  int levels = 0;

  // Creates the Direct3D texture on the render device; false on failure.
  bool create(int w, int h, int level_count, int format_code, int pool, int usage);
};

// Stand-in for `RenderDevice`'s Direct3D device: the device handed to
// video_use_render_device (null until then).
IDirect3DDevice9* video_render_device();
void video_use_render_device(IDirect3DDevice9* device);

// Stand-in for `TextureManager::create_2d`: an empty texture with one reference.
Texture2DImage* video_create_texture();
// Stand-in for `TextureManager::release`: drops the reference; at zero the texture is
// destroyed. Returns the references left.
int video_release_texture(Texture2DImage* texture);
// Stand-in for `TextureManager::age_cache(0)`: the stand-in keeps no cache.
void video_flush_texture_cache();
