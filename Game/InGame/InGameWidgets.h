// Small helpers the in-game screens share.
#pragma once

#include <cstdint>

class cVorlMenu;

namespace ingame {

// The side this computer's player controls is of a demon race.
bool LocalSideIsDemon();
// Puts the named picture on the named icon when both exist; false otherwise.
bool SetIcon(cVorlMenu* menu, const char* widget, const char* picture);

}  // namespace ingame
