// skytex FOLDER: draws the sky's textures (sun, lens rings, the shared flare texture, moon and
// thunder bolts) into FOLDER.
#include <cstdio>
#include <string>

#include "tools/skytex/SkyTex.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: skytex FOLDER\n");
    return 2;
  }
  std::string error;
  if (!skytex::write_all(argv[1], &error)) {
    std::fprintf(stderr, "skytex: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
