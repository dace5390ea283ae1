#include "Game/Objects/cLairInstance.h"

#include <algorithm>

#include "Game/GameData/cLair.h"
#include "Game/GameData/cModificationManager.h"
#include "Game/Objects/BuildingLookup.h"
#include "Game/Objects/SideAttitudes.h"
#include "Game/Scenario/cGameSide.h"

cLairInstance::cLairInstance() : cBuildingInstance(BK_LAIR) {}

cLairInstance::cLairInstance(const cBuildingStart& start) : cBuildingInstance(BK_LAIR, start) {}

void cLairInstance::Update(int32_t gameTime, int32_t realTime) {
  if (cGameMode::Get().IsGame() && cActiveObjectInstanceManager::GetInstance()->IsEconomyPeriod())
    ApplyUpkeep(gameTime);
  cBuildingInstance::Update(gameTime, realTime);
}

void cLairInstance::ApplyUpkeep(int32_t) {
  // GetUpkeep() is 0: no pool of the owner changes.
}

bool cLairInstance::AddModification(LiveModification* record) {
  if (!record || record->kind != MOD_LAIR) return cBuildingInstance::AddModification(record);
  if (record->local && !IsModificationTarget(record->targetId)) return false;
  const cModification* def = cModificationManager::GetInstance()->GetModification(record->kind, record->defIndex);
  if (!def || !def->IsTarget(m_id)) return false;
  if (std::find(m_lairMods.begin(), m_lairMods.end(), record) != m_lairMods.end()) return true;
  // Lair modifications are read by those who ask for them; they change no value of the lair.
  m_lairMods.push_back(record);
  m_lairModCount = static_cast<int16_t>(m_lairMods.size());
  return true;
}

void cLairInstance::RemoveModification(LiveModification* record) {
  if (!record || record->kind != MOD_LAIR) return cBuildingInstance::RemoveModification(record);
  const auto at = std::find(m_lairMods.begin(), m_lairMods.end(), record);
  if (at == m_lairMods.end()) return;
  m_lairMods.erase(at);
  m_lairModCount = static_cast<int16_t>(m_lairMods.size());
}

void cLairInstance::ApplySideModifications(bool withNeutral) {
  if (m_side < 0 || m_side >= 8 || !cGameMode::Get().IsGame()) return;
  cBuildingInstance::ApplySideModifications(withNeutral);
  cModificationManager::GetInstance()->ForEachSideLive(m_side, withNeutral, {MOD_LAIR},
                                                       [this](LiveModification* m) { AddModification(m); });
}

void cLairInstance::RemoveSideModifications(bool withNeutral) {
  if (m_side < 0 || m_side >= 8 || !cGameMode::Get().IsGame()) return;
  cBuildingInstance::RemoveSideModifications(withNeutral);
  cModificationManager::GetInstance()->ForEachSideLive(m_side, withNeutral, {MOD_LAIR},
                                                       [this](LiveModification* m) { RemoveModification(m); });
}

void cLairInstance::RollAttitudes() {
  const cLair* type = dynamic_cast<const cLair*>(m_type);
  // Demons roll -3..4, two better for the lair's own realm; mortals are its enemies.
  RollSideAttitudes(m_disposition,
                    {cSide::kDemon, cSide::kMortal, -3, 4, type != nullptr, type ? type->m_own.realm : 0, 2, 0});
}
