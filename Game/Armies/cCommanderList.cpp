/*
 * Keeps a side's commanders as bare ids and looks the objects up at each use, so an id may outlive
 * its commander for a while. Changes go through Add and the two removals, which refresh the emblem
 * and buttons afterwards. Update drops stale ids, recounts the strongholds and then enforces the
 * limit, one step per pass. The leadership queries read the same list and weaken each commander's
 * value with distance.
 */
#include "Game/Armies/cCommanderList.h"

#include <cmath>

#include "Game/Armies/cArmyInstance.h"
#include "Game/GameData/cObjectTypeStats.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cListManager.h"
#include "Game/Objects/NoticeText.h"
#include "Game/Objects/cMapObjectActiveInstance.h"
#include "Game/Objects/cObjectListener.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Scenario/cGameScenarioData.h"

namespace {

constexpr int32_t kFinal = cObjectStats::FINAL;

int32_t Leadership(const cMapObjectActiveInstance* object) { return object->m_stats.m_leadership[kFinal]; }

// Widened before subtracting and squaring, since cells 50000 apart on one axis already give
// 2500000000, more than 32 signed bits hold.
int64_t SquaredCells(GridPos a, GridPos b) {
  const int64_t dx = static_cast<int64_t>(a.x) - b.x, dy = static_cast<int64_t>(a.y) - b.y;
  return dx * dx + dy * dy;
}

// The fraction is dropped: cells one step apart diagonally have distance 1.
int32_t Distance(GridPos a, GridPos b) {
  return static_cast<int32_t>(std::sqrt(static_cast<double>(SquaredCells(a, b))));
}

}  // namespace

void cCommanderList::Init(int32_t side) {
  m_side = side;
  m_limit = 0;
}

cMapObjectActiveInstance* cCommanderList::Live(InstanceId id, bool ownSide) const {
  cMapObjectActiveInstance* object = cActiveObjectInstanceManager::Find(id);
  if (!object || !object->m_alive || (ownSide && object->m_side != m_side)) return nullptr;
  return object;
}

// The range test comes first, so that only sides 0 to 7 are looked up in the scenario.
bool cCommanderList::HasSideRecord() const {
  return HasSide() && cGameScenarioData::SideInGame(static_cast<int16_t>(m_side)) != nullptr;
}

int32_t cCommanderList::CountLive() const {
  int32_t n = 0;
  for (InstanceId id : m_commanders) n += Live(id, true) != nullptr;
  return n;
}

// Call it after the list has changed, since the emblem is drawn from the list. RemoveById passes
// null when the id no longer names an object, and then there is nothing to refresh.
void cCommanderList::Refreshed(cMapObjectActiveInstance* object) const {
  if (!object) return;
  // The emblem over a commander follows the list.
  if (object->m_activeKind == KIND_ARMY) static_cast<cArmyInstance*>(object)->RefreshLeaderEffect();
  if (object->m_side == cGameMode::Get().GetLocalSide()) cObjectListeners::UnitAbilitiesChanged();
}

bool cCommanderList::Contains(const cMapObjectActiveInstance* object) const {
  if (!object || !HasSide() || object->m_side != m_side) return false;
  return std::find(m_commanders.begin(), m_commanders.end(), object->m_id) != m_commanders.end();
}

bool cCommanderList::HasLiveCommander() const { return HasSideRecord() && CountLive() > 0; }

// Counts the ids as stored, so a fallen commander fills its place here until its id is dropped;
// CanAdd looks closer.
bool cCommanderList::HasRoom() const { return HasSideRecord() && static_cast<int64_t>(m_commanders.size()) < m_limit; }

bool cCommanderList::IsEligible(const cMapObjectActiveInstance* object) {
  if (!object || object->m_activeKind != KIND_ARMY) return false;
  return object->HasFlag(UF_HERO | UF_GREATER) || object->m_stats.m_class == CLASS_GOD ||
         object->m_stats.m_class == CLASS_LORD;
}

void cCommanderList::RecountLimit() {
  int32_t count = 0;
  // A side without a record keeps a count of 0, which leaves no room for commanders.
  if (HasSideRecord()) {
    cListIterator it;
    it.Init(1, 2, static_cast<int16_t>(m_side));
    for (cMapObjectActiveInstance* o = it.First(); o; o = it.Next()) {
      if (o->m_activeKind != KIND_BUILDING || !o->m_alive) continue;
      const cBuildingInstance* b = static_cast<const cBuildingInstance*>(o);
      // Adds 1 or 0: two completed lairs and one unfinished city give a limit of 2.
      count += (b->m_kind == BK_LAIR || b->m_kind == BK_CITY) && b->m_complete;
    }
  }
  if (count == m_limit) return;
  m_limit = count;
  if (m_side == cGameMode::Get().GetLocalSide()) cObjectListeners::UnitAbilitiesChanged();
}

bool cCommanderList::CanAdd(const cMapObjectActiveInstance* object) const {
  if (!object || !object->m_alive || !HasSide() || object->m_side != m_side || Contains(object)) return false;
  if (!IsEligible(object) || !HasSideRecord()) return false;
  // The cheap test on stored ids settles most calls. With limit 2 and two ids, one of them dead,
  // it fails, but the live count of 1 still lets the object in.
  if (static_cast<int64_t>(m_commanders.size()) < m_limit) return true;
  // Ids of commanders that died or left, not yet dropped by the check, take no room.
  return CountLive() < m_limit;
}

