/*
 * Opens a plain backdrop screen centred and, separately, opens or closes the pause screen
 * according to its open flag.
 */
#include "Game/FrontEnd/cParchmentBackdrop.h"

#include <new>

#include "Game/InGame/cPauseMenu.h"

cParchmentBackdrop::cParchmentBackdrop() : cVorlMenu("Assets\\Screens\\ParchmentBackdrop.xml") {}

void cParchmentBackdrop::Show() { Open(-1, -1); }

void TogglePauseMenu() {
  cPauseMenu* pause = cPauseMenu::GetInstance();
  if (pause->m_Open)
    pause->Close();
  else
    pause->Open(-1, -1);
}
