// The handlers of the spell, victory, defeat, time and points messages, and the host's
// announcements of a result.
#include "Game/Rules/VictoryMessages.h"

#include "Game/Multiplayer/LobbyResult.h"
#include "Game/Multiplayer/NetChecks.h"
#include "Game/Multiplayer/NetMessageHandlers.h"
#include "Game/Multiplayer/SendToAll.h"
#include "Game/Multiplayer/cHostOutbox.h"
#include "Game/Multiplayer/cNetContext.h"
#include "Game/Objects/NoticeText.h"
#include "Game/GameData/SpellManager.h"
#include "Game/Rules/cVictoryConditions.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameTimer.h"

namespace {

// An empty text field stands for no key.
const char* KeyOf(const char* field) { return field[0] ? field : nullptr; }

bool IsSide(int32_t side) { return side >= 0 && side < cScenarioData::kSideSlots; }

}  // namespace

bool VictoryMessages::SendVictory(int32_t side, const char* winKey, const char* loseKey) {
  cVictoryMessage m;
  m.side = side;
  SetNetText(m.winKey, winKey);
  SetNetText(m.loseKey, loseKey);
  // The deciding machine alone has a lobby program to tell.
  if (!cHostOutbox::Level().Decide(370, m)) return false;
  ReportLobbyResult(side);
  return true;
}

void VictoryMessages::SendDefeat(int32_t side, const char* loseKey) {
  cDefeatMessage m;
  m.side = side;
  SetNetText(m.loseKey, loseKey);
  cHostOutbox::Level().Decide(371, m);
}

void VictoryMessages::SendTimeExtended(int32_t remaining) {
  cTimeExtendedMessage m;
  m.remaining = remaining;
  cHostOutbox::Level().Decide(372, m);
}

namespace {
void CarryOutCast(const cCastSpellMessage& m) {
  SpellManager::GetInstance()->CarryOutCast(m.caster, m.spell, m.x, m.y, m.time);
}
}  // namespace

// A cast made ahead of this machine's clock waits for it, so the caster pays for it and its
// store refills from the same frame on every machine.
void HandleNetMessage(int16_t, uint32_t sender, const cCastSpellMessage& m) {
  if (m.time > cGameTimer::GameTime() &&
      cNetContext::GetCurrent()->HoldRecord<cCastSpellMessage, &CarryOutCast>(m, sender))
    return;
  CarryOutCast(m);
}

namespace {

// The winner's allies win with it; everyone else has lost.
void TakeVictory(const cVictoryMessage& message) {
  if (!IsSide(message.side)) return;
  const int16_t winner = static_cast<int16_t>(message.side);
  const int16_t local = cGameMode::Get().GetLocalSide();
  const bool allied = local == winner || (IsSide(local) && cGameScenarioData::GetInstance()->AreAllied(local, winner));
  if (allied)
    cVictoryConditions::DoVictory(winner, KeyOf(message.winKey));
  else
    cVictoryConditions::DoDefeat(winner, KeyOf(message.loseKey));
}

// The defeated side's own machine ends its game; the others play on and only mark the side.
void TakeDefeat(const cDefeatMessage& message) {
  if (!IsSide(message.side)) return;
  if (message.side == cGameMode::Get().GetLocalSide())
    cVictoryConditions::DoDefeat(-1, KeyOf(message.loseKey));
  else
    cVictoryConditions::GetInstance()->m_sideLost[message.side] = 1;
}

}  // namespace

// The host's word of the end comes after its words of the game's last moments, which may still
// wait here for this machine's clock: the end waits behind them, so that the game ends here as
// it ended on the host, with every army where the host's last steps put it. Taken at once, the
// words behind it would find the game ended and be dropped.
void HandleNetMessage(int16_t, uint32_t sender, const cVictoryMessage& message) {
  cNetContext::RunInTurn<cVictoryMessage, &TakeVictory>(netcheck::HostToClient(sender), sender, message);
}

void HandleNetMessage(int16_t, uint32_t sender, const cDefeatMessage& message) {
  cNetContext::RunInTurn<cDefeatMessage, &TakeDefeat>(netcheck::HostToClient(sender), sender, message);
}

void HandleNetMessage(int16_t, uint32_t, const cTimeExtendedMessage& message) {
  if (message.remaining < 0) return;
  PostNotice(NoticeTagText("[TIME_EXTENDED]"), nullptr);
  cGameScenarioData::GetInstance()->m_kingOfTheHillTimeLeft = static_cast<uint32_t>(message.remaining);
}

// The host's control-point scores, which the host keeps itself and never hears back; absent
// sides are sent as -1.
void HandleNetMessage(int16_t, uint32_t, const cSidePointsMessage& message) {
  const cGameScenarioData* scenario = cGameScenarioData::GetInstance();
  for (int16_t s = 0; s < cScenarioData::kSideSlots; ++s)
    if (cGameSide* side = scenario->GetGameSide(s)) side->m_victoryPoints = message.points[s];
}
