// Rain, snow and ripples on three particle emitters, and thunder bolts shown as billboards with
// a short screen flash through the display's gamma ramp. The sky lighting starts the weather
// when rain begins, stops the rain when it ends and reads the raining flag.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class Billboard;
class ParticleEmitter;
class View;

struct ThunderBolt {
  std::unique_ptr<Billboard> billboard;
  int32_t linked = 0;  // counts as flashing
  uint32_t start_time = 0;
  uint32_t end_time = 0;
  uint32_t flash_end = 0;
  float saved_brightness = 0.0f, saved_contrast = 0.0f, saved_gamma = 0.0f;
  int16_t flashing = 0;

  ThunderBolt();
  ~ThunderBolt();
  // Drops the billboard and ends the flash, putting the display settings back.
  void release();
};

class Weather {
public:
  uint8_t active = 0;
  uint8_t state[3] = {0, 0, 0};  // state[1]: raining
  int32_t last_thunder = 0;      // 1..4
  std::vector<std::unique_ptr<ThunderBolt>> bolts;
  ParticleEmitter* rain = nullptr;  // null: not set up
  ParticleEmitter* snow = nullptr;
  ParticleEmitter* ripple = nullptr;

  Weather() = default;
  ~Weather();
  Weather(const Weather&) = delete;
  Weather& operator=(const Weather&) = delete;

  bool raining() const { return state[1] != 0; }
  void set_raining(bool on) { state[1] = on ? 1 : 0; }

  void start();
  // 0 all, 1 rain and ripples, 2 snow.
  void stop(int kind);
  int32_t live_particles(int kind) const;
  void release(int keep_plane);

  ThunderBolt* strike(uint32_t time);
  void storm(int n);
  void update_bolts();
  void draw_bolts(View* view);
  ThunderBolt* find_flashing() const;
  void stop_flashes();
};

extern Weather weather;
