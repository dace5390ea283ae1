// The information box of the resource bar: reputation for a mortal side, fear for a demon
// side. The description is chosen each time the box is shown. The box does not pause the game.
#pragma once

#include <cstdint>

#include "Framework/Base/Singleton.h"
#include "Framework/Core/cVorlMenu.h"

class cRepInfoMenu : public cVorlMenu, public SingletonBase<cRepInfoMenu> {
public:
  // The description of the local side's race, loaded afresh.
  static const char* ScreenFile();

  ~cRepInfoMenu() override;
  // Unloads the box, loads the local side's description and opens centred.
  void Show() override;
  int16_t Close() override;
  int16_t OnClick(int32_t source, int16_t x, int16_t y) override;
  int16_t OnOpen() override;

private:
  friend class Singleton<cRepInfoMenu>;
  cRepInfoMenu();
};
