// soundtool GAME_FOLDER: writes the environment sounds into GAME_FOLDER/Assets/Sounds/Ambient.
#include <string>

#include "tools/soundtool/SoundTool.h"
#include "tools/common/ToolCall.h"

int main(int argc, char** argv) {
  if (!demo_tools::called_with(argc, 1, 1, "soundtool GAME_FOLDER")) return 2;
  std::string error;
  if (!soundtool::generate(argv[1], &error)) return demo_tools::failed("soundtool", error);
  return 0;
}
