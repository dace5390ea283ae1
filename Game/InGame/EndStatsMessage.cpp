// The handler of a side's end-of-game statistics (500).
#include "Game/InGame/cVictoryDefeatMPMenu.h"
#include "Game/Multiplayer/cMultiplayerManager.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/VQRMain/ScreenMessages.h"

// A side's counters come from the machine that plays it: a player's from its own machine, the
// computer's from the host. Any other sender's record is not taken.
void cApplicationScreenMessages::Handle(int16_t, uint32_t sender, const cEndStatsMessage& message) {
  if (message.side < 0 || message.side > 7) return;
  const cGameSide* side = cGameScenarioData::HasInstance()
                              ? cGameScenarioData::GetInstance()->GetGameSide(static_cast<int16_t>(message.side))
                              : nullptr;
  if (!side) return;
  const cMultiplayerManager* session = cMultiplayerManager::GetInstance();
  const bool fromHost = session->GetHostIndex() >= 0 && sender == session->GetPlayerId(session->GetHostIndex());
  const bool fromItsPlayer = side->m_playerId != -1 && static_cast<uint32_t>(side->m_playerId) == sender;
  if (!fromItsPlayer && !fromHost) return;
  cVictoryDefeatMPMenu::GetInstance()->TakeEndStats(message);
}
