#include "Game/Input/cGameInputHandler.h"

#include "Framework/Core/RootWindow.h"
#include "Game/InGame/cMultiplayerChat.h"
#include "Game/InGame/cVictorySceneManager.h"
#include "Game/Hud/cConversationPanel.h"
#include "Game/Input/cSelectionManager.h"
#include "Game/Objects/cListManager.h"
#include "Game/Scenario/GameMode.h"
#include "Game/VQRMain/ORVMain.h"

int32_t cGameInputHandler::s_cheatPresses = 0;

// Each game counts the toggle's presses anew; the cheat flag itself outlives the game.
cGameInputHandler::cGameInputHandler() { s_cheatPresses = 0; }
cGameInputHandler::~cGameInputHandler() = default;

void cGameInputHandler::SetDemonstoneTarget(int16_t kind, int32_t demonstone) {
  m_demonstoneKind = kind;
  m_demonstone = demonstone;
}

void cGameInputHandler::SetSummonTarget(int16_t side, int32_t unitType, int16_t cost) {
  m_summonSide = side;
  m_summonType = unitType;
  m_summonCost = cost;
}

void cGameInputHandler::Update() {
  const uint8_t ctrl = InputState::IsCtrlDown() ? 1 : 0;
  if (ctrl != m_ctrlHeld) {
    m_ctrlHeld = ctrl;
    // The cursor follows the modifier without a mouse move.
    OnAfterMove();
  }
  const cGameMode& game = cGameMode::Get();
  if (game.GetRunMode() != ORVMain::MODE_GAME) return;
  // A targeting mode with nothing selected or hovered has nobody left to act. The lists say so at
  // once; the markers follow them only at the selection manager's next update.
  const cListManager* lists = cListManager::GetInstance();
  if ((m_mode == INPUT_SPELL_TARGET || m_mode == INPUT_PROTECT_TARGET || m_mode == INPUT_ARMY_RALLY ||
       m_mode == INPUT_BUILDING_RALLY) &&
      lists->m_selectionCount + lists->m_hoverCount == 0)
    m_mode = INPUT_NORMAL;
  if (m_buttonState == kButtonLeft) {
    if (cVictorySceneManager::IsSceneRunning()) {
      cSelectionManager::SetDragStart(-1, -1);
    } else {
      int16_t x = -1, y = -1;
      ScreenToPlane(m_mouseX, m_mouseY, &x, &y, 0.0f);
      cSelectionManager::SetDragEnd(x, y);
    }
  }
  if (game.IsMultiplayer() && cMultiplayerChat::HasInstance()) cMultiplayerChat::GetInstance()->Age();
  UpdateFrame();
}
