/*
 * Runs a set of computer-led armies as one force: it keeps their membership and leader, picks
 * targets, gives the orders and brings the force home when it is too weak. Update drives it: it
 * checks the home, handles a retreat, refreshes target and cohesion during an attack, runs the
 * step for the force's kind and then looks for chests. Launch turns the chosen target into orders.
 * The flags for attacking, falling back, retreating and regrouping are shared by these steps and
 * decide which of them act. Losing the last member deletes the force, so code that can cause this
 * must touch nothing of it afterwards.
 */
#include "Game/AI/cAITaskforce.h"

#include <algorithm>
#include <cmath>

#include "Game/AI/AIQueries.h"
#include "Game/AI/AISideLists.h"
#include "Game/Rules/cStatisticsManager.h"
#include "Game/AI/SideManager.h"
#include "Game/AI/cAIMilitaryManager.h"
#include "Game/AI/cAIPlayer.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Armies/cCommanderList.h"
#include "Game/Armies/cMoraleManager.h"
#include "Game/Armies/cOrder.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/cMapObjectActive.h"
#include "Game/GameData/cObjectTypeStats.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/KindCast.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cChestInstance.h"
#include "Game/Objects/cDemonStoneInstance.h"
#include "Game/Objects/cListManager.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/Objects/cCityInstance.h"
#include "Game/Objects/cVillageInstance.h"
#include "Game/Armies/UnitGroup.h"
#include "Game/Armies/UnitGroupManager.h"
#include "Framework/Services/cDice.h"
#include "Game/Scenario/cGameTimer.h"

namespace {

constexpr int32_t kFarFromHome = 2500;       // 50 cells, squared
constexpr int32_t kThreatBox = 22;           // cells around the leader
constexpr int32_t kRegroupTime = 8000;       // ms
constexpr int32_t kDiplomatReach = 35 * 35;  // squared cells
// IssueTargetOrders compares with this number, while StepDiplomatic and ChooseDiplomaticTarget
// look the type up by name. Both must mean the same type for the price check to hold in both
// places.
constexpr int32_t kAmbassadorType = 611;

// Null for an id that finds no object as well as for an object that is not a building.
cBuildingInstance* BuildingOf(InstanceId id) {
  cMapObjectActiveInstance* object = cActiveObjectInstanceManager::Find(id);
  return object ? object->AsBuilding() : nullptr;
}

// Squared cells, so each limit compared with it must be squared too: 50 cells is 2500.
int32_t Distance2(GridPos a, GridPos b) { return GetGridDistanceSquared(&a, &b); }

bool IsBase(const cBuildingInstance& building) {
  return building.m_kind == BK_LAIR || building.m_kind == BK_CITY || building.m_kind == BK_VILLAGE;
}

const cOrder* FirstOrder(const cArmyInstance& army) { return army.m_orders.Front(); }

bool FirstOrderIs(const cArmyInstance& army, int32_t type) {
  const cOrder* first = FirstOrder(army);
  return first && first->m_type == type;
}

int32_t ActionOf(const cArmyInstance& army) { return army.GetAction().action; }

bool IsIdle(int32_t action) { return action == ACTION_IDLE || action == ACTION_IDLE_B || action == ACTION_IDLE_C; }

bool InBuilding(const cArmyInstance& army, InstanceId building) { return army.m_garrisonBuildingId == building; }

// A garrison order into the building that stays until it is done.
void Garrison(cArmyInstance& army, InstanceId building) {
  army.QueueGarrisonOrder(building, 1, false);
  // Only a garrison order at the front is changed, as the queue may be led by something else.
  if (cOrder* first = army.m_orders.Front())
    if (first->m_type == ORDER_GARRISON) first->m_oneShot = 0;
}

bool GarrisonsIn(const cArmyInstance& army, InstanceId building) {
  const cOrder* first = FirstOrder(army);
  return first && first->m_type == ORDER_GARRISON && first->GetTargetId() == building;
}

// Drops the first order and walks to the cell.
void DropAndMove(cArmyInstance& army, GridPos cell, bool oneShot) {
  // The old order goes and the army is set idle before the move is queued, so the move is not left
  // waiting behind the order it replaces.
  army.m_orders.RemoveAt(0);
  army.SetAction(ACTION_IDLE, -1, -1, nullptr);
  army.QueueMoveOrder(cell.x, cell.y, 1, false, oneShot);
}

// The low byte of the class holds one special code and is compared whole, while the greater and
// hero marks are separate flag bits.
bool MayCommand(const cMapObjectActiveInstance& army) {
  const int32_t special = army.m_stats.m_class & 0xFF;
  return special == CLASS_GOD || special == CLASS_LORD || (army.m_stats.m_flags & (UF_GREATER | UF_HERO)) != 0;
}

}  // namespace

// --- groups -------------------------------------------------------------------------------

void cAITaskGroup::UpdateCentre() {
  if (m_units.empty()) {
    m_centre = GridPos(0, 0);
    return;
  }
  // Summed in 64 bits and divided as integers, so the centre is cut down to a whole cell: (10,10)
  // and (13,11) give (11,10).
  int64_t x = 0, y = 0;
  for (const cArmyInstance* army : m_units) {
    x += army->m_gridPos.x;
    y += army->m_gridPos.y;
  }
  const int64_t n = static_cast<int64_t>(m_units.size());
  m_centre = GridPos(static_cast<int16_t>(x / n), static_cast<int16_t>(y / n));
}

void cAITaskGroup::MoveTo(int16_t x, int16_t y) {
  for (cArmyInstance* army : m_units) army->QueueMoveOrder(x, y, 0, false, true);
}

// --- life -----------------------------------------------------------------------------------

cAITaskforce::cAITaskforce(cAIMilitaryManager* owner, int32_t id, int32_t kind)
    : m_owner(owner), m_id(id), m_kind(kind) {
  // Negative means not computed yet; GetPosition then uses the first unit's cell.
  m_centre = GridPos(-1, -1);
}

cAITaskforce::~cAITaskforce() {
  if (m_owner) m_owner->RemoveTaskforce(this);
  // A taskforce the manager drops with members still in it (the player goes) leaves no army
  // naming an id that a later taskforce may take.
  for (cAITaskGroup& group : m_groups)
    for (cArmyInstance* army : group.m_units) army->ForgetTaskforce();
}

cAIPlayer* cAITaskforce::Player() const { return m_owner ? m_owner->m_owner : nullptr; }

// --- membership -----------------------------------------------------------------------------

void cAITaskforce::AddMember(cArmyInstance* army) {
  // An army that already carries this force's id is refused, and the id is not written here, so
  // the caller must add the army before marking it.
  if (!army || army->GetTaskforceId() == m_id || IsMember(army)) return;
  if (m_groups.empty()) m_groups.emplace_back();
  m_groups[0].m_units.push_back(army);
  CountRole(army, true);
  // The first army that can be in its side's commander list becomes leader. Neutral armies never
  // do, and if the list refuses an army the force stays without a leader until a later one is
  // added.
  if (m_leaderId == -1 && army->m_side != 8)
    if (cCommanderList* commanders = cMoraleManager::GetList(army->m_side))
      if (commanders->Contains(army) || commanders->Add(army)) SetLeader(army);
}

