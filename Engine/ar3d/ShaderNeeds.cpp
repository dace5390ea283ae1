#include "Engine/ar3d/ShaderNeeds.h"

// Stand-ins: the effects layer fills the HDR part, the sky and the scene
// their colours. None exists yet.
bool sky_sun_colour(float*) { return false; }
bool main_scene_first_light(D3DCOLOR*) { return false; }
