// The box that tells the player that a part of the game is not available yet. Each screen
// that cannot open yet shows it over the screen it was asked from, which stays usable.
#pragma once

void ShowNotAvailable();
