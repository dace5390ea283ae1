// The sky files: the light sets and their scattering settings (".lgt" and ".sca", plain and
// special) and the day schedule (".day"). The input holds the five texts separated by NUL
// bytes: common.lgt, common.sca, special.lgt, special.sca, the day file.
#include "FuzzSupport.h"

#include "Engine/LightSys.h"

#include <cmath>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string part[5];
  int k = 0;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0 && k < 4)
      ++k;
    else
      part[k] += static_cast<char>(data[i]);
  }
  std::string error;
  SkySets common, special;
  const bool sets_ok = sky_read_sets("common.lgt", part[0].data(), int(part[0].size()), "common.sca", part[1].data(),
                                     int(part[1].size()), false, &common, &error);
  if (!sets_ok && error.empty()) std::abort();
  if (sets_ok) {
    if (common.lights_per_set < 0 || common.lights_per_set > LIGHTSYS_MAX_LIGHTS) std::abort();
    if (common.sets.size() > size_t(LIGHTSYS_MAX_SETS)) std::abort();
  }
  error.clear();
  if (!sky_read_sets("special.lgt", part[2].data(), int(part[2].size()), "special.sca", part[3].data(),
                     int(part[3].size()), true, &special, &error) &&
      error.empty())
    std::abort();
  SkyDay day;
  error.clear();
  if (sky_read_day("test.day", part[4].data(), int(part[4].size()), common.sets, &day, &error)) {
    if (day.slots.empty() || day.slots.size() > size_t(LIGHTSYS_MAX_SLOTS)) std::abort();
    for (const DaySlot& s : day.slots)
      if (s.set < 1 || size_t(s.set) > common.sets.size() || !(s.duration >= 0.0f)) std::abort();
  } else if (error.empty()) {
    std::abort();
  }
  return 0;
}