// Removing the last member ends with the manager deleting this force, so a caller must not use the
// force afterwards unless it knows that members remain.
void cAITaskforce::RemoveMember(cArmyInstance* army) {
  if (!army) return;
  bool found = false;
  for (cAITaskGroup& group : m_groups) {
    auto at = std::find(group.m_units.begin(), group.m_units.end(), army);
    if (at == group.m_units.end()) continue;
    group.m_units.erase(at);
    found = true;
  }
  // Not a member: a taskforce still waiting for its first army is not ended by it.
  if (!found) return;
  CountRole(army, false);
  // No successor is named here. The place stays open until an army is added or SetLeader is
  // called.
  if (m_leaderId == army->m_id) m_leaderId = -1;
  if (HasMembers()) {
    // Only a death during an attack calls for a new judgement; a member that is merely moved to
    // another force does not. Life is cut to a whole number, so 0.5 counts as dead.
    if (m_attacking && static_cast<int32_t>(army->m_stats.m_life) <= 0) CheckRetreat();
    return;
  }
  // The player drops its references first, since the manager's call ends this object.
  if (cAIPlayer* player = Player()) player->ForgetTaskforce(m_id);
  if (m_owner) m_owner->DeleteTaskforce(m_id);
}

void cAITaskforce::SetLeader(cArmyInstance* army) {
  // A leader is never replaced here: the old id must have been cleared first.
  if (!army || m_leaderId != -1 || m_groups.empty()) return;
  m_leaderId = army->m_id;
  std::vector<cArmyInstance*>& units = m_groups[0].m_units;
  auto at = std::find(units.begin(), units.end(), army);
  // Brings the leader to the front and keeps the order of the rest: A, B, C with C as leader
  // becomes C, A, B. The other methods measure from the first unit.
  if (at != units.end()) std::rotate(units.begin(), at, at + 1);
}

void cAITaskforce::CountRole(cArmyInstance* army, bool add) {
  // Bits 12 to 15 of the class hold the role. Only 1 and 2 are counted, at indexes 0 and 1.
  const int32_t role = (army->m_stats.m_class >> 12) & 0xF;
  if (role != 1 && role != 2) return;
  int16_t& count = m_roleCounts[role - 1];
  if (!add) {
    if (count > 0) --count;
    return;
  }
  // Promotion happens on joining. A role 1 army below level 2 gets one step, then either role is
  // raised towards the highest level its type's spells ask for: at level 2 with a need of 4 it is
  // promoted twice.
  if (role == 1 && army->m_stats.m_level < 2) army->Promote(0);
  int32_t needed = 0;
  if (army->m_type)
    for (int32_t i = 0; i < army->m_type->m_spells.size(); ++i)
      needed = std::max<int32_t>(needed, army->m_type->m_spells[i].requireLevel);
  // One promotion per missing level, and no more, even when one is refused.
  for (int32_t missing = needed - army->m_stats.m_level; missing > 0; --missing) army->Promote(0);
  if (count < INT16_MAX) ++count;
}

int32_t cAITaskforce::GetUnitCount() const {
  int32_t n = 0;
  for (const cAITaskGroup& group : m_groups) n += static_cast<int32_t>(group.m_units.size());
  return n;
}

bool cAITaskforce::IsMember(const cArmyInstance* army) const {
  for (const cAITaskGroup& group : m_groups)
    if (std::find(group.m_units.begin(), group.m_units.end(), army) != group.m_units.end()) return true;
  return false;
}

// The index runs through the groups as if they were one list. With groups of 3 and 2, index 4
// becomes 1 in the second group. Outside the range the result is null.
cArmyInstance* cAITaskforce::GetMember(int32_t index) const {
  if (index < 0) return nullptr;
  for (const cAITaskGroup& group : m_groups) {
    if (index < static_cast<int32_t>(group.m_units.size())) return group.m_units[index];
    index -= static_cast<int32_t>(group.m_units.size());
  }
  return nullptr;
}

int32_t cAITaskforce::CountSupportRole(int32_t role) const {
  return role == 1 || role == 2 ? m_roleCounts[role - 1] : 0;
}

// --- home and place ---------------------------------------------------------------------------

bool cAITaskforce::SetHome(InstanceId buildingId) {
  const cBuildingInstance* building = BuildingOf(buildingId);
  if (!building) return false;
  // Home and side are set together. Update later compares this side with the building's owner,
  // which is how it notices that the home was captured. A failed call changes neither.
  m_homeId = buildingId;
  m_side = building->m_side;
  return true;
}

cBuildingInstance* cAITaskforce::GetHome() const { return BuildingOf(m_homeId); }

bool cAITaskforce::GetPosition(GridPos* out) const {
  // The centre is as old as the last UpdateCentre. False means there is no unit or no valid cell,
  // and in the second case `out` has already been written.
  const cArmyInstance* first = GetFirstUnit();
  if (!first || !out) return false;
  *out = m_centre.x >= 0 && m_centre.y >= 0 ? m_centre : first->m_gridPos;
  return out->x >= 0 && out->y >= 0;
}

void cAITaskforce::UpdateCentre() {
  if (m_groups.empty()) {
    m_centre = GridPos(0, 0);
    return;
  }
  // Averages the group centres, so each group weighs the same whatever its size: one of three
  // units at x 10 and one of a single unit at x 20 give 15.
  int32_t x = 0, y = 0;
  for (cAITaskGroup& group : m_groups) {
    group.UpdateCentre();
    x += group.m_centre.x;
    y += group.m_centre.y;
  }
  const int32_t n = static_cast<int32_t>(m_groups.size());
  m_centre = GridPos(static_cast<int16_t>(x / n), static_cast<int16_t>(y / n));
}

// --- measures ---------------------------------------------------------------------------------

int32_t cAITaskforce::GetStrength(float* out, bool allMembers) const {
  // Returns the plain threat sum and adds the sum scaled by life to `out`. A member of threat 10
  // at half life adds 10 to the first and 5 to the second. `out` is added to and not reset, so the
  // caller must start it at zero.
  const cArmyInstance* leader = GetFirstUnit();
  if (!leader) return 0;
  // Without allMembers only units on the map near the leader count, so a leader who is off the map
  // makes the strength 0.
  if (!allMembers && !leader->IsOnMap()) return 0;
  int32_t sum = 0;
  for (const cAITaskGroup& group : m_groups)
    for (const cArmyInstance* army : group.m_units) {
      if (!allMembers && (!army->IsOnMap() || Distance2(army->m_gridPos, leader->m_gridPos) > kNearLeader)) continue;
      const int32_t strength = GetArmyThreat(army);
      sum += strength;
      if (out) *out += static_cast<float>(strength) * GetLifeRatio(army);
    }
  return sum;
}

