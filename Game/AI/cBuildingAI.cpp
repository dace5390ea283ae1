// The building AI: the map hooks (sector list, own visibility, the side's vision disc) and the
// reflexes of a building towards the enemies it sees and the ones that hit it.
#include "Game/AI/cBuildingAI.h"

#include "Framework/Core/ProfileSystem.h"
#include "Game/AI/cUnitAI.h"
#include "Game/AI/cVisibleUnitsPool.h"
#include "Game/AI/cVisionMap.h"
#include "Game/Armies/UnitGroup.h"
#include "Game/Armies/UnitGroupManager.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/GameData/cArmy.h"
#include "Game/GameData/cObjectTypeStats.h"
#include "Game/Map/cMapSectorData.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/BuildingLookup.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Scenario/cGameScenarioData.h"

using building_lookup::BuildingById;
using building_lookup::ObjectById;

namespace {

enum { kProfileCreated = 20, kProfileDestroyed = 21 };
// The garrison of a building with this unit flag never leaves it.
constexpr uint32_t kKeepsGarrison = 0x40000;
constexpr uint32_t kThinkStep = 200;
constexpr uint32_t kPhaseStep = 16;
constexpr uint32_t kPhases = 15;

cMapSectorData* SectorOf(const cBuildingInstance* building) {
  const cMapSystem* map = cMapSystem::GetInstance();
  if (!map->m_initialised || building->m_gridPos.IsNone()) return nullptr;
  return map->GetSectorData(map->GetSectorIndex(building->m_gridPos));
}

// The editor shows its map whole: no vision there.
bool CountsVision() { return !cGameMode::Get().IsEditor(); }

cArmyInstance* ArmyById(InstanceId id) {
  cMapObjectActiveInstance* object = ObjectById(id);
  return object && object->m_activeKind == KIND_ARMY ? static_cast<cArmyInstance*>(object) : nullptr;
}

// The buildings a response has passed through, up the attachment chain: a chain that turns back
// on itself (a damaged save) ends where it comes round, and none is longer than the walk's bound.
struct Chain {
  InstanceId ids[cVisibleUnitsPool::kMaxAttachDepth];
  int count = 0;
  bool Holds(InstanceId id) const {
    for (int i = 0; i < count; ++i)
      if (ids[i] == id) return true;
    return false;
  }
};

bool Respond(cBuildingInstance* building, InstanceId enemy, cVisibleUnits* seen, bool garrison, Chain& chain);

// The units inside go out against the enemy, last first, and each comes back in after; each
// is looked up afresh, since an order's scripts may delete units or the building.
void SendGarrison(InstanceId buildingId, InstanceId enemy, int16_t enemySide) {
  for (int16_t i = INT16_MAX;;) {
    cBuildingInstance* building = BuildingById(buildingId);
    UnitGroup* group = building ? UnitGroupManager::GetInstance()->GetGroup(building->m_garrisonGroup) : nullptr;
    if (!group) return;
    if (i > group->GetCount()) i = group->GetCount();
    if (--i < 0) return;
    cArmyInstance* unit = group->GetUnit(i);
    const cArmy* type = unit ? unit->ArmyType() : nullptr;
    if (!type || !type->m_canThreatAssess || unit->m_side == enemySide) continue;
    unit->QueueAttackOrder(enemy, 2, false, true);
    unit->QueueGarrisonOrder(buildingId, 2, false);
    cUnitAI::WakeUp(unit);
    if ((building = BuildingById(buildingId)) != nullptr) building->GetSpawnHold();
  }
}

// The friendly armies in sight turn on the enemy, each looked up by its id when its turn comes.
void CallFriends(const cVisibleUnits& seen, InstanceId enemy) {
  for (int i = 0; i < seen.m_friends.size(); ++i)
    if (cArmyInstance* army = ArmyById(seen.m_friends[i])) army->m_unitAI.AttackTarget(enemy, false);
}

bool SwingingBeforeStrike(const cBuildingInstance& building) {
  return building.GetAction().action == ACTION_ATTACK && building.m_animAction == ACTION_ATTACK &&
         !building.m_strikeDone;
}

// The building's own shot: a started attack becomes its action; one it could not start ends an
// attack it was making. A swing before its strike is left alone: choosing an attack puts the one
// chosen in the swing's place, or none when none is ready, and the swing would never strike here
// while the other machines, told of its start, play it to its strike.
void Shoot(cBuildingInstance* building, InstanceId enemy) {
  if (SwingingBeforeStrike(*building)) return;
  const InstanceId self = building->m_id;
  const int8_t started = building->Attack(enemy);
  if (BuildingById(self) != building) return;
  const bool attacking = building->GetAction().action == ACTION_ATTACK;
  if (started != 0 && !attacking) {
    cMapObjectActiveInstance* target = ObjectById(enemy);
    if (!target) return;
    building->SetAction(ACTION_ATTACK, -1, -1, target);
    building->ProcessAction();
  } else if (started == 0 && attacking) {
    building->SetAction(ACTION_IDLE, -1, -1, nullptr);
    building->ProcessAction();
  }
}

bool Respond(cBuildingInstance* building, InstanceId enemy, cVisibleUnits* seen, bool garrison, Chain& chain) {
  const cMapObjectActiveInstance* target = ObjectById(enemy);
  if (!target || target->m_invincible || cGameScenarioData::SidesAllied(target->m_side, building->m_side)) return false;
  const int16_t enemySide = target->m_side;
  const InstanceId self = building->m_id;
  chain.ids[chain.count++] = self;
  cBuildingInstance* parent = BuildingById(building->m_parent);
  if (parent && !chain.Holds(parent->m_id) && chain.count < cVisibleUnitsPool::kMaxAttachDepth) {
    Respond(parent, enemy, nullptr, true, chain);
    if (BuildingById(self) != building) return false;
  }
  if (seen && building->IsComputerControlled()) {
    CallFriends(*seen, enemy);
    if (BuildingById(self) != building) return false;
  }
  if (building->CanAttack()) {
    Shoot(building, enemy);
    if (BuildingById(self) != building) return false;
  }
  if (!garrison) return true;
  const bool held = building->m_side == 8 && building->GetSpawnHold() >= 1;
  const bool noGroup = !UnitGroupManager::GetInstance()->IsValidGroup(building->m_garrisonGroup);
  if (held || noGroup || (building->GetUnitFlags() & kKeepsGarrison) != 0) return true;
  SendGarrison(self, enemy, enemySide);
  return true;
}

}  // namespace

