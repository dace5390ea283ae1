#include "Game/InGame/cTutorialMenu.h"

// Not built yet: the tutorial screen; none exists, so no voice silences the music.
cTutorialMenu* cTutorialMenu::GetInstance() { return nullptr; }
bool cTutorialMenu::HasInstance() { return false; }
void cTutorialMenu::DestroyInstance() {}
// Not built yet: the tutorial screen.
bool cTutorialMenu::CurrentPageHasVoice() const { return false; }
// Not built yet: the tutorial screen.
void cTutorialMenu::Close() {}
