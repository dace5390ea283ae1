// demodata GAME_FOLDER: writes the demo game folder's generated pictures, tones and palette
// below GAME_FOLDER.
#include <cstdio>
#include <string>

#include "tools/demodata/DemoData.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: demodata GAME_FOLDER\n");
    return 2;
  }
  std::string error;
  if (!demodata::generate(argv[1], &error)) {
    std::fprintf(stderr, "demodata: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
