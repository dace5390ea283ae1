// The small box that stays on screen while an undo step is restored.
#pragma once

#include "Framework/Core/cVorlMenu.h"

class cUndoMenu : public cVorlMenu {
public:
  static cUndoMenu* GetInstance();
  static bool HasInstance();
  static void DestroyInstance();
  cUndoMenu();
  int16_t OnOpen() override;
};
