// What the scene set-up of a loaded level takes from subsystems that are not built yet, under
// their owners' names. The bodies in SceneSetupNeeds.cpp are minimal stand-ins, each replaced
// by its owner:
//   the engine configuration of the sky (the scattering-sky switch and the sky mesh name).
#pragma once

#include <cstdint>

#include "Game/Input/InputNeeds.h"

// The engine configuration of the sky: the scattering sky is off and names no mesh until the
// engine configuration holds them.
struct SkyConfiguration {
  int32_t scattering_sky = 0;
  char sky_mesh[64] = "";
};
extern SkyConfiguration g_SkyConfiguration;
