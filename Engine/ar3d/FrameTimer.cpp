/*
 * Counts frames and measures the frame rate over windows of at least one second. update takes the
 * current time in milliseconds and closes a full window, end_frame counts the finished frame, and
 * time_left measures from the last update. Differences are unsigned, so they survive a wrap of the
 * clock.
 */
#include "Engine/ar3d/FrameTimer.h"

FrameTimer frame_timer;

namespace {
// A rate of 0 has no period rather than a division by zero.
uint32_t period_of(uint32_t rate) { return rate ? 1000u / rate : 0u; }
}  // namespace

void FrameTimer::update(uint32_t now) {
  last_time = now;
  const uint32_t elapsed = now - window_start;
  if (elapsed >= 1000) {
    // 30 frames in 1200 ms give a rate of 25.
    measured_rate = static_cast<float>(window_frames) / static_cast<float>(elapsed) * 1000.0f;
    window_start = now;
    window_frames = 0;
  }
}

void FrameTimer::end_frame() {
  if (tick_due()) ++tick_frames;
  ++render_frames;
  ++window_frames;
}

void FrameTimer::configure(uint32_t new_rate, uint32_t new_alt_rate, uint32_t new_skip_limit, uint32_t start_time) {
  rate = new_rate;
  period = period_of(new_rate);
  alt_rate = new_alt_rate;
  alt_period = period_of(new_alt_rate);
  skip_limit = new_skip_limit;
  use_alt = false;
  tick_frames = render_frames = window_frames = 0;
  last_time = window_start = start_time;
}

void FrameTimer::set_rate(uint32_t new_rate) {
  rate = new_rate;
  period = period_of(new_rate);
}

void FrameTimer::set_alt_rate(uint32_t new_rate) {
  alt_rate = new_rate;
  alt_period = period_of(new_rate);
}

void FrameTimer::pause(uint32_t now) {
  if (paused) return;
  paused = true;
  pause_start = now;
}

void FrameTimer::resume(uint32_t now) {
  if (!paused) return;
  // Moves the last update forward by the length of the pause, so paused time does not count in
  // time_left.
  last_time += now - pause_start;
  paused = false;
}

uint32_t FrameTimer::time_left(uint32_t now) const {
  const uint32_t selected = use_alt ? alt_period : period;
  const uint32_t passed = now - last_time;
  return passed >= selected ? 0 : selected - passed;
}
