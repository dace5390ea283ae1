// What the sprite batcher takes from the render device, which is not built yet: the
// stage-texture cache, the table of the texture last set on each texture stage.
#pragma once

#include "Platform/d3d9/D3D9.h"

// Sets a texture on a stage only when it differs from the one the cache holds for it.
void RenderDeviceSetStageTexture(IDirect3DDevice9* device, DWORD stage, IDirect3DBaseTexture9* texture);
