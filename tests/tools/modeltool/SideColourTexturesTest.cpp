// The side-colour sets of the building models: nine PNG textures beside every building model,
// none for features or the chest, each in its own colour.
#include "TempFolder.h"
#include "tools/modeltool/SideColourTextures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace fs = std::filesystem;

// Runs the side-colour writer into a temporary folder and checks the files on disk against the
// tool's own tables. The first test walks the model lists to see which files must and must not
// exist, then decodes one model's set with stb_image and compares a sampled pixel with each side's
// colour. The second gives the writer an unusable destination and expects a failure with a
// message.
TEST(SideColourTextures, EveryBuildingModelGetsNineTexturesInItsSidesColours) {
  TempFolder folder;
  std::string error;
  ASSERT_TRUE(modeltool::write_side_colour_textures(folder.Path(), &error)) << error;

  // Every model that shows its side gets the nine files beside it; the features get none.
  const std::vector<modeltool::SideColourModel> models = modeltool::side_colour_models();
  for (const modeltool::SideColourModel& model : models)
    for (int i = 0; i < modeltool::kSideColours; ++i) {
      const fs::path file = fs::path(folder.Path()) / "Assets" / modeltool::kSideColourFolder /
                            (modeltool::side_colour_texture_name(model.name, i) + ".png");
      EXPECT_TRUE(fs::exists(file)) << file;
    }
  int buildings = 0;
  for (const modeltool::ModelEntry& model : modeltool::demo_models()) buildings += modeltool::is_building_model(model);
  EXPECT_GT(buildings, 20);
  EXPECT_GT(models.size(), static_cast<size_t>(buildings)) << "units and staged buildings have sets too";
  for (const modeltool::ModelEntry& model : modeltool::demo_models()) {
    if (!modeltool::is_building_model(model)) {
      EXPECT_FALSE(fs::exists(fs::path(folder.Path()) / "Assets" / modeltool::kSideColourFolder /
                              (modeltool::side_colour_texture_name(model.name, 0) + ".png")))
          << model.name;
    }
  }

  // The cloth of each texture is its side's colour, and no two sides share one.
  std::set<std::string> seen;
  for (int i = 0; i < modeltool::kSideColours; ++i) {
    const std::string file = (fs::path(folder.Path()) / "Assets" / modeltool::kSideColourFolder /
                              modeltool::side_colour_texture_name("fen_town", i))
                                 .string() +
                             ".png";
    int w = 0, h = 0, channels = 0;
    // Asking for 4 channels makes stb_image return RGBA whatever the file stores, so the pixel
    // stride below is 4 bytes; channels only reports the file's own count.
    stbi_uc* pixels = stbi_load(file.c_str(), &w, &h, &channels, 4);
    ASSERT_NE(pixels, nullptr) << file;
    EXPECT_EQ(w, modeltool::kSideColourTextureSize);
    EXPECT_EQ(h, modeltool::kSideColourTextureSize);
    // The sample is column 1 of the middle row: in a 64 by 64 image that is pixel 32 * 64 + 1 =
    // 2049, at byte 8196.
    const stbi_uc* middle = pixels + (static_cast<size_t>(h / 2) * w + 1) * 4;
    const uint8_t* colour = modeltool::side_colour(i);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(middle[k], colour[k]) << file << " channel " << k;
    EXPECT_EQ(middle[3], 255);
    // The three colour bytes form the key, so two sides with one colour would collapse into a
    // single entry and leave the set short.
    seen.insert(std::string(reinterpret_cast<const char*>(middle), 3));
    stbi_image_free(pixels);
  }
  EXPECT_EQ(seen.size(), static_cast<size_t>(modeltool::kSideColours));
}

TEST(SideColourTextures, AFolderThatCannotBeWrittenIsReported) {
  TempFolder folder;
  // A regular file stands where the writer wants a folder, so nothing can be created beneath it.
  // The stream closes at the end of its statement, before the writer runs.
  const fs::path blocked = fs::path(folder.Path()) / "file";
  { std::ofstream(blocked.string()) << "x"; }
  std::string error;
  EXPECT_FALSE(modeltool::write_side_colour_textures(blocked.string(), &error));
  EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
}
