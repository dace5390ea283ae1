#include "Game/Editor/cNewMapMenu.h"

// Not built yet: the editor's new-map screen; it is never open.
cNewMapMenu* cNewMapMenu::GetInstance() { return nullptr; }
