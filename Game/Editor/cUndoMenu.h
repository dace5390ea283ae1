// The small box that stays on screen while an undo step is restored.
#pragma once

#include "Framework/Base/Singleton.h"
#include "Framework/Core/cVorlMenu.h"

class cUndoMenu : public cVorlMenu, public SingletonBase<cUndoMenu> {
public:
  cUndoMenu();
  int16_t OnOpen() override;
};
