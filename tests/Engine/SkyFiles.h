// Small sky files for the light system's tests: three common sets ("Night", "Dawn", "Day")
// with one light each, one special set "RAIN", and a day schedule built from slot lines.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace sky_files {

struct SetSpec {
  const char* name;
  int red, green, blue;
  float sun_angle;  // degrees
  float rayleigh;
  float sun_red;
};

inline std::string light_file(const std::vector<SetSpec>& sets, bool special) {
  std::string s = special ? "SpecialLights: 1\nSpecialSets: " : "LightsPerSet: 1\nSets: ";
  s += std::to_string(sets.size()) + "\n";
  for (const SetSpec& e : sets) {
    char b[512];
    std::snprintf(b, sizeof b,
                  "Enabled: 1\nName: %s\nType: 1\nRed: %d\nGreen: %d\nBlue: %d\nAlpha: 255\nAngleA: 30\nAngleB: 45\n",
                  e.name, e.red, e.green, e.blue);
    s += b;
  }
  return s;
}

inline std::string scattering_file(const std::vector<SetSpec>& sets) {
  std::string s;
  for (const SetSpec& e : sets) {
    char b[512];
    std::snprintf(b, sizeof b,
                  "Set: %s\nRayleigh: %g\nMie: 0.01\nInscattering: 0.3\nHG: 0.8\nExtinction: 1.0\n"
                  "SunRed: %g\nSunGreen: 0.8\nSunBlue: 0.7\nSunX: 0\nSunY: 0\nSunZ: 1\nSunAngle: %g\n",
                  e.name, e.rayleigh, e.sun_red, e.sun_angle);
    s += b;
  }
  return s;
}

struct Slot {
  const char* set;
  float start, duration;
};

inline std::string day_file(const std::vector<Slot>& slots, float rain_percent = 40.0f) {
  char b[256];
  std::snprintf(b, sizeof b, "Slots: %zu\nDayValue: 1\nRain: %g\nThe sky mesh is called: skydome01\n", slots.size(),
                rain_percent);
  std::string s = b;
  s += "Name2: haze\nName3: stars\n";
  for (const Slot& e : slots) {
    std::snprintf(b, sizeof b, "Set: %s\nStart: %g\nDuration: %g\n", e.set, e.start, e.duration);
    s += b;
  }
  return s;
}

// Angles: the sun below the horizon at night (z >= 0), above by day.
inline std::vector<SetSpec> common_sets() {
  return {{"Night", 10, 10, 40, 180.0f, 0.1f, 0.1f},
          {"Dawn", 200, 120, 60, 60.0f, 0.3f, 0.9f},
          {"Day", 250, 250, 240, 10.0f, 0.2f, 1.0f}};
}
inline std::vector<SetSpec> special_sets() { return {{"RAIN", 90, 90, 100, 20.0f, 0.5f, 0.4f}}; }
inline std::vector<Slot> standard_day() { return {{"Dawn", 360, 120}, {"Day", 600, 60}, {"Night", 1200, 120}}; }

}  // namespace sky_files
