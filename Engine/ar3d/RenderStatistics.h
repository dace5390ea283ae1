// The render device's per-frame counters: the running frame, the last frame and averages over
// intervals of at least three seconds. Counter 0 (triangles drawn) is the one the engine
// counts; the rest are kept for the profiler report.
#pragma once

#include <cstdint>

constexpr int RENDER_STATS_COUNT = 12;
constexpr uint32_t RENDER_STATS_INTERVAL_MS = 3000;

enum RenderStatCounter {
  STAT_TRIANGLES = 0,
  STAT_STATE_CHANGES = 1,
  STAT_DRAW_CALLS = 2,
  STAT_VB_SWITCHES = 3,
  STAT_MATERIAL_CHANGES = 4,
  STAT_GROUPED_DRAWS = 5,
  STAT_SECTORS_TOTAL = 6,
  STAT_SECTORS_TESTED = 7,
  STAT_SECTORS_DRAWN = 8,
  STAT_SECTOR_PLANES = 9,
  STAT_ACTORS_TESTED = 10,
  STAT_ACTORS_DRAWN = 11,
};

// A draw-call trace entry: kind 1 names the texture set (at most 32 characters, terminated),
// kind 2 holds a draw's number in its first four bytes.
constexpr int RENDER_TRACE_ENTRY_SIZE = 40;
constexpr int RENDER_TRACE_GROWTH = 30;
constexpr int RENDER_TRACE_NAME_MAX = 32;
enum RenderTraceKind : int32_t { TRACE_TEXTURE = 1, TRACE_DRAW = 2 };
