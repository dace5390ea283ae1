/*
 * Creates the Direct3D 9 device, sets its first state, and carries it through loss, reset and mode
 * changes until release. Nearly everything is a static of one class, and the creation steps pass
 * their results on through those statics: caps, then sizes, then formats, then the device and its
 * surfaces. Reset and mode change follow one pattern: release what the device holds, tell the
 * listeners and the game, call Reset, then build everything again. Small caches remember states
 * and textures already sent to the device, so they have to be forgotten or rewritten whenever the
 * device loses its state. Probes of the system and adapter decide whether multisampling is
 * allowed.
 */
#include "Engine/ar3d/RenderDevice.h"

#include "Engine/ar3d/DisplayMode.h"
#include "Engine/ar3d/GameNeeds.h"
#include "Engine/ar3d/RenderDeviceNeeds.h"
#include "Engine/ar3d/Sysar.h"
#include "Engine/ilib/ErrorHandler.h"
#include "Engine/ilib/LinkedChain.h"
#include "Engine/ilib/Util.h"
#include "Engine/ar3d/FrameworkHooks.h"
#include "Platform/d3d9/DDraw.h"
#include "Platform/d3d9/DxErr.h"
#include "Platform/d3dx/D3DX9Tex.h"
#include "Platform/win32/AsciiCase.h"
#include "Platform/win32/Win32Input.h"
#include "Platform/win32/Win32MessageBox.h"
#include "Platform/win32/Win32Time.h"
#include "Platform/win32/Win32Window.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

int RenderDevice::state = RENDER_DEVICE_NONE;
IDirect3D9* RenderDevice::d3d = nullptr;
IDirect3DDevice9* RenderDevice::device = nullptr;
IDirect3DSurface9* RenderDevice::back_buffer = nullptr;
IDirect3DSurface9* RenderDevice::depth_buffer = nullptr;
D3DDEVTYPE RenderDevice::device_type = D3DDEVTYPE_HAL;
int RenderDevice::vertex_processing = 0;
D3DPRESENT_PARAMETERS RenderDevice::present{};
bool RenderDevice::windowed = true;
D3DCAPS9 RenderDevice::caps{};
uint32_t RenderDevice::flip_position = 0;
uint8_t RenderDevice::ps20_capable = 0;
// Remembers the last texture sent to each stage for comparison only; no reference is taken here.
IDirect3DBaseTexture9* RenderDevice::bound_textures[8] = {};
// Stages by entries. Entries 0 and 2 to 7 are written by the texture stage setters, 8 and 9 by the
// sampler setters; -1 stands for unknown after forget_device_state().
int32_t RenderDevice::stage_cache[8][10] = {};
int32_t RenderDevice::state_value_cache[12] = {};
void* RenderDevice::light_slots[8] = {};
uint32_t RenderDevice::light_slot_count = 0;
uint32_t* RenderDevice::queue_record_flags = nullptr;
uint32_t RenderDevice::dynamic_vb_usage = 0;
uint32_t RenderDevice::dynamic_ib_usage = 0;
int RenderDevice::hw_vertex_shaders = 0;
int RenderDevice::bump_mapping = 0;
int RenderDevice::vs_skinning = 0;
bool RenderDevice::initialised = false;
float RenderDevice::brightness = 0.0f;
float RenderDevice::contrast = 1.0f;
float RenderDevice::gamma = 1.0f;
int32_t RenderDevice::channel_offsets[3] = {};
D3DFORMAT RenderDevice::depth_format = D3DFMT_UNKNOWN;
int RenderDevice::stencil_bits = 0;
int RenderDevice::mirrored = 0;
uint32_t RenderDevice::clip_plane_count = 0;
IDirect3DSurface9* RenderDevice::extra_depth_buffer = nullptr;
int RenderDevice::extra_depth_width = 0;
int RenderDevice::extra_depth_height = 0;
IDirect3DTexture9* RenderDevice::extra_render_texture = nullptr;
int RenderDevice::extra_texture_width = 0;
int RenderDevice::extra_texture_height = 0;
HdrBloom* RenderDevice::hdr_bloom = nullptr;
uint8_t RenderDevice::hdr_supported = 0;
uint8_t RenderDevice::hdr_clear_on_reset = 0;
uint8_t RenderDevice::hdr_allowed[2] = {0, 0};
int32_t RenderDevice::mode_limit = -1;
uint32_t RenderDevice::ms_type_requested = 0;
uint32_t RenderDevice::ms_type_applied = 0;
uint32_t RenderDevice::ms_quality_levels = 0;
uint32_t RenderDevice::ms_quality_requested = 0;
uint32_t RenderDevice::ms_quality_applied = 0;
// For this and the next two fields -1 means not determined yet, and a probe that finds another
// value returns it without asking the system again.
int8_t RenderDevice::d3d10_present = -1;
int8_t RenderDevice::vista = -1;
int8_t RenderDevice::tier = -1;
ResetListener* RenderDevice::first_listener = nullptr;
ResetListener* RenderDevice::last_listener = nullptr;
D3DDISPLAYMODE RenderDevice::desktop_mode{};
uint32_t RenderDevice::texture_memory_at_creation = 0;
int32_t RenderDevice::video_memory_mb = 0;
uint8_t RenderDevice::radeon_adapter = 0;
uint32_t RenderDevice::mode_change_pause_ms = 1000;

