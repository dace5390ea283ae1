// The sky domes that the demo skies name: a flattened half sphere over the camera, seen from
// inside, with a skirt below the horizon so that no gap shows when the camera looks down. The
// sky draws them with the atmospheric scattering, which colours each vertex by the length and
// direction of its ray from the eye; the domes' sizes and heights shape that gradient. The light
// gathered grows with the ray's length, so the domes are a couple of thousand units across:
// the demo skies' air then shows blue overhead and paler toward the horizon, where a dome as
// far as the view reaches would be white all over.
#pragma once

#include <string>
#include <vector>

#include "tools/modeltool/ModelTool.h"

namespace modeltool {

struct SkyDomeShape {
  const char* name;  // the file's name without its extension
  float radius;      // at the horizon
  float height;      // at the zenith
  int rings;         // from the horizon to the zenith
  int segments;      // around
};

// "skydome01" (the clear sky), "skydome02" (the low, flat overcast ceiling) and "skydome03"
// (the wide, high dusk sky). All lie within the main view's far distance.
const std::vector<SkyDomeShape>& sky_domes();

// One material without texture, every triangle facing the dome's centre.
Mesh build_sky_dome(const SkyDomeShape& shape);

// Writes every dome as game_folder/Assets/Ardune/Sky/<name>.SMO, where the demo skies' day files
// name them.
bool generate_sky_domes(const std::string& game_folder, std::string* error);

}  // namespace modeltool
