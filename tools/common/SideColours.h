// Our eight side colours and the neutral grey (index 8), as red, green and blue: the models'
// side-colour textures and the side selection's colour swatches are drawn from this one table,
// so that the colour a player picks is the colour the banners wear. The order is the one the
// game's own markers keep (the mini-map's and the selection rings'), so that a side's dot on the
// mini-map shows the colour its banners wear.
#pragma once

#include <cstdint>

namespace demo_art {

constexpr int kSideColourCount = 9;

constexpr uint8_t kSideColourTable[kSideColourCount][3] = {
    {235, 235, 235},  // white
    {40, 80, 210},    // blue
    {200, 30, 30},    // red
    {40, 170, 60},    // green
    {240, 130, 30},   // orange
    {140, 60, 190},   // purple
    {230, 200, 40},   // yellow
    {40, 190, 200},   // teal
    {120, 120, 120},  // neutral
};

}  // namespace demo_art
