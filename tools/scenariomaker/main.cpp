// Usage: scenariomaker <game folder> <scenario file below it> [<recipe>]
// Runs in the game folder, whose game data names the types the scenario places. Without a
// recipe it writes the demo scenario; with one, the recipe's scenario and its text header.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Game/MapDrawing/cMapSector.h"
#include "tools/common/NullTextures.h"
#include "tools/scenariomaker/ScenarioMaker.h"

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: scenariomaker <game folder> <scenario file> [<recipe>]\n");
    return 2;
  }
  // The recipe is named from where the tool was started, before it enters the game folder.
  std::string recipePath;
  if (argc == 4) {
    char resolved[PATH_MAX];
    recipePath = realpath(argv[3], resolved) ? resolved : argv[3];
  }
  // The map's sectors are made with their drawing, as in the game: objects stand on the terrain.
  cMapSectorMaker::Register(DrawingSectorMaker());
  if (chdir(argv[1]) != 0) {
    std::fprintf(stderr, "scenariomaker: cannot enter %s\n", argv[1]);
    return 1;
  }
  // The buildings' models are read with their textures, as the game reads them, so that their
  // side-colour sets are found and none is noted as missing one.
  const demo_tools::NullTextures textures;
  if (argc == 3) {
    if (!MakeDemoScenario(argv[2])) {
      std::fprintf(stderr, "scenariomaker: %s not made\n", argv[2]);
      return 1;
    }
    return 0;
  }
  recipe::Recipe recipe;
  std::string error;
  if (!recipe::ReadFile(recipePath.c_str(), &recipe, &error) || !MakeRecipeScenario(recipe, argv[2], &error)) {
    std::fprintf(stderr, "scenariomaker: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
