// A screen without behaviour that the editor's file screens open behind themselves.
#pragma once

#include "Framework/Core/cVorlMenu.h"

class cParchmentBackdrop : public cVorlMenu {
public:
  static cParchmentBackdrop* GetInstance();
  static bool HasInstance();
  static void DestroyInstance();
  void Show();

private:
  cParchmentBackdrop();
};

// Opens the pause screen centred, or closes it when it is open.
void TogglePauseMenu();
