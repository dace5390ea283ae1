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

// The rule of the index for the building's side. A neutral building has no side record: it
// uses the rules every civilisation or realm of its race shares.
const cUpgradeRule* RuleFor(const cBuildingInstance& building, const cBuilding& type, int16_t ruleIndex) {
  if (building.m_side >= 0 && building.m_side < 8) return type.GetUpgradeRule(building.m_side, ruleIndex);
  UpgradeRuleSide neutral;
  neutral.race = building.GetRace();
  neutral.civOrRealm = -1;
  return SelectUpgradeRule(type, neutral, ruleIndex);
}

// What the new building takes over, copied while the old one stands: once it is taken down
// only these copies are used.
struct UpgradeTakeover {
  int32_t spies[8], ambassadors[8], succubi[8];
  int32_t action;
  cResourceAmounts cost;
  InstanceId oldId;
  int16_t side;
  GridPos cell;
  float heading;
  int16_t oldRadius;
  InstanceId parentId;
  std::string razeScript;
  int32_t oldKind;
  int32_t newKind;
  // Attached buildings that come back, with their cells; armies in the way, with where they go.
  std::vector<std::pair<InstanceId, GridPos>> kept;
  std::vector<std::pair<InstanceId, GridPos>> inTheWay;
  std::vector<int32_t> garrison;
  std::vector<int32_t> techs;
};

// 1, 2: what the new building takes over.
void CopyTakeover(cBuildingInstance& old, const cUpgradeRule& rule, const cBuilding& newType, UpgradeTakeover& out) {
  old.GetAgents(out.spies, out.ambassadors, out.succubi);
  out.action = rule.action;
  out.cost = rule.cost;
  out.oldId = old.m_id;
  out.side = old.m_side;
  out.cell = old.m_gridPos;
  out.heading = old.m_actor ? old.m_actor->get_heading() : old.m_heading;
  out.oldRadius = old.GetRadius();
  out.parentId = old.m_parent;
  if ((out.action == UPGRADE_INFEST || out.action == UPGRADE_RAZE) &&
      !old.m_scripts.m_slots[cBuildingEventScripts::ON_RAZE].IsEmpty())
    out.razeScript = old.m_scripts.m_slots[cBuildingEventScripts::ON_RAZE].GetFunction().GetText();
  out.oldKind = old.m_kind;
  out.newKind = newType.m_buildingKind;
}

// 4: the attached buildings: a village becoming a city and any lair keep theirs, taken off the
// map to be put back; the others' are destroyed.
void SetAttachedAside(cBuildingInstance& old, UpgradeTakeover& takeover) {
  const bool keepAttached =
      (takeover.oldKind == BK_VILLAGE && takeover.newKind == BK_CITY) || takeover.newKind == BK_LAIR;
  std::vector<cBuildingInstance*> attached;
  for (InstanceId id : old.m_attached)
    if (cBuildingInstance* child = building_lookup::BuildingById(id)) attached.push_back(child);
  if (!keepAttached) {
    for (cBuildingInstance* child : attached) {
      child->m_destroyOnDeath = 1;
      child->Die(nullptr);
    }
    return;
  }
  for (cBuildingInstance* child : attached) takeover.kept.emplace_back(child->m_id, child->m_gridPos);
  while (!old.m_attached.empty()) {
    cBuildingInstance* child = building_lookup::BuildingById(old.m_attached.front());
    if (!child) {
      old.m_attached.erase(old.m_attached.begin());
      old.m_attachedCount = static_cast<int16_t>(old.m_attached.size());
      continue;
    }
    old.DetachBuilding(child->m_id);
    if (child->m_gridPos.x >= 0 && child->m_gridPos.y >= 0) child->RemoveFromMap();
  }
}

