// Drawing into another colour and depth surface for a while (a reflection, a shadow map): the
// device's own target, depth surface and viewport are kept, and restore() puts them back and
// lets go of the references the device handed out for them.
#pragma once

#include "Platform/d3d9/D3D9.h"

class RenderTargetSwap {
public:
  RenderTargetSwap(IDirect3DDevice9* device, IDirect3DSurface9* target, IDirect3DSurface9* depth) : device_(device) {
    device_->GetRenderTarget(0, &old_target_);
    device_->GetDepthStencilSurface(&old_depth_);
    device_->GetViewport(&old_viewport_);
    device_->SetRenderTarget(0, target);
    device_->SetDepthStencilSurface(depth);
  }
  RenderTargetSwap(const RenderTargetSwap&) = delete;
  RenderTargetSwap& operator=(const RenderTargetSwap&) = delete;

  // Once, when the drawing into the other surfaces is over.
  void restore() {
    device_->SetRenderTarget(0, old_target_);
    device_->SetDepthStencilSurface(old_depth_);
    device_->SetViewport(&old_viewport_);
    if (old_target_) old_target_->Release();
    if (old_depth_) old_depth_->Release();
    old_target_ = old_depth_ = nullptr;
  }

private:
  IDirect3DDevice9* device_;
  IDirect3DSurface9* old_target_ = nullptr;
  IDirect3DSurface9* old_depth_ = nullptr;
  D3DVIEWPORT9 old_viewport_{};
};
