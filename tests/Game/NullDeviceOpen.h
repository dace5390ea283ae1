// A device of the null backend made the engine's device, for the tests that watch what is drawn
// through its call log; Close gives it back.
#pragma once

#include "Engine/ar3d/RenderDevice.h"
#include "Platform/d3d9/D3D9.h"
#include "Platform/d3d9/NullD3D9.h"

struct NullDeviceOpen {
  bool Open() {
    d3d = d3d9null::create_direct3d();
    if (!d3d) return false;
    D3DPRESENT_PARAMETERS pp = {};
    pp.Windowed = TRUE;
    pp.SwapEffect = D3DSWAPEFFECT_COPY;
    if (d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device) != D3D_OK)
      return false;
    null = d3d9null::device_of(device);
    RenderDevice::device = device;
    return true;
  }
  void Close() {
    RenderDevice::device = nullptr;
    if (device) device->Release();
    if (d3d) d3d->Release();
    device = nullptr;
    d3d = nullptr;
    null = nullptr;
  }

  IDirect3D9* d3d = nullptr;
  IDirect3DDevice9* device = nullptr;
  d3d9null::NullDevice* null = nullptr;
};
