// The front end's pictures, all our own: the screen backdrop, the box frame, the parchment, the
// button in its four states, the text entry box, its caret and the title. Small PNG files under
// "Assets\Graphics\FrontEnd" that the asset library stretches to their size on screen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace frontendart {

struct Picture {
  const char* file;  // under Assets\Graphics\FrontEnd
  int width, height;
  std::vector<uint8_t> rgba;  // rows top to bottom, 4 bytes a pixel
};

// Every picture, drawn. Each is a power of two wide and high: the texture loader stretches any
// other size up to one, and the assets' source rectangles would then cut off the right and lower
// edges.
std::vector<Picture> pictures();

// Writes every picture into `folder` (created when missing). False, with the reason, on the
// first failure.
bool generate(const std::string& folder, std::string* error);

// The HUD's texture sheets. "VQR Skin1.tga" holds the pieces the HUD cuts from it (the
// tooltip frame, resource icons, the conversation banner, the notification board's buttons and
// scrolls, health and power strips, group numbers, level marks, the dotted line's dot and end
// marker) on a clear ground; "FunctionButtons.tga" a grid of 50 x 50 command buttons in their
// four states with the move-point flag at (0, 200); "VQR Skin2.tga" a plain stone ground;
// "SpellIcons.tga" the demo spells' icons, 64 x 64 in one row; "Portrait_conversation.tga" the
// conversation banner's speakers, 128 x 128, four to a row; "Portrait_MortalArmies.png",
// "Portrait_DemonArmies.png", "Portrait_MortalArmiesGrey.png", "Portrait_Techs.png" and
// "Portrait_Buildings.png" the game data's portraits, 64 x 64, eight to a row (written as PNG,
// as their names say).
std::vector<Picture> hudPictures();
// Writes them into `folder` (created when missing).
bool generateHud(const std::string& folder, std::string* error);

}  // namespace frontendart
