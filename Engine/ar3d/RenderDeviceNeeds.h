// What the render device and the engine application object take from the other parts of the
// device layer, under those parts' own names: the shader objects, the HDR targets, and the
// platform's system folder and version.
#pragma once

#include "Engine/ar3d/DisplaySurface.h"  // the screen and depth surfaces, for older includers
#include "Engine/ar3d/RenderDevice.h"
#include "Platform/d3d9/D3D9.h"

#include <cstdint>

// The vertex-shader system and the pixel-shader table: made at init, emptied around a reset,
// destroyed at release.
void create_shader_objects();
void release_shader_objects();
void destroy_shader_objects();
// The HDR bloom object and its targets.
void create_hdr_bloom();
void clear_hdr_targets();
// The system folder and the system version (platform 2 is NT); false when unknown.
bool system_directory(char* out, size_t size);
bool system_version(uint32_t* platform, uint32_t* major, uint32_t* minor);
