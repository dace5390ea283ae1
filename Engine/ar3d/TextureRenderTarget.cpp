/*
 * Creates render-target textures from a format or a small format number, and rebuilds them after a
 * device reset. The base class does the rebuilding; restore then clears the new texture through
 * the device, putting back the render target and depth surface that were bound before.
 */
#include "Engine/ar3d/TextureRenderTarget.h"

namespace {

// Made again after a reset, the target holds nothing that was drawn into it: it starts opaque
// black rather than with whatever the memory held.
void clear_target(IDirect3DTexture9* texture) {
  IDirect3DDevice9* device = RenderDevice::device;
  if (!device || !texture) return;
  IDirect3DSurface9* old_target = nullptr;
  IDirect3DSurface9* old_depth = nullptr;
  IDirect3DSurface9* level0 = nullptr;
  device->GetRenderTarget(0, &old_target);
  device->GetDepthStencilSurface(&old_depth);
  if (SUCCEEDED(texture->GetSurfaceLevel(0, &level0))) {
    // The bound depth surface may be smaller than this target, which Direct3D 9 does not allow in
    // a draw or clear, so it is taken off first.
    device->SetDepthStencilSurface(nullptr);
    device->SetRenderTarget(0, level0);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  }
  if (old_target) device->SetRenderTarget(0, old_target);
  // Null is valid here and means no depth surface; render target 0 has no such empty state, hence
  // the test above.
  device->SetDepthStencilSurface(old_depth);
  if (old_target) old_target->Release();
  if (old_depth) old_depth->Release();
  if (level0) level0->Release();
}

D3DFORMAT render_target_format(D3DFORMAT requested) {
  return requested != D3DFMT_UNKNOWN ? requested : RenderDevice::present.BackBufferFormat;
}

}  // namespace

TextureRenderTarget::TextureRenderTarget()
    : TextureDefaultPool(D3DUSAGE_RENDERTARGET, TEXTURE_KIND_RENDER_TARGET, render_target_format) {}

int TextureRenderTarget::create_with_kind(int32_t w, int32_t h, int32_t level_count, int32_t format_kind) {
  static const D3DFORMAT kFormats[10] = {
      D3DFMT_UNKNOWN,       D3DFMT_A8R8G8B8,      D3DFMT_R16F,    D3DFMT_R32F,    D3DFMT_D24X8,
      D3DFMT_A16B16G16R16F, D3DFMT_A32B32G32R32F, D3DFMT_G16R16F, D3DFMT_G32R32F, D3DFMT_A8,
  };
  if (format_kind < 0 || format_kind > 9) return 0;
  // Kind 0 is resolved before the table is read, so the table's first entry only keeps the
  // numbering: kind 2 gives D3DFMT_R16F.
  const D3DFORMAT format = format_kind == 0 ? RenderDevice::present.BackBufferFormat : kFormats[format_kind];
  return create(w, h, level_count, format);
}

int TextureRenderTarget::restore() {
  if (!TextureDefaultPool::restore()) return 0;
  clear_target(texture);
  return 1;
}
