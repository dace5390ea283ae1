/*
 * Applies a finished tech to a side or to one building, and takes its side-wide effects back.
 * Complete checks its target, marks the tech researched, clears the group's earlier modifications
 * and then creates live ones from the index lists. Side-wide records are remembered per side,
 * which is what RemoveSideModifications later works from.
 */
#include "Game/GameData/cTech.h"

#include "Game/GameData/cResourceAmounts.h"
#include "Game/Scripting/ScriptingEngine.h"
#include "Game/GameData/cModificationManager.h"
#include "Game/GameData/cTechManager.h"
#include "Game/GameData/cLiveObjects.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"

namespace {

bool IsBuilding(cLiveObjects* objects, int32_t id) { return objects && objects->HasBuilding(id); }

}  // namespace

void cTech::Complete(int16_t side, int32_t buildingId, bool restoring) {
  // The per-side arrays have 8 entries, so neutral (8) is refused just like no owner (-1).
  if (side < 0 || side >= kSides) return;
  cLiveObjects* objects = cLiveObjects::Get();
  const bool building = IsBuilding(objects, buildingId);
  if (m_localTech) {
    if (!building) return;
    objects->AddLocalTech(buildingId, m_id, nullptr);
  }
  cGameSide* sideRecord = cGameScenarioData::SideInGame(side);
  if (!sideRecord) return;
  if (m_lairUpgrade != -1) {
    std::vector<int32_t>& unlocked = sideRecord->m_unlockIds;
    bool held = false;
    // A tech can complete more than once for a side, so the id is added only if absent. Upgrade
    // rules of demon sides look up their first target in this list.
    for (int32_t id : unlocked) held = held || id == m_lairUpgrade;
    if (!held) unlocked.push_back(m_lairUpgrade);
  }
  // Set before the group is cleared, because RemoveSideModifications skips techs not marked
  // researched. This way a repeated completion also drops this tech's own earlier records instead
  // of doubling them.
  m_researched[side] = 1;
  cTechManager::GetInstance()->RemoveGroupModifications(side, m_group, building ? buildingId : -1);

  cModificationManager* manager = cModificationManager::GetInstance();
  for (int32_t kind = 0; kind < MOD_KIND_COUNT; ++kind)
    for (int16_t index : m_modifications[kind]) {
      const cModification* def = manager->GetModification(kind, index);
      if (!def) continue;
      if (m_localTech) {
        // The building may have gone while the modifications of the group came off.
        if (!IsBuilding(objects, buildingId)) break;
        LiveModification* record = manager->AddLiveModification(index, kind, buildingId, MOD_TARGET_OBJECT, side);
        if (record) objects->AddLocalTech(buildingId, m_id, record);
      } else if (!def->m_local) {
        // Passes the tech's id where the local cases pass the building's, and keeps the record so
        // that it can be withdrawn later.
        LiveModification* record = manager->AddLiveModification(index, kind, m_id, MOD_TARGET_OBJECT, side);
        if (record) {
          m_sideModifications[side].push_back(record);
          m_sideModificationCount[side] = static_cast<int16_t>(m_sideModifications[side].size());
        }
      } else if (IsBuilding(objects, buildingId)) {
        LiveModification* record = manager->AddLiveModification(index, kind, buildingId, MOD_TARGET_OBJECT, side);
        if (record) objects->AddLocalTech(buildingId, m_id, record);
      }
    }
  if (restoring) return;
  if (!m_callback.IsEmpty()) {
    if (m_localTech) {
      const double argument = buildingId;
      CallScriptNumber(m_callback.GetText(), 1, &argument);
    } else {
      CallScriptNumber(m_callback.GetText(), 0, nullptr);
    }
  }
  if (m_rewardRep > 0) sideRecord->m_resources.Add(cResourceAmounts::REPUTATION, static_cast<float>(m_rewardRep));
}

void cTech::RemoveSideModifications(int16_t side) {
  if (side < 0 || side >= kSides || !m_researched[side]) return;
  std::vector<LiveModification*> records;
  // The list is emptied before the first record goes, so the loop runs over a private copy
  // whatever the removal does to the member.
  records.swap(m_sideModifications[side]);
  m_sideModificationCount[side] = 0;
  for (LiveModification* record : records) cModificationManager::GetInstance()->RemoveLiveModification(record);
}

void cTech::Reset() {
  for (int side = 0; side < kSides; ++side) {
    m_researching[side] = m_researched[side] = 0;
    m_sideModifications[side].clear();
    m_sideModificationCount[side] = 0;
  }
  for (int kind = 0; kind < MOD_KIND_COUNT; ++kind) {
    // These are the indices Complete walks, so until they are filled again a completion creates no
    // modifications.
    m_modifications[kind].clear();
    m_modificationCount[kind] = 0;
  }
}
