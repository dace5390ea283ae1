// Usage: scenariomaker <game folder> <scenario file below it>
// Runs in the game folder, whose game data names the types the scenario places.
#include <unistd.h>

#include <cstdio>

#include "tools/scenariomaker/ScenarioMaker.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: scenariomaker <game folder> <scenario file>\n");
    return 2;
  }
  if (chdir(argv[1]) != 0) {
    std::fprintf(stderr, "scenariomaker: cannot enter %s\n", argv[1]);
    return 1;
  }
  if (!MakeDemoScenario(argv[2])) {
    std::fprintf(stderr, "scenariomaker: %s not made\n", argv[2]);
    return 1;
  }
  return 0;
}