// 5: armies in the way, pushed out to the new building's edge when it is larger.
void FindArmiesInTheWay(const cBuilding& newType, UpgradeTakeover& takeover) {
  cMapSystem* map = cMapSystem::GetInstance();
  const GridPos cell = takeover.cell;
  const int32_t reach = newType.GetRadius() + 1;
  if (!map || cell.x < 0) return;
  VectorDynArray<int32_t> near;
  map->GetObjectsWithinRange(cell, reach, near);
  for (int32_t i = 0; i < static_cast<int32_t>(near.size()); ++i) {
    const cMapObjectActiveInstance* object = building_lookup::ObjectById(near[i]);
    if (!object || object->m_activeKind != KIND_ARMY) continue;
    GridPos at = object->m_gridPos;
    if (takeover.oldRadius < reach) {
      const int32_t dx = at.x - cell.x, dy = at.y - cell.y;
      const int32_t d = static_cast<int32_t>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
      // An army on the building's own cell has no direction: it is pushed along x.
      if (d == 0)
        at = GridPos(static_cast<int16_t>(cell.x + reach), cell.y);
      else
        at = GridPos(static_cast<int16_t>(cell.x + dx * reach / d), static_cast<int16_t>(cell.y + dy * reach / d));
    }
    takeover.inTheWay.emplace_back(object->m_id, at);
  }
}

// 6, 7: the garrison leaves; the local techs are set aside.
void EmptyGarrison(cBuildingInstance& old, UpgradeTakeover& takeover) {
  if (UnitGroup* group = UnitGroupManager::GetInstance()->GetGroup(old.m_garrisonGroup))
    for (int16_t i = 0; i < group->GetCount(); ++i)
      if (cArmyInstance* unit = group->GetUnit(i)) takeover.garrison.push_back(unit->m_id);
  for (int32_t id : takeover.garrison) old.UngarrisonUnit(id);
  for (const LocalTech& tech : old.m_localTechs) takeover.techs.push_back(tech.techId);
}

// 8: the old building goes; a levelled-up portal is only lifted off the map.
void TakeDown(cBuildingInstance& old, const UpgradeTakeover& takeover, cActiveObjectInstanceManager* table) {
  if (takeover.action == UPGRADE_LEVELUP_PORTAL) {
    old.RemoveFromMap();
    cStatisticsManager::AddStat(4, takeover.side, -1, -1, 0, 1);
  } else {
    old.cMapObjectActiveInstance::Die(nullptr);
    old.RemoveFromMap();
    table->DeleteObject(takeover.oldId);
  }
}

// 10: techs, heading and cell; true when the new building stands on the map.
bool SetUpInPlace(cBuildingInstance& made, const UpgradeTakeover& takeover) {
  for (int32_t id : takeover.techs) {
    LocalTech tech;
    tech.techId = id;
    made.m_localTechs.push_back(tech);
  }
  made.m_heading = takeover.heading;
  if (made.m_actor) made.m_actor->set_heading(takeover.heading);
  return takeover.cell.x >= 0 && takeover.cell.y >= 0 && made.PlaceAt(takeover.cell.x, takeover.cell.y);
}

// 12: the kept attachments come back to their cells; under a lair the switched ones are destroyed.
void ReturnAttached(cBuildingInstance& made, const UpgradeTakeover& takeover, cActiveObjectInstanceManager* table) {
  for (const auto& entry : takeover.kept) {
    cBuildingInstance* child = building_lookup::BuildingById(entry.first);
    if (!child) continue;
    if (takeover.newKind == BK_LAIR && child->m_typeId == cBuildingInstance::kSwitchedType) {
      child->m_destroyOnDeath = 1;
      child->Die(nullptr);
      continue;
    }
    made.AttachBuilding(child->m_id);
    if (entry.second.x == -1 && entry.second.y == -1) continue;
    if (!child->PlaceAt(entry.second.x, entry.second.y)) {
      child->m_destroyOnDeath = 1;
      table->DeleteObject(child->m_id);
    }
  }
}

