// soundtool GAME_FOLDER: writes the environment sounds into GAME_FOLDER/Assets/Sounds/Ambient.
#include <cstdio>
#include <string>

#include "tools/soundtool/SoundTool.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: soundtool GAME_FOLDER\n");
    return 2;
  }
  std::string error;
  if (!soundtool::generate(argv[1], &error)) {
    std::fprintf(stderr, "soundtool: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
