#include "Game/Editor/cUndoMenu.h"

#include "Framework/Core/cVorl.h"

cUndoMenu::cUndoMenu() { Load("Assets\\Screens\\UndoBox.xml"); }

// The restore holds the main loop, so the box is drawn at once or never.
int16_t cUndoMenu::OnOpen() {
  if (g_Vorl && g_Vorl->m_Opened) g_Vorl->xMain();
  return 0;
}
