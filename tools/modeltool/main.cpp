// modeltool GAME_FOLDER: writes our procedural demo models under GAME_FOLDER/Assets/Models, and
// the sky domes under GAME_FOLDER/Assets/Ardune/Sky.
#include <string>

#include "tools/modeltool/ModelTool.h"
#include "tools/common/ToolCall.h"
#include "tools/modeltool/SideColourTextures.h"
#include "tools/modeltool/SkyDome.h"

int main(int argc, char** argv) {
  if (!demo_tools::called_with(argc, 1, 1, "modeltool GAME_FOLDER")) return 2;
  std::string error;
  if (!modeltool::generate(argv[1], &error) || !modeltool::write_side_colour_textures(argv[1], &error) ||
      !modeltool::generate_sky_domes(argv[1], &error))
    return demo_tools::failed("modeltool", error);
  return 0;
}
