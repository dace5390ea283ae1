#include "Game/FrontEnd/cParchmentBackdrop.h"

#include <new>

#include "Framework/Base/Singleton.h"
#include "Game/InGame/cPauseMenu.h"

cParchmentBackdrop::cParchmentBackdrop() : cVorlMenu("Assets\\Screens\\ParchmentBackdrop.xml") {}

cParchmentBackdrop* cParchmentBackdrop::GetInstance() { return Singleton<cParchmentBackdrop>::Get(); }
bool cParchmentBackdrop::HasInstance() { return Singleton<cParchmentBackdrop>::Has(); }
void cParchmentBackdrop::DestroyInstance() { Singleton<cParchmentBackdrop>::Destroy(); }
void cParchmentBackdrop::Show() { Open(-1, -1); }

void TogglePauseMenu() {
  cPauseMenu* pause = cPauseMenu::GetInstance();
  if (pause->m_Open)
    pause->Close();
  else
    pause->Open(-1, -1);
}
