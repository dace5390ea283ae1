#include "Engine/ar3d/RenderDeviceNeeds.h"

#include "Engine/ar3d/DisplayMode.h"
#include "Engine/ar3d/NeighbourCalls.h"
#include "Engine/ar3d/Sysar.h"
#include "Engine/ilib/ErrorHandler.h"
#include "Engine/ilib/File.h"
#include "Engine/ilib/Pixel.h"
#include "Engine/ilib/Util.h"

#include <cstring>

// Stand-ins until the render device is built. It will choose the adapter, formats and
// behaviour from the video settings and the marker files, keep the state caches and reset
// listeners, create the HDR object, drive the flip chain and the gamma ramp, and own the
// texture manager, texture directory, texture stage programs and texture animations. Until
// then the device layer makes a plain windowed device of the current display mode's size on
// the engine's window, and the texture parts only note their calls.

int RenderDevice::state = RENDER_DEVICE_NONE;
bool RenderDevice::initialised = false;
IDirect3D9* RenderDevice::d3d = nullptr;
IDirect3DDevice9* RenderDevice::device = nullptr;
D3DPRESENT_PARAMETERS RenderDevice::present{};
bool RenderDevice::windowed = true;
IDirect3DSurface9* RenderDevice::back_buffer = nullptr;
IDirect3DSurface9* RenderDevice::depth_buffer = nullptr;
HdrBloom* RenderDevice::hdr_bloom = nullptr;
uint8_t RenderDevice::hdr_supported = 0;
uint8_t RenderDevice::hdr_allowed[2] = {0, 0};
uint32_t RenderDevice::flip_count = 0;
uint32_t RenderDevice::frame_statistics[12] = {};

namespace {

void take_surfaces() {
  if (FAILED(RenderDevice::device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &RenderDevice::back_buffer)))
    RenderDevice::back_buffer = nullptr;
  if (FAILED(RenderDevice::device->GetDepthStencilSurface(&RenderDevice::depth_buffer)))
    RenderDevice::depth_buffer = nullptr;
}

void drop_surfaces() {
  if (RenderDevice::back_buffer) RenderDevice::back_buffer->Release();
  if (RenderDevice::depth_buffer) RenderDevice::depth_buffer->Release();
  RenderDevice::back_buffer = nullptr;
  RenderDevice::depth_buffer = nullptr;
}

}  // namespace

int RenderDevice::init() {
  neighbour_call("RenderDevice::init");
  if (!d3d) d3d = Direct3DCreate9(D3D_SDK_VERSION);
  if (!d3d) return 0;
  state = RENDER_DEVICE_READY;
  std::memset(&present, 0, sizeof present);
  present.BackBufferWidth = static_cast<UINT>(current_display_mode.width);
  present.BackBufferHeight = static_cast<UINT>(current_display_mode.height);
  present.BackBufferFormat = D3DFMT_X8R8G8B8;
  present.BackBufferCount = 1;
  present.SwapEffect = D3DSWAPEFFECT_DISCARD;
  present.hDeviceWindow = sys.window;
  present.Windowed = TRUE;
  present.EnableAutoDepthStencil = TRUE;
  present.AutoDepthStencilFormat = D3DFMT_D24S8;
  present.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
  // The engine's back-buffer surface is locked for 2D drawing.
  present.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
  windowed = true;
  if (FAILED(d3d->CreateDevice(0, D3DDEVTYPE_HAL, sys.window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &present,
                               &device))) {
    device = nullptr;
    return 0;
  }
  take_surfaces();
  state = RENDER_DEVICE_SURFACES;
  initialised = true;
  flip_count = 0;
  return 1;
}

void RenderDevice::release() {
  neighbour_call("RenderDevice::release");
  drop_surfaces();
  if (device) device->Release();
  device = nullptr;
  if (d3d) d3d->Release();
  d3d = nullptr;
  state = RENDER_DEVICE_NONE;
  initialised = false;
  hdr_allowed[0] = hdr_allowed[1] = 0;
}

int RenderDevice::check_lost() {
  if (!device) return -1;
  const HRESULT result = device->TestCooperativeLevel();
  if (result == D3D_OK) return 0;
  return result == D3DERR_DEVICENOTRESET ? 1 : -1;
}

void RenderDevice::reset() {
  neighbour_call("RenderDevice::reset");
  if (!device) return;
  drop_surfaces();
  if (FAILED(device->Reset(&present))) {
    state = RENDER_DEVICE_READY;
    return;
  }
  take_surfaces();
  state = RENDER_DEVICE_SURFACES;
}

void RenderDevice::advance_flip_count() {
  if (state < RENDER_DEVICE_SURFACES) return;
  const uint32_t buffers = present.BackBufferCount ? present.BackBufferCount : 1;
  flip_count = (flip_count + 1) % buffers;
}

void RenderDevice::apply_gamma_ramp() { neighbour_call("RenderDevice::apply_gamma_ramp"); }

void RenderDevice::set_identity_gamma() {
  neighbour_call("RenderDevice::set_identity_gamma");
  if (!device) return;
  D3DGAMMARAMP ramp;
  for (int i = 0; i < 256; ++i)
    ramp.red[i] = ramp.green[i] = ramp.blue[i] = static_cast<WORD>(i * 65535 / 255);
  device->SetGammaRamp(0, D3DSGR_CALIBRATE, &ramp);
}

void RenderDevice::begin_frame_statistics() { neighbour_call("RenderDevice::begin_frame_statistics"); }

void RenderDevice::end_frame_statistics() { neighbour_call("RenderDevice::end_frame_statistics"); }

void flip_to_original_begin() { neighbour_call("flip_to_original_begin"); }

void flip_to_original_end() { neighbour_call("flip_to_original_end"); }

void init_extra_depth_buffer(int, int) { neighbour_call("init_extra_depth_buffer"); }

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

void TextureDirectory::init() { neighbour_call("TextureDirectory::init"); }
void TextureDirectory::release() { neighbour_call("TextureDirectory::release"); }
void TextureManager::init() { neighbour_call("TextureManager::init"); }
void TextureManager::free() { neighbour_call("TextureManager::free"); }

int TextureManager::age_cache(int) {
  neighbour_call("TextureManager::age_cache");
  return 0;
}

void TextureManager::complete_loads(int) { neighbour_call("TextureManager::complete_loads"); }
void TextureStageTable::init() { neighbour_call("TextureStageTable::init"); }
void TextureStageTable::release() { neighbour_call("TextureStageTable::release"); }
void TextureAnimations::init() { neighbour_call("TextureAnimations::init"); }
void TextureAnimations::release() { neighbour_call("TextureAnimations::release"); }
