/*
 * Starts and stops the game's window and 3D system through the one `sys` object. engine_start runs
 * Sys::Init, which finds the music folder, creates the window and then brings up the device, its
 * surfaces, textures, scene and view; DeInitAM3 takes the window down first and then that system.
 * Window messages reach `sys` through a plain callback and leave their mark in flags such as
 * is_active, suspended and redraw_pending, which the tick reads to decide whether to draw. The
 * error-box callbacks at the end unlock the back buffer while a box is open.
 */
#include "Engine/ar3d/Sysar.h"

#include "Engine/ar3d/DisplayMode.h"
#include "Engine/ar2d/ScreenView.h"
#include "Engine/LightSys.h"
#include "Engine/ar3d/LightGlow.h"
#include "Engine/ar3d/ScreenGlow.h"
#include "Engine/ar3d/WaterZones.h"
#include "Engine/ar3d/HdrBloom.h"
#include "Engine/ar3d/GameNeeds.h"
#include "Engine/ar3d/RenderDeviceNeeds.h"
#include "Engine/TextureEffect.h"
#include "Engine/uti3d/TexelAnimationLibrary.h"
#include "Engine/ar3d/Scene.h"
#include "Engine/ar3d/View.h"
#include "Engine/ar3d/ShadowMap.h"
#include "Engine/ar3d/TextureDirectory.h"
#include "Engine/ar3d/TextureManager.h"
#include "Engine/ar3d/FrameworkHooks.h"
#include "Engine/ilib/EngineCopy.h"
#include "Engine/ilib/EngineReady.h"
#include "Engine/ilib/ErrorHandler.h"
#include "Engine/ilib/Mem.h"
#include "Engine/ilib/Util.h"
#include "Platform/win32/Win32Window.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

const char* const SYS_WINDOW_TITLE = "Quelmarch";

Sys sys;

// Sys::Init sets both back to 0, so the first tick measures from nought: a game clock already at
// 2000 gives a tick of 2000 ms, though its frame factor is held at 5.
uint32_t tick_previous_time = 0;
uint64_t tick_previous_cycles = 0;

namespace {

const char SYS_TAG[] = "Engine\\ar3d\\Sysar";

// Below this much physical memory the start-up does not prefetch.
constexpr uint64_t PREFETCH_MEMORY_MIN = 0x0FF00000u;
constexpr size_t PREFETCH_BLOCK = 0x4000000u;

// sysconf gives -1 for a value it can't tell, hence the sign checks before the casts. Widening
// both factors first keeps the product from overflowing where long has 32 bits. A result of 0
// makes engine_start skip the prefetch.
uint64_t system_memory_size() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long page = sysconf(_SC_PAGESIZE);
  return pages > 0 && page > 0 ? static_cast<uint64_t>(pages) * static_cast<uint64_t>(page) : 0;
}

// Not null at any time, since the setter turns null into the system's reader; engine_start calls
// it unchecked.
uint64_t (*g_memory_size)() = &system_memory_size;

// Windows needs a plain function, so this passes each message on to the virtual window_proc of
// `sys`. The window class therefore serves that one object alone.
LRESULT CALLBACK sys_window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return sys.window_proc(window, message, wparam, lparam);
}

// Bytes of the work area that holds one row of tiles: eight pixel rows.
constexpr int TILE_WORK_SIZE = 32768;

}  // namespace

void sys_set_memory_size_reader(uint64_t (*reader)()) { g_memory_size = reader ? reader : &system_memory_size; }

// ---------------------------------------------------------------------------
// SysBase

SysBase::SysBase()
    : instance(nullptr),
      window(nullptr),
      is_active(0),
      suspended(0),
      initialised(0),
      redraw_pending(0),
      window_gone(0) {}

// The derived parts are already gone here, so the destroy_window this reaches is SysBase's own.
SysBase::~SysBase() { SysBase::shutdown(); }

// window_gone is also 0 when no window was ever made; destroy_window then finds a null handle and
// merely clears initialised.
void SysBase::shutdown() {
  initialised = 0;
  if (!window_gone) destroy_window();
}

bool SysBase::create_window() { return false; }

