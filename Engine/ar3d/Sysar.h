// The engine application object: the one static `sys` (class chain SysBase, SysAppBaseAR,
// Sys) owns the main window, brings the 3D system up and down in a fixed order, reacts to
// activation and lost devices, and keeps the engine's clocks, which its tick advances once per
// pass of the game's main loop. The game calls engine_start after choosing the display mode
// and DeInitAM3 at the end.
#pragma once

#include "Platform/win32/Win32Types.h"

#include <cstdint>

// Window and activity flags.
class SysBase {
public:
  HINSTANCE instance;
  HWND window;             // null while there is none
  uint8_t is_active;       // low byte of the last WM_ACTIVATEAPP's wparam
  uint8_t suspended;       // set by deactivate, cleared by activate
  uint8_t initialised;     // the window was created
  uint8_t redraw_pending;  // the next tick renders a frame
  uint8_t window_gone;     // WM_DESTROY was seen
  // Nobody sees the frames (a run with no window on any screen): the tick keeps every clock and
  // effect moving and draws nothing.
  uint8_t unseen = 0;

  SysBase();
  virtual ~SysBase();

  virtual void shutdown();
  virtual LRESULT window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  virtual bool create_window();
  virtual void destroy_window();
  virtual void deactivate();
  virtual void activate();

  // True at once when initialised; else creates the window.
  bool init(HINSTANCE instance);
  void set_window_text(const char* text);

  // Reorder an image between linear rows and 8x8-pixel tiles, one tile row at a time. A pixel
  // row may hold at most 4,096 bytes; width and height are taken in steps of 8.
  static void tile_8x8(const uint8_t* source, int source_pitch, int bytes_per_pixel, int width, int height,
                       uint8_t* output);
  static void untile_8x8(const uint8_t* source, int source_pitch, int bytes_per_pixel, int width, int height,
                         uint8_t* output);
};

// Bytes of the shared read buffer of the resource libraries.
constexpr int SYS_READ_BUFFER_SIZE = 65536;

// The 3D system on top of the window.
class SysAppBaseAR : public SysBase {
public:
  uint8_t* read_buffer;  // SYS_READ_BUFFER_SIZE bytes from Mem

  SysAppBaseAR();
  ~SysAppBaseAR() override;

  void shutdown() override;
  LRESULT window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;
  void deactivate() override;
  void activate() override;
  virtual void init_hook();
  // Resets a device that is lost but can be reset, and wraps its new surfaces.
  virtual void check_device();

  bool init(HINSTANCE instance);
  bool init_3d();
  void deinit_3d();
  void after_frame();
};

class Sys : public SysAppBaseAR {
public:
  uint32_t tick_count;       // effect ticks run
  uint32_t frame_count;      // frames rendered
  uint32_t real_time;        // ms, sum of all tick lengths
  uint32_t frame_time;       // ms, length of the current tick
  uint32_t game_time;        // ms, sum of the scaled tick lengths: the animation clock
  uint32_t game_frame_time;  // ms, scaled length of the current tick
  float frame_factor;        // the tick in thirtieths of a second, 1.0 to 5.0
  float time_scale;          // engine time per real time; 0 freezes game_time
  char cd_drive;             // letter of the CD-ROM drive holding the game, or 0
  char music_folder[261];

  Sys();
  ~Sys() override;

  void shutdown() override;
  LRESULT window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;
  bool create_window() override;
  void init_hook() override;

  bool Init(HINSTANCE instance);
  void request_redraw(int unused);
  void set_time_scale(float scale) { time_scale = scale; }

  // The per-frame engine step; see SysarFrame.cpp.
  void engine_tick();
  void render_frame();
  void effect_tick();
  void render_queue_only();

  // The names the game knows the tick and the redraw request by.
  void Tick() { engine_tick(); }
  void RequestRender() { request_redraw(0); }

private:
  void find_cd_drive();
  void find_music_folder(const char* probe_file, const char* folder, char* out);
};

extern Sys sys;

// The engine's window class and caption.
extern const char* const SYS_WINDOW_TITLE;

// Start-up after the display mode is chosen; false ends the program.
bool engine_start(HINSTANCE instance);
// The game's name for engine_start.
inline bool InitEngine(HINSTANCE instance) { return engine_start(instance); }
// Shut-down after the game's main loop.
void DeInitAM3();

// Physical memory in bytes, as engine_start reads it before choosing to prefetch. Tests put
// their own reader in place; null restores the system's.
void sys_set_memory_size_reader(uint64_t (*reader)());

// The three error-box callbacks engine_start installs.
void on_error_begin();
void on_error_box_open();
void on_error_box_closed();

// The previous readings the tick keeps: the game clock (ms) and the time-stamp counter.
extern uint32_t tick_previous_time;
extern uint64_t tick_previous_cycles;
