#include "Game/Objects/cLairInstance.h"

#include "Game/GameData/cLair.h"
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
  if (!IsTargetOf(*record)) return false;
  // Lair modifications are read by those who ask for them; they change no value of the lair.
  ListOnce(m_lairMods, record);
  m_lairModCount = static_cast<int16_t>(m_lairMods.size());
  return true;
}

void cLairInstance::RemoveModification(LiveModification* record) {
  if (!record || record->kind != MOD_LAIR) return cBuildingInstance::RemoveModification(record);
  if (Unlist(m_lairMods, record)) m_lairModCount = static_cast<int16_t>(m_lairMods.size());
}

void cLairInstance::RollAttitudes() {
  const cLair* type = dynamic_cast<const cLair*>(m_type);
  // Demons roll -3..4, two better for the lair's own realm; mortals are its enemies.
  RollSideAttitudes(m_disposition,
                    {cSide::kDemon, cSide::kMortal, -3, 4, type != nullptr, type ? type->m_own.realm : 0, 2, 0});
}
