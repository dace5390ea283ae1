// The box that shows the game's victory-condition text with the game clock stopped.
#pragma once

#include <cstdint>

#include "Framework/Base/Singleton.h"
#include "Game/InGame/ModalScreenClock.h"

class cVictoryConditionsMenu : public cClockStoppingMenu, public SingletonBase<cVictoryConditionsMenu> {
public:
  ~cVictoryConditionsMenu() override;
  // Stops the clock, counts one more open screen for the game input handler, opens centred.
  void Open();
  int16_t OnClick(int32_t source, int16_t x, int16_t y) override;
  int16_t OnOpen() override;

private:
  friend class Singleton<cVictoryConditionsMenu>;
  cVictoryConditionsMenu();
  using cClockStoppingMenu::Open;
};
