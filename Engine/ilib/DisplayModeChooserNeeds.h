// What the display mode chooser takes from the render device, which is not built yet: its
// Direct3D object (declared with the engine's other render-device stand-ins), the back-buffer
// format search and the format helpers. The bodies in DisplayModeChooserNeeds.cpp are
// stand-ins under the render device's own names; the issue that builds the render device
// replaces this pair of files with its own. The display mode table is the engine application
// object's (Engine/ar3d/DisplayMode.h).
#pragma once

#include "Engine/ar3d/DisplayMode.h"
#include "Engine/ar3d/RenderDeviceNeeds.h"
#include "Platform/d3d9/D3D9.h"

#include <cstdint>

// 32 for X8R8G8B8, A8R8G8B8 and A2R10G10B10, 16 for R5G6B5, X1R5G5B5 and A1R5G5B5, else 0.
int format_bits(D3DFORMAT format);
int format_bytes_per_pixel(D3DFORMAT format);
