/*
 * Keeps the device's frame counters, the time spent per pass and a trace of texture sets and
 * draws, all in static members of RenderDevice. init_stats comes first, as it creates the two
 * trace lists; then begin_stats_frame and end_stats_frame bracket each frame. In between, a change
 * of pass charges the elapsed time to the pass that was running. The end of the frame moves the
 * running values into the "last" ones, feeds the averages and swaps the trace lists, so dump_trace
 * writes the last completed frame.
 */
#include "Engine/ar3d/RenderStatistics.h"

#include "Engine/ar3d/RenderDevice.h"
#include "Engine/ar3d/Sysar.h"
#include "Engine/ilib/DynArray.h"
#include "Engine/ilib/File.h"
#include "Engine/ilib/FixedString.h"

#include "Platform/d3d9/NullD3D9.h"

#include <chrono>
#include <cstring>

// Indexed by RenderPass, so the order must follow that enum; a missing name would leave a null
// pointer at the end.
const char* const render_pass_names[RENDER_PASS_COUNT] = {"frame",   "sky",     "terrain", "blends", "water",  "meshes",
                                                          "objects", "shadows", "overlay", "screen", "present"};

bool RenderDevice::pass_timing = false;
int RenderDevice::pass_stage = PASS_FRAME;
int RenderDevice::pass_current = PASS_FRAME;
double RenderDevice::pass_ms_current[RENDER_PASS_COUNT] = {};
double RenderDevice::pass_ms_last[RENDER_PASS_COUNT] = {};

uint32_t RenderDevice::stats_current[RENDER_STATS_COUNT] = {};
uint32_t RenderDevice::stats_last[RENDER_STATS_COUNT] = {};
uint32_t RenderDevice::stats_accumulated[RENDER_STATS_COUNT] = {};
uint32_t RenderDevice::stats_average[RENDER_STATS_COUNT] = {};
uint32_t RenderDevice::stats_frames = 0;
uint32_t RenderDevice::stats_interval_start = 0;
DynArray* RenderDevice::trace_previous = nullptr;
DynArray* RenderDevice::trace_current = nullptr;

namespace {

using PassClock = std::chrono::steady_clock;
PassClock::time_point g_pass_start;

// The device's counts when the frame began, for what reached it during the frame.
d3d9null::Counters g_device_at_begin;

// Null when device_of finds no counting device behind RenderDevice::device; callers then leave the
// device-side counters alone.
const d3d9null::Counters* device_counters() {
  const d3d9null::NullDevice* device = d3d9null::device_of(RenderDevice::device);
  return device ? &device->counters() : nullptr;
}

// Waits until the device has done what it was given: a target of one pixel filled and read
// back, which the device answers only once the fill is done, and it does its work in order.
// The frame's own targets are not touched (reading the back buffer after a present would make
// the device bring its content back). For pass timing only; the surfaces live for one frame,
// so that nothing of the default pool outlives it into a reset.
IDirect3DSurface9* g_wait_target = nullptr;
IDirect3DSurface9* g_wait_copy = nullptr;

void release_wait_surfaces() {
  if (g_wait_target) g_wait_target->Release();
  if (g_wait_copy) g_wait_copy->Release();
  g_wait_target = g_wait_copy = nullptr;
}

void wait_for_device() {
  IDirect3DDevice9* device = RenderDevice::device;
  if (!device) return;
  // Both surfaces are made on first use and exist as a pair: if the second creation fails, the
  // first is released too, so testing the target alone is enough.
  if (!g_wait_target &&
      (FAILED(
           device->CreateRenderTarget(1, 1, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &g_wait_target, nullptr)) ||
       FAILED(device->CreateOffscreenPlainSurface(1, 1, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &g_wait_copy, nullptr)))) {
    release_wait_surfaces();
    return;
  }
  if (SUCCEEDED(device->ColorFill(g_wait_target, nullptr, 0))) device->GetRenderTargetData(g_wait_target, g_wait_copy);
}

void make_or_empty(DynArray*& list) {
  if (list)
    list->clear(0);
  else
    list = new DynArray(RENDER_TRACE_ENTRY_SIZE, RENDER_TRACE_GROWTH, 0);
}

// The kind takes bytes 0 to 3 and the payload follows, so a payload may have at most 36 bytes; a
// texture name uses 33. The rest stays zero. Without a list, before init_stats or after
// release_stats, the entry is dropped.
void append_entry(int32_t kind, const void* payload, size_t bytes) {
  if (!RenderDevice::trace_current) return;
  uint8_t entry[RENDER_TRACE_ENTRY_SIZE] = {};
  std::memcpy(entry, &kind, 4);
  std::memcpy(entry + 4, payload, bytes);
  RenderDevice::trace_current->append(entry);
}

}  // namespace

void RenderDevice::init_stats() {
  std::memset(stats_current, 0, sizeof stats_current);
  std::memset(stats_last, 0, sizeof stats_last);
  std::memset(stats_accumulated, 0, sizeof stats_accumulated);
  std::memset(stats_average, 0, sizeof stats_average);
  stats_frames = 0;
  stats_interval_start = sys.real_time;
  make_or_empty(trace_previous);
  make_or_empty(trace_current);
}

void RenderDevice::release_stats() {
  release_wait_surfaces();
  delete trace_previous;
  delete trace_current;
  trace_previous = trace_current = nullptr;
}

// A null name is recorded as "NULL" and an empty one as "(unnamed)". Longer names are cut at 32
// characters; the 33rd byte stays zero and terminates the text.
void RenderDevice::trace_texture(const char* name) {
  char text[RENDER_TRACE_NAME_MAX + 1] = {};
  std::strncpy(text, !name ? "NULL" : *name ? name : "(unnamed)", RENDER_TRACE_NAME_MAX);
  append_entry(TRACE_TEXTURE, text, sizeof text);
}

