// What the input handler base takes from subsystems that are not built yet, under their own
// names. The bodies in InputNeeds.cpp are minimal stand-ins, each replaced by its owner:
//   the game and editor input handlers (cGameInputHandler, cEditorInputHandler): until they
//   are built each runs only the base's frame step, keys and mouse;
//   the HUD (cFloatingManager::OnMouse and Update, cPopupHelp::Update, cNotificationPanel,
//   cConversationPanel; declared with the main loop's HUD needs where they exist);
//   the selection manager's drag box, the end-of-game scene (cVictorySceneManager), the game
//   particle systems;
//   the framework's cursor lock (LockCursor, ShowHardwareCursor, SetCursorPosition) and its
//   display's draw-GUI flag;
//   the armies' current action.
// No stand-in reports work it did not do; each notes its call (needs_call), which costs the
// test of one flag while tracing is off.
#pragma once

#include <cstdint>

#include "Game/AI/cVisionMap.h"
#include "Game/Input/cInputHandler.h"
#include "Game/Map/StratMapNeeds.h"

class cGameInputHandler : public cInputHandler {
public:
  static cGameInputHandler* GetInstance();
  static bool HasInstance();
  static void DestroyInstance();
  void OnAfterMove() override;
  void Update() override;
  float m_heading = 0.0f;
  // 1 when the player's side is of the mortal race; the level loader sets it.
  uint8_t m_mortalSide = 0;
  // What a click on the map means: 0 the usual, 5 a move target, 6 a rally point.
  int32_t m_actionMode = 0;
  // The selection's order at a cell (body in Game/InGame/InGameNeeds.cpp).
  void CommandAtCell(int16_t x, int16_t y);
};

class cEditorInputHandler : public cInputHandler {
public:
  static cEditorInputHandler* GetInstance();
  static bool HasInstance();
  static void DestroyInstance();
  void OnAfterMove() override;
  void Update() override;
  // The placement tool's rotation in radians, given to what the editor places; the editor's
  // input will turn it.
  float m_rotation = 0.0f;
};

struct cConversationPanel {
  // True while a conversation banner is shown.
  static bool IsShown();
};
struct cVictorySceneManager {
  static bool IsSceneRunning();
};
// The framework's cursor services, positions packed x low, y high; -1 releases the lock.
void LockCursor(int32_t packed);
void ShowHardwareCursor(bool hide);
void SetCursorPosition(int32_t packed);
// The framework display's draw-GUI flag.
void SetDisplayDrawGui(bool on);
// The army's current action (0 idle); the armies are not built, so none acts.
int32_t ArmyCurrentAction(const class cMapObjectActiveInstance* army);
