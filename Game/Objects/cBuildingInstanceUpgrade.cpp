// A building upgraded, fortified, infested, razed, populated, converted or levelled up: it is
// replaced by a building of the rule's target type on the same cell. Every machine runs the
// same replacement with the same new id, so the new building is the same everywhere.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Engine/ar3d/Actor.h"
#include "Framework/Text/cTextLibrary.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/BuildingLookup.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Armies/UnitGroupManager.h"
#include "Game/Objects/ObjectSounds.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/Rules/cStatisticsManager.h"
#include "Game/Objects/NoticeText.h"
#include "Game/Objects/cPortalInstance.h"

namespace {

const char* NoticeTag(int32_t action) {
  switch (action) {
    case UPGRADE_FORTIFY: return "[FORTIFY_NOTIFY]";
    case UPGRADE_INFEST: return "[INFEST_NOTIFY]";
    case UPGRADE_RAZE: return "[RAZE_NOTIFY]";
    case UPGRADE_POPULATE: return "[POPULATE_NOTIFY]";
    case UPGRADE_CONVERT: return "[CONVERT_NOTIFY]";
    case UPGRADE_UPGRADE: return "[UPGRADE_NOTIFY]";
    case UPGRADE_LEVELUP_PORTAL: return "[UPGRADE_P_NOTIFY]";
    default: return nullptr;
  }
}

// The kinds an upgrade can make; the others have no creator here.
bool HasCreator(int32_t kind) { return kind >= BK_LAIR && kind <= BK_SITE; }

cBuildingInstance* CreateOfKind(int32_t kind, int16_t typeId, int16_t side, InstanceId id) {
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  switch (kind) {
    case BK_LAIR: return table->CreateLair(typeId, side, 1, id);
    case BK_CITY: return table->CreateCity(typeId, side, 1, id);
    case BK_VILLAGE: return table->CreateVillage(typeId, side, 1, id);
    case BK_PORTAL: return table->CreatePortal(typeId, side, 1, id);
    case BK_SITE: return table->CreateSite(typeId, side, 1, id);
    default: return nullptr;
  }
}

// An army put on a free cell near the given one: an area of its radius + 1 within 20 rings, else
// of its radius within 30; an army that cannot be put anywhere is deleted.
void PutOutside(cMapObjectActiveInstance* object, GridPos near) {
  cArmyInstance* army = dynamic_cast<cArmyInstance*>(object);
  if (!army) return;
  cMapSystem* map = cMapSystem::GetInstance();
  GridPos cell;
  if (map) {
    const int16_t radius = army->GetRadius();
    map->GetFreeLocation(&cell, near, static_cast<int16_t>(radius + 1), 20);
    if (cell.x < 0 || cell.y < 0) map->GetFreeLocation(&cell, near, radius, 30);
  }
  if (cell.x >= 0 && cell.y >= 0 && army->PlaceAtCell(cell, 1)) return;
  cActiveObjectInstanceManager::GetInstance()->DeleteObject(army->m_id);
}

}  // namespace

void cBuildingInstance::GetAgents(int32_t spies[8], int32_t ambassadors[8], int32_t succubi[8]) const {
  std::copy(m_spiesInside, m_spiesInside + 8, spies);
  std::copy(m_ambassadorsInside, m_ambassadorsInside + 8, ambassadors);
  std::copy(m_succubiInside, m_succubiInside + 8, succubi);
}

void cBuildingInstance::SetAgents(const int32_t spies[8], const int32_t ambassadors[8], const int32_t succubi[8]) {
  std::copy(spies, spies + 8, m_spiesInside);
  std::copy(ambassadors, ambassadors + 8, m_ambassadorsInside);
  std::copy(succubi, succubi + 8, m_succubiInside);
}