// Sums the life-scaled threat of hostile armies in a box around the leader whose first order
// attacks something of the home's side. An enemy that is only passing through adds nothing.
float cAITaskforce::GetThreatNearLeader(InstanceId* diablo) const {
  if (diablo) *diablo = -1;
  const cBuildingInstance* home = GetHome();
  if (!home) return 0.0f;
  const cArmyInstance* leader = GetFirstUnit();
  // A home without a leader reports a high threat, while a missing home or a leader off the map
  // reports none.
  if (!leader) return 100.0f;
  if (!leader->IsOnMap()) return 0.0f;
  const cMapSystem* map = cMapSystem::GetInstance();
  const int32_t x0 = std::max(0, leader->m_gridPos.x - kThreatBox);
  const int32_t x1 = std::min<int32_t>(map->m_width - 1, leader->m_gridPos.x + kThreatBox);
  const int32_t y0 = std::max(0, leader->m_gridPos.y - kThreatBox);
  const int32_t y1 = std::min<int32_t>(map->m_height - 1, leader->m_gridPos.y + kThreatBox);
  const cGameScenarioData* scenario = cGameScenarioData::GetInstance();
  float threat = 0.0f;
  // Objects are listed by row, so the box is walked row by row and the columns are filtered
  // inside.
  for (int32_t y = y0; y <= y1; ++y) {
    cListIterator it;
    it.Init(cListManager::LIST_ROW, 1, static_cast<int16_t>(y));
    for (cMapObjectActiveInstance* object = it.First(); object; object = it.Next()) {
      if (object->m_gridPos.x < x0 || object->m_gridPos.x > x1 || !object->m_alive) continue;
      const cArmyInstance* army = dynamic_cast<const cArmyInstance*>(object);
      if (!army || ActionOf(*army) == ACTION_IDLE) continue;
      // Noted before the alliance test, so it is reported whichever side it belongs to. When
      // several stand in the box the last one met is kept.
      if ((army->m_stats.m_class & 0xFF) == CLASS_DIABLO && diablo) *diablo = army->m_id;
      if (army->m_side == home->m_side || scenario->AreAllied(army->m_side, home->m_side)) continue;
      const cOrder* first = FirstOrder(*army);
      if (!first || first->m_type != ORDER_ATTACK) continue;
      const cMapObjectActiveInstance* target = cActiveObjectInstanceManager::Find(first->GetTargetId());
      if (target && target->m_side == home->m_side)
        threat += static_cast<float>(GetArmyThreat(army)) * GetLifeRatio(army);
    }
  }
  return threat;
}

bool cAITaskforce::IsBadlyHurt() const {
  double life = 0.0;
  int64_t most = 0;
  for (const cAITaskGroup& group : m_groups)
    for (const cArmyInstance* army : group.m_units) {
      life += army->m_stats.m_life;
      most += army->m_stats.m_maxLife[0];
    }
  // Hurt means below 70 percent of the summed maximum: with 1000 in all, 690 is hurt and 700 is
  // not. A force with no maximum life is not hurt.
  return most > 0 && life < 0.7 * static_cast<double>(most);
}

// --- the think step ---------------------------------------------------------------------------

void cAITaskforce::Disband() {
  cAIPlayer* player = Player();
  if (!player) return;
  // Ids first: each move takes a member out of this taskforce, and the last deletes it; the
  // refresh of the bases ends it at once when it has none. Nothing of it is touched after.
  std::vector<InstanceId> ids;
  ids.reserve(static_cast<size_t>(GetUnitCount()));
  for (const cAITaskGroup& group : m_groups)
    for (const cArmyInstance* army : group.m_units) ids.push_back(army->m_id);
  player->RefreshBases();
  // Without a base there is no slot to hand a member to: they stay together.
  if (player->m_bases.empty()) return;
  // Each id is looked up again because an earlier hand-over may have changed what exists.
  for (InstanceId id : ids)
    if (cArmyInstance* army = dynamic_cast<cArmyInstance*>(cActiveObjectInstanceManager::Find(id)))
      player->AssignNewArmy(army);
}

// The order of the steps matters: the home check can end the force, a retreat shuts out everything
// below it, and the target must be current before KeepTogether and the kind step use it.
void cAITaskforce::Update() {
  const cBuildingInstance* home = GetHome();
  // A home that is gone, is no longer a base or has changed sides breaks up the force.
  if (!home || !IsBase(*home) || home->m_side != m_side) {
    // This taskforce may be gone after this: nothing of it is touched.
    Disband();
    return;
  }
  UpdateCentre();
  if (m_retreatState != 0) {
    UpdateRetreat();
    return;
  }
  if (m_attacking && !m_fallingBack) {
    Retarget();
    KeepTogether();
  }
  switch (m_kind) {
    case AI_TASKFORCE_DEMONSTONE: StepDemonstone(); break;
    case AI_TASKFORCE_DEFENCE: StepDefence(); break;
    case AI_TASKFORCE_ATTACK: StepAttackHome(); break;
    case AI_TASKFORCE_DIPLOMATIC: StepDiplomatic(); break;
    default: break;
  }
  // Asked after the kind step, so that orders given in this pass still count as being on the way.
  if (m_fallingBack) StopFallingBack();
  CollectChests();
  // A regroup that has not ended by itself is given up after 8 seconds, so that Launch can be
  // called again.
  if (m_regrouping && cGameTimer::GameTime() - m_regroupStart > kRegroupTime) {
    m_regrouping = 0;
    m_regroupStart = 0;
  }
}

// Small forces give up sooner. Four members of strength 20 fall back from a threat of 31 (20 + 10
// < 31), while six hold until it exceeds 35. From kNeverFallsBack members on the answer is always
// no.
bool cAITaskforce::ShouldFallBack(int32_t members, float own, float threat) {
  return (members < 6 && own + 10.0f < threat) || (members < kNeverFallsBack && own + 15.0f < threat);
}

// Weighs the leader's surroundings against the members near him. Only an attack force with a home
// and not on a suicide run can be turned back.
void cAITaskforce::CheckRetreat() {
  if (m_kind != AI_TASKFORCE_ATTACK || m_suicideRun || !GetHome()) return;
  const float threat = GetThreatNearLeader(nullptr);
  float own = 0.0f;
  GetStrength(&own, false);
  if (ShouldFallBack(GetUnitCount(), own, threat)) {
    ReturnHome();
    m_fallingBack = 1;
  }
}

// Reacts to a hit in stages: valuable or Diablo-struck units save themselves first, then a
// weakened member is judged by where the leader is. True means an order to go home was given
// because of this hit; the leader's own case returns false even if CheckRetreat turned the force
// round.
bool cAITaskforce::OnMemberDamaged(cArmyInstance* army, InstanceId attackerId, float damage) {
  if (!army) return false;
  const int32_t life = static_cast<int32_t>(army->m_stats.m_life);
  const cMapObjectActiveInstance* attacker = cActiveObjectInstanceManager::Find(attackerId);
  const bool diabloHit =
      attacker && attacker->m_activeKind == KIND_ARMY && (attacker->m_stats.m_class & 0xFF) == CLASS_DIABLO;
  if (diabloHit || MayCommand(*army)) {
    // Leaves when another such blow would bring it to about 30 or less: with 90 life after 65
    // damage, 90 < 95 sends it home. Below 40 life it goes regardless of the damage.
    if (life < 40 || static_cast<float>(life) < damage + 30.0f) {
      Garrison(*army, m_homeId);
      return true;
    }
  }
  const cArmyInstance* leader = GetFirstUnit();
  if (life >= 160 || !leader) return false;
  if (army == leader) {
    CheckRetreat();
    return false;
  }
  // With the leader off the map there is nothing to rally to, so the whole force is sent back.
  if (!leader->IsOnMap()) {
    ReturnHome();
    m_fallingBack = 1;
    return true;
  }
  // A hurt member that has strayed is called back to the leader instead of being sent home.
  if (army->IsOnMap() && Distance2(army->m_gridPos, leader->m_gridPos) > kNearLeader)
    army->QueueGuardOrder(leader->m_id, 1, false);
  return false;
}

