#include "Game/InGame/cVictoryDefeatClickMeMenu.h"

// Not built yet: the victory and defeat screens; no game can be won without the victory
// conditions.
bool cVictoryDefeatClickMeMenu::GetOutcome() { return false; }
// Not built yet: the victory and defeat notice; the result is not shown.
void cVictoryDefeatClickMeMenu::Show(int, int, const char*) {}
// Not built yet: the victory and defeat notice.
void cVictoryDefeatClickMeMenu::Close() {}