// DestroyWindow sends WM_DESTROY before it returns, and SysBase::window_proc answers by clearing
// window, so the loop below usually has nothing to do. It pumps messages only while the window
// still lives.
void SysBase::destroy_window() {
  if (window && !DestroyWindow(window) && !IsWindow(window)) {
    // Destroyed behind our back: there is no WM_DESTROY left to wait for.
    window = nullptr;
    window_gone = 1;
  }
  initialised = 0;
  MSG msg;
  while (window && IsWindow(window)) {
    // 0 means WM_QUIT and -1 an error; waiting on after either could hang the shut-down.
    if (GetMessageA(&msg, nullptr, 0, 0) <= 0) break;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

void SysBase::deactivate() {}

void SysBase::activate() {}

bool SysBase::init(HINSTANCE inst) {
  if (initialised) return true;
  instance = inst;
  // A start after an earlier shut-down would otherwise still carry the old window's mark, and
  // shutdown would leave the new window standing.
  window_gone = 0;
  if (!create_window()) return false;
  initialised = 1;
  return true;
}

LRESULT SysBase::window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    // Sent from inside CreateWindowExA, so the handle is known before that call returns.
    case WM_CREATE: window = hwnd; break;
    case WM_DESTROY:
      window = nullptr;
      window_gone = 1;
      PostQuitMessage(0);
      return 0;
    // Nothing is drawn here: the flag makes the next tick render if the game is active, and
    // DefWindowProcA below validates the window so that the same paint request does not keep
    // coming back.
    case WM_PAINT: redraw_pending = 1; break;
    case WM_ACTIVATEAPP:
      is_active = static_cast<uint8_t>(wparam & 0xFF);
      if (is_active) {
        // activate() runs before the redraw is asked for, so a lost device gets its chance of a
        // reset before the next frame uses it.
        activate();
        redraw_pending = 1;
      } else {
        deactivate();
      }
      break;
    case WM_INPUTLANGCHANGEREQUEST:
      // The keyboard layout stays as it is.
      return 0;
    default: break;
  }
  return DefWindowProcA(hwnd, message, wparam, lparam);
}

void SysBase::set_window_text(const char* text) { SendMessageA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)); }

// Output is packed without padding, so source_pitch applies to the linear side alone. With width
// 20 and 4 bytes per pixel there are 2 tiles, a tile_row of 32 and a row of 64 bytes; the last 4
// pixels of each row are left out. Sizes that fail the check leave the output untouched.
void SysBase::tile_8x8(const uint8_t* source, int source_pitch, int bytes_per_pixel, int width, int height,
                       uint8_t* output) {
  const int tiles = width / 8;
  const int tile_row = 8 * bytes_per_pixel;  // bytes of one row of one tile
  const int row = tiles * tile_row;          // bytes of one pixel row that is tiled
  // The work area holds eight pixel rows; a wider image would overrun it.
  if (tiles <= 0 || height < 8 || bytes_per_pixel <= 0 || row * 8 > TILE_WORK_SIZE) return;
  uint8_t* work = static_cast<uint8_t*>(Mem::alloc(TILE_WORK_SIZE, SYS_TAG, __LINE__));
  for (int ty = 0; ty < height / 8; ++ty) {
    const uint8_t* rows = source + static_cast<ptrdiff_t>(ty) * 8 * source_pitch;
    // The eight rows of a tile lie one after another, then the next tile follows. With a tile_row
    // of 32, row 2 of tile 1 goes to (8 + 2) * 32 = byte 320 of the work area.
    for (int tx = 0; tx < tiles; ++tx)
      for (int y = 0; y < 8; ++y)
        engine_copy(work + (tx * 8 + y) * tile_row, rows + static_cast<ptrdiff_t>(y) * source_pitch + tx * tile_row,
                    static_cast<size_t>(tile_row));
    engine_copy(output + static_cast<ptrdiff_t>(ty) * 8 * row, work, static_cast<size_t>(row) * 8);
  }
  Mem::del(work, SYS_TAG, __LINE__);
}

