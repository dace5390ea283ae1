#include "Engine/ar3d/RenderStatistics.h"

#include "Engine/ar3d/RenderDevice.h"
#include "Engine/ar3d/Sysar.h"
#include "Engine/ilib/DynArray.h"
#include "Engine/ilib/File.h"
#include "Engine/ilib/FixedString.h"

#include <cstring>

uint32_t RenderDevice::stats_current[RENDER_STATS_COUNT] = {};
uint32_t RenderDevice::stats_last[RENDER_STATS_COUNT] = {};
uint32_t RenderDevice::stats_accumulated[RENDER_STATS_COUNT] = {};
uint32_t RenderDevice::stats_average[RENDER_STATS_COUNT] = {};
uint32_t RenderDevice::stats_frames = 0;
uint32_t RenderDevice::stats_interval_start = 0;
DynArray* RenderDevice::trace_previous = nullptr;
DynArray* RenderDevice::trace_current = nullptr;

namespace {

void make_or_empty(DynArray*& list) {
  if (list)
    list->clear(0);
  else
    list = new DynArray(RENDER_TRACE_ENTRY_SIZE, RENDER_TRACE_GROWTH, 0);
}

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
  delete trace_previous;
  delete trace_current;
  trace_previous = trace_current = nullptr;
}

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
      file.write("\r\n\r\n", 4);
    }
  }
  file.close();
}

void RenderDevice::begin_stats_frame() {
  std::memset(stats_current, 0, sizeof stats_current);
  if (trace_current) trace_current->clear(0);
}

void RenderDevice::end_stats_frame() {
  for (int i = 0; i < RENDER_STATS_COUNT; ++i) {
    stats_last[i] = stats_current[i];
    stats_accumulated[i] += stats_current[i];
  }
  ++stats_frames;
  const uint32_t now = sys.real_time;
  if (now - stats_interval_start > RENDER_STATS_INTERVAL_MS - 1) {
    for (int i = 0; i < RENDER_STATS_COUNT; ++i) stats_average[i] = stats_accumulated[i] / stats_frames;
    std::memset(stats_accumulated, 0, sizeof stats_accumulated);
    stats_frames = 0;
    stats_interval_start = now;
  }
  if (trace_current && trace_previous) {
    trace_previous->clear(0);
    DynArray* swap = trace_previous;
    trace_previous = trace_current;
    trace_current = swap;
  }
}
