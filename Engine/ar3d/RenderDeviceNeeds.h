// What the render device and the engine application object take from the parts of the
// device layer that are not built yet: the shader objects, the display surfaces and the screen
// palette. The names are their own; the bodies in RenderDeviceNeeds.cpp are stand-ins that those
// parts replace.
#pragma once

#include "Engine/ar3d/RenderDevice.h"
#include "Platform/d3d9/D3D9.h"

#include <cstdint>

// The parts of the device layer that are not built yet, called by the render device under
// their own subsystems' names.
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

// A Direct3D surface with a lock flag, a lock-nesting count and a 16-bit stack of saved lock
// states.
struct Surface {
  IDirect3DSurface9* surface = nullptr;
  bool locked = false;
  int lock_count = 0;
  uint16_t lock_stack = 0;
  int stack_depth = 0;
  D3DLOCKED_RECT bits{};

  void attach(IDirect3DSurface9* s);
  void release();
  void replace(IDirect3DSurface9* s);
  bool lock();
  void unlock();
  void suspend_lock();
  void resume_lock();
};

extern Surface back_buffer_surface;
extern Surface depth_surface;

struct ScreenPalette {
  static int state;  // 3 once init has run
  static IDirect3DDevice9* device;
  static uint32_t entries[256];

  static void init(IDirect3DDevice9* device);
  static void load(const char* file_name);
  static void attach_surface(Surface* surface);
  static bool is_ready();
  static void release();
};

struct TextureStageTable {
  static void init();
  static void release();
};

struct TextureAnimations {
  static void init();
  static void release();
};