// The inverse of tile_8x8: source is the packed tiled image, and source_pitch, despite its name,
// is the pitch of the linear output.
void SysBase::untile_8x8(const uint8_t* source, int source_pitch, int bytes_per_pixel, int width, int height,
                         uint8_t* output) {
  const int tiles = width / 8;
  const int tile_row = 8 * bytes_per_pixel;
  const int row = tiles * tile_row;
  if (tiles <= 0 || height < 8 || bytes_per_pixel <= 0 || row * 8 > TILE_WORK_SIZE) return;
  uint8_t* work = static_cast<uint8_t*>(Mem::alloc(TILE_WORK_SIZE, SYS_TAG, __LINE__));
  for (int ty = 0; ty < height / 8; ++ty) {
    engine_copy(work, source + static_cast<ptrdiff_t>(ty) * 8 * row, static_cast<size_t>(row) * 8);
    uint8_t* rows = output + static_cast<ptrdiff_t>(ty) * 8 * source_pitch;
    for (int tx = 0; tx < tiles; ++tx)
      for (int y = 0; y < 8; ++y)
        engine_copy(rows + static_cast<ptrdiff_t>(y) * source_pitch + tx * tile_row, work + (tx * 8 + y) * tile_row,
                    static_cast<size_t>(tile_row));
  }
  Mem::del(work, SYS_TAG, __LINE__);
}

// ---------------------------------------------------------------------------
// SysAppBaseAR

SysAppBaseAR::SysAppBaseAR()
    : read_buffer(static_cast<uint8_t*>(Mem::alloc(SYS_READ_BUFFER_SIZE, SYS_TAG, __LINE__))) {}

// For a Sys object, ~Sys has already run the full shut-down and initialised is 0, so the call here
// returns at once.
SysAppBaseAR::~SysAppBaseAR() {
  if (read_buffer) Mem::del(read_buffer, SYS_TAG, __LINE__);
  read_buffer = nullptr;
  SysAppBaseAR::shutdown();
}

void SysAppBaseAR::init_hook() {}

// SysBase::init sets initialised as soon as the window exists, so when init_3d fails part way,
// shutdown still goes through deinit_3d.
bool SysAppBaseAR::init(HINSTANCE inst) {
  init_hook();
  // No device without a window to show it in.
  if (!SysBase::init(inst)) return false;
  return init_3d();
}

// The order matters: the display formats are read from the device, and the view is given the
// wrapped surfaces and the scene. An early false leaves what was made so far for deinit_3d to
// release.
bool SysAppBaseAR::init_3d() {
  set_display_mode(DISPLAY_MODE_CURRENT);
  if (!RenderDevice::init()) return false;
  DisplayFormat::init(RenderDevice::device);
  DisplayFormat::load_palette("RESOURCE\\PAL_STD.RES");
  back_buffer_surface.attach(RenderDevice::back_buffer);
  if (!back_buffer_surface.surface) return false;
  depth_surface.attach(RenderDevice::depth_buffer);
  engine_ready.on();
  TextureDirectory::init();
  TextureManager::init();
  TextureEffectTable::init();
  TexelAnimationLibrary::load();
  main_scene.init();
  main_view.init();
  main_view.set_target(&back_buffer_surface, &depth_surface, current_display_mode.view_x0, current_display_mode.view_y0,
                       current_display_mode.view_x1, current_display_mode.view_y1);
  main_view.set_scene(&main_scene);
  // The HDR effect's targets (a float copy of the screen and its chain) are made by the first
  // frame that renders through it: with HDR off, as it starts, they would only cost memory and
  // time before the first picture.
  screen_view.init();
  init_extra_depth_buffer(1024, 1024);
  ShadowMap::init();
  water_zones.reset_reflections();
  return true;
}

// Also runs after an init_3d that stopped early, so each release here must bear being called on
// something never set up.
void SysAppBaseAR::deinit_3d() {
  water_zones.clear();
  // The glows' planes go before the device they were drawn on.
  light_glows.clear();
  ShadowMap::release();
  screen_view.release();
  main_view.release();
  screen_glow.release();
  main_scene.release();
  if (RenderDevice::hdr_bloom) RenderDevice::hdr_bloom->release();
  TexelAnimationLibrary::release();
  TextureEffectTable::release();
  TextureManager::free();
  TextureDirectory::clear();
  engine_ready.off();
  // The view, glow and scene are released a second time on this path, so their release must also
  // stand being repeated. The surface wrappers go before the device that owns the surfaces.
  if (DisplayFormat::is_ready()) {
    main_view.release();
    screen_glow.release();
    main_scene.release();
    // A back buffer still locked is unlocked first, while its wrapper still holds the surface.
    if (back_buffer_surface.surface && back_buffer_surface.locked) back_buffer_surface.unlock();
    depth_surface.release();
    back_buffer_surface.release();
    DisplayFormat::release();
  }
  RenderDevice::release();
}

