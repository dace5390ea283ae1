#include "Framework/Widgets/SpriteNeeds.h"

// STAND-IN: the render device's stage-texture cache will take this place. Until it exists
// the device's own binding serves as the cache, which cannot go stale.
void RenderDeviceSetStageTexture(IDirect3DDevice9* device, DWORD stage, IDirect3DBaseTexture9* texture) {
  if (!device) return;
  IDirect3DBaseTexture9* bound = nullptr;
  if (device->GetTexture(stage, &bound) == D3D_OK && bound) bound->Release();
  if (bound != texture) device->SetTexture(stage, texture);
}
