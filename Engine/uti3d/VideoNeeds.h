// What video playback takes from the texture manager of the render device, which is not
// built yet: two-dimensional textures made and released through it. The bodies in
// VideoNeeds.cpp are stand-ins; the issue that builds the render device replaces them with
// `TextureManager::create_2d`, `Texture2DImage::create` and `TextureManager::release`, and
// removes this pair of files. The device itself is `RenderDevice::device`.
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

  // Creates the Direct3D texture on `RenderDevice::device`; false on failure.
  bool create(int w, int h, int level_count, int format_code, int pool, int usage);
};

// Stand-in for `TextureManager::create_2d`: an empty texture with one reference.
Texture2DImage* video_create_texture();
// Stand-in for `TextureManager::release`: drops the reference; at zero the texture is
// destroyed. Returns the references left.
int video_release_texture(Texture2DImage* texture);