namespace {

constexpr DWORD kWindowedStyle = 0x92CA0000;    // popup, visible, clip children, caption, system menu, minimise box
constexpr DWORD kFullScreenStyle = 0x92000000;  // popup, visible, clip children
constexpr DWORD kFullScreenExStyle = 0x40008;   // app window, topmost

// Index 3 is not returned here, because it differs from 4 in height and not in width;
// desktop_mode_index() brings it in through its height cap.
int width_index(UINT width) {
  if (width >= 1600) return 5;
  if (width >= 1280) return 4;
  if (width >= 1024) return 2;
  if (width >= 800) return 1;
  return 0;
}

D3DFORMAT full_screen_display_format() {
  GameVideoSettings video;
  game_video_settings(&video);
  return video.bitdepth != 0 ? D3DFMT_X8R8G8B8 : D3DFMT_R5G6B5;
}

// Direct3D 9 allows multisampling only with the discard swap effect, and the copy effect only with
// a single back buffer, so the two settings are chosen together. The requested multisample fields
// must be settled before this is called.
void fill_swap(D3DPRESENT_PARAMETERS* pp) {
  pp->MultiSampleType = static_cast<D3DMULTISAMPLE_TYPE>(RenderDevice::ms_type_requested);
  pp->MultiSampleQuality = RenderDevice::ms_quality_requested;
  if (pp->MultiSampleType != D3DMULTISAMPLE_NONE) {
    pp->SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp->BackBufferCount = std::max<UINT>(RenderDevice::ms_quality_requested, 1);
  } else {
    pp->BackBufferCount = 1;
    pp->SwapEffect = D3DSWAPEFFECT_COPY;
  }
}

// Styles and sizes the main window for the back buffer; `creating` hides it (the game shows it).
void place_window(bool windowed, int width, int height, bool creating) {
  HWND window = sys.window;
  if (!window) return;
  const DWORD style = windowed ? kWindowedStyle : kFullScreenStyle;
  const DWORD ex_style = windowed ? 0 : kFullScreenExStyle;
  // The rectangle starts as the wanted client area and is widened by the frame and caption of the
  // chosen style. The client area then matches the back buffer, and a window of 800 by 600 is
  // larger than that on the outside.
  RECT rect = {0, 0, width, height};
  AdjustWindowRectEx(&rect, style, FALSE, ex_style);
  SetWindowLongA(window, GWL_STYLE, static_cast<LONG>(style));
  SetWindowLongA(window, GWL_EXSTYLE, static_cast<LONG>(ex_style));
  const int w = rect.right - rect.left, h = rect.bottom - rect.top;
  if (creating) {
    if (windowed)
      SetWindowPos(window, nullptr, 0, 0, w, h, SWP_NOZORDER | SWP_HIDEWINDOW | SWP_NOOWNERZORDER);
    else
      SetWindowPos(window, HWND_TOPMOST, rect.left, rect.top, w, h, SWP_HIDEWINDOW);
  } else {
    if (windowed)
      SetWindowPos(window, nullptr, 0, 0, w, h, SWP_SHOWWINDOW | SWP_FRAMECHANGED);
    else
      SetWindowPos(window, HWND_TOPMOST, 0, 0, w, h, SWP_SHOWWINDOW);
  }
}

// The engine's display-mode entry: the framework's current one, then the first of the back
// buffer's size.
void select_display_mode(D3DFORMAT display_format, UINT width, UINT height) {
  // The framework's entry stays in force when the display format is not one that format_bits()
  // knows, or when no table entry has the back buffer's size.
  get_display_mode_copy(&current_display_mode, DISPLAY_MODE_CURRENT);
  if (format_bits(display_format) == 0) return;
  for (const DisplayMode& m : display_mode_table) {
    if (static_cast<UINT>(m.width) == width && static_cast<UINT>(m.height) == height) {
      current_display_mode = m;
      return;
    }
  }
}

// The format comes from the presentation parameters when Direct3D made the depth buffer itself,
// otherwise from the surface in use. Formats without stencil, such as D16 or D32, and an unknown
// format give 0 stencil bits.
void take_depth_format() {
  D3DFORMAT format = D3DFMT_UNKNOWN;
  if (RenderDevice::present.EnableAutoDepthStencil) {
    format = RenderDevice::present.AutoDepthStencilFormat;
  } else if (RenderDevice::depth_buffer) {
    D3DSURFACE_DESC desc{};
    if (SUCCEEDED(RenderDevice::depth_buffer->GetDesc(&desc))) format = desc.Format;
  }
  RenderDevice::depth_format = format;
  switch (format) {
    case D3DFMT_D15S1: RenderDevice::stencil_bits = 1; break;
    case D3DFMT_D24S8: RenderDevice::stencil_bits = 8; break;
    case D3DFMT_D24X4S4: RenderDevice::stencil_bits = 4; break;
    default: RenderDevice::stencil_bits = 0; break;
  }
}

// Clear touches only the current back buffer, so each round also presents to bring up the next
// one. With the copy effect and one back buffer there is one round; with discard and one back
// buffer there are two.
void clear_flip_chain() {
  for (uint32_t i = 0; i < RenderDevice::flip_chain_length(); ++i) {
    RenderDevice::device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    RenderDevice::device->Present(nullptr, nullptr, nullptr, nullptr);
  }
}

// After this the caches claim nothing about the device, so a later comparison cannot take a value
// from before a reset for the current one. Null matches a stage with no texture, which is how a
// new or reset device starts.
void forget_device_state() {
  for (int s = 0; s < 8; ++s) {
    RenderDevice::bound_textures[s] = nullptr;
    for (int e = 0; e < 10; ++e) RenderDevice::stage_cache[s][e] = -1;
  }
  for (int32_t& v : RenderDevice::state_value_cache) v = -1;
}

// GetBackBuffer and GetDepthStencilSurface each hand out a counted reference. Both must be given
// back before Reset, which fails while such references are held. The pointers are cleared, so a
// second call does nothing.
void drop_surfaces() {
  if (RenderDevice::back_buffer) RenderDevice::back_buffer->Release();
  if (RenderDevice::depth_buffer) RenderDevice::depth_buffer->Release();
  RenderDevice::back_buffer = nullptr;
  RenderDevice::depth_buffer = nullptr;
}

// What survives a reset: the extra buffers, noted and released before, made again after.
struct ExtraBuffers {
  bool depth = false, texture = false;
  int depth_w = 0, depth_h = 0, tex_w = 0, tex_h = 0;

  // The sizes are read before the release calls, which set them to zero.
  void note_and_release() {
    depth = RenderDevice::extra_depth_buffer != nullptr;
    depth_w = RenderDevice::extra_depth_width;
    depth_h = RenderDevice::extra_depth_height;
    texture = RenderDevice::extra_render_texture != nullptr;
    tex_w = RenderDevice::extra_texture_width;
    tex_h = RenderDevice::extra_texture_height;
    RenderDevice::release_extra_depth_buffer();
    RenderDevice::release_extra_render_texture();
  }
  void restore() const {
    if (depth) init_extra_depth_buffer(depth_w, depth_h);
    if (texture) RenderDevice::init_extra_render_texture(tex_w, tex_h);
  }
};

// Noted when a reset or mode change releases the extra buffers and kept until a Reset
// succeeds, so a failed Reset and the retry by the lost-device check still make them again.
ExtraBuffers pending_extra;
// True from the first release until the buffers are about to be made again.
bool pending_extra_set = false;

// A retry after a failed Reset comes here with the buffers already gone. Noting them again would
// record that there were none, and they would not be restored, so the first note is kept.
void release_extra_buffers_once() {
  if (pending_extra_set) return;
  pending_extra.note_and_release();
  pending_extra_set = true;
}

void restore_extra_buffers() {
  const ExtraBuffers extra = pending_extra;
  pending_extra = ExtraBuffers();
  pending_extra_set = false;
  extra.restore();
}

// Runs from the last listener to the first, the reverse of restore_pass(), so what was added later
// is released earlier. The neighbour is read before the callback, which lets a listener remove
// itself during its own call. The callback's second argument is 0 for release and 1 for restore.
void release_pass() {
  for (ResetListener* node = RenderDevice::last_listener; node;) {
    ResetListener* previous = node->previous;
    node->callback(node->user_data, 0, node->value);
    node = previous;
  }
}

void restore_pass() {
  for (ResetListener* node = RenderDevice::first_listener; node;) {
    ResetListener* next = node->next;
    node->callback(node->user_data, 1, node->value);
    node = next;
  }
}

}  // namespace

// Takes the smaller of what the width and the height allow. A desktop of 1280 by 960 gives 4 by
// width and 3 by height, so the result is 3; one of 1920 by 1080 gives 5 and 4, so the result is
// 4.
int desktop_mode_index(UINT width, UINT height) {
  int index = width_index(width);
  int cap = 0;
  if (height >= 1200)
    cap = 5;
  else if (height >= 1024)
    cap = 4;
  else if (height >= 960)
    cap = 3;
  else if (height >= 768)
    cap = 2;
  else if (height >= 600)
    cap = 1;
  return std::min(index, cap);
}

// ---------------------------------------------------------------------------
// Creation

int RenderDevice::init() {
  if (!create_direct3d() || !create_device()) return 0;
  adapter_tier();
  initialised = true;
  create_shader_objects();
  forget_device_state();
  create_hdr_bloom();
  ps20_capable = supports_ps20() ? 1 : 0;
  return 1;
}

