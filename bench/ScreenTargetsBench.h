// The null device's back buffer and depth surface as the engine's screen targets, with the
// display mode set to their size, for benchmarks that draw to the screen; the targets are let go
// and the mode put back at the end.
#pragma once

#include "Engine/ar3d/DisplayMode.h"
#include "Engine/ar3d/DisplaySurface.h"
#include "Platform/d3d9/NullD3D9.h"

namespace bench {

class ScreenTargets {
public:
  ScreenTargets(IDirect3DDevice9* device, int width, int height) : saved_(current_display_mode) {
    IDirect3DSurface9* surface = nullptr;
    device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface);
    back_buffer_surface.attach(surface);
    if (surface) surface->Release();
    surface = nullptr;
    device->GetDepthStencilSurface(&surface);
    depth_surface.attach(surface);
    if (surface) surface->Release();
    current_display_mode.width = width;
    current_display_mode.height = height;
  }
  ~ScreenTargets() {
    back_buffer_surface.release();
    depth_surface.release();
    current_display_mode = saved_;
  }
  ScreenTargets(const ScreenTargets&) = delete;
  ScreenTargets& operator=(const ScreenTargets&) = delete;

private:
  DisplayMode saved_;
};

}  // namespace bench
