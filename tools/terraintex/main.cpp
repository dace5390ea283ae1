// terraintex FOLDER [RING_FOLDER]: draws the terrain textures in their three detail levels, the
// water's two cube textures and the shadow maps' falloff texture into FOLDER, and the selection
// rings' textures into RING_FOLDER when it is given.
#include <string>

#include "tools/terraintex/RingTex.h"
#include "tools/common/ToolCall.h"
#include "tools/terraintex/ShadowFalloff.h"
#include "tools/terraintex/TerrainTex.h"
#include "tools/terraintex/WaterCube.h"

int main(int argc, char** argv) {
  if (!demo_tools::called_with(argc, 1, 2, "terraintex FOLDER [RING_FOLDER]")) return 2;
  std::string error;
  if (!terraintex::generate(argv[1], &error) || !terraintex::write_water_cubes(argv[1], &error) ||
      !terraintex::write_shadow_falloff(argv[1], &error) ||
      (argc == 3 && !terraintex::write_ring_textures(argv[2], &error)))
    return demo_tools::failed("terraintex", error);
  return 0;
}
