#include "Game/Armies/cActivateOrder.h"

#include "Game/Armies/cArmyInstance.h"
#include "Game/Multiplayer/NetMessageHandlers.h"
#include "Game/Multiplayer/NetMessages.h"
#include "Game/Multiplayer/cHostOutbox.h"
#include "Game/Multiplayer/cMultiplayerManager.h"
#include "Game/Objects/cChestInstance.h"
#include "Game/Objects/cMapObjectActiveInstance.h"
#include "Game/Scenario/GameMode.h"

namespace {

// The host decides who opens a chest: a client asks it, the host (or a game of one player)
// hands its own request to the handler every player's request reaches.
void RequestOpening(const cChestInstance& chest, const cArmyInstance& army) {
  cOpenChestMessage m;
  m.request = 1;
  m.chest = chest.m_id;
  m.army = army.m_id;
  m.cell.x = chest.m_gridPos.x;
  m.cell.y = chest.m_gridPos.y;
  if (cHostOutbox::Level().AskHost(319, m)) return;
  const cMultiplayerManager* session = cMultiplayerManager::GetInstance();
  HandleNetMessage(319, session ? session->GetLocalPlayerId() : 0, m);
}

}  // namespace

bool cActivateOrder::CheckState() {
  if (m_targetId == -1) return true;
  cMapObjectActiveInstance* target = PresentTarget(m_targetId);
  if (!target) {
    DeveloperLine("DEBUG: cActivateOrder::CheckState unit%d target gone. removing order\n", m_owner->m_id);
    WakeOwnerAI();
    return true;
  }
  bool finished = false;
  if (LeaveBuildingStep(finished)) return finished;
  const cChestInstance* chest = dynamic_cast<const cChestInstance*>(target);
  if (target->m_activeKind != KIND_CHEST || !chest || chest->m_opener != kNoInstance) return true;
  FirstCheck();
  if (target->IsWithinRange(m_owner->m_id, 1)) {
    RequestOpening(*chest, *m_owner);
    return true;
  }
  return ApproachStep(target->m_gridPos);
}
