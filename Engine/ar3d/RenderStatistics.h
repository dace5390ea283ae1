// The render device's per-frame counters: the running frame, the last frame and averages over
// intervals of at least three seconds. Counter 0 (triangles drawn) is the one the engine
// counts; the rest are kept for the profiler report. Draw calls, texture binds and program
// switches are what reached the device in the frame, where the device counts them.
//
// The frame's time by pass: each draw belongs to the pass of what it draws (the scene's stage,
// and within the queued scene the render mode). With pass timing on (benchmarks only: it
// finishes the device's work at every change of pass, which costs what the device had queued)
// the time between changes goes to the pass that ran.
#pragma once

#include <cstdint>

constexpr int RENDER_STATS_COUNT = 14;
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
  STAT_TEXTURE_BINDS = 12,
  STAT_PROGRAM_SWITCHES = 13,
};

enum RenderPass : int {
  PASS_FRAME = 0,  // clears, targets and what no other pass names
  PASS_SKY,        // sky dome and billboards
  PASS_TERRAIN,    // the sectors' first terrain pass (with the apron past the map's edge)
  PASS_BLENDS,     // the sectors' later terrain passes, blended over the first
  PASS_WATER,      // water surfaces
  PASS_MESHES,     // other queued meshes (buildings, props)
  PASS_OBJECTS,    // actors: units, animated and skinned objects
  PASS_SHADOWS,    // shadow maps and shadow volumes
  PASS_OVERLAY,    // the scene's overlay and its transparent second pass
  PASS_SCREEN,     // 2D after the scene: the HUD, the mini-map, text
  PASS_PRESENT,    // the present, timed by whoever presents
  RENDER_PASS_COUNT
};

extern const char* const render_pass_names[RENDER_PASS_COUNT];

// A draw-call trace entry: kind 1 names the texture set (at most 32 characters, terminated),
// kind 2 holds a draw's number in its first four bytes.
constexpr int RENDER_TRACE_ENTRY_SIZE = 40;
constexpr int RENDER_TRACE_GROWTH = 30;
constexpr int RENDER_TRACE_NAME_MAX = 32;
enum RenderTraceKind : int32_t { TRACE_TEXTURE = 1, TRACE_DRAW = 2 };
