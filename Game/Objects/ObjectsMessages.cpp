#include "Game/Objects/ObjectsMessages.h"

#include "Game/Multiplayer/DispatchNetMessage.h"
#include "Game/Multiplayer/NetMessages.h"
#include "Game/Multiplayer/SendToAll.h"
#include "Game/Multiplayer/cMultiplayerManager.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/Scenario/GameMode.h"

namespace {

// The side and boss every boss notice starts with.
template <class Message>
Message BossMessage(int32_t side, int32_t boss) {
  Message m;
  m.side = side;
  m.boss = boss;
  return m;
}

}  // namespace

void ObjectsMessages::SendArmyCreated(InstanceId id, int16_t typeId, int16_t side, GridPos cell) {
  cCreateArmyMessage m;
  m.army = id;
  m.type = typeId;
  m.side = side;
  m.cell.x = cell.x;
  m.cell.y = cell.y;
  SendToAll(310, m);
}

void ObjectsMessages::GetControlPointScores(int32_t scores[8]) {
  const cGameScenarioData* data = cGameScenarioData::InGame();
  for (int16_t s = 0; s < 8; ++s) {
    const cGameSide* side = data ? data->GetGameSide(s) : nullptr;
    scores[s] = side ? side->m_victoryPoints : 0;
  }
}

void ObjectsMessages::SendControlPointScores(const int32_t scores[8], uint8_t anyNonzero) {
  cSidePointsMessage m;
  for (int s = 0; s < 8; ++s) m.points[s] = scores[s];
  m.any = anyNonzero;
  SendToAll(450, m);
}

// Not built yet: the combat rules that resolve an attack on every machine (message 330)
void ObjectsMessages::SendAttack(int32_t, int32_t, uint8_t, uint8_t, uint8_t) {}

void ObjectsMessages::SendBossNotice(int16_t messageId, int32_t side, int32_t bossId, int32_t value) {
  if (messageId == 336) {
    SendToAll(336, BossMessage<cBossAttackedMessage>(side, bossId));
  } else if (messageId == 337) {
    cBossHealthMessage m = BossMessage<cBossHealthMessage>(side, bossId);
    m.percent = value;
    SendToAll(337, m);
  } else if (messageId == 338) {
    cBossKilledMessage m = BossMessage<cBossKilledMessage>(side, bossId);
    m.killer = value;
    SendToAll(338, m);
  }
}

void ObjectsMessages::SendArmyDie(bool request, int32_t armyId, int16_t side, int32_t killerId, int16_t killerSide) {
  cArmyDieMessage m;
  m.army = armyId;
  m.side = side;
  m.attacker = killerId;
  m.attackerSide = killerSide;
  // A client only asks the host, which decides for everyone.
  if (request)
    SendToMachine(cMultiplayerManager::TARGET_HOST, 327, m);
  else
    SendToAll(326, m);
}

void ObjectsMessages::SendKnockdown(int32_t victimId, int32_t sourceId, int32_t level, const float velocity[3]) {
  cKnockdownMessage m;
  m.victim = victimId;
  m.attacker = sourceId;
  m.level = level;
  for (int i = 0; i < 3; ++i) m.velocity[i] = velocity[i];
  SendToAll(335, m);
}

void ObjectsMessages::SendConceal(int32_t armyId, uint8_t concealed, GridPos cell) {
  cConcealMessage m;
  m.army = armyId;
  m.concealed = concealed;
  m.cell.x = cell.x;
  m.cell.y = cell.y;
  SendToAll(306, m);
}

void ObjectsMessages::SendUngarrison(int32_t armyId) {
  cUngarrisonMessage m;
  m.army = armyId;
  SendToAll(305, m);
}
