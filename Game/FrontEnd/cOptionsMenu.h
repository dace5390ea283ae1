// The options hub, reachable from the main menu, a game and the scenario editor: it leads to the
// graphics, sound and game options, the credits and a replay of the start-up movies. Over a
// game or the editor the game stays paused while it is open, and the credits and the movies
// cannot be chosen.
#pragma once

#include <cstdint>

#include "Framework/Base/Singleton.h"
#include "Game/FrontEnd/OptionsWidgets.h"

template <class T>
class Singleton;

class cOptionsMenu : public cOptionsScreen, public SingletonBase<cOptionsMenu> {
public:
  // The click codes the screen description gives its buttons.
  enum { kGraphics = 0, kSound = 1, kGame = 2, kCredits = 3, kVideo = 4, kBack = 5 };

  ~cOptionsMenu() override;
  int16_t OnOpen() override;

private:
  friend class Singleton<cOptionsMenu>;
  cOptionsMenu();
  static void Handle(int code);
};
