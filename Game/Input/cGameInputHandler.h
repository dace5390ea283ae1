// The input handler of a running game: the base's camera, keys and mouse, plus the game's own
// orders to the selection.
#pragma once

#include <cstdint>

#include "Game/Input/cInputHandler.h"

class cGameInputHandler : public cInputHandler {
public:
  static cGameInputHandler* GetInstance();
  static bool HasInstance();
  static void DestroyInstance();
  void OnAfterMove() override;
  // Space toggles the pause box and Ctrl+E saves the game quickly; other keys go to the base.
  int16_t OnKey(int16_t key) override;
  void Update() override;
  float m_heading = 0.0f;
  // 1 when the player's side is of the mortal race; the level loader sets it.
  uint8_t m_mortalSide = 0;
  // What a click on the map means: 0 the usual, 5 a move target, 6 a rally point.
  int32_t m_actionMode = 0;
  // The selection's order at a cell (move, attack, enter).
  void CommandAtCell(int16_t x, int16_t y);
  // The ten group shortcuts: a unit group id each, -1 none. A deleted group is forgotten.
  enum { kGroupShortcuts = 10 };
  int32_t m_groupShortcuts[kGroupShortcuts] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  void ForgetGroupShortcut(int32_t groupId);
};
