// The HUD's menu button in the top left corner of a game: a press opens the in-game menu, or
// closes it when it is open. Its update keeps a running frame-rate average, written into a
// second child when one has been added for it.
#pragma once

#include <cstdint>

#include "Game/Hud/GamePanelInstance.h"
#include "Game/Hud/cFloatingPanel.h"

class cMenuButton final : public cFloatingPanel, public GamePanelInstance<cMenuButton> {
public:
  enum { kX = 32, kWidth = 180, kHeight = 18, kPriority = 15, kAverageSamples = 10 };

  // The level loader's and the conversation panel's calls.
  static void ShowInstance();
  static void HideInstance();
  static void OnHover(int16_t id, int32_t entered);
  static void OnClick(int16_t id, int32_t pressed, int32_t button);
  // The frame-rate counters start again (a new game, a test).
  static void ResetFrameRate();

  ~cMenuButton() override;
  // Once per frame with the system time in ms.
  void Update(uint32_t now) override;
  void OnClose() override;

  // The race whose images the button was made with: 0 mortal, 1 demon.
  int32_t m_race = 0;
  int16_t m_buttonIndex = -1;

private:
  cMenuButton();
  friend class Singleton<cMenuButton>;
};