// One member still attacking, moving or on its way into a garrison keeps the state. Only when none
// is left are both flags cleared, and with the attack flag gone StepAttackHome can act again.
void cAITaskforce::StopFallingBack() {
  for (const cAITaskGroup& group : m_groups)
    for (const cArmyInstance* army : group.m_units) {
      const cOrder* first = FirstOrder(*army);
      if (first && (first->m_type == ORDER_ATTACK || first->m_type == ORDER_MOVE || first->m_type == ORDER_GARRISON))
        return;
      const int32_t action = ActionOf(*army);
      if (action == ACTION_ATTACK || action == ACTION_MOVE) return;
    }
  m_fallingBack = 0;
  m_attacking = 0;
}

void cAITaskforce::UpdateRetreat() {
  // The way home is ordered again on each update until the force is back at 70 percent of its
  // life; until then Update does nothing else.
  if (m_retreatState != 1) return;
  if (!IsBadlyHurt()) {
    m_retreatState = 0;
    return;
  }
  ReturnHome();
}

void cAITaskforce::ReturnHome() {
  cBuildingInstance* home = GetHome();
  if (!home) return;
  for (cAITaskGroup& group : m_groups)
    for (cArmyInstance* army : group.m_units) {
      // Members already inside or already heading there are skipped, so repeated calls during a
      // retreat don't restart their orders.
      if (InBuilding(*army, m_homeId) || GarrisonsIn(*army, m_homeId)) continue;
      // One beside a full building waits there.
      if (home->CanGarrison(army) || !home->IsUnitAdjacent(army->m_id)) Garrison(*army, m_homeId);
    }
}

void cAITaskforce::Launch() {
  if (m_retreatState != 0) return;
  // Retarget calls Launch while the attack flag is set, so the flag is taken down around the call;
  // otherwise the two would call each other without end.
  const uint8_t attacking = m_attacking;
  m_attacking = 0;
  Retarget();
  m_attacking = attacking ? 1 : 0;
  // Without a living target no orders go out, and the attack flag keeps the value it was just
  // given back.
  if (!cActiveObjectInstanceManager::Find(m_targetId)) return;
  m_attacking = 1;
  IssueTargetOrders();
}

void cAITaskforce::IssueTargetOrders() {
  cMapObjectActiveInstance* target = cActiveObjectInstanceManager::Find(m_targetId);
  if (!target) return;
  switch (m_kind) {
    case AI_TASKFORCE_ATTACK:
    case AI_TASKFORCE_DEMONSTONE:
      for (cAITaskGroup& group : m_groups)
        for (cArmyInstance* army : group.m_units) {
          army->m_unitAI.m_attitude = ubsNORMAL;
          // A regroup in progress and a spell being cast are not interrupted by the attack order.
          if (!m_regrouping && !FirstOrderIs(*army, ORDER_CAST_SPELL))
            army->QueueAttackOrder(m_targetId, 1, false, true);
        }
      break;
    case AI_TASKFORCE_DIPLOMATIC: {
      const bool building = target->m_activeKind == KIND_BUILDING;
      for (cAITaskGroup& group : m_groups)
        for (cArmyInstance* army : group.m_units) {
          // An ambassador that can't pay the building's price gets no order and stays where it is,
          // while the other agents go.
          if (army->m_typeId == kAmbassadorType && building && !CanAffordAmbassador(army)) continue;
          army->QueueAttackOrder(m_targetId, 1, false, false);
        }
      break;
    }
    // Kinds without a case of their own, such as defence, walk to the target's cell instead of
    // attacking it.
    default: MoveGroupsTo(target->m_gridPos.x, target->m_gridPos.y); break;
  }
}

void cAITaskforce::MoveGroupsTo(int16_t x, int16_t y) {
  for (cAITaskGroup& group : m_groups) group.MoveTo(x, y);
}

void cAITaskforce::GuardArea(uint32_t packedCell) {
  const GridPos cell = GridPos::FromPacked(packedCell);
  if (cell.x == -1 || cell.y == -1) return;
  for (cAITaskGroup& group : m_groups)
    for (cArmyInstance* army : group.m_units) {
      // A fighting army has the guard order queued under another mode than one that is free.
      // Looking at the last order keeps repeated calls from stacking guard orders.
      if (ActionOf(*army) == ACTION_ATTACK) {
        const cOrder* last = army->m_orders.At(static_cast<int16_t>(army->m_orders.GetCount() - 1));
        if (!last || last->m_type != ORDER_GUARD_AREA) army->QueueGuardAreaOrder(packedCell, 2, false, false);
      } else if (!FirstOrderIs(*army, ORDER_GUARD_AREA)) {
        army->QueueGuardAreaOrder(packedCell, 0, false, false);
      }
    }
}

// --- the kind steps -------------------------------------------------------------------------

void cAITaskforce::GarrisonCollected(const cBuildingInstance& home) {
  // Armies in a fight and those already inside are left alone. The list is emptied in any case,
  // since its pointers are meant for one step.
  for (cArmyInstance* army : m_collected)
    if (ActionOf(*army) != ACTION_ATTACK && !InBuilding(*army, home.m_id)) Garrison(*army, home.m_id);
  m_collected.clear();
}

// Sorts the members by their first order and sends those with nothing useful to do back into the
// home. As long as one of them has an attack order, none of the collected are sent and the target
// is kept.
void cAITaskforce::StepDefence() {
  const cBuildingInstance* home = GetHome();
  if (!home) return;
  m_collected.clear();
  bool fighting = false;
  // Settled for the whole force before the orders are looked at, because a guard's next move
  // depends on whether any member is fighting.
  for (const cAITaskGroup& group : m_groups)
    for (const cArmyInstance* army : group.m_units) fighting = fighting || ActionOf(*army) == ACTION_ATTACK;
  bool ready = true;
  const cMapObjectActiveInstance* target = cActiveObjectInstanceManager::Find(m_targetId);
  for (cAITaskGroup& group : m_groups)
    for (cArmyInstance* army : group.m_units) {
      const cOrder* first = FirstOrder(*army);
      if (!first) {
        m_collected.push_back(army);
        continue;
      }
      const bool farFromHome = army->IsOnMap() && Distance2(army->m_gridPos, home->m_gridPos) > kFarFromHome;
      switch (first->m_type) {
        case ORDER_ATTACK:
          ready = false;
          // An attacker more than 50 cells from home is called back when the force has no target.
          // With a target it is sent there instead, provided it is also more than 50 cells from
          // that.
          if (m_targetId == -1 && farFromHome)
            DropAndMove(*army, home->m_gridPos, false);
          else if (target && farFromHome && Distance2(army->m_gridPos, target->m_gridPos) > kFarFromHome)
            DropAndMove(*army, target->m_gridPos, false);
          break;
        case ORDER_GARRISON:
          // A garrison order for another building is replaced by one for the home.
          if (first->GetTargetId() != m_homeId) m_collected.push_back(army);
          break;
        case ORDER_GUARD_AREA: {
          const int32_t action = ActionOf(*army);
          if (action == ACTION_MOVE) break;
          if (IsIdle(action)) {
            // An idle guard walks to the home's cell while others fight, so that it stays outside
            // and available; in peace it goes inside.
            if (fighting)
              DropAndMove(*army, home->m_gridPos, true);
            else if (!InBuilding(*army, m_homeId))
              Garrison(*army, m_homeId);
          } else {
            m_collected.push_back(army);
          }
          break;
        }
        case ORDER_ACTIVATE: break;
        default: m_collected.push_back(army); break;
      }
    }
  if (!ready) {
    m_collected.clear();
    return;
  }
  // The target is forgotten only once no member has an attack order left.
  m_targetId = -1;
  GarrisonCollected(*home);
}

