// What the display mode chooser takes from two subsystems that are not built yet: the
// engine's display mode table (the engine application object) and the render device's
// Direct3D object and format helpers. The bodies in DisplayModeChooserNeeds.cpp are
// stand-ins under those subsystems' own names; the issues that build the engine application
// object and the render device replace this pair of files with their own.
#pragma once

#include "Platform/d3d9/D3D9.h"

#include <cstdint>

struct DisplayMode {
  int32_t index;
  int32_t width;
  int32_t height;
  int32_t bit_depth;
  int32_t screen_x0, screen_y0, screen_x1, screen_y1;
  int32_t word_a, word_b;
  int32_t view_x0, view_y0, view_x1, view_y1;
  int32_t view_width, view_height;
  int32_t box_x0, box_y0, box_x1, box_y1;
  int32_t box_width, box_height;
};

// Row i of the display mode table (6: the current choice); null outside 0..5.
DisplayMode* get_display_mode(int index);

struct RenderDevice {
  static IDirect3D9* d3d;  // the Direct3D object, null until the device layer is up
  // The first back-buffer format of the display format's pixel size that the adapter takes
  // as a render target with a depth-stencil format beside it; 0 when none.
  static D3DFORMAT find_backbuffer_format(UINT adapter, D3DFORMAT display_format, BOOL windowed);
};

// 32 for X8R8G8B8, A8R8G8B8 and A2R10G10B10, 16 for R5G6B5, X1R5G5B5 and A1R5G5B5, else 0.
int format_bits(D3DFORMAT format);
int format_bytes_per_pixel(D3DFORMAT format);
