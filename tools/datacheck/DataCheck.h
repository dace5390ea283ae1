// The data check: every particle script, sky file, screen description and the game data of a
// game folder read with the game's own readers, so that a data fault fails the build instead
// of reaching a player. Each fault is one line starting "ERROR: ".
#pragma once

#include <string>
#include <vector>

// Reads the game folder that is the working folder; returns the error lines (none when every
// file reads).
std::vector<std::string> CheckGameFolder();