// Brings an attack force home between missions; during a mission it does nothing. As in
// StepDefence, one member still attacking holds back the rest.
void cAITaskforce::StepAttackHome() {
  if (m_attacking) return;
  const cBuildingInstance* home = GetHome();
  if (!home) return;
  m_collected.clear();
  bool ready = true;
  for (cAITaskGroup& group : m_groups)
    for (cArmyInstance* army : group.m_units) {
      if (ActionOf(*army) == ACTION_ATTACK) ready = false;
      const cOrder* first = FirstOrder(*army);
      // A member without orders is left where it stands, unlike in StepDefence, where it is
      // collected.
      if (!first) continue;
      if (first->m_type == ORDER_ATTACK) {
        ready = false;
        // A leftover attacker more than 50 cells out is pulled off its fight and walked back.
        if (army->IsOnMap() && Distance2(army->m_gridPos, home->m_gridPos) > kFarFromHome)
          DropAndMove(*army, home->m_gridPos, false);
      } else if (!(first->m_type == ORDER_GARRISON && first->GetTargetId() == m_homeId) &&
                 first->m_type != ORDER_ACTIVATE) {
        m_collected.push_back(army);
      }
    }
  if (ready)
    GarrisonCollected(*home);
  else
    m_collected.clear();
}

void cAITaskforce::StepDiplomatic() {
  if (!m_attacking) return;
  const cMapObjectActiveInstance* target = cActiveObjectInstanceManager::Find(m_targetId);
  const int16_t ambassador = cActiveObjectManager::GetInstance()->GetTypeId("ambassador");
  for (cAITaskGroup& group : m_groups)
    for (cArmyInstance* army : group.m_units) {
      const cOrder* first = FirstOrder(*army);
      if (!first || first->m_type != ORDER_ATTACK) continue;
      const InstanceId aimed = first->GetTargetId();
      if (aimed == m_targetId) {
        const cMapObjectActiveInstance* object = cActiveObjectInstanceManager::Find(aimed);
        // The price is checked again on the way, because gold may have been spent since the order.
        // An ambassador that can no longer pay turns home.
        if (army->m_typeId == ambassador && object && object->m_activeKind == KIND_BUILDING &&
            !CanAffordAmbassador(army))
          army->QueueGarrisonOrder(m_homeId, 1, false);
      } else if (target && army->IsOnMap() && Distance2(army->m_gridPos, target->m_gridPos) > kDiplomatReach) {
        // A member attacking something else is redirected only when it is more than 35 cells from
        // the target; closer in it may finish its own fight.
        army->QueueAttackOrder(m_targetId, 1, false, true);
      }
    }
}

void cAITaskforce::StepDemonstone() {
  if (!HasMembers()) return;
  if (!GetHome()) {
    cAIPlayer* player = Player();
    const cBuildingInstance* nearest = player ? player->FindNearestBase(m_centre, nullptr) : nullptr;
    if (!nearest) return;
    SetHome(nearest->m_id);
  }
  cDemonStoneInstance* stone = dynamic_cast<cDemonStoneInstance*>(cActiveObjectInstanceManager::Find(m_targetId));
  // Stays set once an idle member is met, so that member and those after it in the walk get orders
  // in this pass.
  bool raised = false;
  for (cAITaskGroup& group : m_groups)
    for (cArmyInstance* army : group.m_units) {
      raised = raised || ActionOf(*army) == ACTION_IDLE;
      if (!raised) continue;
      if (!m_attacking) {
        army->QueueGarrisonOrder(m_homeId, 1, false);
      } else if (stone) {
        // The stone is attacked only while AllDrainersOfSide holds for the army's side. Otherwise
        // the members wait within 5 cells of it.
        if (stone->AllDrainersOfSide(army->m_side))
          army->QueueAttackOrder(stone->m_id, 1, false, true);
        else if (army->IsOnMap() && Distance2(army->m_gridPos, stone->m_gridPos) > 25)
          army->QueueMoveOrder(stone->m_gridPos.x, stone->m_gridPos.y, 0, false, true);
      }
    }
}

// --- targets and judgement -------------------------------------------------------------------

namespace {

constexpr int32_t kTargetVicinity = 35 * 35;  // squared cells
constexpr int32_t kChaseReach = 64;           // squared cells around the army

bool IsCamp(const cMapObjectActiveInstance& object) {
  const cVillageInstance* village = dynamic_cast<const cVillageInstance*>(&object);
  return village && village->m_kind == BK_VILLAGE && village->IsCampType();
}

int32_t VictoryType() { return cGameScenarioData::GetInstance()->m_victoryType; }

}  // namespace

// Draws one of the first four candidates with odds that fall with squared distance. For 100 and
// 400 the weights are 400 / 100.5 = 3.98 and 400 / 400.5 = 1.00, so the nearer one is taken about
// four times in five.
InstanceId PickWeightedTarget(const AIWeightedTarget* candidates, int32_t count) {
  if (!candidates || count < 1) return -1;
  // Starts at 1 so that candidates at distance 0 still get a weight above zero; the 0.5 added
  // below prevents a division by zero.
  int32_t largest = 1;
  for (int32_t i = 0; i < count; ++i) largest = std::max(largest, candidates[i].distance);
  const float m = static_cast<float>(largest);
  float weights[4] = {0, 0, 0, 0};
  const int32_t n = std::min(count, 4);
  float total = 0.0f;
  for (int32_t i = 0; i < n; ++i) {
    weights[i] = m / (static_cast<float>(candidates[i].distance) + 0.5f);
    total += weights[i];
  }
  float r = (cDice::GetInstance() ? cDice::GetInstance()->RandomUnit() : 0.0f) * total;
  // Walks from the last weight to the first, taking each off the draw. Without a dice service the
  // draw is 0 and picks the last of the weighed candidates; rounding past the end falls to the
  // first.
  for (int32_t i = n - 1; i >= 0; --i) {
    if (r < weights[i]) return candidates[i].id;
    r -= weights[i];
  }
  return candidates[0].id;
}

