// The army's map hooks: its sight on its side's vision map and its entry in the object list of
// the map sector it stands in, kept as the army is placed, steps from cell to cell and leaves.
// Each hook is timed in its own profiler section.
#include "Framework/Core/ProfileSystem.h"
#include "Game/AI/cUnitAI.h"
#include "Game/AI/cVisionMap.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Map/cMapSystem.h"

namespace {

enum { kProfileUnitCreated = 23, kProfileUnitMoved = 24, kProfileUnitDestroyed = 25 };

}  // namespace

void cUnitAI::OnUnitCreated() {
  const ProfileScope timed(kProfileUnitCreated);
  if (m_owner->m_side != 8 && cVisionMap::RulesOn()) {
    cVisionMap::AddObjectViewer(m_owner, m_owner->m_side);
    m_owner->UpdateVisibility(false);
  }
  if (cMapSystem* map = cArmyInstance::Map()) map->AddSectorObject(m_owner->m_gridPos, m_owner->m_id);
}

void cUnitAI::OnUnitMove(GridPos from, GridPos to) {
  const ProfileScope timed(kProfileUnitMoved);
  // The counted disc moves from where it was counted, with the radius it was counted with; an
  // army of side 8, or one stepping while no rule is on, has none and gains none.
  cVisionMap::MoveObjectViewer(m_owner, to);
  m_owner->UpdateVisibility(true);
  cMapSystem* map = cArmyInstance::Map();
  if (!map || from.IsNone() || to.IsNone()) return;
  if (map->GetSectorIndex(from) == map->GetSectorIndex(to)) return;
  map->RemoveSectorObject(from, m_owner->m_id);
  // A forced step and the step that follows it may both report the same crossing: the id is
  // listed once all the same.
  map->RemoveSectorObject(to, m_owner->m_id);
  map->AddSectorObject(to, m_owner->m_id);
}

void cUnitAI::OnUnitDestroyed() {
  const ProfileScope timed(kProfileUnitDestroyed);
  cVisionMap::RemoveObjectViewer(m_owner);
  if (cMapSystem* map = cArmyInstance::Map()) map->RemoveSectorObject(m_owner->m_gridPos, m_owner->m_id);
}
