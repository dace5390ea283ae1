// The side-colour texture sets of our building models: for every building model, nine
// textures "<model>-C0" to "<model>-C8" beside it, one per side colour (8 is the neutral
// colour). A model whose material names one of them shows in the colour of the side that owns
// it, since the game swaps the set's names by the side's colour index. The plain tints of
// the animated models' other materials are written here too, with the models.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/common/SideColours.h"
#include "tools/modeltool/ModelTool.h"
#include "tools/modeltool/SkinnedModel.h"

namespace modeltool {

constexpr int kSideColours = demo_art::kSideColourCount;
// Pixels along each side of a side-colour texture.
constexpr int kSideColourTextureSize = 32;

// Red, green and blue of a side colour 0 to 8; the neutral colour for any other index.
const uint8_t* side_colour(int colour);
// Every demo model that stands for a building (not the features, not the chest).
bool is_building_model(const ModelEntry& model);

// A model that gets a set: its folder under Assets and its base name.
struct SideColourModel {
  std::string folder;
  std::string name;
};
// The game finds textures by base name under Assets/Ardune only, so the sets go there, not
// beside the models.
constexpr const char* kSideColourFolder = "Ardune/SideColour";
// Every building model, every model whose banner names its side's colour (villages, the zone
// flag), every unit, every staged building and the chest.
std::vector<SideColourModel> side_colour_models();
// "<base>-C<colour>".
std::string side_colour_texture_name(const std::string& base, int colour);
// The texture of one side colour as RGBA pixels: a banner cloth in the colour with darker
// trim, so that the colour reads at a distance.
std::vector<uint8_t> draw_side_colour_texture(int colour);

// Writes the set of every side_colour_models() entry as PNG files into
// game_folder/Assets/Ardune/SideColour/.
// False, with the reason, on the first failure.
bool write_side_colour_textures(const std::string& game_folder, std::string* error);

// Writes every tint the animated models named (tints_named()) as PNG files into
// game_folder/Assets/Ardune/Tints/; false, with the reason, on the first failure.
bool write_tint_textures(const std::string& game_folder, std::string* error);

}  // namespace modeltool