void cAITaskforce::SortMembersByCategory(VectorDynArray<int32_t>& important, VectorDynArray<int32_t>& hero,
                                         VectorDynArray<int32_t>& mounted, VectorDynArray<int32_t>& siege,
                                         VectorDynArray<int32_t>& other, bool skipFighting) const {
  // The order here follows the numbers CategoryOf returns, with siege before mounted, and differs
  // from the order of the parameters. Ids are appended, so the caller's lists are not cleared.
  VectorDynArray<int32_t>* lists[5] = {&important, &hero, &siege, &mounted, &other};
  const int32_t n = GetUnitCount();
  // The leader stays with its force unless it is all the force there is.
  for (int32_t i = n == 1 ? 0 : 1; i < n; ++i) {
    const cArmyInstance* army = GetMember(i);
    if (!army || (skipFighting && ActionOf(*army) == ACTION_ATTACK)) continue;
    lists[CategoryOf(*army)]->push_back(army->m_id);
  }
}

// Keeps a target that is still valid and otherwise finds another, by the rules of the force's
// kind. Only sides played by the computer are handled.
void cAITaskforce::Retarget() {
  const cArmyInstance* first = GetFirstUnit();
  if (!first || !SideManager::IsAIPlayer(first->m_side)) return;
  const int16_t side = first->m_side;
  if (m_kind == AI_TASKFORCE_ATTACK) {
    UpdateCentre();
    const cMapObjectActiveInstance* target = cActiveObjectInstanceManager::Find(m_targetId);
    if (target && !cGameScenarioData::SidesAllied(target->m_side, side)) return;
    const cMapObjectActiveInstance* next = cActiveObjectInstanceManager::Find(m_nextTargetId);
    // A target queued for later is used first, unless it now belongs to an ally. It serves once:
    // the id is cleared right after.
    if (m_nextTargetId == -1 || (next && cGameScenarioData::SidesAllied(next->m_side, side)))
      ChooseBaseTarget(m_centre);
    else
      m_targetId = m_nextTargetId;
    m_nextTargetId = -1;
    if (m_attacking) Launch();
    target = cActiveObjectInstanceManager::Find(m_targetId);
    // A neutral target must also be beatable by the force's present strength. If it is not, or the
    // force is badly hurt, the mission turns into a retreat.
    const bool ok = !(target && target->m_side == 8) || CanTakeNeutral(m_targetId);
    if (!ok) m_attacking = 0;
    if (!ok || IsBadlyHurt()) {
      m_retreatState = 1;
      ReturnHome();
    }
  } else if (m_kind == AI_TASKFORCE_DIPLOMATIC) {
    UpdateCentre();
    const cBuildingInstance* target = BuildingOf(m_targetId);
    // The building stays the target while it is not allied and has room for another of the side's
    // agents.
    if (target && HasRoomForAgents(*target, side) && !cGameScenarioData::SidesAllied(target->m_side, side)) return;
    ChooseDiplomaticTarget(m_centre);
    if (m_attacking) Launch();
  } else if (m_kind == AI_TASKFORCE_DEMONSTONE) {
    UpdateCentre();
    if (cActiveObjectInstanceManager::Find(m_targetId)) return;
    if (!GetHome()) {
      const cAIPlayer* player = Player();
      const cBuildingInstance* nearest = player ? player->FindNearestBase(m_centre, nullptr) : nullptr;
      if (!nearest) return;
      SetHome(nearest->m_id);
    }
    // The stone is gone: the force waits inside its home for the next one.
    for (cAITaskGroup& group : m_groups)
      for (cArmyInstance* army : group.m_units) army->QueueGarrisonOrder(m_homeId, 1, false);
    m_attacking = 0;
  }
}

bool HasRoomForAgents(const cBuildingInstance& building, int32_t side) {
  if (side < 0 || side > 7) return false;
  int32_t spies[8], ambassadors[8], succubi[8];
  building.GetAgents(spies, ambassadors, succubi);
  // The three kinds of agent share one limit of ten per side and building, so 4 spies, 3
  // ambassadors and 2 succubi still leave room for one.
  return spies[side] + ambassadors[side] + succubi[side] < 10;
}

void ListDiplomaticTargets(VectorDynArray<int32_t>& out, int32_t side, bool hasAmbassador) {
  out.resize(0);
  ForEachInList(cListManager::LIST_ALL, ailists::kBuildings, 0, [&](cMapObjectActiveInstance* object) {
    const cBuildingInstance* building = dynamic_cast<const cBuildingInstance*>(object);
    if (!building || !IsBase(*building) || cGameScenarioData::SidesAllied(building->m_side, side) ||
        !HasRoomForAgents(*building, side))
      return;
    // An ambassador is not received by demons.
    if (hasAmbassador && building->m_side != 8 && cStatisticsManager::IsDemonSide(building->m_side)) return;
    out.push_back(building->m_id);
  });
}

void cAITaskforce::ChooseDiplomaticTarget(GridPos from) {
  const cArmyInstance* first = GetFirstUnit();
  if (!first) return;
  const int16_t ambassador = cActiveObjectManager::GetInstance()->GetTypeId("ambassador");
  bool hasAmbassador = false;
  for (const cAITaskGroup& group : m_groups)
    for (const cArmyInstance* army : group.m_units) hasAmbassador = hasAmbassador || army->m_typeId == ambassador;
  ListDiplomaticTargets(m_candidates, first->m_side, hasAmbassador);
  // With nothing to choose from, the old target is kept.
  if (m_candidates.size() == 0) return;
  SortNearestFirst(m_candidates, from);
  m_targetId = m_candidates[0];
}

void cAITaskforce::ChooseBaseTarget(GridPos from) {
  const cArmyInstance* first = GetFirstUnit();
  cAIPlayer* player = first ? SideManager::GetAIPlayer(first->m_side) : nullptr;
  if (!player) return;
  player->m_military.ListEnemyBases(m_candidates, VictoryType());
  if (m_candidates.size() == 0) return;
  const int32_t level = player->GetAILevel();
  // At the other levels the list keeps the order ListEnemyBases gave it, so the four picks are not
  // the nearest ones.
  if (level >= 0 && level <= 4) SortNearestFirst(m_candidates, from);
  AIWeightedTarget picks[4];
  int32_t n = 0;
  bool campTaken = false;
  for (int32_t i = 0; i < m_candidates.size() && n < 4; ++i) {
    const cMapObjectActiveInstance* object = cActiveObjectInstanceManager::Find(m_candidates[i]);
    if (!object) continue;
    int32_t distance = Distance2(object->m_gridPos, from);
    if (IsCamp(*object)) {
      // One camp at most, and far behind the towns: its garrison is a poor prize.
      if (campTaken) continue;
      campTaken = true;
      // A camp 10 cells away counts as 100 * 4 + 62500 = 62900, like a town some 250 cells off.
      distance = distance * 4 + 62500;
    }
    picks[n++] = AIWeightedTarget{object->m_id, distance};
  }
  // With no usable pick this stores -1, which ChooseAttackTarget turns back into the previous
  // target.
  m_targetId = PickWeightedTarget(picks, n);
}