int32_t cBuildingInstance::Upgrade(int16_t ruleIndex, int16_t targetIndex, int32_t newId) {
  const cBuilding* type = GetBuildingType();
  if (!type) return -1;
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  // A neutral building has no side record: it uses the rules every civilisation or realm of
  // its race shares.
  const cUpgradeRule* rule = nullptr;
  if (m_side >= 0 && m_side < 8) {
    rule = type->GetUpgradeRule(m_side, ruleIndex);
  } else {
    UpgradeRuleSide neutral;
    neutral.race = GetRace();
    neutral.civOrRealm = -1;
    rule = SelectUpgradeRule(*type, neutral, ruleIndex);
  }
  if (!rule || rule->targetCount < 1) return -1;
  const int32_t target = rule->targets[targetIndex >= 0 && targetIndex < rule->targetCount ? targetIndex : 0];
  const cBuilding* newType =
      dynamic_cast<const cBuilding*>(cActiveObjectManager::GetInstance()->GetTypeById(static_cast<int16_t>(target)));
  // What cannot be made is refused before anything is taken down: the old building stays.
  if (!newType || !HasCreator(newType->m_buildingKind)) return -1;
  if (newId != kNoInstance && newId != m_id && (!IsValidInstanceId(newId) || table->GetObject(newId))) return -1;

  // 1, 2: what the new building takes over.
  int32_t spies[8], ambassadors[8], succubi[8];
  GetAgents(spies, ambassadors, succubi);
  const int32_t action = rule->action;
  const cResourceAmounts cost = rule->cost;
  const InstanceId oldId = m_id;
  const int16_t side = m_side;
  const GridPos cell = m_gridPos;
  const float heading = m_actor ? m_actor->get_heading() : m_heading;
  const int16_t oldRadius = GetRadius();
  const InstanceId parentId = m_parent;
  std::string razeScript;
  if ((action == UPGRADE_INFEST || action == UPGRADE_RAZE) &&
      !m_scripts.m_slots[cBuildingEventScripts::ON_RAZE].IsEmpty())
    razeScript = m_scripts.m_slots[cBuildingEventScripts::ON_RAZE].GetFunction().GetText();
  const int32_t oldKind = m_kind;
  const int32_t newKind = newType->m_buildingKind;

  // 4: the attached buildings.
  const bool keepAttached = (oldKind == BK_VILLAGE && newKind == BK_CITY) || newKind == BK_LAIR;
  std::vector<std::pair<InstanceId, GridPos>> kept;
  std::vector<cBuildingInstance*> attached;
  for (InstanceId id : m_attached)
    if (cBuildingInstance* child = building_lookup::BuildingById(id)) attached.push_back(child);
  if (!keepAttached) {
    for (cBuildingInstance* child : attached) {
      child->m_destroyOnDeath = 1;
      child->Die(nullptr);
    }
  } else {
    for (cBuildingInstance* child : attached) kept.emplace_back(child->m_id, child->m_gridPos);
    while (!m_attached.empty()) {
      cBuildingInstance* child = building_lookup::BuildingById(m_attached.front());
      if (!child) {
        m_attached.erase(m_attached.begin());
        m_attachedCount = static_cast<int16_t>(m_attached.size());
        continue;
      }
      DetachBuilding(child->m_id);
      if (child->m_gridPos.x >= 0 && child->m_gridPos.y >= 0) child->RemoveFromMap();
    }
  }

  // 5: armies in the way, pushed out to the new building's edge when it is larger.
  std::vector<std::pair<InstanceId, GridPos>> inTheWay;
  cMapSystem* map = cMapSystem::GetInstance();
  const int32_t reach = newType->GetRadius() + 1;
  if (map && cell.x >= 0) {
    VectorDynArray<int32_t> near;
    map->GetObjectsWithinRange(cell, reach, near);
    for (int32_t i = 0; i < static_cast<int32_t>(near.size()); ++i) {
      const cMapObjectActiveInstance* object = building_lookup::ObjectById(near[i]);
      if (!object || object->m_activeKind != KIND_ARMY) continue;
      GridPos at = object->m_gridPos;
      if (oldRadius < reach) {
        const int32_t dx = at.x - cell.x, dy = at.y - cell.y;
        const int32_t d = static_cast<int32_t>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
        // An army on the building's own cell has no direction: it is pushed along x.
        if (d == 0)
          at = GridPos(static_cast<int16_t>(cell.x + reach), cell.y);
        else
          at = GridPos(static_cast<int16_t>(cell.x + dx * reach / d), static_cast<int16_t>(cell.y + dy * reach / d));
      }
      inTheWay.emplace_back(object->m_id, at);
    }
  }

  // 6, 7: the garrison leaves; the local techs are set aside.
  std::vector<int32_t> garrison;
  if (UnitGroup* group = UnitGroupManager::GetInstance()->GetGroup(m_garrisonGroup))
    for (int16_t i = 0; i < group->GetCount(); ++i)
      if (cArmyInstance* unit = group->GetUnit(i)) garrison.push_back(unit->m_id);
  for (int32_t id : garrison) UngarrisonUnit(id);
  std::vector<int32_t> techs;
  for (const LocalTech& tech : m_localTechs) techs.push_back(tech.techId);

  // 8: the old building goes. From here on this object may be gone: only the copies are used.
  if (action == UPGRADE_LEVELUP_PORTAL) {
    RemoveFromMap();
    cStatisticsManager::AddStat(4, side, -1, -1, 0, 1);
  } else {
    cMapObjectActiveInstance::Die(nullptr);
    RemoveFromMap();
    table->DeleteObject(oldId);
  }

  // 9: the new building.
  cBuildingInstance* made = CreateOfKind(newKind, static_cast<int16_t>(target), side, newId);
  if (!made) return -1;
  if (action == UPGRADE_LEVELUP_PORTAL)
    if (cPortalInstance* portal = dynamic_cast<cPortalInstance*>(made)) portal->m_pendingBuildingId = oldId;

  // 10: techs, heading and cell.
  for (int32_t id : techs) {
    LocalTech tech;
    tech.techId = id;
    made->m_localTechs.push_back(tech);
  }
  made->m_heading = heading;
  if (made->m_actor) made->m_actor->set_heading(heading);
  const bool placed = cell.x >= 0 && cell.y >= 0 && made->PlaceAt(cell.x, cell.y);

  // 11: a levelled-up portal keeps its parent.
  if (action == UPGRADE_LEVELUP_PORTAL)
    if (cBuildingInstance* parent = building_lookup::BuildingById(parentId)) {
      parent->AttachBuilding(made->m_id);
      parent->m_attachReady = 0;
    }

  // 12: the kept attachments come back to their cells.
  for (const auto& entry : kept) {
    cBuildingInstance* child = building_lookup::BuildingById(entry.first);
    if (!child) continue;
    if (newKind == BK_LAIR && child->m_typeId == cBuildingInstance::kSwitchedType) {
      child->m_destroyOnDeath = 1;
      child->Die(nullptr);
      continue;
    }
    made->AttachBuilding(child->m_id);
    if (entry.second.x == -1 && entry.second.y == -1) continue;
    if (!child->PlaceAt(entry.second.x, entry.second.y)) {
      child->m_destroyOnDeath = 1;
      table->DeleteObject(child->m_id);
    }
  }

  // 13: the garrison goes back in, or outside when there is no room.
  for (int32_t id : garrison) {
    made->GarrisonUnit(id);
    cArmyInstance* unit = dynamic_cast<cArmyInstance*>(building_lookup::ObjectById(id));
    if (!unit || unit->m_garrisonBuildingId == made->m_id) continue;
    if (placed)
      PutOutside(unit, made->m_gridPos);
    else
      table->DeleteObject(id);
  }

  // 14: the armies that stood in the way.
  for (const auto& entry : inTheWay)
    if (cMapObjectActiveInstance* army = building_lookup::ObjectById(entry.first)) PutOutside(army, entry.second);

  // 15: the owner hears of it.
  if (side == cGameMode::Get().GetLocalSide())
    if (const char* tag = NoticeTag(action)) {
      cTextLibrary* library = cTextLibrary::GetInstance();
      const char* text = library ? library->GetText(tag) : nullptr;
      PostNotice(text ? text : tag, nullptr);
    }

  // 16: a razed or infested building's script runs on what replaced it.
  if (!razeScript.empty()) {
    made->m_scripts.m_slots[cBuildingEventScripts::ON_RAZE].SetFunction(razeScript.c_str());
    building_lookup::RunSlot(made->m_scripts, cBuildingEventScripts::ON_RAZE, made->m_id, side, 0, 2);
  }

  // 17: sound and effect.
  PlayWorldSoundAt("Assets\\Sounds\\Misc\\UpgradeBuilding.wav", made->m_position);
  StartNamedEffect("UpgradeBuilding", made->m_position);

  // 18: the owner pays; a neutral building pays nothing.
  if (side >= 0 && side < 8)
    if (cGameSide* record = cGameScenarioData::GetInstance()->GetGameSide(side)) record->m_resources -= cost;

  // 19.
  made->SetAgents(spies, ambassadors, succubi);
  return made->m_id;
}
