// What the engine takes from the game application, which is not built yet: the game clock
// that the engine tick follows, the video settings that choose the render path, and the
// start-up log. The stand-in bodies in GameNeeds.cpp keep plain values; the game's own
// cGameTimer, cVideoSettings and start-up logger replace this pair of files.
#pragma once

#include <cstdint>

// The game clock.
class cGameTimer {
 public:
  int32_t m_total = -1;  // game time in ms, scaled by the game speed

  static cGameTimer* GetInstance();
  static void DestroyInstance();
};

struct HDRSettings {
  uint8_t enable;
  uint8_t bloom;
  float threshold;
  float gaussian_multiplier;
  float exposure;
  float intensity;
  float second_intensity;
};

class cVideoSettings {
 public:
  int32_t m_Shadows = 0;  // 0 none, 1 to 3 shadow maps of rising quality
  HDRSettings m_HDR{};

  static cVideoSettings* GetInstance();
  static void DestroyInstance();
  int32_t GetShadows() const { return m_Shadows; }
  void GetHDRSettings(HDRSettings* out) const { *out = m_HDR; }
};

// One line to the start-up log "Startup.log". The stand-in notes the text itself among the
// neighbour calls, so it takes literal texts only.
void startup_log(const char* text);