// Moves the state up from nothing to ready and does nothing when a device with surfaces already
// exists. The interface is created only from the lowest state, so a repeated call keeps the one it
// has.
int RenderDevice::create_direct3d() {
  if (state == RENDER_DEVICE_SURFACES) return 1;
  if (state == RENDER_DEVICE_NONE) {
    d3d = Direct3DCreate9(D3D_SDK_VERSION);
    if (!d3d) return 0;
    state = RENDER_DEVICE_DIRECT3D;
  }
  if (state < RENDER_DEVICE_READY) state = RENDER_DEVICE_READY;
  // Setting both results to unknown makes the probes below look at the system again instead of
  // returning an earlier answer.
  d3d10_present = -1;
  vista = -1;
  probe_d3d10();
  probe_vista();
  return 1;
}

namespace {

// Device creation in its steps, each on the render device's statics.

// Hardware vertex processing unless a file in the current folder asks for mixed or software,
// and software when the adapter cannot transform and light. False when the adapter's caps
// cannot be read.
bool choose_vertex_processing() {
  RenderDevice::vertex_processing = 2;
  if (Util::file_exists("MIXEDVP.SYS")) RenderDevice::vertex_processing = 1;
  if (Util::file_exists("SOFTVP.SYS")) RenderDevice::vertex_processing = 0;
  if (FAILED(RenderDevice::d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &RenderDevice::caps))) return false;
  if (RenderDevice::vertex_processing && !(RenderDevice::caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT))
    RenderDevice::vertex_processing = 0;
  return true;
}

// The display-mode index of the widest mode the adapter offers, the desktop's index as soon
// as one mode is as wide as the desktop; -1 when it offers none.
int widest_mode_index(int desktop_index) {
  static const D3DFORMAT kSearch[] = {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_A2R10G10B10,
                                      D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5, D3DFMT_R5G6B5};
  int best = -1;
  UINT best_width = 0;
  for (D3DFORMAT format : kSearch) {
    if (best == desktop_index) break;
    const UINT count = RenderDevice::d3d->GetAdapterModeCount(0, format);
    for (UINT j = 0; j < count && best != desktop_index; ++j) {
      D3DDISPLAYMODE m{};
      if (FAILED(RenderDevice::d3d->EnumAdapterModes(0, format, j, &m))) continue;
      if (m.Width >= RenderDevice::desktop_mode.Width) {
        best = desktop_index;
      } else if (m.Width > best_width) {
        best = width_index(m.Width);
        best_width = m.Width;
      }
    }
  }
  return best;
}

// The back buffer's size: the framework's display mode, in a window capped by the widest mode
// the adapter offers (the framework is told of the cap). On the way the presentation
// parameters are zeroed and the windowed flag is taken from the video settings, which are
// handed back. False when the desktop mode cannot be read.
bool choose_back_buffer_size(GameVideoSettings* video, int* width_out, int* height_out) {
  const int framework_index = framework_resolution();
  int width = 0, height = 0;
  if (const DisplayMode* m = get_display_mode(DISPLAY_MODE_CURRENT)) {
    width = m->width;
    height = m->height;
  }
  if (FAILED(RenderDevice::d3d->GetAdapterDisplayMode(0, &RenderDevice::desktop_mode))) return false;
  const int desktop_index = desktop_mode_index(RenderDevice::desktop_mode.Width, RenderDevice::desktop_mode.Height);
  RenderDevice::mode_limit = desktop_index;

  std::memset(&RenderDevice::present, 0, sizeof RenderDevice::present);
  game_video_settings(video);
  RenderDevice::windowed = video->fullscreen == 0;
  RenderDevice::present.Windowed = RenderDevice::windowed ? TRUE : FALSE;

  const int mode_limit = RenderDevice::mode_limit = widest_mode_index(desktop_index);
  int index = framework_index;
  if (RenderDevice::windowed) {
    // The unsigned comparison turns a limit of -1 into the largest value, so finding no modes
    // means no cap. With a limit of 2 and a framework index of 4 the window gets mode 2, and the
    // hook is told of 2.
    index = static_cast<int>(std::min(static_cast<uint32_t>(mode_limit), static_cast<uint32_t>(framework_index)));
    if (static_cast<uint32_t>(framework_index) > static_cast<uint32_t>(mode_limit) &&
        framework_hooks.set_display_mode && mode_limit >= 0)
      framework_hooks.set_display_mode(true, mode_limit);
  }
  if (index >= 0 && index < DISPLAY_MODE_COUNT) {
    width = display_mode_table[index].width;
    height = display_mode_table[index].height;
  }
  *width_out = width;
  *height_out = height;
  return true;
}

// Formats, multisampling, swap chain, depth buffer and presentation of the new device;
// returns the display format.
D3DFORMAT fill_present_parameters(const GameVideoSettings& video, int width, int height) {
  D3DPRESENT_PARAMETERS& present = RenderDevice::present;
  const bool windowed = RenderDevice::windowed;
  present.BackBufferWidth = static_cast<UINT>(width);
  present.BackBufferHeight = static_cast<UINT>(height);

  const D3DFORMAT display_format = windowed ? RenderDevice::desktop_mode.Format : full_screen_display_format();
  present.BackBufferFormat = RenderDevice::choose_back_buffer_format(0, display_format, FALSE);

  const uint32_t aa = static_cast<uint32_t>(video.antialiasing);
  if (aa >= 1 && aa <= 3)
    RenderDevice::set_multisample(aa, D3DMULTISAMPLE_NONMASKABLE);
  else
    RenderDevice::set_multisample(0, D3DMULTISAMPLE_NONE);
  fill_swap(&present);

  present.hDeviceWindow = sys.window;
  present.EnableAutoDepthStencil = TRUE;
  present.AutoDepthStencilFormat = RenderDevice::choose_depth_format(0, display_format, present.BackBufferFormat);
  // Without a usable depth format the automatic depth buffer is switched off, so that CreateDevice
  // is not asked for an unknown format.
  if (present.AutoDepthStencilFormat == D3DFMT_UNKNOWN) present.EnableAutoDepthStencil = FALSE;
  // The engine locks the back buffer for its 2D drawing.
  present.Flags = present.MultiSampleType == D3DMULTISAMPLE_NONE ? D3DPRESENTFLAG_LOCKABLE_BACKBUFFER : 0;
  present.FullScreen_RefreshRateInHz = 0;
  // Full screen keeps to the display's refresh as the window does, as a mode change sets it:
  // an unpaced full screen spends a core drawing frames the display never shows.
  present.PresentationInterval = windowed ? D3DPRESENT_INTERVAL_DEFAULT : D3DPRESENT_INTERVAL_ONE;
  return display_format;
}

