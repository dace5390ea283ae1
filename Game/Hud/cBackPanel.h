// The bottom strip of the HUD, behind its panels: shown exactly while an army or a building is
// selected, whatever the level's show and hide steps last did.
#pragma once

#include <cstdint>

#include "Game/Hud/GamePanelInstance.h"
#include "Game/Hud/cFloatingPanel.h"

class cBackPanel : public cFloatingPanel, public GameOnlyPanelInstance<cBackPanel> {
public:
  enum { kX = 0, kY = 558, kWidth = 1024, kHeight = 210 };

  // The level's show and hide steps.
  static void ShowInstance();
  static void HideInstance();

  ~cBackPanel() override;
  void Update(uint32_t now) override;
  // The HUD's teardown takes the panel with it.
  void OnClose() override;

private:
  friend class Singleton<cBackPanel>;
  cBackPanel();
};
