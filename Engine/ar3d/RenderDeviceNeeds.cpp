#include "Engine/ar3d/RenderDeviceNeeds.h"

#include "Engine/ar3d/DisplayMode.h"
#include "Engine/ar3d/NeighbourCalls.h"
#include "Engine/ar3d/Sysar.h"
#include "Engine/ilib/ErrorHandler.h"
#include "Engine/ilib/File.h"
#include "Engine/ilib/Pixel.h"
#include "Engine/ilib/Util.h"

#include <cstring>

// Stand-ins for the parts of the device layer around the render device that are not built
// yet: the shader objects and the HDR object note their calls; the display surfaces, the palette and the texture parts below are plain
// stand-ins too.

void create_shader_objects() { neighbour_call("VertexShaderSystem::VertexShaderSystem"); }
void release_shader_objects() { neighbour_call("VertexShaderSystem::release_shaders"); }
void destroy_shader_objects() { neighbour_call("VertexShaderSystem::destroy"); }
// The effects layer creates the bloom object; until then whoever sets `hdr_bloom` says
// whether it is supported.
void create_hdr_bloom() {}
void clear_hdr_targets() { neighbour_call("HdrBloom::clear_targets"); }
// The platform layer has no system folder or version query yet: both stay unknown, which
// counts as no Direct3D 10 runtime and not Vista.
bool system_directory(char*, size_t) { return false; }
bool system_version(uint32_t*, uint32_t*, uint32_t*) { return false; }

Surface back_buffer_surface;
Surface depth_surface;

void Surface::attach(IDirect3DSurface9* s) {
  neighbour_call("Surface::attach");
  surface = s;
  if (surface) surface->AddRef();
  locked = false;
  lock_count = 0;
  lock_stack = 0;
  stack_depth = 0;
}

void Surface::release() {
  neighbour_call("Surface::release");
  if (surface) surface->Release();
  surface = nullptr;
  locked = false;
}

void Surface::replace(IDirect3DSurface9* s) {
  neighbour_call("Surface::replace");
  const bool was_locked = locked;
  unlock();
  if (surface) surface->Release();
  surface = s;
  if (surface) surface->AddRef();
  if (was_locked) lock();
}

bool Surface::lock() {
  if (locked) return true;
  if (!surface || FAILED(surface->LockRect(&bits, nullptr, 0))) return false;
  locked = true;
  return true;
}

void Surface::unlock() {
  if (!locked) return;
  if (surface) surface->UnlockRect();
  locked = false;
}

void Surface::suspend_lock() {
  neighbour_call("Surface::suspend_lock");
  // The 16-bit stack holds the last sixteen states; older ones fall off.
  lock_stack = static_cast<uint16_t>((lock_stack << 1) | (locked ? 1 : 0));
  if (stack_depth < 16) ++stack_depth;
  unlock();
}

void Surface::resume_lock() {
  neighbour_call("Surface::resume_lock");
  if (stack_depth == 0) return;
  const bool was_locked = (lock_stack & 1) != 0;
  lock_stack = static_cast<uint16_t>(lock_stack >> 1);
  --stack_depth;
  if (was_locked) lock();
}

int ScreenPalette::state = 0;
IDirect3DDevice9* ScreenPalette::device = nullptr;
uint32_t ScreenPalette::entries[256] = {};

void ScreenPalette::init(IDirect3DDevice9* d) {
  neighbour_call("ScreenPalette::init");
  release();
  device = d;
  if (device) device->AddRef();
  PixelMode mode = -1;
  D3DDISPLAYMODE display{};
  if (device && SUCCEEDED(device->GetDisplayMode(0, &display))) {
    switch (display.Format) {
      case D3DFMT_R8G8B8: mode = 5; break;
      case D3DFMT_A8R8G8B8: mode = 11; break;
      case D3DFMT_X8R8G8B8: mode = 7; break;
      case D3DFMT_R5G6B5: mode = 3; break;
      case D3DFMT_X1R5G5B5:
      case D3DFMT_A1R5G5B5: mode = 2; break;
      case D3DFMT_P8: mode = 8; break;
      case D3DFMT_V8U8: mode = 31; break;
      default: break;
    }
  }
  if (mode < 0) {
    ErrorHandler::message_box("%s", "Cannot determine the pixel format of this display mode.");
    mode = 3;
  }
  pixel_set_mode(mode);
  pixel_build_light_tables(mode);
  state = 3;
}

void ScreenPalette::load(const char* file_name) {
  neighbour_call("ScreenPalette::load");
  // The palette file is optional until the render device reads it with its own errors.
  if (!Util::file_exists(file_name)) return;
  File file;
  uint8_t rgb[768];
  if (!file.open(file_name, 0) || file.seek(8, -1) < 0 || file.read(rgb, 768) != 768) return;
  for (int i = 0; i < 256; ++i)
    entries[i] = (uint32_t(rgb[i * 3]) << 16) | (uint32_t(rgb[i * 3 + 1]) << 8) | rgb[i * 3 + 2];
}

void ScreenPalette::attach_surface(Surface*) { neighbour_call("ScreenPalette::attach_surface"); }

bool ScreenPalette::is_ready() { return state >= 3; }

void ScreenPalette::release() {
  if (state) neighbour_call("ScreenPalette::release");
  if (device) device->Release();
  device = nullptr;
  state = 0;
}

void TextureStageTable::init() { neighbour_call("TextureStageTable::init"); }
void TextureStageTable::release() { neighbour_call("TextureStageTable::release"); }
void TextureAnimations::init() { neighbour_call("TextureAnimations::init"); }
void TextureAnimations::release() { neighbour_call("TextureAnimations::release"); }
