// frontendart FOLDER [HUDFOLDER]: draws the front end's pictures into FOLDER and, when given,
// the HUD's texture sheets into HUDFOLDER.
#include <cstdio>
#include <string>

#include "tools/frontendart/FrontEndArt.h"

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: frontendart FOLDER [HUDFOLDER]\n");
    return 2;
  }
  std::string error;
  if (!frontendart::generate(argv[1], &error)) {
    std::fprintf(stderr, "frontendart: %s\n", error.c_str());
    return 1;
  }
  if (argc == 3 && !frontendart::generateHud(argv[2], &error)) {
    std::fprintf(stderr, "frontendart: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
