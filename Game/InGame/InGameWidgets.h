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

namespace ingame {

// The three looks screens give a widget: hidden (neither seen nor taking input), disabled
// (seen, greyed, no input) and enabled.
enum class WidgetLook { kHidden, kDisabled, kEnabled };
// False when the screen has no widget of that name.
bool SetLook(cVorlMenu* menu, const char* widget, WidgetLook look);
// The text of the tag (or the text itself) on the named widget; false when there is none.
bool SetTagText(cVorlMenu* menu, const char* widget, const char* tag);
// The colour of a named text widget; false when there is none.
bool SetTextColor(cVorlMenu* menu, const char* widget, int16_t red, int16_t green, int16_t blue);
// One more (or one fewer) screen that takes the player from the map, for the game input handler;
// the count never goes below 0.
void CountOpenScreen(bool opened);

}  // namespace ingame