// Compares the life-scaled garrison with the whole force, including members off the map. A target
// that is not a building needs no such strength.
bool cAITaskforce::CanTakeNeutral(InstanceId id) const {
  const cBuildingInstance* building = BuildingOf(id);
  if (!building) return true;
  float garrison = 0.0f;
  if (const UnitGroup* group = UnitGroupManager::GetInstance()->GetGroup(building->m_garrisonGroup))
    for (int16_t i = 0; i < group->GetCount(); ++i)
      if (const cArmyInstance* unit = group->GetUnit(i))
        garrison += static_cast<float>(GetArmyThreat(unit)) * GetLifeRatio(unit);
  if (IsCamp(*building)) garrison *= 2.0f;
  if (garrison < 1.0f) return true;
  float own = 0.0f;
  GetStrength(&own, true);
  // A garrison worth 10 needs a force above 18.5. In a camp it counts as 20, which needs more than
  // 33.5.
  return 1.5f * garrison + 3.5f < own;
}

bool cAITaskforce::CanAffordAmbassador(const cMapObjectActiveInstance* army) const {
  const cMapObjectActiveInstance* target = cActiveObjectInstanceManager::Find(m_targetId);
  if (!army || !target || army->m_side < 0 || army->m_side > 7) return false;
  const cGameSide* own = cGameScenarioData::SideInGame(army->m_side);
  if (!own) return false;
  int32_t cost = 0;
  if (target->m_side == 8) {
    if (const cCityInstance* city = dynamic_cast<const cCityInstance*>(target))
      cost = city->m_city.ambassadorCost[army->m_side];
    else if (const cVillageInstance* village = dynamic_cast<const cVillageInstance*>(target))
      cost = village->m_village.ambassadorCost[army->m_side];
  } else {
    // A side without a record sets no price and takes no ambassador.
    const cGameSide* owner = cGameScenarioData::SideInGame(target->m_side);
    if (!owner) return false;
    cost = owner->m_ambassadorCost[army->m_side];
    // A demon side pays nothing where another would pay a price.
    if (cost > 0 && own->m_race == cSide::kDemon) cost = 0;
  }
  // Keeps a reserve of 20 gold and refuses prices from 50 up: a price of 30 needs more than 50
  // gold in stock.
  return cost < 50 && static_cast<float>(cost + 20) < own->m_resources.m_amount[cResourceAmounts::GOLD];
}

void cAITaskforce::DropDistantTargets(const cArmyInstance* army, VectorDynArray<int32_t>& targets) {
  if (!army) return;
  const cAIPlayer* player = SideManager::GetAIPlayer(army->m_side);
  const cAITaskforce* force = player ? player->m_military.GetTaskforce(army->GetTaskforceId()) : nullptr;
  if (!force || force->m_kind != AI_TASKFORCE_ATTACK || !force->m_attacking) return;
  const cMapObjectActiveInstance* target = cActiveObjectInstanceManager::Find(force->m_targetId);
  if (!target) return;
  const int32_t armyToTarget = Distance2(army->m_gridPos, target->m_gridPos);
  // The index moves on only when the entry stays, since erasing shifts the next one into its
  // place.
  for (int32_t i = 0; i < targets.size();) {
    const cMapObjectActiveInstance* object = cActiveObjectInstanceManager::Find(targets[i]);
    if (!object) {
      ++i;
      continue;
    }
    // A unit of an attack chases only what stands in the way of its mission's target.
    const int32_t toTarget = Distance2(object->m_gridPos, target->m_gridPos);
    // Kept within 35 cells of the mission's target if it is also within 8 cells of the army or no
    // farther from that target than the army is. Ids that no longer resolve are left in the list
    // above.
    const bool keep = toTarget < kTargetVicinity &&
                      (Distance2(object->m_gridPos, army->m_gridPos) < kChaseReach || toTarget <= armyToTarget);
    if (keep)
      ++i;
    else
      targets.erase(i);
  }
}

namespace {

constexpr int32_t kCohesionInterval = 1200;  // ms
constexpr int32_t kRegroupSpacing = 16000;   // ms between regroups
constexpr int32_t kMaxRegroups = 3;

// A member on the way somewhere may be stopped unless it is chasing something of its own.
bool MayHalt(const cArmyInstance& army, InstanceId target) {
  const cOrder* first = FirstOrder(army);
  if (!first || first->m_type != ORDER_ATTACK) return true;
  // An attack on the mission's target, or on any building, is part of the march and may be
  // stopped; one on another unit may not.
  const cMapObjectActiveInstance* aimed = cActiveObjectInstanceManager::Find(first->GetTargetId());
  return first->GetTargetId() == target || (aimed && aimed->m_activeKind == KIND_BUILDING);
}

void Halt(cArmyInstance& army) {
  army.SetAction(ACTION_IDLE, -1, -1, nullptr);
  army.m_orders.Clear();
  army.SetAction(ACTION_IDLE, -1, -1, nullptr);
  army.PlayAnimation(ACTION_IDLE, nullptr);
}

}  // namespace

