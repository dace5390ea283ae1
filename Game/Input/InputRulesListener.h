// The input as a listener of the game's rules: at the end of a game it lets go of the pointer's
// hover and the drag box, and a deleted group leaves the group shortcuts. The game's static
// objects register it.
#pragma once

class cRulesListener;

cRulesListener* InputRulesListener();
