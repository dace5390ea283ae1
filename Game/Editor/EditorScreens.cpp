/*
 * Tears down the editor's singletons in one call, the panel's panes before the panel, then the
 * menus and the building events dialog.
 */
#include "Game/Editor/EditorScreens.h"

#include "Game/Editor/cBuildingEvents.h"
#include "Game/Editor/cEditorPanel.h"
#include "Game/Editor/cLevelEditorMenu.h"
#include "Game/Editor/cLoadMapMenu.h"
#include "Game/Editor/cNewMapMenu.h"
#include "Game/Editor/cSaveMapMenu.h"
#include "Game/Editor/cSelectCustomDataMenu.h"
#include "Game/Editor/cSelectHeightColorMapMenu.h"
#include "Game/Editor/cUndoMenu.h"

void DestroyEditorScreens() {
  // The list is kept by hand: a new editor screen needs its own line here to be destroyed with the
  // others.
  cEditorPanel::DestroyPanes();
  cEditorPanel::DestroyInstance();
  cLevelEditorMenu::DestroyInstance();
  cLoadMapMenu::DestroyInstance();
  cNewMapMenu::DestroyInstance();
  cSaveMapMenu::DestroyInstance();
  cSelectCustomDataMenu::DestroyInstance();
  cSelectHeightColorMapMenu::DestroyInstance();
  cUndoMenu::DestroyInstance();
  cBuildingEvents::DestroyInstance();
}
