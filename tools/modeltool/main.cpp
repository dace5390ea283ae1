// modeltool GAME_FOLDER: writes our procedural demo models under GAME_FOLDER/Assets/Models, and
// the sky domes under GAME_FOLDER/Assets/Ardune/Sky.
#include <cstdio>
#include <string>

#include "tools/modeltool/ModelTool.h"
#include "tools/modeltool/SideColourTextures.h"
#include "tools/modeltool/SkyDome.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: modeltool GAME_FOLDER\n");
    return 2;
  }
  std::string error;
  if (!modeltool::generate(argv[1], &error) || !modeltool::write_side_colour_textures(argv[1], &error) ||
      !modeltool::generate_sky_domes(argv[1], &error)) {
    std::fprintf(stderr, "modeltool: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
