// One particle of a playing sequence: its life, event clock, look and motion. The events of the
// particle script set its values and rates; the runtime steps it.
#pragma once

#include "Platform/d3d9/D3D9Types.h"

#include <cstdint>

class Actor;

struct Particle {
  int32_t alive;
  int32_t in_use;
  float lifetime;      // seconds
  float age;           // seconds
  float pending_time;  // head start added to the next step
  float event_clock;   // seconds; event times are compared with it
  Actor* model;        // model sequences only; owned
  float size;
  float size_rate;                                    // per second
  uint8_t color[4];                                   // red, green, blue, alpha
  float red_rate, green_rate, blue_rate, alpha_rate;  // units per second
  float orbit_angle;                                  // radians
  float orbit_speed;                                  // turns per second
  float spin_angle;                                   // radians
  float spin_speed;                                   // turns per second
  D3DVECTOR local_position;
  D3DVECTOR world_position;
  D3DVECTOR velocity;
  D3DVECTOR acceleration;
  int16_t next_event;  // 1-based index of the first event not yet applied
  float frame_timer;
  int16_t frame;
};
