// The handlers of the army, order and unit messages. Of these only the life values (323) have
// their state today; the others wait for the armies' movement, garrisons, creation, summons,
// dismissal, deaths and promotions.
#include "Game/Multiplayer/NetMessageHandlers.h"
#include "Game/Multiplayer/cNetContext.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Scenario/GameMode.h"

// The host's guard of a new demonstone: its maximum (kind 0) or current (kind 1) life.
void HandleNetMessage(int16_t, uint32_t, const cSetLifeMessage& message) {
  if (cGameMode::Get().IsSessionEnded()) {
    cNetContext::GetCurrent()->Machine().Log("Receive msg but the game has ended, therefore this msg can be ignored");
    return;
  }
  cMapObjectActiveInstance* army = cActiveObjectInstanceManager::GetInstance()->GetObject(message.army);
  if (!army || army->m_activeKind != KIND_ARMY) return;
  if (message.kind == 0)
    army->m_stats.m_maxLife[0] = message.value;
  else if (message.kind == 1)
    army->m_stats.m_life = static_cast<float>(message.value);
}

// Not built yet: the armies' paths over the network.
void HandleNetMessage(int16_t, uint32_t, const cPathMessage&) {}
// Not built yet: the armies' path steps over the network.
void HandleNetMessage(int16_t, uint32_t, const cPathTickMessage&) {}
// Not built yet: the armies' stops over the network.
void HandleNetMessage(int16_t, uint32_t, const cStopMessage&) {}
// Not built yet: the armies' garrison orders over the network.
void HandleNetMessage(int16_t, uint32_t, const cGarrisonMessage&) {}
// Not built yet: the armies' ungarrison orders over the network.
void HandleNetMessage(int16_t, uint32_t, const cUngarrisonMessage&) {}
// Not built yet: the armies' concealment over the network.
void HandleNetMessage(int16_t, uint32_t, const cConcealMessage&) {}
// Not built yet: the creation of another machine's army.
void HandleNetMessage(int16_t, uint32_t, const cCreateArmyMessage&) {}
// Not built yet: the summoning of units.
void HandleNetMessage(int16_t, uint32_t, const cSummonUnitMessage&) {}
// Not built yet: the dismissal of units over the network.
void HandleNetMessage(int16_t, uint32_t, const cDismissUnitMessage&) {}
// Not built yet: the armies' deaths over the network.
void HandleNetMessage(int16_t, uint32_t, const cArmyDieMessage&) {}
// Not built yet: the promotion of units over the network.
void HandleNetMessage(int16_t, uint32_t, const cPromoteMessage&) {}
