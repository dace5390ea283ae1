#include "Game/AI/cUnitAI.h"

#include "Game/AI/cVisionMap.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Map/cMapSystem.h"

// Not built yet: the armies' AI
void cUnitAI::WakeUp(cArmyInstance*) {}

void cUnitAI::OnUnitCreated() {
  if (cMapSystem* map = cArmyInstance::Map()) map->AddSectorObject(m_owner->m_gridPos, m_owner->m_id);
  cVisionMap::AddObjectViewer(m_owner, m_owner->m_side);
}

void cUnitAI::OnUnitMove(GridPos from, GridPos to) {
  cMapSystem* map = cArmyInstance::Map();
  if (map && map->GetSectorIndex(from) != map->GetSectorIndex(to)) {
    map->RemoveSectorObject(from, m_owner->m_id);
    map->AddSectorObject(to, m_owner->m_id);
  }
  // The disc counted at the old cell is the one taken away.
  m_owner->m_gridPos = from;
  cVisionMap::RemoveObjectViewer(m_owner, m_owner->m_side);
  m_owner->m_gridPos = to;
  cVisionMap::AddObjectViewer(m_owner, m_owner->m_side);
}

void cUnitAI::OnUnitDestroyed() {
  cVisionMap::RemoveObjectViewer(m_owner, m_owner->m_side);
  if (cMapSystem* map = cArmyInstance::Map()) map->RemoveSectorObject(m_owner->m_gridPos, m_owner->m_id);
}

// Not built yet: the armies' AI; it never thinks
void cUnitAI::Update() {}
// Not built yet: the armies' AI; it never answers an attack
bool cUnitAI::RespondToAttack(int32_t, int32_t) { return false; }