uint32_t cBuildingAI::NextThink(uint32_t now, InstanceId id) {
  return ((now + kThinkStep) & ~kPhaseStep) + (static_cast<uint32_t>(id) % kPhases) * kPhaseStep;
}

void cBuildingAI::Update(cBuildingInstance* building, int32_t gameTime) {
  if (building && building->IsLocallyControlled()) Think(building, static_cast<uint32_t>(gameTime));
}

void cBuildingAI::Think(cBuildingInstance* building, uint32_t now) {
  if (!building || now < m_nextThink) return;
  m_nextThink = NextThink(now, building->m_id);
  const bool canAttack = building->CanAttack();
  if (canAttack && building->GetAction().action == ACTION_ATTACK) {
    const cMapObjectActiveInstance* target = ObjectById(building->GetAction().targetId);
    // A swing at a target that died since it began still strikes, as on the machines told of it.
    if ((!target || !target->m_alive) && !SwingingBeforeStrike(*building))
      building->SetAction(ACTION_IDLE, -1, -1, nullptr);
  }
  const bool computer = building->IsComputerControlled();
  if (building->m_garrisonCount <= 0 && !canAttack && !computer) return;
  const InstanceId self = building->m_id;
  const bool neutral = building->m_side == 8;
  cVisibleUnitsPool::Lease seen;
  cVisibleUnitsPool::GetInstance()->FindVisibleUnits(self, seen.Get(), true);
  if (seen->m_enemies.empty()) return;
  RespondToEnemy(building, seen->m_enemies[0], seen.Get(), computer);
  if (neutral) return;
  // The enemy armies seen react at once, not at their own next think.
  for (int i = 0; i < seen->m_enemies.size(); ++i) cUnitAI::WakeUp(ArmyById(seen->m_enemies[i]));
}

bool cBuildingAI::RespondToEnemy(cBuildingInstance* building, InstanceId enemy, cVisibleUnits* seen, bool garrison) {
  if (!building) return false;
  Chain chain;
  return Respond(building, enemy, seen, garrison, chain);
}

void cBuildingAI::OnPlaced(cBuildingInstance* building) {
  if (!building) return;
  const ProfileScope timed(kProfileCreated);
  if (cMapSectorData* sector = SectorOf(building)) sector->m_objects.push_back(building->m_id);
  building->UpdateVisibility(false);
  if (CountsVision()) cVisionMap::AddObjectViewer(building, building->m_side);
}

void cBuildingAI::OnRemoved(cBuildingInstance* building) {
  if (!building) return;
  const ProfileScope timed(kProfileDestroyed);
  if (cMapSectorData* sector = SectorOf(building)) sector->RemoveObject(building->m_id);
  building->UpdateVisibility(false);
  cVisionMap::RemoveObjectViewer(building);
}

// The building's own change of side has already moved its disc from the old side's map to the
// new one's; moving it here again would count it twice.
void cBuildingAI::OnSideChange(int16_t, int16_t) {}
