// Camera-facing halos at light positions. A glow fades in while the camera's target point is
// near and nothing in the scene stands between it and the eye, and fades out otherwise. The
// list tests the sight line of at most one glow a frame, in turn.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Platform/d3d9/D3D9Types.h"

class Billboard;
class View;

// Opacity change per millisecond of engine time.
constexpr float LIGHT_GLOW_FADE_RATE = 0.007f;
// Target point distances: full opacity up to the first, none beyond the second.
constexpr float LIGHT_GLOW_NEAR = 1000.0f;
constexpr float LIGHT_GLOW_FAR = 2500.0f;

class LightGlow {
public:
  int32_t id = 0;
  int32_t kind = 0;
  int32_t flags = 0;  // shows only with one of bits 0..4
  D3DVECTOR position = {0, 0, 0};
  float extra[3] = {0, 0, 0};
  float size = 0.0f;
  uint8_t visible = 0;
  float alpha = 0.0f;
  float target = 0.0f;
  uint32_t last_time = 0;
  std::unique_ptr<Billboard> billboard;

  LightGlow();
  ~LightGlow();
  LightGlow(const LightGlow&) = delete;
  LightGlow& operator=(const LightGlow&) = delete;

  void init(int32_t kind, int32_t flags, float x, float y, float z, float e0, float e1, float e2, float size,
            const char* texture_name);
  // The opacity wanted at distance d from the camera's target point.
  float target_for_distance(float d) const;
  // One fade step; with test the sight line is tested too. 1 when a test was made.
  int step(bool test, View* view);
  // True when the glow is in the view, near enough and nothing hides it.
  bool occlusion_test(View* view);

private:
  void rise(uint32_t elapsed);
  void fall(uint32_t elapsed);
};

class LightGlowList {
public:
  LightGlowList() = default;
  ~LightGlowList() { clear(); }
  LightGlowList(const LightGlowList&) = delete;
  LightGlowList& operator=(const LightGlowList&) = delete;

  // The glow's 1-based slot, which is also its id; 0 when it could not be made.
  int32_t add(int32_t kind, int32_t flags, float x, float y, float z, float e0, float e1, float e2, float size,
              const char* texture_name);
  void remove(int32_t id);
  void clear();
  void update(View* view);
  void draw(View* view);

  // Slot i (1-based), null when free or out of range.
  LightGlow* get(int32_t id) const;
  int32_t slot_count() const { return static_cast<int32_t>(slots.size()); }
  int32_t next_test = 1;

private:
  std::vector<std::unique_ptr<LightGlow>> slots;
  std::vector<int32_t> free_slots;  // the most recently freed is reused first
};

extern LightGlowList light_glows;
