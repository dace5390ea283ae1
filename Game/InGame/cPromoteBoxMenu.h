// The question before a group promotion: promote all (1) or not (0), with a box that stops the
// question for the rest of the session. The box does not pause the game.
#pragma once

#include <cstdint>

#include "Framework/Base/Singleton.h"
#include "Framework/Core/cVorlMenu.h"

typedef void (*PromoteAnswer)(int32_t answer);

class cPromoteBoxMenu : public cVorlMenu, public SingletonBase<cPromoteBoxMenu> {
public:
  ~cPromoteBoxMenu() override;
  // Opens centred with the left and right buttons up and the centre one hidden.
  void Open(PromoteAnswer handler);
  int16_t Close() override;
  int16_t OnClick(int32_t source, int16_t x, int16_t y) override;

  PromoteAnswer m_handler = nullptr;
  int32_t m_buttonMode = 0;

private:
  friend class Singleton<cPromoteBoxMenu>;
  cPromoteBoxMenu();
  using cVorlMenu::Open;
};