// The device itself, then the display-mode entry of its back buffer. False (with the box)
// when the device cannot be made.
bool create_device_object(D3DFORMAT display_format) {
  static const DWORD kBehaviour[] = {D3DCREATE_SOFTWARE_VERTEXPROCESSING, D3DCREATE_MIXED_VERTEXPROCESSING,
                                     D3DCREATE_HARDWARE_VERTEXPROCESSING};
  const HRESULT created =
      RenderDevice::d3d->CreateDevice(0, D3DDEVTYPE_HAL, sys.window, kBehaviour[RenderDevice::vertex_processing],
                                      &RenderDevice::present, &RenderDevice::device);
  if (FAILED(created)) {
    RenderDevice::device = nullptr;
    ErrorHandler::message_box("Create Device fails (%s)", RenderDevice::error_string(created));
    return false;
  }
  // The applied values follow the requested ones only after the device exists, so they describe
  // what is running and not what was asked for.
  RenderDevice::ms_type_applied = RenderDevice::ms_type_requested;
  RenderDevice::ms_quality_applied = RenderDevice::ms_quality_requested;
  select_display_mode(display_format, RenderDevice::present.BackBufferWidth, RenderDevice::present.BackBufferHeight);
  RenderDevice::texture_memory_at_creation = RenderDevice::device->GetAvailableTextureMem();
  // The listener chain starts empty with a new device, so listeners have to be added after this
  // point.
  RenderDevice::first_listener = RenderDevice::last_listener = nullptr;
  RenderDevice::state = RENDER_DEVICE_SURFACES;
  return true;
}

// What the device can do (vertex shaders, bump mapping, skinning) and its back and depth
// surfaces. False (with the box) when either cannot be had.
bool read_device_caps_and_surfaces() {
  IDirect3DDevice9* device = RenderDevice::device;
  D3DCAPS9& caps = RenderDevice::caps;
  if (FAILED(device->GetDeviceCaps(&caps))) {
    ErrorHandler::message_box("%s", "Cannot retrieve device caps");
    return false;
  }
  // The major version is in bits 8 to 15: 0xFFFE0200 gives 2.
  const int vs_major = static_cast<int>((caps.VertexShaderVersion >> 8) & 0xFF);
  RenderDevice::hw_vertex_shaders = vs_major >= 1 && RenderDevice::vertex_processing != 0;
  RenderDevice::bump_mapping = RenderDevice::hw_vertex_shaders;
  // Bump mapping needs three textures at once, the dot product operation and a temporary register
  // in the texture stages. If one of them is missing it is off even where vertex shaders run in
  // hardware.
  if (caps.MaxSimultaneousTextures < 3 || !(caps.TextureOpCaps & D3DTEXOPCAPS_DOTPRODUCT3) ||
      !(caps.PrimitiveMiscCaps & D3DPMISCCAPS_TSSARGTEMP))
    RenderDevice::bump_mapping = 0;
  RenderDevice::vs_skinning = RenderDevice::hw_vertex_shaders;
  if (Util::file_exists("SOFTBONE.SYS")) RenderDevice::vs_skinning = 0;

  if (FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &RenderDevice::back_buffer))) {
    RenderDevice::back_buffer = nullptr;
    ErrorHandler::message_box("%s", "Cannot create surface");
    return false;
  }
  if (FAILED(device->GetDepthStencilSurface(&RenderDevice::depth_buffer))) {
    RenderDevice::depth_buffer = nullptr;
    ErrorHandler::message_box("%s", "Cannot create z buffer");
    return false;
  }
  take_depth_format();
  return true;
}

// The new device's first state: clip planes counted, the flip chain cleared, default states
// and requests, dynamic buffers and a neutral gamma.
void prepare_new_device() {
  IDirect3DDevice9* device = RenderDevice::device;
  RenderDevice::clip_plane_count = RenderDevice::caps.MaxUserClipPlanes;
  // When the caps report no clip planes, each of six is tried on the device and the count stops at
  // the first refusal. If plane 3 is the first to fail, the count is 3. The planes are switched
  // off again afterwards.
  if (RenderDevice::clip_plane_count == 0) {
    const float plane[4] = {0.0f, 1.0f, 0.0f, 0.0f};
    for (DWORD i = 0; i < 6; ++i) {
      if (FAILED(device->SetClipPlane(i, plane)) || FAILED(device->SetRenderState(D3DRS_CLIPPLANEENABLE, 1u << i)))
        break;
      ++RenderDevice::clip_plane_count;
    }
    device->SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
  }
  clear_flip_chain();
  // Buffers used with software or mixed vertex processing must carry the software flag, so only
  // pure hardware processing leaves it out. This has to be set before create_dynamic_buffers() is
  // called.
  RenderDevice::dynamic_vb_usage = RenderDevice::dynamic_ib_usage =
      RenderDevice::vertex_processing == 2 ? (D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC)
                                           : (D3DUSAGE_WRITEONLY | D3DUSAGE_SOFTWAREPROCESSING | D3DUSAGE_DYNAMIC);
  RenderDevice::set_default_states();
  RenderDevice::set_initial_render_requests();
  RenderDevice::create_dynamic_buffers();
  RenderDevice::init_stats();
  RenderDevice::brightness = 0.0f;
  RenderDevice::contrast = 1.0f;
  RenderDevice::gamma = 1.0f;
  // Two-sided stencil is never used.
  RenderDevice::caps.StencilCaps &= ~static_cast<DWORD>(D3DSTENCILCAPS_TWOSIDED);
}

}  // namespace

// Needs the interface from create_direct3d(). The window is sized before the device is made,
// because the device is created on that window and for the same back buffer size. A failing step
// returns 0 at once without undoing the earlier ones.
int RenderDevice::create_device() {
  if (state < RENDER_DEVICE_READY || !d3d) return 0;
  device_type = D3DDEVTYPE_HAL;
  flip_position = 0;
  if (!choose_vertex_processing()) return 0;
  GameVideoSettings video;
  int width = 0, height = 0;
  if (!choose_back_buffer_size(&video, &width, &height)) return 0;
  const D3DFORMAT display_format = fill_present_parameters(video, width, height);
  place_window(windowed, width, height, true);
  if (!create_device_object(display_format) || !read_device_caps_and_surfaces()) return 0;
  prepare_new_device();
  return 1;
}

