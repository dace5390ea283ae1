// The game-play options: game speed, camera scroll, zoom and rotation speeds, the mouse speed,
// windowed or full-screen display, blood, group numbers and name tags. Nothing changes until
// the player accepts; back leaves every setting as it was.
#pragma once

#include <cstdint>

#include "Framework/Base/Singleton.h"
#include "Game/FrontEnd/OptionsWidgets.h"

template <class T>
class Singleton;

class cGameOptionsMenu : public cOptionsScreen, public SingletonBase<cGameOptionsMenu> {
public:
  enum { kBack = 0, kAccept = 1 };
  // The camera speeds run from 0 to this over the bars' whole range.
  static constexpr float kCameraSpeedRange = 3.0f;

  ~cGameOptionsMenu() override;
  int16_t OnOpen() override;

private:
  friend class Singleton<cGameOptionsMenu>;
  cGameOptionsMenu();
  static void Handle(int code);
  void Accept();
};
