// The one graphics card that every backend reports: identity, capabilities (a shader
// model 2.0 part with eight texture stages), display modes, the formats it accepts and its
// video memory. The engine chooses its rendering paths from these answers, so the backends
// share them; a backend that lacks something narrows its own copy.
#pragma once

#include "Platform/d3d9/D3D9Types.h"

#include <cstdint>
#include <vector>

struct D3D9AdapterProfile {
  D3DADAPTER_IDENTIFIER9 identifier;
  D3DCAPS9 caps;
  D3DDISPLAYMODE desktop;                // the mode the adapter is in
  std::vector<D3DDISPLAYMODE> modes;     // every full-screen mode, of every display format
  UINT video_memory_bytes;               // total local video memory
  DWORD max_multisample_quality_levels;  // quality levels offered for NONMASKABLE
  // User clip planes the device takes; drivers that report none may still take some.
  DWORD clip_planes_accepted;
};

// The profile as the card reports it.
D3D9AdapterProfile d3d9_default_adapter_profile();

// The format rules of the card, answered from a profile.
bool d3d9_is_display_format(D3DFORMAT format);
HRESULT d3d9_check_device_type(const D3D9AdapterProfile& profile, D3DFORMAT display_format,
                               D3DFORMAT back_buffer_format, BOOL windowed);
HRESULT d3d9_check_device_format(const D3D9AdapterProfile& profile, D3DFORMAT adapter_format, DWORD usage,
                                 D3DRESOURCETYPE resource_type, D3DFORMAT check_format);
HRESULT d3d9_check_depth_stencil_match(const D3D9AdapterProfile& profile, D3DFORMAT adapter_format,
                                       D3DFORMAT render_target_format, D3DFORMAT depth_stencil_format);
HRESULT d3d9_check_multisample(const D3D9AdapterProfile& profile, D3DFORMAT surface_format, BOOL windowed,
                               D3DMULTISAMPLE_TYPE type, DWORD* quality_levels);

// Video memory held by device resources of every backend, for the free-memory figures.
void d3d9_video_memory_add(int64_t bytes);
uint64_t d3d9_video_memory_in_use();
