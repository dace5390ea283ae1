#include "Game/InGame/cVictoryDefeatClickMeMenu.h"

// Not built yet: the victory and defeat screens; no game can be won without the victory
// conditions.
bool cVictoryDefeatClickMeMenu::GetOutcome() { return false; }