void RenderDevice::trace_draw(int32_t number) { append_entry(TRACE_DRAW, &number, 4); }

void RenderDevice::dump_trace(const char* file_name) {
  if (!trace_previous) return;
  File file;
  if (!file.create(file_name)) return;
  // DynArray elements are numbered from 1 here, hence the inclusive upper bound.
  for (int i = 1; i <= trace_previous->count; ++i) {
    const uint8_t* entry = static_cast<const uint8_t*>(trace_previous->element(i));
    int32_t kind = 0;
    std::memcpy(&kind, entry, 4);
    if (kind == TRACE_TEXTURE) {
      const char* name = reinterpret_cast<const char*>(entry + 4);
      file.write("SetTexture :", 12);
      file.write(name, static_cast<int>(strnlen(name, RENDER_TRACE_NAME_MAX)));
      file.write("\r\n", 2);
    } else if (kind == TRACE_DRAW) {
      int32_t number = 0;
      std::memcpy(&number, entry + 4, 4);
      FixedString text;
      text = number;
      file.write("DrawPrimitive :", 15);
      file.write(text.text, static_cast<int>(std::strlen(text.text)));
      // The blank line after a draw groups it with the texture lines written before it.
      file.write("\r\n\r\n", 4);
    }
  }
  file.close();
}

int RenderDevice::pass_of_render_mode(int32_t render_mode) {
  switch (render_mode) {
    case 5: return PASS_SKY;
    case 32: return PASS_TERRAIN;
    case 35: return PASS_BLENDS;
    case 44: return PASS_WATER;
    default: return PASS_MESHES;
  }
}

void RenderDevice::set_pass_stage(int stage) {
  pass_stage = stage;
  note_draw_pass();  // a stage's draws need not pass through the render modes (shadow depth)
}

// Only the PASS_MESHES stage is split by the requested render mode: mode 44 there counts as
// PASS_WATER, while under PASS_OBJECTS it stays with the objects. finish_pass must run before
// pass_current changes, because it charges the time to pass_current.
void RenderDevice::note_draw_pass() {
  if (!pass_timing) return;
  const int pass = pass_stage == PASS_MESHES ? pass_of_render_mode(requested_states.render_mode) : pass_stage;
  if (pass == pass_current) return;
  finish_pass();
  pass_current = pass;
}

// The clock is read after the wait, so work the device still had queued counts for the pass that
// issued it. The same reading starts the next pass, which leaves no gap between the two.
void RenderDevice::finish_pass() {
  if (!pass_timing) return;
  wait_for_device();
  const PassClock::time_point now = PassClock::now();
  pass_ms_current[pass_current] += std::chrono::duration<double, std::milli>(now - g_pass_start).count();
  g_pass_start = now;
}

void RenderDevice::begin_stats_frame() {
  std::memset(stats_current, 0, sizeof stats_current);
  if (trace_current) trace_current->clear(0);
  // Copied by value: the device's counters run on across frames, and end_stats_frame subtracts
  // this copy to get the frame's share.
  if (const d3d9null::Counters* counters = device_counters()) g_device_at_begin = *counters;
  pass_stage = pass_current = PASS_FRAME;
  if (pass_timing) {
    wait_for_device();  // what came before the frame is not the frame's
    for (double& ms : pass_ms_current) ms = 0.0;
    g_pass_start = PassClock::now();
  }
}

void RenderDevice::end_stats_frame() {
  if (const d3d9null::Counters* counters = device_counters()) {
    // The device sees every draw, whichever path of the engine sent it.
    stats_current[STAT_DRAW_CALLS] = static_cast<uint32_t>(counters->draw_calls - g_device_at_begin.draw_calls);
    stats_current[STAT_TEXTURE_BINDS] =
        static_cast<uint32_t>(counters->texture_changes - g_device_at_begin.texture_changes);
    stats_current[STAT_PROGRAM_SWITCHES] =
        static_cast<uint32_t>(counters->program_switches - g_device_at_begin.program_switches);
  }
  if (pass_timing) {
    // Charges the last open pass, so it has to come before the copy to pass_ms_last and before
    // pass_current is reset.
    finish_pass();
    for (int i = 0; i < RENDER_PASS_COUNT; ++i) pass_ms_last[i] = pass_ms_current[i];
    release_wait_surfaces();
  }
  pass_stage = pass_current = PASS_FRAME;
  for (int i = 0; i < RENDER_STATS_COUNT; ++i) {
    stats_last[i] = stats_current[i];
    stats_accumulated[i] += stats_current[i];
  }
  ++stats_frames;
  const uint32_t now = sys.real_time;
  // True from 3000 ms on. The unsigned difference survives a wrap of the clock: from 0xFFFFFF00 to
  // 0x00000B00 gives 0xC00, or 3072 ms. stats_frames was just incremented, so the division never
  // meets zero; it drops the fraction, so 1000 draws over 180 frames average 5.
  if (now - stats_interval_start > RENDER_STATS_INTERVAL_MS - 1) {
    for (int i = 0; i < RENDER_STATS_COUNT; ++i) stats_average[i] = stats_accumulated[i] / stats_frames;
    std::memset(stats_accumulated, 0, sizeof stats_accumulated);
    stats_frames = 0;
    stats_interval_start = now;
  }
  if (trace_current && trace_previous) {
    // The older list is emptied and becomes the next current one, so the two lists trade places
    // without copying entries.
    trace_previous->clear(0);
    DynArray* swap = trace_previous;
    trace_previous = trace_current;
    trace_current = swap;
  }
}
