// Small helpers shared by the screen passes that draw into texture render targets of their own.
#pragma once

#include "Engine/ar3d/TextureManager.h"
#include "Engine/ar3d/TextureRenderTarget.h"

// Gives the target back to the texture manager and forgets it.
inline void drop_render_target(TextureRenderTarget*& t) {
  if (t) TextureManager::release(t);
  t = nullptr;
}

// The target's top level as a surface to draw into, or null when it has none; the caller
// releases what it gets.
inline IDirect3DSurface9* render_target_surface(TextureRenderTarget* t) {
  IDirect3DSurface9* s = nullptr;
  if (t && t->texture && FAILED(t->texture->GetSurfaceLevel(0, &s))) s = nullptr;
  return s;
}
