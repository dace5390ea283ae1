/*
 * Copies two lighting values out for the shaders: the loaded sky's sun colour and the main scene's
 * first light.
 */
#include "Engine/ar3d/ShaderNeeds.h"

#include <cstring>

#include "Engine/LightSys.h"
#include "Engine/ar3d/Light.h"
#include "Engine/ar3d/Scene.h"

// The sky's current light set, while a level's sky is loaded.
bool sky_sun_colour(float out[4]) {
  const ScatteringParameters* sky = LightSys::scattering();
  if (!sky) return false;
  std::memcpy(out, sky->values + SCATTER_SUN_COLOUR, 4 * sizeof(float));
  return true;
}

bool main_scene_first_light(D3DCOLOR* out) {
  if (main_scene.lights.empty() || !main_scene.lights[0]) return false;
  // Stored as red, green, blue, alpha: bytes 10 20 30 FF (hex) pack to 0xFF102030.
  const uint8_t* c = main_scene.lights[0]->colour;
  *out =
      static_cast<D3DCOLOR>(c[3]) << 24 | static_cast<D3DCOLOR>(c[0]) << 16 | static_cast<D3DCOLOR>(c[1]) << 8 | c[2];
  return true;
}
