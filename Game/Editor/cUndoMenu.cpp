#include "Game/Editor/cUndoMenu.h"

#include "Framework/Base/Singleton.h"

cUndoMenu* cUndoMenu::GetInstance() { return Singleton<cUndoMenu>::Get(); }
void cUndoMenu::DestroyInstance() { Singleton<cUndoMenu>::Destroy(); }

cUndoMenu::cUndoMenu() { Load("Assets\\Screens\\UndoBox.xml"); }

// Not built yet: drawing the box at once, before the restore holds the main loop.
int16_t cUndoMenu::OnOpen() { return 0; }
