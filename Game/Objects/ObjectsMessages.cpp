#include "Game/Objects/ObjectsMessages.h"

#include "Game/Multiplayer/DispatchNetMessage.h"
#include "Game/Multiplayer/NetMessages.h"
#include "Game/Multiplayer/SendToAll.h"
#include "Game/Multiplayer/cMultiplayerManager.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/Scenario/GameMode.h"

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
  const cGameScenarioData* data = cGameScenarioData::HasInstance() ? cGameScenarioData::GetInstance() : nullptr;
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

// Not built yet: the HUD's boss notices that messages 336 to 338 carry
void ObjectsMessages::SendBossNotice(int16_t, int32_t, int32_t, int32_t) {}
