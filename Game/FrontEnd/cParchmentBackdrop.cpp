#include "Game/FrontEnd/cParchmentBackdrop.h"

#include <new>

#include "Game/FrontEnd/FrontEndNeeds.h"

namespace {
cParchmentBackdrop* s_Instance = nullptr;
}

cParchmentBackdrop::cParchmentBackdrop() : cVorlMenu("Assets\\Screens\\ParchmentBackdrop.xml") {}

cParchmentBackdrop* cParchmentBackdrop::GetInstance() {
  if (!s_Instance) s_Instance = new (std::nothrow) cParchmentBackdrop();
  return s_Instance;
}
bool cParchmentBackdrop::HasInstance() { return s_Instance != nullptr; }
void cParchmentBackdrop::DestroyInstance() {
  delete s_Instance;
  s_Instance = nullptr;
}
void cParchmentBackdrop::Show() { Open(-1, -1); }

void TogglePauseMenu() {
  cPauseMenu* pause = cPauseMenu::GetInstance();
  if (pause->m_Open)
    pause->Close();
  else
    pause->Open(-1, -1);
}