bool cCommanderList::Add(cMapObjectActiveInstance* object) {
  if (!CanAdd(object)) return false;
  m_commanders.push_back(object->m_id);
  Refreshed(object);
  return true;
}

// Unlike Contains this does not compare sides, so an id can be struck off even when its object
// already belongs to another side.
void cCommanderList::Remove(cMapObjectActiveInstance* object) {
  if (!object) return;
  const auto at = std::find(m_commanders.begin(), m_commanders.end(), object->m_id);
  if (at == m_commanders.end()) return;
  m_commanders.erase(at);
  Refreshed(object);
}

// The id goes even when no object answers to it any more. Erasing invalidates iterators into the
// list, so a caller looping over it must stop after this call.
void cCommanderList::RemoveById(InstanceId id) {
  const auto at = std::find(m_commanders.begin(), m_commanders.end(), id);
  if (at == m_commanders.end()) return;
  m_commanders.erase(at);
  Refreshed(cActiveObjectInstanceManager::Find(id));
}

cMapObjectActiveInstance* cCommanderList::GetStrongest() const {
  cMapObjectActiveInstance* best = nullptr;
  for (InstanceId id : m_commanders) {
    cMapObjectActiveInstance* c = Live(id, true);
    if (c && Leadership(c) > 0 && (!best || Leadership(c) > Leadership(best))) best = c;
  }
  return best;
}

int32_t cCommanderList::LeadershipAtDistance(int32_t leadership, int32_t distance) {
  // The division rounds towards zero and nearer distances give a negative k, which the clamp cuts
  // back to full leadership. Leadership 3 gives 3 at distance 14, 2 at 15, 1 at 24 and 0 at 25.
  // The upper bound is held at 0 or more, because a clamp needs its bounds in order.
  const int64_t k = (static_cast<int64_t>(distance) - 10) / 5;
  return static_cast<int32_t>(std::clamp<int64_t>(leadership - k, 0, std::max(leadership, 0)));
}

int32_t cCommanderList::GetLeadershipAt(GridPos cell) const {
  int32_t best = 0;
  for (InstanceId id : m_commanders) {
    const cMapObjectActiveInstance* c = Live(id, false);
    // Full leadership is compared with the weakened value held so far: after a value of 3, a
    // commander of 5 at distance 25 replaces it with 2.
    if (!c || Leadership(c) <= 0) continue;
    // A stronger commander's aura rules the cell even where it gives less than a nearer one's.
    if (Leadership(c) > best) best = LeadershipAtDistance(Leadership(c), Distance(c->m_gridPos, cell));
  }
  return best;
}

cMapObjectActiveInstance* cCommanderList::GetLeaderForCell(GridPos cell) const {
  cMapObjectActiveInstance* leader = nullptr;
  int32_t best = 0, bestDistance = 0;
  for (InstanceId id : m_commanders) {
    cMapObjectActiveInstance* c = Live(id, false);
    if (!c) continue;
    const int32_t l = Leadership(c);
    // While best is 0 the next live commander is taken whatever its leadership, so a leader is
    // named even for a cell that no aura reaches. Those without leadership are passed over once
    // best is above 0.
    if (l <= 0 && best != 0) continue;
    const int32_t d = Distance(c->m_gridPos, cell);
    if (l > best || best == 0 || (l == best && d < bestDistance)) {
      best = LeadershipAtDistance(l, d);
      bestDistance = d;
      leader = c;
    }
  }
  return leader;
}

int32_t cCommanderList::GetLeaderDistance(GridPos cell) const {
  if (!HasSide()) return 0;
  const cMapObjectActiveInstance* leader = GetLeaderForCell(cell);
  // 0 stands both for no leader and for a leader on the cell itself.
  return leader ? Distance(leader->m_gridPos, cell) : 0;
}

void cCommanderList::Update() {
  if (!HasSideRecord()) return;
  for (InstanceId id : m_commanders)
    if (!Live(id, true)) {
      // The loop has to end here, as the removal invalidates its iterators; further stale ids wait
      // for later passes.
      RemoveById(id);
      break;
    }
  RecountLimit();
  if (m_limit >= static_cast<int64_t>(m_commanders.size())) return;
  cMapObjectActiveInstance* weakest = nullptr;
  for (InstanceId id : m_commanders) {
    cMapObjectActiveInstance* c = Live(id, true);
    // Another stale id goes in place of a demotion, so no live commander is dropped while a dead
    // one still takes up room.
    if (!c) return RemoveById(id);
    // On equal leadership the earlier one in the list is chosen: of 4, 2 and 2 the first 2 goes.
    if (!weakest || Leadership(c) < Leadership(weakest)) weakest = c;
  }
  if (!weakest) return;
  // Only the id leaves the list; the object itself stays, and its cell is still needed for the
  // notice.
  RemoveById(weakest->m_id);
  if (m_side == cGameMode::Get().GetLocalSide()) {
    const char* text = NoticeTagText("[FORCEDEMOTECOMMANDER]");
    PostNotice(text, &weakest->m_gridPos);
  }
}

bool cCommanderList::NoteAttack(InstanceId id, uint32_t now) {
  for (NoticeRecord& r : m_notices)
    if (r.id == id) {
      // The unsigned difference stays right when the clock wraps: from 4294967000 to 50000 is
      // 50296 ms, which is news again. A refused attack leaves the time alone, so constant fire
      // cannot put off the next notice for good.
      if (now - r.time <= kNoticeInterval) return false;
      r.time = now;
      return true;
    }
  m_notices.push_back({id, now});
  return true;
}
