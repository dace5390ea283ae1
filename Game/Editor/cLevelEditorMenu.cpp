#include "Game/Editor/cLevelEditorMenu.h"

#include "Game/FrontEnd/ShowNotAvailable.h"

// Not built yet: the editor's screens; a level in the editor could not be used or left
// without them, so none is loaded and the player is told so.
bool cLevelEditorMenu::Open(int) {
  ShowNotAvailable();
  return false;
}
