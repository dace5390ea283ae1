// The game-play options: game speed, camera scroll, zoom and rotation speeds, the mouse speed,
// windowed or full-screen display, blood, group numbers and name tags. Nothing changes until
// the player accepts; back leaves every setting as it was.
#pragma once

#include <cstdint>

#include "Framework/Base/Singleton.h"
#include "Framework/Core/cVorlMenu.h"

template <class T>
class Singleton;

class cGameOptionsMenu : public cVorlMenu, public SingletonBase<cGameOptionsMenu> {
public:
  enum { kBack = 0, kAccept = 1 };
  // The camera speeds run from 0 to this over the bars' whole range.
  static constexpr float kCameraSpeedRange = 3.0f;

  ~cGameOptionsMenu() override;
  int16_t Close() override;
  int16_t OnClick(int32_t source, int16_t x, int16_t y) override;
  int16_t OnScroll(int32_t source, int32_t value) override;
  int16_t OnOpen() override;

  void (*m_Handler)(int code) = nullptr;

private:
  friend class Singleton<cGameOptionsMenu>;
  cGameOptionsMenu();
  static void Handle(int code);
  void Accept();
};
