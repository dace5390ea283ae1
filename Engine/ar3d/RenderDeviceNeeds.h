// What the engine application object and its frame take from the render device and its
// resources, which are not built yet. The names are the render device's own; the bodies in
// RenderDeviceNeeds.cpp are stand-ins that the render device replaces. The device layer's
// stand-in does create a real Direct3D device (the null backend in tests) for the engine's
// window, so that the surfaces, the lost-device check and the reset are exercised for real.
// The display mode chooser's stand-ins (find_backbuffer_format and the format helpers) stay
// in Engine/ilib/DisplayModeChooserNeeds.cpp until the render device replaces them too.
#pragma once

#include "Platform/d3d9/D3D9.h"

#include <cstdint>

class HdrBloom;

// Device states of the device layer.
enum RenderDeviceState {
  RENDER_DEVICE_NONE = 0,
  RENDER_DEVICE_DIRECT3D = 1,  // the Direct3D object exists
  RENDER_DEVICE_READY = 2,     // ready for a device
  RENDER_DEVICE_SURFACES = 3,  // device and surfaces created
};

// The engine's Direct3D 9 device layer: one static object.
struct RenderDevice {
  static int state;
  static bool initialised;  // set by init, cleared by release
  static IDirect3D9* d3d;
  static IDirect3DDevice9* device;
  static D3DPRESENT_PARAMETERS present;
  static bool windowed;
  static IDirect3DSurface9* back_buffer;    // the device's back buffer, one reference held
  static IDirect3DSurface9* depth_buffer;   // the device's depth-stencil surface, likewise
  static HdrBloom* hdr_bloom;               // may be null
  static uint8_t hdr_supported;
  static uint8_t hdr_allowed[2];            // raised by the frame every pass
  static uint32_t flip_count;
  // The render layer's twelve per-frame counters, averaged over the last statistics period.
  static uint32_t frame_statistics[12];

  // Creates the Direct3D object and the device for Sys's window and current_display_mode;
  // 0 on failure (state below 3), non-zero on success.
  static int init();
  static void release();
  // 0 usable, 1 lost but resettable, -1 lost or no device.
  static int check_lost();
  // Resets the device with its presentation parameters; the back buffer and depth-stencil
  // surface are new afterwards.
  static void reset();
  static D3DFORMAT find_backbuffer_format(UINT adapter, D3DFORMAT display_format, BOOL windowed);
  static void advance_flip_count();
  static void apply_gamma_ramp();
  static void set_identity_gamma();
  static void begin_frame_statistics();
  static void end_frame_statistics();
};

void flip_to_original_begin();
void flip_to_original_end();
void init_extra_depth_buffer(int width, int height);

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

struct TextureDirectory {
  static void init();
  static void release();
};

struct TextureManager {
  static void init();
  static void free();
  static int age_cache(int frames);
  static void complete_loads(int all);
};

struct TextureStageTable {
  static void init();
  static void release();
};

struct TextureAnimations {
  static void init();
  static void release();
};
