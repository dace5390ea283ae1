/*
 * Deals with a player dropping out of a running multiplayer game. LeaveRunningGame hands his side
 * to the computer, works out whether play can go on, and shows a message box whose text and button
 * callback follow from that. When it cannot, the button gets EndSession, which closes the session
 * and requests the end of the game.
 */
#include "Game/InGame/PlayerLeftGame.h"

#include <string>

#include "Game/AI/SideManager.h"
#include "Game/FrontEnd/cMessageBoxMenu.h"
#include "Game/Multiplayer/cMultiplayerManager.h"
#include "Game/Objects/NoticeText.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/VQRMain/ORVMain.h"

namespace {

// The box's button when too few are left to play on: the session ends and so does the game.
void EndSession(bool) {
  cMultiplayerManager::GetInstance()->RequestClose();
  cGameMode::SetSessionRunning(false);
  if (ORVMain::HasInstance() && cGameMode::Get().IsRunningGame()) ORVMain::GetInstance()->RequestEndGame(0, 1);
}

}  // namespace

void LeaveRunningGame(uint32_t playerId, const char* name) {
  cMultiplayerManager* session = cMultiplayerManager::GetInstance();
  // A game that has ended for this machine hands no side over.
  const cGameMode& mode = cGameMode::Get();
  if (session->GetLocalIndex() == -1 || !mode.IsRunningGame() || !mode.IsMultiplayer() || mode.IsSessionEnded()) return;
  bool takenOver = false;
  for (int16_t s = 0; s < 8 && playerId != 0; ++s) {
    cGameSide* side = cGameScenarioData::SideInGame(s);
    // -1 is ruled out before the cast, since it would become 0xFFFFFFFF and match a player with
    // that id.
    if (!side || side->m_playerId == -1 || static_cast<uint32_t>(side->m_playerId) != playerId) continue;
    SideManager::HandToComputer(*side);
    takenOver = true;
  }
  // With no side handed over, the player count must be at least 3: 3 - 1 > 1 holds, 2 - 1 > 1 does
  // not.
  const bool canContinue = takenOver || session->GetPlayerCount() - 1 > 1;
  const char* why = takenOver     ? "[AITAKEOVER]"
                    : canContinue ? "[ENOUGHPEOPLETOCONTINUE]"
                                  : "[NOTENOUGHPEOPLETOCONTINUE]";
  const std::string text =
      FormatText(NoticeTagText("[SHASLEFTTHEGAME]"), {name ? name : ""}) + " " + NoticeTagText(why);
  if (cMessageBoxMenu* box = cMessageBoxMenu::GetInstance())
    box->Show(NoticeTagText("[PLAYERLEFT]"), text.c_str(), canContinue ? nullptr : &EndSession, NoticeTagText("[OK]"),
              nullptr);
}
