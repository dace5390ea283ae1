// The building AI's map hooks: the sector's object list, the building's own visibility and
// the side's vision disc.
#include "Game/AI/cBuildingAI.h"
#include "Game/AI/cVisionMap.h"
#include "Game/Map/cMapSector.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Scenario/GameMode.h"

namespace {

cMapSector* SectorOf(const cBuildingInstance* building) {
  const cMapSystem* map = cMapSystem::GetInstance();
  if (!map->m_initialised || building->m_gridPos.IsNone()) return nullptr;
  return map->GetSector(map->GetSectorIndex(building->m_gridPos));
}

// The editor shows its map whole: no vision there.
bool CountsVision() { return !cGameMode::Get().IsEditor(); }

}  // namespace

void cBuildingAI::OnPlaced(cBuildingInstance* building) {
  if (!building) return;
  if (cMapSector* sector = SectorOf(building)) sector->m_objects.push_back(building->m_id);
  building->UpdateVisibility(false);
  if (CountsVision()) cVisionMap::AddObjectViewer(building, building->m_side);
}

void cBuildingAI::OnRemoved(cBuildingInstance* building) {
  if (!building) return;
  if (cMapSector* sector = SectorOf(building)) sector->RemoveObject(building->m_id);
  building->UpdateVisibility(false);
  if (CountsVision()) cVisionMap::RemoveObjectViewer(building, building->m_side);
}

// The building's own change of side has already moved its disc from the old side's map to the
// new one's; moving it here again would count it twice.
void cBuildingAI::OnSideChange(int16_t, int16_t) {}

// Not built yet: the computer player's per-building step
void cBuildingAI::Step(int32_t) {}
// Not built yet: the computer player's answer to an attack on its building
bool cBuildingAI::OnAttacked(int32_t) { return false; }
