// The scenario tool: the demo scenario built in code, and scenarios made from recipes
// (data/Scenarios/*.recipe). Both are written with the game's own writers, so a scenario never
// holds what the game would not write itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/scenariomaker/ScenarioRecipe.h"

// Reads the game data of the working folder ("Assets/GameData.xml"), builds the level and
// writes it to path; false when the game data lacks the demo types or the file cannot be
// written. Leaves no level behind.
bool MakeDemoScenario(const char* path);

// The 150 x 150 preview picture of a map of that size: each pixel the terrain colour of the
// cells it covers, darkened with their height, water in the water colour, woods and stones a
// shade darker, and each building a small square in its side's colour in a dark edge. Rows run
// from the map's far edge (y = height - 1) to its near edge, as the mini-map shows it.
struct PreviewCell {
  int16_t height = 0;
  bool underWater = false;
  bool deepWater = false;
  uint8_t colour[3] = {};
  bool feature = false;
  bool building = false;
  uint8_t buildingColour[3] = {};
};
std::vector<uint32_t> RenderRecipePreview(int32_t width, int32_t height, const std::vector<PreviewCell>& cells,
                                          const uint8_t shallowColour[3], const uint8_t deepColour[3]);

// Makes the recipe's scenario in the working folder (the game folder, whose game data, models
// and particle scripts it names): the scenario file at scenarioPath and, beside it, the
// English text header ("name=", "desc="). False with the reason in *error (the recipe's file
// and line where one is at fault); neither file is left behind then. Leaves no level behind.
bool MakeRecipeScenario(const recipe::Recipe& recipe, const char* scenarioPath, std::string* error);

// The header path beside a scenario file: ".qsc" replaced by ".en".
std::string TextHeaderPath(const char* scenarioPath);