// Stops the head of a scattered force and calls the stragglers to it, so that the armies arrive
// together. The measuring is limited by a timer, while re-aiming and restarting idle members
// happen on each call.
void cAITaskforce::KeepTogether() {
  if (m_kind != AI_TASKFORCE_ATTACK && m_kind != AI_TASKFORCE_DIPLOMATIC) return;
  const int32_t now = cGameTimer::GameTime();
  const int32_t n = GetUnitCount();
  // With ten members seven must be close, within 420 squared cells (about 20 cells), and those 170
  // or more from the rally point are called in. A single member needs 0 and so never regroups.
  const int32_t need = n * 70 / 100, nearby = 400 + 2 * n, far = 150 + 2 * n;
  const cMapObjectActiveInstance* target = cActiveObjectInstanceManager::Find(m_targetId);
  bool movesAllowed = false;
  cArmyInstance* rally = nullptr;
  if (now - m_lastCohesionCheck > kCohesionInterval && n > 0 && target) {
    m_lastCohesionCheck = now;
    const GridPos from = GetFirstUnit()->m_gridPos;
    bool allIdle = true;
    int32_t close = 0, fighting = 0;
    for (const cAITaskGroup& group : m_groups)
      for (const cArmyInstance* army : group.m_units) {
        if (!army->IsOnMap()) continue;
        const int32_t action = ActionOf(*army);
        allIdle = allIdle && IsIdle(action);
        close += Distance2(army->m_gridPos, from) <= nearby;
        fighting += action == ACTION_ATTACK;
      }
    bool wanted = false;
    // Enough members close by, or one of them fighting, ends a regroup: a fight is not broken off
    // for order's sake.
    if (close >= need || fighting > 0) {
      m_regrouping = 0;
    } else {
      wanted = true;
      movesAllowed = m_regrouping == 0 && m_regroupCount < kMaxRegroups &&
                     (m_regroupCount == 0 || now - m_regroupStart > kRegroupSpacing);
    }
    if (allIdle) m_regrouping = 0;
    if (wanted) {
      // 501 squared, so a member 501 cells or more from the target can't be the rally point.
      int32_t best = 251001;
      for (const cAITaskGroup& group : m_groups)
        for (cArmyInstance* army : group.m_units) {
          // The member nearest the target becomes the rally point, so the others close up forwards
          // instead of the head turning back.
          const int32_t d = Distance2(army->m_gridPos, target->m_gridPos);
          if (army->IsOnMap() && d < best) {
            best = d;
            rally = army;
          }
        }
    }
  }
  const bool moving = movesAllowed && rally;
  const GridPos rallyCell = rally ? rally->m_gridPos : GridPos(0, 0);
  bool someIdle = false;
  int32_t listed = 0;
  for (cAITaskGroup& group : m_groups)
    for (cArmyInstance* army : group.m_units) {
      const int32_t action = ActionOf(*army);
      someIdle = someIdle || IsIdle(action) || action == 9;
      if (!target) continue;
      const cOrder* first = FirstOrder(*army);
      // A spell being cast is not disturbed by re-aiming or regrouping.
      if (first && first->m_type == ORDER_CAST_SPELL) continue;
      if (first && first->m_type == ORDER_ATTACK && first->GetTargetId() != m_targetId &&
          Distance2(army->m_gridPos, target->m_gridPos) > kTargetVicinity)
        army->QueueAttackOrder(m_targetId, 1, false, true);
      if (!moving) continue;
      if (army == rally) {
        // The rally member stops so that the others can catch up with it.
        if (action == ACTION_MOVE && MayHalt(*army, m_targetId)) Halt(*army);
      } else if (IsIdle(action) || (action == ACTION_MOVE && !m_regrouping)) {
        // The list holds one check's worth; the rest are gathered at a later regroup.
        if (Distance2(army->m_gridPos, rallyCell) >= far) {
          if (listed < UnitMovementUtils::kMaxArmies) m_regroupList[listed++] = army;
        } else if (action == ACTION_MOVE && MayHalt(*army, m_targetId)) {
          Halt(*army);
        }
      }
    }
  if (moving) {
    if (!m_regrouping) {
      m_regrouping = 1;
      ++m_regroupCount;
      m_regroupStart = now;
    }
    if (listed > 0) {
      // The formation gives each listed army its own cell around the rally point, at the same
      // index as in the list.
      const bool mixed = !UnitMovementUtils::AllSameType(listed, m_regroupList);
      UnitMovementUtils::ComputeFormation(rallyCell.x, rallyCell.y, listed, m_regroupList, m_regroupCells, mixed);
      for (int32_t i = 0; i < listed; ++i)
        m_regroupList[i]->QueueMoveOrder(m_regroupCells[i].x, m_regroupCells[i].y, 1, false, false);
    }
  }
  // Comes last so that a regroup begun above suppresses it; otherwise new attack orders would undo
  // the gathering.
  if (someIdle && m_attacking && !m_regrouping) Launch();
}

// --- chests and the slots' target choices ----------------------------------------------------

namespace {

constexpr int32_t kHomeChestReach = 25 * 25;  // squared cells around the home
constexpr int32_t kChestBox = 4;              // cells each way around a member

// The member goes for the chest, and the chest remembers that the side sent someone.
void SendForChest(cArmyInstance& army, cChestInstance& chest) {
  army.QueueActivateOrder(chest.m_id, 1, false, false);
  chest.AddClaimer(army.m_side, army.m_id);
}

}  // namespace

// Two passes: the first member may be sent to a neutral chest within 25 cells of home, then
// members on the map and not fighting look within 4 cells each way of themselves.
void cAITaskforce::CollectChests() {
  const cBuildingInstance* home = GetHome();
  cArmyInstance* first = GetFirstUnit();
  if (!home || !first) return;
  const int16_t side = first->m_side;
  // One chest near home at a time: while the side has a claim on any neutral chest, the first
  // member stays with its force.
  cListIterator it;
  it.Init(cListManager::LIST_SIDE, 4, cScenarioData::kNeutralSide);
  for (cMapObjectActiveInstance* object = it.First(); object; object = it.Next()) {
    cChestInstance* chest = object->m_activeKind == KIND_CHEST ? KindCast<cChestInstance>(object) : nullptr;
    if (!chest) continue;
    if (chest->IsClaimedBy(side)) break;
    if (Distance2(chest->m_gridPos, home->m_gridPos) < kHomeChestReach) {
      SendForChest(*first, *chest);
      break;
    }
  }
  const cMapSystem* map = cMapSystem::GetInstance();
  for (cAITaskGroup& group : m_groups)
    for (cArmyInstance* army : group.m_units) {
      if (!army->IsOnMap() || ActionOf(*army) == ACTION_ATTACK) continue;
      const GridPos at = army->m_gridPos;
      const int32_t y0 = std::max(0, at.y - kChestBox);
      const int32_t y1 = std::min<int32_t>(map->m_height - 1, at.y + kChestBox);
      for (int32_t y = y0; y <= y1; ++y) {
        cListIterator row;
        row.Init(cListManager::LIST_ROW, 4, static_cast<int16_t>(y));
        for (cMapObjectActiveInstance* object = row.First(); object; object = row.Next()) {
          cChestInstance* chest = object->m_activeKind == KIND_CHEST ? KindCast<cChestInstance>(object) : nullptr;
          // The claim made by SendForChest is tested here, so a member later in the walk doesn't
          // go for a chest the side has already claimed. The loop goes on after a find, so one
          // member can be given several.
          if (!chest || std::abs(chest->m_gridPos.x - at.x) > kChestBox || chest->IsClaimedBy(side)) continue;
          SendForChest(*army, *chest);
        }
      }
    }
}

InstanceId cAITaskforce::ChooseAttackTarget(GridPos from) {
  // ChooseBaseTarget may store -1, and the earlier target is then put back.
  const InstanceId before = m_targetId;
  ChooseBaseTarget(from);
  if (m_targetId == -1) m_targetId = before;
  return m_targetId;
}

void ListFreeDemonstones(VectorDynArray<int32_t>& out, int32_t side, bool skipGuarded) {
  out.resize(0);
  ailists::ForEachBuildingOf(cScenarioData::kNeutralSide, [&](cBuildingInstance& building) {
    const cDemonStoneInstance* stone = dynamic_cast<const cDemonStoneInstance*>(&building);
    // A stone counts as free while AllDrainersOfSide holds for the side, the same test that lets
    // StepDemonstone attack it.
    if (!stone || stone->m_kind != BK_DEMONSTONE || !stone->AllDrainersOfSide(static_cast<int16_t>(side))) return;
    if (skipGuarded && stone->HasGuardian()) return;
    out.push_back(stone->m_id);
  });
}

void cAITaskforce::ChooseDemonstoneTarget(GridPos from) {
  const cArmyInstance* first = GetFirstUnit();
  if (!first) return;
  // Guarded stones are left out. If no other is free, the target stays as it was.
  ListFreeDemonstones(m_candidates, first->m_side, true);
  if (m_candidates.size() == 0) return;
  SortNearestFirst(m_candidates, from);
  m_targetId = m_candidates[0];
}
