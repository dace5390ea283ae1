// The bottom strip of the HUD, behind its panels: shown exactly while an army or a building is
// selected, whatever the level's show and hide steps last did.
#pragma once

#include <cstdint>

#include "Game/Hud/cFloatingPanel.h"

template <class T>
class GamePanelInstance;

class cBackPanel : public cFloatingPanel {
public:
  enum { kX = 0, kY = 558, kWidth = 1024, kHeight = 210 };

  // Null outside a game (running or loading a saved one); else the panel, made on first use.
  static cBackPanel* GetInstance();
  static bool HasInstance();
  static void DestroyInstance();
  // The level's show and hide steps.
  static void ShowInstance();
  static void HideInstance();

  ~cBackPanel() override;
  void Update(uint32_t now) override;
  // The HUD's teardown takes the panel with it.
  void OnClose() override;

private:
  friend class GamePanelInstance<cBackPanel>;
  cBackPanel();
};
