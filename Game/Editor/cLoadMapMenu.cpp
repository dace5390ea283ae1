#include "Game/Editor/cLoadMapMenu.h"

// Not built yet: the editor's map file screen; null says there is none to draw in.
cVorlMenu* cLoadMapMenu::GetScreen() { return nullptr; }
