#include "Game/Objects/cMerCampInstance.h"

#include <algorithm>

#include "Game/Objects/BuildingLookup.h"

cMerCampInstance::cMerCampInstance() : cBuildingKind(BK_MERCAMP) {}

void cMerCampInstance::AttachActors() {
  cBuildingInstance::AttachActors();
  m_village.demonOwned = GetRace() == 1 ? 1 : 0;
  RefreshLook();
  // A camp keeps no enlisting record.
  m_campRecord.reset();
}

void cMerCampInstance::LoadDone(const StoredContext&) { RefreshLook(); }

void cMerCampInstance::ApplyUpkeep(int32_t time) {
  cBuildingInstance::ApplyUpkeep(time);
  if (m_side != 8) {
    std::fill(m_incomePerMinute, m_incomePerMinute + 6, 0);
    return;
  }
  if (m_village.demonOwned) return;
  // Gold and food of 0 a minute: the store is only kept in step.
  m_incomePerMinute[cResourceAmounts::GOLD] = 0;
  m_incomePerMinute[cResourceAmounts::FOOD] = 0;
  m_lastIncomeTime = time;
}

void cMerCampInstance::GetDisplayName(char* out, size_t outSize, char* out2, size_t out2Size) {
  cBuildingInstance::GetDisplayName(out, outSize, out2, out2Size);
}