// Reset puts device states back to Direct3D's own defaults, so these are sent again after each
// successful one. Cache slot 0 holds the cull mode and slot 2 the alpha reference; they are
// written along with the device so that the two agree.
void RenderDevice::set_default_states() {
  if (!device) return;
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
  state_value_cache[0] = D3DCULL_CW;
  for (DWORD s = 0; s < caps.MaxSimultaneousTextures && s < 8; ++s) {
    device->SetSamplerState(s, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(s, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(s, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
  }
  device->SetRenderState(D3DRS_ALPHAREF, 128);
  state_value_cache[2] = 128;
  device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
}

// Works from any state, including a creation that stopped part of the way. Buffers and surfaces go
// before the device, and the device before the interface. The surface pointers are cleared in the
// first block, so drop_surfaces() does not release them twice. The state returns to the lowest,
// from which init() can start again.
void RenderDevice::release() {
  if (initialised) {
    release_stats();
    release_dynamic_buffers();
    release_extra_depth_buffer();
    release_extra_render_texture();
    if (depth_buffer) depth_buffer->Release();
    if (back_buffer) back_buffer->Release();
    depth_buffer = back_buffer = nullptr;
    destroy_shader_objects();
    initialised = false;
  }
  // A device that failed half-way may still hold its surfaces.
  drop_surfaces();
  if (device) device->Release();
  device = nullptr;
  if (d3d) d3d->Release();
  d3d = nullptr;
  state = RENDER_DEVICE_NONE;
  hdr_allowed[0] = hdr_allowed[1] = 0;
  pending_extra = ExtraBuffers();
  pending_extra_set = false;
}

// Formats with stencil bits are tried before those without. A format must exist on the adapter for
// this display mode and must also work together with the given back buffer format; unknown means
// that none passed.
D3DFORMAT RenderDevice::choose_depth_format(UINT adapter, D3DFORMAT display_format, D3DFORMAT back_format) {
  if (!d3d) return D3DFMT_UNKNOWN;
  static const D3DFORMAT kDepth[] = {D3DFMT_D24S8, D3DFMT_D24X4S4, D3DFMT_D32, D3DFMT_D16};
  for (D3DFORMAT depth : kDepth) {
    if (SUCCEEDED(d3d->CheckDeviceFormat(adapter, D3DDEVTYPE_HAL, display_format, D3DUSAGE_DEPTHSTENCIL,
                                         D3DRTYPE_SURFACE, depth)) &&
        SUCCEEDED(d3d->CheckDepthStencilMatch(adapter, D3DDEVTYPE_HAL, display_format, back_format, depth)))
      return depth;
  }
  return D3DFMT_UNKNOWN;
}

// A window considers only the desktop's format; full screen tries the display format's closest
// relatives first. A candidate must be usable as a render target, be accepted for the device type
// and have a matching depth format, so a result other than unknown guarantees that
// choose_depth_format() finds one too.
D3DFORMAT RenderDevice::choose_back_buffer_format(UINT adapter, D3DFORMAT display_format, BOOL windowed_flag) {
  if (!d3d) return D3DFMT_UNKNOWN;
  // The longest lists below have seven entries, and put() does not check for room, so a longer
  // list needs a larger array.
  D3DFORMAT candidates[7];
  int count = 0;
  auto put = [&](std::initializer_list<D3DFORMAT> list) {
    for (D3DFORMAT f : list) candidates[count++] = f;
  };
  if (windowed_flag) {
    D3DDISPLAYMODE mode{};
    if (FAILED(d3d->GetAdapterDisplayMode(adapter, &mode))) return D3DFMT_UNKNOWN;
    put({mode.Format});
  } else {
    switch (format_bytes_per_pixel(display_format)) {
      case 2:
        if (display_format == D3DFMT_X1R5G5B5 || display_format == D3DFMT_A1R5G5B5)
          put({D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5, D3DFMT_R5G6B5, D3DFMT_A4R4G4B4, D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8,
               D3DFMT_R8G8B8});
        else
          put({D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4, D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8,
               D3DFMT_R8G8B8});
        break;
      case 3:
        put({D3DFMT_R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4, D3DFMT_A8R8G8B8,
             D3DFMT_X8R8G8B8});
        break;
      case 4:
        put({D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5,
             D3DFMT_A4R4G4B4});
        break;
      default: put({display_format}); break;
    }
  }
  for (int i = 0; i < count; ++i) {
    const D3DFORMAT c = candidates[i];
    if (SUCCEEDED(d3d->CheckDeviceFormat(adapter, D3DDEVTYPE_HAL, display_format, D3DUSAGE_RENDERTARGET,
                                         D3DRTYPE_SURFACE, c)) &&
        SUCCEEDED(d3d->CheckDeviceType(adapter, D3DDEVTYPE_HAL, display_format, c, windowed_flag)) &&
        choose_depth_format(adapter, display_format, c) != D3DFMT_UNKNOWN)
      return c;
  }
  return D3DFMT_UNKNOWN;
}

// Discard and flip count the front buffer as well: one back buffer gives 2. Copy has one back
// buffer and gives 1.
uint32_t RenderDevice::flip_chain_length() {
  switch (present.SwapEffect) {
    case D3DSWAPEFFECT_DISCARD:
    case D3DSWAPEFFECT_FLIP: return present.BackBufferCount + 1;
    case D3DSWAPEFFECT_COPY: return present.BackBufferCount;
    default: return 1;
  }
}

// Counts presents round the chain. With a length of 3 the position runs 0, 1, 2, 0; with a length
// of 1 it stays at 0, and the two flip_to_original functions then do nothing.
void RenderDevice::advance_flip() {
  if (state <= RENDER_DEVICE_READY) return;
  const uint32_t length = flip_chain_length();
  flip_position = length ? (flip_position + 1) % length : 0;
}

// Presents until the chain is back at its first buffer, but leaves flip_position alone so that
// flip_to_original_end() can undo it. With length 3 and position 2, this presents once and the end
// call presents twice, together one full round. The position must not change between the two
// calls.
void flip_to_original_begin() {
  if (RenderDevice::state < RENDER_DEVICE_SURFACES || RenderDevice::flip_position == 0 || !RenderDevice::device) return;
  const uint32_t length = RenderDevice::flip_chain_length();
  for (uint32_t i = RenderDevice::flip_position; i < length; ++i) {
    const HRESULT hr = RenderDevice::device->Present(nullptr, nullptr, nullptr, nullptr);
    if (FAILED(hr)) ErrorHandler::message_box("flip_to_original_begin failed (%s)", RenderDevice::error_string(hr));
  }
}

void flip_to_original_end() {
  if (RenderDevice::state < RENDER_DEVICE_SURFACES || RenderDevice::flip_position == 0 || !RenderDevice::device) return;
  for (uint32_t i = 0; i < RenderDevice::flip_position; ++i) {
    const HRESULT hr = RenderDevice::device->Present(nullptr, nullptr, nullptr, nullptr);
    if (FAILED(hr)) ErrorHandler::message_box("flip_to_original_end failed (%s)", RenderDevice::error_string(hr));
  }
}

// Gives out freed slots below the count first, then extends the count up to 8, and returns -1 when
// it is full. A slot counts as taken only once its pointer is set, so the caller must store one in
// light_slots before the next call, or the same index is given out again.
int RenderDevice::alloc_light_slot() {
  for (uint32_t i = 0; i < light_slot_count && i < 8; ++i)
    if (!light_slots[i]) return static_cast<int>(i);
  if (light_slot_count < 8) return static_cast<int>(light_slot_count++);
  return -1;
}

// The count is not lowered; the empty slot is found again by the search in alloc_light_slot().
void RenderDevice::free_light_slot(int index) {
  if (index >= 0 && index < 8) light_slots[index] = nullptr;
}

// A mirrored view reverses the winding of triangles as seen on screen, so the two cull directions
// trade places while no culling stays as it is. While states are dirty, or without a device, only
// the flag is stored.
void RenderDevice::set_mirror(int flag) {
  if (flag == mirrored) return;
  mirrored = flag;
  if (states_dirty || !device) return;
  static const DWORD kPlain[] = {D3DCULL_CW, D3DCULL_CCW, D3DCULL_NONE};
  static const DWORD kMirrored[] = {D3DCULL_CCW, D3DCULL_CW, D3DCULL_NONE};
  const uint32_t cull = applied_states.cull & 0xF;
  if (cull > 2) return;
  const DWORD value = mirrored ? kMirrored[cull] : kPlain[cull];
  device->SetRenderState(D3DRS_CULLMODE, value);
  state_value_cache[0] = static_cast<int32_t>(value);
}

namespace {

// The value is cached even when there is no device. It is sent on without a comparison, so a
// repeated value still reaches the device. A stage outside 0 to 7 is ignored because the cache has
// eight rows.
void stage_state(int stage, int entry, D3DTEXTURESTAGESTATETYPE type, uint32_t value) {
  if (stage < 0 || stage >= 8) return;
  RenderDevice::stage_cache[stage][entry] = static_cast<int32_t>(value);
  if (RenderDevice::device) RenderDevice::device->SetTextureStageState(static_cast<DWORD>(stage), type, value);
}

void sampler_state(int stage, int entry, D3DSAMPLERSTATETYPE type, uint32_t value) {
  if (stage < 0 || stage >= 8) return;
  RenderDevice::stage_cache[stage][entry] = static_cast<int32_t>(value);
  if (RenderDevice::device) RenderDevice::device->SetSamplerState(static_cast<DWORD>(stage), type, value);
}

}  // namespace

void RenderDevice::set_stage_texcoord_index(int s, uint32_t v) { stage_state(s, 0, D3DTSS_TEXCOORDINDEX, v); }
void RenderDevice::set_stage_color_op(int s, uint32_t v) { stage_state(s, 2, D3DTSS_COLOROP, v); }
void RenderDevice::set_stage_color_arg1(int s, uint32_t v) { stage_state(s, 3, D3DTSS_COLORARG1, v); }
void RenderDevice::set_stage_color_arg2(int s, uint32_t v) { stage_state(s, 4, D3DTSS_COLORARG2, v); }
void RenderDevice::set_stage_alpha_op(int s, uint32_t v) { stage_state(s, 5, D3DTSS_ALPHAOP, v); }
void RenderDevice::set_stage_alpha_arg1(int s, uint32_t v) { stage_state(s, 6, D3DTSS_ALPHAARG1, v); }
void RenderDevice::set_stage_alpha_arg2(int s, uint32_t v) { stage_state(s, 7, D3DTSS_ALPHAARG2, v); }
// Skips a texture that is already bound, but only for the engine's own device and stages 0 to 7.
// Another device, or a stage beyond those, is set directly and leaves the cache untouched.
void RenderDevice::set_stage_texture(IDirect3DDevice9* target, int stage, IDirect3DBaseTexture9* texture) {
  if (!target) return;
  if (target != device || stage < 0 || stage >= 8) {
    target->SetTexture(static_cast<DWORD>(stage), texture);
    return;
  }
  if (bound_textures[stage] == texture) return;
  bound_textures[stage] = texture;
  target->SetTexture(static_cast<DWORD>(stage), texture);
}

void RenderDevice::set_stage_address_u(int s, uint32_t v) { sampler_state(s, 8, D3DSAMP_ADDRESSU, v); }
void RenderDevice::set_stage_address_v(int s, uint32_t v) { sampler_state(s, 9, D3DSAMP_ADDRESSV, v); }

// The text lives in one static buffer that the next call overwrites, so it must be used or copied
// before then. A result without a known name is written as hexadecimal digits.
const char* RenderDevice::error_string(HRESULT result) {
  static char text[80];
  const char* name = DXGetErrorString9(result);
  if (!name || std::strcmp(name, "Unknown") == 0)
    std::snprintf(text, sizeof text, "%x", static_cast<unsigned>(result));
  else
    std::snprintf(text, sizeof text, "%s", name);
  return text;
}

// The pixel shader version carries 0xFFFF in its upper half, so 0xFFFF0200 is version 2.0 and
// 0xFFFF0104, version 1.4, falls short.
bool RenderDevice::supports_ps20() {
  return caps.PixelShaderVersion >= 0xFFFF0200u && caps.MaxSimultaneousTextures >= 4;
}

// Clears the targets at once if they exist, and has reset() clear them again after each successful
// reset.
void RenderDevice::enable_hdr_clear() {
  hdr_clear_on_reset = 1;
  if (hdr_bloom) clear_hdr_targets();
}

void RenderDevice::disable_hdr_clear() { hdr_clear_on_reset = 0; }

// ---------------------------------------------------------------------------
// Format helpers

int format_bits(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_A2R10G10B10: return 32;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5: return 16;
    default: return 0;
  }
}

bool format_is_rgb32(D3DFORMAT format) { return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8; }

// A2R10G10B10 is not listed and gives 0, though format_bits() gives 32 for it. In
// choose_back_buffer_format() a 0 means that the display format itself is the only candidate.
int format_bytes_per_pixel(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_R8G8B8: return 3;
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_X8L8V8U8:
    case D3DFMT_Q8W8V8U8:
    case D3DFMT_V16U16:
    case D3DFMT_D32:
    case D3DFMT_D24S8:
    case D3DFMT_D24X8:
    case D3DFMT_D24X4S4: return 4;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_A8R3G3B2:
    case D3DFMT_X4R4G4B4:
    case D3DFMT_A8P8:
    case D3DFMT_A8L8:
    case D3DFMT_V8U8:
    case D3DFMT_L6V5U5:
    case D3DFMT_D16_LOCKABLE:
    case D3DFMT_D15S1:
    case D3DFMT_D16: return 2;
    case D3DFMT_R3G3B2:
    case D3DFMT_A8:
    case D3DFMT_P8:
    case D3DFMT_L8:
    case D3DFMT_A4L4: return 1;
    default: return 0;
  }
}

// Two 16-bit formats share code 2, so the way back is not exact: A1R5G5B5 becomes 2, and
// code_to_format(2) returns X1R5G5B5.
int format_to_code(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_R8G8B8: return 5;
    case D3DFMT_A8R8G8B8: return 11;
    case D3DFMT_X8R8G8B8: return 7;
    case D3DFMT_R5G6B5: return 3;
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5: return 2;
    case D3DFMT_P8: return 8;
    case D3DFMT_V8U8: return 31;
    default: return -1;
  }
}