// The window may already be gone, closed by its user; initialised is then still 1 and the 3D
// system is released directly. A second call finds initialised at 0 and does nothing.
void SysAppBaseAR::shutdown() {
  if (!initialised) return;
  if (!window_gone) {
    destroy_window();
    if (!window_gone) return;
  }
  deinit_3d();
  SysBase::shutdown();
}

LRESULT SysAppBaseAR::window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // Windows uses the low four bits of a WM_SYSCOMMAND wparam itself, so they are masked off:
  // 0xF172 becomes 0xF170, SC_MONITORPOWER. The message then still gets its usual handling.
  if (message == WM_SYSCOMMAND && (wparam & 0xFFF0) == SC_MONITORPOWER) ShowWindow(hwnd, SW_MINIMIZE);
  return SysBase::window_proc(hwnd, message, wparam, lparam);
}

// While suspended is set the tick neither renders nor runs effects, but its clocks go on counting.
void SysAppBaseAR::deactivate() {
  if (RenderDevice::initialised) RenderDevice::reset_gamma_ramp();
  suspended = 1;
}

void SysAppBaseAR::activate() {
  suspended = 0;
  check_device();
  if (RenderDevice::initialised) RenderDevice::apply_gamma_ramp();
}

// Direct3D refuses to reset a device while references to its back buffer or depth surface are
// held, so both wrappers let go first. They are the same objects main_view was given as its
// target, so they are refilled, not replaced.
void SysAppBaseAR::check_device() {
  if (RenderDevice::check_lost() != 1) return;
  back_buffer_surface.release();
  depth_surface.release();
  RenderDevice::reset();
  // After a reset that leaves no buffer, the wrapper stays released.
  if (RenderDevice::back_buffer) back_buffer_surface.reattach(RenderDevice::back_buffer);
  if (RenderDevice::depth_buffer) depth_surface.reattach(RenderDevice::depth_buffer);
}

// The tick calls this last, after a rendered frame and any effect tick. RDW_UPDATENOW delivers the
// WM_PAINT before RedrawWindow returns, so window_proc is entered from inside this call.
void SysAppBaseAR::after_frame() {
  if (!RenderDevice::initialised) return;
  RenderDevice::advance_flip();
  RedrawWindow(window, nullptr, nullptr,
               RDW_INVALIDATE | RDW_INTERNALPAINT | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
}

// ---------------------------------------------------------------------------
// Sys

Sys::Sys()
    : tick_count(0),
      frame_count(0),
      real_time(0),
      frame_time(0),
      game_time(0),
      game_frame_time(0),
      frame_factor(0.0f),
      time_scale(0.0f),
      cd_drive(0),
      music_folder{} {}

Sys::~Sys() { Sys::shutdown(); }

void Sys::shutdown() {
  LightSys::clear();
  SysAppBaseAR::shutdown();
}

// An installed hook takes every message in place of the engine. Unless it passes them on, window,
// window_gone, is_active and redraw_pending are not updated by messages.
LRESULT Sys::window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (framework_hooks.window_proc) return framework_hooks.window_proc(hwnd, message, wparam, lparam);
  return SysAppBaseAR::window_proc(hwnd, message, wparam, lparam);
}

