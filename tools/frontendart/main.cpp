// frontendart FOLDER: draws the front end's pictures into FOLDER.
#include <cstdio>
#include <string>

#include "tools/frontendart/FrontEndArt.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: frontendart FOLDER\n");
    return 2;
  }
  std::string error;
  if (!frontendart::generate(argv[1], &error)) {
    std::fprintf(stderr, "frontendart: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
