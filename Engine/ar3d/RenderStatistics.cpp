#include "Engine/ar3d/RenderStatistics.h"

#include "Engine/ar3d/RenderDevice.h"
#include "Engine/ar3d/Sysar.h"

#include <cstring>

uint32_t RenderDevice::stats_current[RENDER_STATS_COUNT] = {};
uint32_t RenderDevice::stats_last[RENDER_STATS_COUNT] = {};
uint32_t RenderDevice::stats_accumulated[RENDER_STATS_COUNT] = {};
uint32_t RenderDevice::stats_average[RENDER_STATS_COUNT] = {};
uint32_t RenderDevice::stats_frames = 0;
uint32_t RenderDevice::stats_interval_start = 0;

void RenderDevice::init_stats() {
  std::memset(stats_current, 0, sizeof stats_current);
  std::memset(stats_last, 0, sizeof stats_last);
  std::memset(stats_accumulated, 0, sizeof stats_accumulated);
  std::memset(stats_average, 0, sizeof stats_average);
  stats_frames = 0;
  stats_interval_start = sys.real_time;
}

void RenderDevice::begin_stats_frame() { std::memset(stats_current, 0, sizeof stats_current); }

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
}
