// The in-game screens as a listener of the game's rules: the end of a game shows its notice and,
// outside a network game, starts the end scene (a lost campaign game its own notice). The game's
// static objects register it after the input's.
#pragma once

class cRulesListener;

cRulesListener* InGameRulesListener();