D3DFORMAT code_to_format(int code) {
  switch (code) {
    case 5: return D3DFMT_R8G8B8;
    case 11: return D3DFMT_A8R8G8B8;
    case 7: return D3DFMT_X8R8G8B8;
    case 3: return D3DFMT_R5G6B5;
    case 2: return D3DFMT_X1R5G5B5;
    case 8: return D3DFMT_P8;
    case 31: return D3DFMT_V8U8;
    default: return D3DFMT_UNKNOWN;
  }
}

D3DFORMAT index_format() { return D3DFMT_INDEX16; }

// ---------------------------------------------------------------------------
// Device loss

void ResetListener::init(void (*cb)(uintptr_t, int, int32_t), uintptr_t data, int32_t val) {
  callback = cb;
  user_data = data;
  value = val;
  owner = nullptr;
}

// The owner only marks a node as being in the chain, which is why one static object serves for all
// of them. Adding a node twice does nothing. The chain stores the node itself, so it must outlive
// its membership.
void RenderDevice::add_reset_listener(ResetListener* node) {
  if (!node || node->owner) return;
  static RenderDevice the_device;
  node->owner = &the_device;
  linked_chain::append(first_listener, last_listener, node, &ResetListener::next, &ResetListener::previous);
}

void RenderDevice::remove_reset_listener(ResetListener* node) {
  if (!node || !node->owner) return;
  linked_chain::unlink(first_listener, last_listener, node, &ResetListener::next, &ResetListener::previous);
  node->owner = nullptr;
}

// 0 means the device works, 1 that it is lost but can be reset now, and -1 that it cannot be reset
// yet or does not exist.
int RenderDevice::check_lost() {
  if (!device) return -1;
  const HRESULT result = device->TestCooperativeLevel();
  if (result == D3D_OK) return 0;
  return result == D3DERR_DEVICENOTRESET ? 1 : -1;
}

