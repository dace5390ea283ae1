// A screen without behaviour that the editor's file screens open behind themselves.
#pragma once

#include "Framework/Base/Singleton.h"
#include "Framework/Core/cVorlMenu.h"

template <class T>
class Singleton;

class cParchmentBackdrop : public cVorlMenu, public SingletonBase<cParchmentBackdrop> {
public:
  void Show();

private:
  friend class Singleton<cParchmentBackdrop>;
  cParchmentBackdrop();
};

// Opens the pause screen centred, or closes it when it is open.
void TogglePauseMenu();