bool Sys::create_window() {
  const DisplayMode* mode = get_display_mode(DISPLAY_MODE_CURRENT);
  if (!mode) return false;
  WNDCLASSA wc{};
  wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = &sys_window_procedure;
  wc.hInstance = instance;
  wc.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(103));
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  wc.lpszClassName = SYS_WINDOW_TITLE;
  // A second start in the same process finds the class of the first still registered.
  if (!RegisterClassA(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
  const DWORD style = WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  // The mode's size is that of the client area, and the call grows the rectangle outwards, making
  // left and top negative. If the frame adds 3 pixels at the sides and bottom and 22 on top, 800
  // by 600 becomes (-3, -22, 803, 603), so the window is 806 by 625.
  RECT rect{0, 0, mode->width, mode->height};
  AdjustWindowRectEx(&rect, style, FALSE, WS_EX_APPWINDOW);
  // The frame starts at the desktop's origin, as the windowed device later places it: with the
  // client area there instead, the caption and borders would lie off the desktop.
  HWND created = CreateWindowExA(WS_EX_APPWINDOW, SYS_WINDOW_TITLE, SYS_WINDOW_TITLE, style, 0, 0,
                                 rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr, instance, nullptr);
  if (!created) return false;
  // WM_CREATE normally stored this already; a framework hook may have kept that message to itself.
  window = created;
  UpdateWindow(created);
  SetFocus(created);
  return true;
}

// Runs before the window exists. The drive comes first because the music search reads cd_drive.
void Sys::init_hook() {
  find_cd_drive();
  find_music_folder("MUSIC\\DEMO.WAV", "MUSIC\\", music_folder);
}

void Sys::find_cd_drive() {
  // Drive letters do not exist here, so no CD-ROM drive holds the game: the game folder is
  // the only place its files are looked for.
  cd_drive = 0;
}

// The writes are bounded by the size of music_folder, not of out, so out must have room for 261
// characters. If nothing is found, out becomes an empty string.
void Sys::find_music_folder(const char* probe_file, const char* folder, char* out) {
  if (Util::file_exists(probe_file)) {
    std::snprintf(out, sizeof music_folder, "%s", folder);
  } else if (cd_drive) {
    std::snprintf(out, sizeof music_folder, "%c:\\%s", cd_drive, folder);
  } else {
    out[0] = 0;
  }
}

bool Sys::Init(HINSTANCE inst) {
  // A start after an earlier shut-down in the same process begins from the same clocks as
  // the first.
  tick_count = frame_count = 0;
  real_time = frame_time = game_time = game_frame_time = 0;
  tick_previous_time = 0;
  tick_previous_cycles = 0;
  if (!SysAppBaseAR::init(inst)) return false;
  // Set only once the start has succeeded; a time_scale of 0 or any other value left from an
  // earlier run is replaced, so the game clock moves again.
  frame_factor = 1.0f;
  time_scale = 1.0f;
  return true;
}

void Sys::request_redraw(int) { redraw_pending = 1; }

// ---------------------------------------------------------------------------
// Start and end

void on_error_begin() {}

// The states are compared by order, so their numbering matters. The back buffer's lock is given up
// before the flip, and on_error_box_closed undoes the two steps in reverse.
void on_error_box_open() {
  if (RenderDevice::state < RENDER_DEVICE_READY) return;
  if (RenderDevice::state >= RENDER_DEVICE_SURFACES && back_buffer_surface.surface)
    back_buffer_surface.save_and_unlock();
  flip_to_original_begin();
}

void on_error_box_closed() {
  if (RenderDevice::state < RENDER_DEVICE_READY) return;
  flip_to_original_end();
  if (RenderDevice::state >= RENDER_DEVICE_SURFACES && back_buffer_surface.surface) back_buffer_surface.restore_lock();
}

bool engine_start(HINSTANCE instance) {
  // The limit is 255 MiB, so a machine reporting exactly 256 MiB passes. Neither block is used,
  // and free accepts null, so a failed allocation needs no check.
  if (g_memory_size() >= PREFETCH_MEMORY_MIN) {
    startup_log("Quelmarch: Prefetch 64 MB memory");
    void* first = std::malloc(PREFETCH_BLOCK);
    void* second = std::malloc(PREFETCH_BLOCK);
    std::free(first);
    std::free(second);
  }
  startup_log("Quelmarch: Sys.Init");
  if (!sys.Init(instance)) return false;
  // Installed after Sys.Init, because the box callbacks work on the render device it brings up.
  ErrorHandler::callback[0] = &on_error_begin;
  ErrorHandler::callback[1] = &on_error_box_open;
  ErrorHandler::callback[2] = &on_error_box_closed;
  util.seed_with_time();
  util_second.seed_with_time();
  return true;
}

// The destructor of `sys` calls the same shutdown again at exit; initialised is 0 by then, so the
// 3D system is not released twice.
void DeInitAM3() { sys.shutdown(); }