// Reset fails while resources in the default pool or extra surface references remain, so
// everything is released first. If it fails, this returns with the surfaces null and the listeners
// already told to release; a later call goes through the same steps again, which is why they must
// cope with having nothing left to release.
void RenderDevice::reset() {
  if (!device) return;
  SetCursor(LoadCursorA(nullptr, IDC_WAIT));
  release_dynamic_buffers();
  release_extra_buffers_once();
  drop_surfaces();
  release_shader_objects();
  release_pass();
  game_device_lost();
  if (FAILED(device->Reset(&present))) {
    OutputDebugStringA("---------------FAIL to reset D3D Device\n");
    return;
  }
  OutputDebugStringA("#################Reset D3D Device\n");
  // The game is told before the listeners here, and after them on the way down.
  game_device_reset();
  restore_pass();
  HRESULT hr = device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back_buffer);
  if (FAILED(hr)) {
    back_buffer = nullptr;
    ErrorHandler::message_box("GetBackBuffer failed (%s)", error_string(hr));
  }
  hr = device->GetDepthStencilSurface(&depth_buffer);
  if (FAILED(hr)) {
    depth_buffer = nullptr;
    ErrorHandler::message_box("GetDepthStencilSurface failed (%s)", error_string(hr));
  }
  create_dynamic_buffers();
  restore_extra_buffers();
  // The new chain starts at its first buffer.
  flip_position = 0;
  light_slot_count = 0;
  set_default_states();
  rerequest_render_states();
  // Comes after the default states and the repeated requests, so the cache entries they wrote are
  // cleared as well.
  forget_device_state();
  if (hdr_bloom && hdr_clear_on_reset) clear_hdr_targets();
}

// ---------------------------------------------------------------------------
// Display mode and gamma

int RenderDevice::change_mode(uint8_t windowed_flag, int width, int height) {
  if (state < RENDER_DEVICE_READY || !device) return 0;
  const D3DFORMAT display_format = windowed_flag ? desktop_mode.Format : full_screen_display_format();
  // Reads the format and window flag from the current parameters, so it has to run before they are
  // zeroed below. It may also clear the multisample request that fill_swap() uses.
  query_multisample_levels(ms_type_requested);
  // A refused size changes nothing, so the parameters of the running device stay whole for a
  // later reset.
  if (windowed_flag &&
      (static_cast<UINT>(width) > desktop_mode.Width || static_cast<UINT>(height) > desktop_mode.Height))
    return 0;
  std::memset(&present, 0, sizeof present);
  present.Windowed = windowed_flag ? TRUE : FALSE;
  windowed = windowed_flag != 0;
  present.BackBufferWidth = static_cast<UINT>(width);
  present.BackBufferHeight = static_cast<UINT>(height);
  present.BackBufferFormat = choose_back_buffer_format(0, display_format, windowed_flag);
  fill_swap(&present);
  present.hDeviceWindow = sys.window;
  present.AutoDepthStencilFormat = choose_depth_format(0, display_format, present.BackBufferFormat);
  present.EnableAutoDepthStencil = present.AutoDepthStencilFormat != D3DFMT_UNKNOWN ? TRUE : FALSE;
  // Direct3D 9 does not allow a multisampled back buffer to be lockable, so the flag is set only
  // without multisampling.
  present.Flags = present.MultiSampleType == D3DMULTISAMPLE_NONE ? D3DPRESENTFLAG_LOCKABLE_BACKBUFFER : 0;
  present.FullScreen_RefreshRateInHz = 0;
  present.PresentationInterval = windowed_flag ? D3DPRESENT_INTERVAL_DEFAULT : D3DPRESENT_INTERVAL_ONE;
  place_window(windowed_flag != 0, width, height, false);
  select_display_mode(display_format, present.BackBufferWidth, present.BackBufferHeight);

  release_dynamic_buffers();
  release_extra_buffers_once();
  // These two objects are attached to the old buffers and must let go of them before Reset; they
  // are attached to the new ones at the end.
  back_buffer_surface.release();
  depth_surface.release();
  drop_surfaces();
  Sleep(mode_change_pause_ms);
  release_shader_objects();
  release_pass();
  game_device_lost();
  // After a failure the new parameters stay in place, so a later reset() tries again for the new
  // mode and not the old one.
  if (FAILED(device->Reset(&present))) {
    ErrorHandler::message_box("%s", "Reset para fail!");
    return 0;
  }
  ms_type_applied = ms_type_requested;
  ms_quality_applied = ms_quality_requested;
  game_device_reset();
  restore_pass();
  if (FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back_buffer))) back_buffer = nullptr;
  if (FAILED(device->GetDepthStencilSurface(&depth_buffer))) depth_buffer = nullptr;
  create_dynamic_buffers();
  restore_extra_buffers();
  take_depth_format();
  clear_flip_chain();
  set_default_states();
  set_initial_render_requests();
  if (back_buffer) {
    back_buffer_surface.reattach(back_buffer);
    if (depth_buffer) depth_surface.reattach(depth_buffer);
  }
  return 1;
}

void RenderDevice::set_brightness(float value) { brightness = std::clamp(value, -1.0f, 1.0f); }
void RenderDevice::set_contrast(float value) { contrast = std::clamp(value, 0.5f, 3.0f); }
// The lower limit keeps the exponent 1 / gamma in build_gamma_ramp() finite.
void RenderDevice::set_gamma(float value) { gamma = std::clamp(value, 0.5f, 6.0f); }

void RenderDevice::set_channel_offsets(int red, int green, int blue) {
  int* in[3] = {&red, &green, &blue};
  for (int c = 0; c < 3; ++c) channel_offsets[c] = std::clamp(*in[c], -255, 255);
}

void RenderDevice::apply_video_gamma() {
  GameVideoSettings video;
  game_video_settings(&video);
  set_gamma(video.gamma);
  set_contrast(video.contrast);
  set_brightness(video.brightness);
  apply_gamma_ramp();
}

// Offset, contrast and brightness act on the 0 to 255 scale, then gamma bends the result between 0
// and 1. A brightness of 0.5 adds 64 steps. With neutral settings entry 128 comes out at about
// 32896.
void RenderDevice::build_gamma_ramp(D3DGAMMARAMP* ramp) {
  WORD* channels[3] = {ramp->red, ramp->green, ramp->blue};
  for (int c = 0; c < 3; ++c) {
    for (int i = 0; i < 256; ++i) {
      float x = static_cast<float>(i + channel_offsets[c]) * contrast + brightness * 128.0f;
      // A negative base with a fractional exponent would make pow() return a value that is not a
      // number, so the clamp comes before it. The upper end is cut afterwards: with contrast 2
      // entry 255 reaches 131070 and is stored as 65535.
      if (x < 0.0f) x = 0.0f;
      x = x / 255.0f;
      x = std::pow(x, 1.0f / gamma);
      x = x * 65535.0f;
      WORD entry;
      if (x < 0.0f)
        entry = 0;
      else if (x > 65535.0f)
        entry = 65535;
      else
        entry = static_cast<WORD>(x);
      channels[c][i] = entry;
    }
  }
}

void RenderDevice::apply_gamma_ramp() {
  if (!device) return;
  D3DGAMMARAMP ramp;
  build_gamma_ramp(&ramp);
  device->SetGammaRamp(0, D3DSGR_CALIBRATE, &ramp);
}

void RenderDevice::reset_gamma_ramp() {
  if (!device) return;
  D3DGAMMARAMP ramp;
  // 65535 / 255 is exactly 257, so entry 128 is 32896 and entry 255 is 65535.
  for (int i = 0; i < 256; ++i) ramp.red[i] = ramp.green[i] = ramp.blue[i] = static_cast<WORD>(i * 65535 / 255);
  device->SetGammaRamp(0, D3DSGR_CALIBRATE, &ramp);
}

