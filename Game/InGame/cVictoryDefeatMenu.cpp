#include "Game/InGame/cVictoryDefeatMenu.h"

// Not built yet: the victory and defeat screens; the game ends without one.
void cVictoryDefeatMenu::SetResult(int32_t) {}
// Not built yet: the victory and defeat screens.
void cVictoryDefeatMenu::OpenWithOutcome(bool) {}
