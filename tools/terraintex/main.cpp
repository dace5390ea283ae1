// terraintex FOLDER [RING_FOLDER]: draws the terrain textures in their three detail levels, the
// water's two cube textures and the shadow maps' falloff texture into FOLDER, and the selection
// rings' textures into RING_FOLDER when it is given.
#include <cstdio>
#include <string>

#include "tools/terraintex/RingTex.h"
#include "tools/terraintex/ShadowFalloff.h"
#include "tools/terraintex/TerrainTex.h"
#include "tools/terraintex/WaterCube.h"

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: terraintex FOLDER [RING_FOLDER]\n");
    return 2;
  }
  std::string error;
  if (!terraintex::generate(argv[1], &error) || !terraintex::write_water_cubes(argv[1], &error) ||
      !terraintex::write_shadow_falloff(argv[1], &error) ||
      (argc == 3 && !terraintex::write_ring_textures(argv[2], &error))) {
    std::fprintf(stderr, "terraintex: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
