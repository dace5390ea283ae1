// fontgen GAME_FOLDER [FONT_INI]: writes the game's fonts into GAME_FOLDER/Fonts and the font
// list to FONT_INI (GAME_FOLDER/Font.ini when not given). Font.ini names the faces as
// "Fonts\..." below the game folder, where the program runs.
#include "tools/fontgen/FontGen.h"
#include "tools/common/ToolCall.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (!demo_tools::called_with(argc, 1, 2, "fontgen GAME_FOLDER [FONT_INI]")) return 2;
  fontgen::Options options;
  options.out_folder = argv[1];
  options.ini_path = argc == 3 ? argv[2] : options.out_folder + "/Font.ini";
  options.file_prefix = "Fonts\\";
  std::string error;
  if (!fontgen::generate(options, fontgen::game_fonts(), &error)) return demo_tools::failed("fontgen", error);
  const std::vector<fontgen::FontEntry>& fonts = fontgen::game_fonts();
  for (size_t i = 0; i < fonts.size(); ++i) std::printf("font %2zu  %s\n", i, fonts[i].name.c_str());
  return 0;
}
