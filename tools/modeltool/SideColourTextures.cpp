/*
 * Draws small pictures in memory and writes them as PNG files: a banner cloth in each side colour
 * for every model that shows one, and the plain tints the skinned models asked for. The list of
 * models is gathered from the same tables the model generators walk. The tints come from the
 * shared tints_named() map, so they can be written once the models have been dressed in them, not
 * before.
 */
#include "tools/modeltool/SideColourTextures.h"

#include "tools/common/SideColours.h"

#include <cstring>
#include <filesystem>
#include <system_error>

#include "tools/common/StbImageWrite.h"

namespace modeltool {

const uint8_t* side_colour(int colour) {
  // The neutral colour is the last row, so an index out of range, a negative one included, falls
  // back to it instead of reading outside the table.
  return demo_art::kSideColourTable[colour >= 0 && colour < kSideColours ? colour : kSideColours - 1];
}

bool is_building_model(const ModelEntry& model) {
  return std::strcmp(model.folder, "Models/Features") != 0 && model.kind != Kind::Chest;
}

std::vector<SideColourModel> side_colour_models() {
  std::vector<SideColourModel> out;
  for (const ModelEntry& m : demo_models())
    if (is_building_model(m)) out.push_back({m.folder, m.name});
  for (const UnitEntry& u : demo_units()) out.push_back({std::string("Models/") + u.folder, u.model});
  for (const StagedEntry& s : demo_staged_buildings()) out.push_back({std::string("Models/") + s.folder, s.model});
  out.push_back({"Models/Common", kChestModel});
  out.push_back({"Models/Common", kStandardModel});
  return out;
}

std::string side_colour_texture_name(const std::string& base, int colour) {
  return base + "-C" + std::to_string(colour);
}

std::vector<uint8_t> draw_side_colour_texture(int colour) {
  const uint8_t* c = side_colour(colour);
  const int n = kSideColourTextureSize;
  std::vector<uint8_t> rgba(static_cast<size_t>(n) * n * 4);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      // Trim along the top and bottom edges, and a faint weave across the cloth.
      const bool trim = y < n / 8 || y >= n - n / 8;
      // At 32 pixels a side the trim is rows 0 to 3 and 28 to 31. A channel of 200 becomes 110 in
      // the trim and 180 on the diagonal threads, and stays 200 elsewhere.
      const int shade = trim ? 55 : ((x + y) % 4 == 0 ? 90 : 100);
      uint8_t* p = &rgba[(static_cast<size_t>(y) * n + x) * 4];
      for (int k = 0; k < 3; ++k) p[k] = static_cast<uint8_t>(c[k] * shade / 100);
      p[3] = 255;
    }
  return rgba;
}

bool write_side_colour_textures(const std::string& game_folder, std::string* error) {
  std::vector<uint8_t> textures[kSideColours];
  // The picture depends on the colour alone, so each is drawn once and written again under every
  // model's name.
  for (int i = 0; i < kSideColours; ++i) textures[i] = draw_side_colour_texture(i);
  const std::filesystem::path folder = std::filesystem::path(game_folder) / "Assets" / kSideColourFolder;
  std::error_code ec;
  // ec is not looked at: a folder that could not be made shows up as the first PNG that cannot be
  // written.
  std::filesystem::create_directories(folder, ec);
  for (const SideColourModel& model : side_colour_models()) {
    for (int i = 0; i < kSideColours; ++i) {
      const std::string file = (folder / (side_colour_texture_name(model.name, i) + ".png")).string();
      const int n = kSideColourTextureSize;
      if (!stbi_write_png(file.c_str(), n, n, 4, textures[i].data(), n * 4)) {
        if (error) *error = "cannot write " + file;
        return false;
      }
    }
  }
  return true;
}

bool write_tint_textures(const std::string& game_folder, std::string* error) {
  const std::filesystem::path folder = std::filesystem::path(game_folder) / "Assets" / "Ardune" / "Tints";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  for (const auto& [name, colour] : tints_named()) {
    const std::string file = (folder / (name + ".png")).string();
    const std::vector<uint8_t> rgba = draw_tint(colour);
    if (!stbi_write_png(file.c_str(), kTintSize, kTintSize, 4, rgba.data(), kTintSize * 4)) {
      if (error) *error = "cannot write " + file;
      return false;
    }
  }
  return true;
}

}  // namespace modeltool