// 13: the garrison goes back in, or outside when there is no room.
void ReturnGarrison(cBuildingInstance& made, const UpgradeTakeover& takeover, bool placed,
                    cActiveObjectInstanceManager* table) {
  for (int32_t id : takeover.garrison) {
    made.GarrisonUnit(id);
    cArmyInstance* unit = dynamic_cast<cArmyInstance*>(building_lookup::ObjectById(id));
    if (!unit || unit->m_garrisonBuildingId == made.m_id) continue;
    if (placed)
      PutOutside(unit, made.m_gridPos);
    else
      table->DeleteObject(id);
  }
}

// 15: the owner hears of it.
void TellOwner(const UpgradeTakeover& takeover) {
  if (takeover.side != cGameMode::Get().GetLocalSide()) return;
  if (const char* tag = NoticeTag(takeover.action)) {
    cTextLibrary* library = cTextLibrary::GetInstance();
    const char* text = library ? library->GetText(tag) : nullptr;
    PostNotice(text ? text : tag, nullptr);
  }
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
  const cUpgradeRule* rule = RuleFor(*this, *type, ruleIndex);
  if (!rule || rule->targetCount < 1) return -1;
  const int32_t target = rule->targets[targetIndex >= 0 && targetIndex < rule->targetCount ? targetIndex : 0];
  const cBuilding* newType =
      dynamic_cast<const cBuilding*>(cActiveObjectManager::GetInstance()->GetTypeById(static_cast<int16_t>(target)));
  // What cannot be made is refused before anything is taken down: the old building stays.
  if (!newType || !HasCreator(newType->m_buildingKind)) return -1;
  if (newId != kNoInstance && newId != m_id && (!IsValidInstanceId(newId) || table->GetObject(newId))) return -1;

  UpgradeTakeover takeover;
  CopyTakeover(*this, *rule, *newType, takeover);
  SetAttachedAside(*this, takeover);
  FindArmiesInTheWay(*newType, takeover);
  EmptyGarrison(*this, takeover);
  // From here on this object may be gone: only the takeover's copies are used.
  TakeDown(*this, takeover, table);

  // 9: the new building.
  cBuildingInstance* made = CreateOfKind(takeover.newKind, static_cast<int16_t>(target), takeover.side, newId);
  if (!made) return -1;
  if (takeover.action == UPGRADE_LEVELUP_PORTAL)
    if (cPortalInstance* portal = dynamic_cast<cPortalInstance*>(made)) portal->m_pendingBuildingId = takeover.oldId;
  const bool placed = SetUpInPlace(*made, takeover);

  // 11: a levelled-up portal keeps its parent.
  if (takeover.action == UPGRADE_LEVELUP_PORTAL)
    if (cBuildingInstance* parent = building_lookup::BuildingById(takeover.parentId)) {
      parent->AttachBuilding(made->m_id);
      parent->m_attachReady = 0;
    }
  ReturnAttached(*made, takeover, table);
  ReturnGarrison(*made, takeover, placed, table);
  // 14: the armies that stood in the way.
  for (const auto& entry : takeover.inTheWay)
    if (cMapObjectActiveInstance* army = building_lookup::ObjectById(entry.first)) PutOutside(army, entry.second);
  TellOwner(takeover);

  // 16: a razed or infested building's script runs on what replaced it.
  if (!takeover.razeScript.empty()) {
    made->m_scripts.m_slots[cBuildingEventScripts::ON_RAZE].SetFunction(takeover.razeScript.c_str());
    building_lookup::RunSlot(made->m_scripts, cBuildingEventScripts::ON_RAZE, made->m_id, takeover.side, 0, 2);
  }

  // 17: sound and effect.
  PlayWorldSoundAt("Assets\\Sounds\\Misc\\UpgradeBuilding.wav", made->m_position);
  StartNamedEffect("UpgradeBuilding", made->m_position);

  // 18: the owner pays; a neutral building pays nothing.
  if (takeover.side >= 0 && takeover.side < 8)
    if (cGameSide* record = cGameScenarioData::GetInstance()->GetGameSide(takeover.side))
      record->m_resources -= takeover.cost;

  // 19.
  made->SetAgents(takeover.spies, takeover.ambassadors, takeover.succubi);
  return made->m_id;
}
