#include "Engine/ilib/DisplayModeChooserNeeds.h"

#include "Platform/d3d9/D3D9Format.h"

D3DFORMAT RenderDevice::find_backbuffer_format(UINT adapter, D3DFORMAT display_format, BOOL windowed) {
  // Stand-in until the render device is built: the formats of the display format's pixel
  // size, each with the first depth-stencil format the adapter matches to it.
  if (!d3d) return D3DFMT_UNKNOWN;
  static const D3DFORMAT k32[] = {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_A2R10G10B10};
  static const D3DFORMAT k16[] = {D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5};
  static const D3DFORMAT kDepth[] = {D3DFMT_D24S8, D3DFMT_D24X8, D3DFMT_D16};
  const int bits = format_bits(display_format);
  if (bits == 0) return D3DFMT_UNKNOWN;
  for (D3DFORMAT back : bits == 32 ? k32 : k16) {
    if (FAILED(d3d->CheckDeviceType(adapter, D3DDEVTYPE_HAL, display_format, back, windowed))) continue;
    for (D3DFORMAT depth : kDepth) {
      if (SUCCEEDED(d3d->CheckDeviceFormat(adapter, D3DDEVTYPE_HAL, display_format, D3DUSAGE_DEPTHSTENCIL,
                                           D3DRTYPE_SURFACE, depth)) &&
          SUCCEEDED(d3d->CheckDepthStencilMatch(adapter, D3DDEVTYPE_HAL, display_format, back, depth)))
        return back;
    }
  }
  return D3DFMT_UNKNOWN;
}

int format_bits(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_X8R8G8B8:
    case D3DFMT_A8R8G8B8:
    case D3DFMT_A2R10G10B10:
      return 32;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
      return 16;
    default:
      return 0;
  }
}

int format_bytes_per_pixel(D3DFORMAT format) {
  // Stand-in until the render device is built: the device layer's pixel sizes.
  return static_cast<int>(d3d9_bytes_per_pixel(format));
}