// Uses the main depth format but no multisampling. The size is stored only after success; since
// the release above set it to zero, a failed call leaves no buffer and no size, and a reset will
// not try to make it again.
void init_extra_depth_buffer(int width, int height) {
  if (!RenderDevice::device || width <= 0 || height <= 0) return;
  // A buffer already there is released first, so a second call does not leak it.
  RenderDevice::release_extra_depth_buffer();
  const HRESULT hr = RenderDevice::device->CreateDepthStencilSurface(
      static_cast<UINT>(width), static_cast<UINT>(height), RenderDevice::depth_format, D3DMULTISAMPLE_NONE, 0, TRUE,
      &RenderDevice::extra_depth_buffer, nullptr);
  if (FAILED(hr)) {
    RenderDevice::extra_depth_buffer = nullptr;
    ErrorHandler::message_box("CreateDepthStencilSurface failed in init_extra_depth_buffer (%s)",
                              RenderDevice::error_string(hr));
    return;
  }
  RenderDevice::extra_depth_width = width;
  RenderDevice::extra_depth_height = height;
}

void RenderDevice::release_extra_depth_buffer() {
  if (extra_depth_buffer) extra_depth_buffer->Release();
  extra_depth_buffer = nullptr;
  extra_depth_width = extra_depth_height = 0;
}

// A render target has to live in the default pool, which Reset does not preserve; that is why
// ExtraBuffers notes its size and makes it again. It has one mip level and the back buffer's
// format.
void RenderDevice::init_extra_render_texture(int width, int height) {
  if (!device || width <= 0 || height <= 0) return;
  release_extra_render_texture();
  const HRESULT hr =
      D3DXCreateTexture(device, static_cast<UINT>(width), static_cast<UINT>(height), 1, D3DUSAGE_RENDERTARGET,
                        present.BackBufferFormat, D3DPOOL_DEFAULT, &extra_render_texture);
  if (FAILED(hr)) {
    extra_render_texture = nullptr;
    game_adapter_failed();
    ErrorHandler::message_box("CreateTexture fails (%s)", error_string(hr));
    return;
  }
  extra_texture_width = width;
  extra_texture_height = height;
}

void RenderDevice::release_extra_render_texture() {
  if (extra_render_texture) extra_render_texture->Release();
  extra_render_texture = nullptr;
  extra_texture_width = extra_texture_height = 0;
}

// ---------------------------------------------------------------------------
// Probes, tier, multisampling

int8_t RenderDevice::probe_d3d10() {
  if (d3d10_present == -1) {
    char folder[261];
    if (system_directory(folder, sizeof folder)) {
      std::string path = std::string(folder) + "\\d3d10.dll";
      d3d10_present = Util::file_exists(path.c_str()) ? 1 : 0;
    }
  }
  return d3d10_present;
}

bool RenderDevice::has_d3d10() { return d3d10_present == 1; }

// Platform 2 with version 6.0 is Vista exactly; 6.1 gives 0. A failed version query leaves -1 for
// another try.
int8_t RenderDevice::probe_vista() {
  if (vista == -1) {
    uint32_t platform = 0, major = 0, minor = 0;
    if (system_version(&platform, &major, &minor)) vista = (platform == 2 && major == 6 && minor == 0) ? 1 : 0;
  }
  return vista;
}

bool RenderDevice::is_vista() { return vista == 1; }

// Computed once and then kept, even after release(). Without a device it describes adapter 0, and
// without an interface the description is empty, which gives tier 1.
int8_t RenderDevice::adapter_tier() {
  if (tier != -1) return tier;
  video_memory_mb = display_video_memory().total_mb;
  D3DDEVICE_CREATION_PARAMETERS creation{};
  UINT adapter = 0;
  if (device && SUCCEEDED(device->GetCreationParameters(&creation))) adapter = creation.AdapterOrdinal;
  D3DADAPTER_IDENTIFIER9 id{};
  std::string description;
  if (d3d && SUCCEEDED(d3d->GetAdapterIdentifier(adapter, 0, &id))) {
    id.Description[sizeof id.Description - 1] = 0;
    description = id.Description;
  }
  tier = adapter_tier_for(description.c_str(), video_memory_mb);
  return tier;
}

// The limits are exclusive: a GeForce with 300 MB is tier 3 and needs more for 4. A Radeon with
// 256 MB is tier 3, or 2 where Vista or Direct3D 10 was found. As a side effect a Radeon sets
// radeon_adapter, which makes set_multisample() clear its request.
int8_t adapter_tier_for(const char* description, int32_t mb) {
  std::string text = description ? description : "";
  text = win32::LowerAscii(text);
  if (text.find("geforce") != std::string::npos) return mb > 300 ? 4 : mb > 100 ? 3 : 2;
  if (text.find("radeon") != std::string::npos) {
    RenderDevice::radeon_adapter = 1;
    if (RenderDevice::is_vista() || RenderDevice::has_d3d10()) return mb > 300 ? 3 : mb > 200 ? 2 : 1;
    return mb > 300 ? 4 : mb > 200 ? 3 : mb > 100 ? 2 : 1;
  }
  return 1;
}

bool RenderDevice::is_low_tier() { return adapter_tier() == 1; }

// Returns how many quality levels the type has, so a quality is valid when it is below the result.
// The answer is capped at 2 and stored for later requests of the same type. A failed check counts
// as no levels.
uint32_t RenderDevice::query_multisample_levels(uint32_t type) {
  if (has_d3d10() || is_vista()) {
    ms_quality_levels = 1;
    ms_type_requested = 0;
    ms_quality_requested = 0;
    return ~0u;  // no limit: the machine rules clear the request
  }
  DWORD levels = 0;
  if (!d3d ||
      FAILED(d3d->CheckDeviceMultiSampleType(caps.AdapterOrdinal, caps.DeviceType, present.BackBufferFormat,
                                             present.Windowed, static_cast<D3DMULTISAMPLE_TYPE>(type), &levels))) {
    ms_quality_levels = 0;
    return 0;
  }
  ms_quality_levels = std::min<uint32_t>(levels, 2);
  return ms_quality_levels;
}

// The quality comes before the type in the argument list. A new type is checked with the adapter,
// while a new quality of the same type is compared with the stored level count. A refused request
// clears both fields and returns false.
bool RenderDevice::set_multisample(uint32_t quality, uint32_t type) {
  if (type != ms_type_requested || quality != ms_quality_requested) {
    if (type != ms_type_requested) {
      if (query_multisample_levels(type) > quality) {
        ms_type_requested = type;
        ms_quality_requested = quality;
      } else {
        ms_type_requested = ms_quality_requested = 0;
        return false;
      }
    } else if (ms_quality_levels > quality) {
      ms_quality_requested = quality;
    } else {
      ms_type_requested = ms_quality_requested = 0;
      return false;
    }
  }
  // These machines get no multisampling, yet the result is still true, so callers must read the
  // requested fields to learn what was accepted. The test also runs when the arguments match the
  // current request.
  if (has_d3d10() || is_vista() || video_memory_mb < 200 || radeon_adapter)
    ms_type_requested = ms_quality_requested = 0;
  else
    ms_quality_requested = std::min<uint32_t>(ms_quality_requested, 2);
  return true;
}
