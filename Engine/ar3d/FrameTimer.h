// The engine's frame-rate timer. The global `frame_timer` is never configured, so it holds
// nothing back: every tick of an active window renders and runs the effect tick.
#pragma once

#include <cstdint>

class FrameTimer {
public:
  uint32_t rate = 0, period = 0;          // frames per second and 1000 / rate ms
  uint32_t alt_rate = 0, alt_period = 0;  // the alternative rate
  uint32_t skip_limit = 0;                // stored, consulted by nothing
  bool use_alt = false;
  uint32_t last_time = 0;
  bool paused = false;
  uint32_t pause_start = 0;
  uint32_t tick_frames = 0, render_frames = 0;
  uint32_t window_start = 0, window_frames = 0;
  float measured_rate = 0.0f;

  void update(uint32_t now);
  bool tick_due() const { return !use_alt; }
  bool render_due() const { return true; }
  void end_frame();

  void configure(uint32_t rate, uint32_t alt_rate, uint32_t skip_limit, uint32_t start_time);
  void set_rate(uint32_t rate);
  void set_alt_rate(uint32_t rate);
  void use_alt_rate() { use_alt = true; }
  void use_normal_rate() { use_alt = false; }
  void pause(uint32_t now);
  void resume(uint32_t now);
  uint32_t time_left(uint32_t now) const;
};

extern FrameTimer frame_timer;
