// The unit AI on real armies standing on a flat map: its timer and ration, what each attitude
// does with the enemies in sight, the target orders, culling, and its stored attitude.
#include <algorithm>
#include <cstdlib>
#include <climits>
#include <vector>

#include "../Armies/ArmyFixture.h"
#include "../StoredRoundTrip.h"
#include "StrictWeakOrder.h"
#include "Game/AI/SideManager.h"
#include "Game/AI/UnitAIOrderings.h"
#include "Game/AI/cUnitTargetOrder.h"
#include "Game/AI/cVisibleUnitsPool.h"
#include "Game/Armies/PathFinder.h"
#include "Game/Armies/cAttackOrder.h"
#include "Game/GameData/cArmy.h"
#include "Game/Objects/cBuildingInstance.h"

namespace QM_FILE_LOCAL {

// Places armies with known sight and reach on a flat map, sets the fake clock, runs a whole think
// or one of its steps, and then reads the order queue and the think timer. Unit fixes vision at 10
// and range at 1, so the expected distances can be worked out by hand, and Orders flattens a queue
// into pairs that compare at once. OpenRation lifts the limit on thinks, which would otherwise
// refuse some of them. Loops over cases delete their units at the end, or the next case would see
// them.
const int16_t kCity = 2020;

// The clock stands still unless a test moves it and no frame runs unless a test calls Tick, so
// orders and positions change just where a test makes them. The singletons used by the AI are
// destroyed before the base tear-down.
class UnitAITest : public ArmyFixture {
protected:
  void SetUp() override {
    ArmyFixture::SetUp();
    OpenRation();
  }
  void TearDown() override {
    PathFinder::DestroyInstance();
    cVisibleUnitsPool::DestroyInstance();
    SideManager::DestroyInstance();
    ArmyFixture::TearDown();
  }
  // A fresh frame whose threshold admits every due time.
  static void OpenRation() {
    // Grants are counted against a limit of twenty, so tests that call Think without running a
    // frame set the count back to 0 themselves.
    Table()->m_thinkGrants = 0;
    Table()->m_thinkRefusals = 0;
    Table()->m_thinkThreshold = INT32_MAX;
  }
  // A spearman that judges threats, seeing 10 cells and reaching 1.
  static cArmyInstance* Unit(int16_t side, int x, int y) {
    cArmyInstance* army = Table()->CreateArmy(1, side);
    EXPECT_TRUE(army && army->PlaceAtCell(GridPos(int16_t(x), int16_t(y)), 1));
    // The flag belongs to the type, so it holds for other armies of that type as well.
    const_cast<cArmy*>(army->ArmyType())->m_canThreatAssess = 1;
    army->m_stats.m_vision[cObjectStats::FINAL] = 10;
    army->m_stats.m_range[cObjectStats::FINAL] = 1;
    return army;
  }
  // The orders as (type, target) pairs, front first; a cell order's target is its packed cell.
  static std::vector<std::pair<int32_t, int64_t>> Orders(const cArmyInstance* army) {
    std::vector<std::pair<int32_t, int64_t>> out;
    for (int16_t i = 0; i < army->m_orders.GetCount(); ++i) {
      const cOrder* o = army->m_orders.At(i);
      // These two order types are stored as cCellOrder and carry a cell instead of a target id,
      // which is what makes the cast below valid.
      const bool cell = o->m_type == ORDER_GUARD_AREA || o->m_type == ORDER_MOVE;
      out.emplace_back(o->m_type,
                       cell ? int64_t(static_cast<const cCellOrder*>(o)->m_cell.Packed()) : o->GetTargetId());
    }
    return out;
  }
  static int64_t Cell(int x, int y) { return GridPos(int16_t(x), int16_t(y)).Packed(); }
  static void ThinkAt(cArmyInstance* army, int32_t now) {
    // Think takes no time argument and reads the clock, so the clock has to be set first.
    Clock(now);
    army->m_unitAI.Think();
  }
};

using OrderList = std::vector<std::pair<int32_t, int64_t>>;

// --- timing and ration ----------------------------------------------------------------------

TEST_F(UnitAITest, IdleThinksGrowTheirPeriodAWakeUpComesIn16MsAndAnEnemyResetsIt) {
  cArmyInstance* army = Unit(0, 10, 10);
  cUnitAI& ai = army->m_unitAI;
  // The low six bits of the id delay a unit by 0 to 63 ms, which spreads units with different ids
  // over several frames. For id 100 that is 100 & 63 = 36.
  const uint32_t stagger = uint32_t(army->m_id & 63);
  int32_t now = 1000, last = now;
  // Each pass thinks exactly when the one before said it was due, so the period grows step by
  // step, and ten passes are enough to bring it to 3800.
  for (int i = 0; i < 10; ++i) {
    last = now;
    ThinkAt(army, now);
    now = static_cast<int32_t>(ai.m_nextThink);
  }
  EXPECT_EQ(ai.m_thinkPeriod, 3800);
  EXPECT_EQ(ai.m_nextThink, uint32_t(last) + 3800 + stagger) << "id 100 would think at +3836";

  // Well before the due time, so the wake-up has something to bring forward: 100 + 16 = 116 ms
  // after the last think, with no stagger added.
  Clock(last + 100);
  ai.WakeUp();
  EXPECT_EQ(ai.m_nextThink, uint32_t(last + 116));
  EXPECT_EQ(ai.m_thinkPeriod, 3800) << "a wake-up keeps the period";
  ai.WakeUp();
  EXPECT_EQ(ai.m_nextThink, uint32_t(last + 116)) << "never later than before";

  // Four cells away and so in sight; the next think drops the period from 3800 back to 1000.
  Unit(1, 14, 10);
  ThinkAt(army, last + 116);
  EXPECT_EQ(ai.m_thinkPeriod, 1000);
  EXPECT_EQ(ai.m_nextThink, uint32_t(last + 116 + 1000) + stagger);

  // A set delay counts from now, adds the stagger and marks the unit as pending until its next
  // think clears the mark.
  ai.SetThinkDelay(500);
  EXPECT_EQ(ai.m_pending, 1);
  EXPECT_EQ(ai.m_nextThink, uint32_t(last + 116 + 500) + stagger);
  ThinkAt(army, static_cast<int32_t>(ai.m_nextThink));
  EXPECT_EQ(ai.m_pending, 0);
}

TEST_F(UnitAITest, ARetreatingUnitThinksEvery4SecondsAndAManualOneOnlyKeepsItsTimer) {
  cArmyInstance* army = Unit(0, 10, 10);
  const uint32_t stagger = uint32_t(army->m_id & 63);
  Unit(1, 13, 10);
  army->m_unitAI.m_attitude = ubsRETREAT;
  ThinkAt(army, 5000);
  EXPECT_EQ(army->m_unitAI.m_thinkPeriod, 4000);
  // West, over the edge by 2 and near the corner: along the edge to the threat's row + 10 + 2.
  EXPECT_EQ(Orders(army), (OrderList{{ORDER_MOVE, Cell(0, 22)}})) << "it flees and starts no attack";

  army->m_orders.Clear();
  army->m_unitAI.m_attitude = ubsMANUAL;
  // Raises the pending mark, so that the check for 0 below shows that even a manual think clears
  // it. The enemy is still in sight, yet no order follows.
  army->m_unitAI.SetThinkDelay(0);
  OpenRation();
  ThinkAt(army, 20000);
  // A fixed 2000 ms plus the stagger, whatever the period was.
  EXPECT_EQ(army->m_unitAI.m_nextThink, 22000u + stagger);
  EXPECT_EQ(army->m_unitAI.m_pending, 0);
  EXPECT_EQ(army->m_orders.GetCount(), 0);
  EXPECT_EQ(Table()->m_thinkGrants, 0) << "no ration asked";
}

TEST_F(UnitAITest, TwentyOfThirtyDueUnitsThinkInAFrameAndTheRestInTheNext) {
  std::vector<cArmyInstance*> units;
  for (int i = 0; i < 30; ++i) units.push_back(Unit(0, 2 + (i % 10) * 5, 2 + (i / 10) * 5));
  auto thought = [&] {
    // A new unit's due time is 0 and a think moves it past the clock, so a time other than 0 means
    // the unit has thought.
    return std::count_if(units.begin(), units.end(), [](cArmyInstance* a) { return a->m_unitAI.m_nextThink != 0; });
  };
  // The ration is meant to bite here, so the wide-open threshold from SetUp goes back to 0, which
  // is also the due time of these units.
  Table()->m_thinkThreshold = 0;
  Tick(2000);
  EXPECT_EQ(thought(), 20);
  for (int i = 0; i < 20; ++i) EXPECT_NE(units[size_t(i)]->m_unitAI.m_nextThink, 0u) << "the first to ask think";
  Tick(2016);
  EXPECT_EQ(thought(), 30) << "the refused keep their due times and come next frame";
}

// --- behaviour by attitude ------------------------------------------------------------------

TEST_F(UnitAITest, AnIdleUnitAttacksWhatItSeesAndANormalOneComesBackToItsCell) {
  struct Case {
    int32_t attitude;
    bool guardsCell;
  };
  for (const Case& c : {Case{ubsNORMAL, true}, Case{ubsAGRESSIVE, false}}) {
    SCOPED_TRACE(c.attitude);
    cArmyInstance* army = Unit(0, 20, 20);
    cArmyInstance* enemy = Unit(1, 24, 20);
    army->m_unitAI.m_attitude = c.attitude;
    OpenRation();
    ThinkAt(army, 3000);
    // The attack stands in front and the guard order behind it, so a normal unit returns to the
    // cell it stood on once the attack is over. An aggressive one has nothing to return to.
    OrderList expected{{ORDER_ATTACK, enemy->m_id}};
    if (c.guardsCell) expected.emplace_back(ORDER_GUARD_AREA, Cell(20, 20));
    EXPECT_EQ(Orders(army), expected);
    // The mark of an order the AI gave itself, which a later think may replace.
    EXPECT_EQ(army->m_orders.At(0)->m_oneShot, 1);
    Table()->DeleteObject(army->m_id);
    Table()->DeleteObject(enemy->m_id);
  }
}

TEST_F(UnitAITest, AGuardEngagesOnlyWhenWhatItGuardsIsNearEnough) {
  // Vision 10, range 1: a normal guard reaches 10 / 2 + 1 + 1 = 7 cells, an aggressive one 10.
  struct Case {
    int32_t attitude;
    int guardedX;
    bool engages;
  };
  // The guard stands at x 20, so 27 is just within the normal reach of 7 and 28 is one cell too
  // far; 30 and 31 do the same for the aggressive reach of 10.
  const Case cases[] = {
      {ubsNORMAL, 27, true}, {ubsNORMAL, 28, false}, {ubsAGRESSIVE, 30, true}, {ubsAGRESSIVE, 31, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.attitude << " guarding at x " << c.guardedX);
    cArmyInstance* army = Unit(0, 20, 20);
    cArmyInstance* guarded = Unit(0, c.guardedX, 20);
    // About 3.2 cells away and in sight in all four cases, so the distance to the guarded unit
    // alone decides.
    cArmyInstance* enemy = Unit(1, 23, 21);
    army->m_unitAI.m_attitude = c.attitude;
    army->QueueGuardOrder(guarded->m_id, cOrderQueue::ADD_REPLACE, false);
    OpenRation();
    ThinkAt(army, 3000);
    // The queue lets a one-shot attack in front take a one-shot guard order's place.
    const std::pair<int32_t, int64_t> front = c.engages ? std::make_pair(int32_t(ORDER_ATTACK), int64_t(enemy->m_id))
                                                        : std::make_pair(int32_t(ORDER_GUARD), int64_t(guarded->m_id));
    EXPECT_EQ(Orders(army).front(), front);
    for (cArmyInstance* a : {army, guarded, enemy}) Table()->DeleteObject(a->m_id);
  }
}

TEST_F(UnitAITest, APlayersAttackOrderIsNeverReplacedButTheAIsOwnIsForANearerEnemy) {
  // 0 stands for an order given by a player, 1 for one of the AI's own. The targets are 8 and 2
  // cells away, so nearness speaks for a change both times.
  for (const uint8_t oneShot : {uint8_t(0), uint8_t(1)}) {
    SCOPED_TRACE(int(oneShot));
    cArmyInstance* army = Unit(0, 20, 20);
    cArmyInstance* far = Unit(1, 28, 20);
    cArmyInstance* near = Unit(1, 22, 20);
    army->m_orders.AddOrder(cAttackOrder::For(*army, far->m_id), cOrderQueue::ADD_REPLACE, false);
    army->m_orders.At(0)->m_oneShot = oneShot;
    // A unit in the middle of a strike would keep its target against another armed one, so it is
    // made idle before the think.
    army->SetAction(ACTION_IDLE, -1, -1, nullptr);
    OpenRation();
    ThinkAt(army, 3000);
    EXPECT_EQ(army->m_orders.At(0)->GetTargetId(), oneShot ? near->m_id : far->m_id);
    EXPECT_EQ(army->m_orders.GetCount(), 1) << "the replaced order goes";
    for (cArmyInstance* a : {army, far, near}) Table()->DeleteObject(a->m_id);
  }
}

TEST_F(UnitAITest, AnArmedTargetTakesOverFromAHarmlessOneEvenWhileStriking) {
  cArmyInstance* army = Unit(0, 20, 20);
  cBuildingInstance* city = Table()->CreateCity(kCity, 1, 1);
  ASSERT_TRUE(city);
  // Set directly, without placing the city on the map. At one cell it is the nearest target, which
  // shows that being armed counts for more than being near.
  city->m_gridPos = GridPos(21, 20);
  // A town that cannot strike: the demo's types all do, and each test loads its own.
  city->m_type->m_attacks.attacks.clear();
  ASSERT_FALSE(city->CanAttack());
  cArmyInstance* armedFar = Unit(1, 26, 20);
  cArmyInstance* armedNear = Unit(1, 24, 20);
  // Leaves a single order in the queue, marked as the AI's own; as a player's order it would not
  // be replaced in any case.
  auto attackOn = [&](InstanceId target) {
    army->m_orders.Clear();
    army->m_orders.AddOrder(cAttackOrder::For(*army, target), cOrderQueue::ADD_REPLACE, false);
    army->m_orders.At(0)->m_oneShot = 1;
  };
  struct Case {
    InstanceId current, offered;
    bool striking, switches;
  };
  // The armed units stand 6 and 4 cells away. Kind is compared first: armed beats harmless
  // whatever the distance or the strike. Within one kind the offered target has to be nearer, 4
  // against 6, and the unit must not be striking.
  const Case cases[] = {
      {city->m_id, armedFar->m_id, true, true},         // harmless to armed, even mid-strike
      {armedNear->m_id, city->m_id, false, false},      // never armed to harmless
      {armedFar->m_id, armedNear->m_id, true, false},   // same kind: not while striking
      {armedFar->m_id, armedNear->m_id, false, true},   // nearer, not striking
      {armedNear->m_id, armedFar->m_id, false, false},  // farther
      {armedNear->m_id, armedNear->m_id, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.current << " -> " << c.offered << " striking " << c.striking);
    attackOn(c.current);
    // The action is set after the order is queued, so that AttackTarget finds exactly this state.
    ActionState state;
    state.action = c.striking ? ACTION_ATTACK : ACTION_IDLE;
    army->SetActionRaw(state);
    EXPECT_EQ(army->m_unitAI.AttackTarget(c.offered, false), c.switches);
    EXPECT_EQ(army->m_orders.At(0)->GetTargetId(), c.switches ? c.offered : c.current);
  }
}

TEST_F(UnitAITest, AConcealedUnitThinksOnlyUnderAComputer) {
  // Side 0 belongs to a player; side 8 is neutral and counts as run by the computer here.
  for (const int16_t side : {int16_t(0), int16_t(8)}) {
    SCOPED_TRACE(side);
    cArmyInstance* army = Unit(side, 20, 20);
    cArmyInstance* enemy = Unit(side == 0 ? 1 : 2, 23, 20);
    army->m_concealed = 1;
    EXPECT_EQ(army->m_unitAI.RespondToAttack(enemy->m_id, 0), side == 8);
    // The answer to the attack may have queued orders, so they are removed and what is counted
    // below comes from the think alone.
    army->m_orders.Clear();
    OpenRation();
    ThinkAt(army, 3000);
    EXPECT_EQ(army->m_orders.GetCount() > 0, side == 8);
    for (cArmyInstance* a : {army, enemy}) Table()->DeleteObject(a->m_id);
  }
}

TEST_F(UnitAITest, AHitUnitTurnsOnItsAttackerAndCallsItsFriends) {
  cArmyInstance* army = Unit(0, 20, 20);
  cArmyInstance* friendly = Unit(0, 21, 22);
  cArmyInstance* attacker = Unit(1, 23, 20);
  // No think is run: the orders of both units come straight from the damage, which names the
  // attacker.
  army->TakeDamage(attacker->m_id, 1);
  ASSERT_GT(army->m_orders.GetCount(), 0);
  EXPECT_EQ(army->m_orders.At(0)->GetTargetId(), attacker->m_id);
  ASSERT_GT(friendly->m_orders.GetCount(), 0);
  EXPECT_EQ(friendly->m_orders.At(0)->GetTargetId(), attacker->m_id);
}

// --- reachability, culling, filters -----------------------------------------------------------

TEST_F(UnitAITest, TargetsInReachOrOutOfSightNeedNoSearchAndAWalledOffOneIsCulled) {
  cArmyInstance* army = Unit(0, 20, 20);
  // Radius 0 + range 1 + 1 = 2 cells: in reach without a search.
  cArmyInstance* inReach = Unit(1, 22, 20);
  // Eleven cells away against a vision of 10. It counts as reachable without a search, so a true
  // answer does not promise a path.
  cArmyInstance* outOfSight = Unit(1, 20, 31);
  // Behind a closed ring of blocked cells, inside sight.
  cMapSystem* map = cMapSystem::GetInstance();
  // The ring is the border of a 7 by 7 square. Its centre (26, 16) is free and about 7.2 cells
  // from the unit, so the target there is in sight and out of reach, and a search has to decide.
  for (int x = 23; x <= 29; ++x)
    for (int y = 13; y <= 19; ++y)
      if (x == 23 || x == 29 || y == 13 || y == 19)
        map->GetGrid(int16_t(x), int16_t(y))->m_flags |= cMapGrid::FLAG_BLOCKED;
  cArmyInstance* walled = Unit(1, 26, 16);
  // Called after the ring is in place, so that the search works on a map with the cells already
  // blocked.
  PathFinder::GetInstance()->InitPathfinder(*map);

  cUnitAI& ai = army->m_unitAI;
  EXPECT_TRUE(ai.IsTargetReachable(inReach->m_id));
  // A count of 0 shows that no search ran. It is read before the walled-off target is tried,
  // because that search raises it.
  EXPECT_EQ(ai.m_lastSearchIterations, 0u);
  EXPECT_TRUE(ai.IsTargetReachable(outOfSight->m_id));
  EXPECT_EQ(ai.m_lastSearchIterations, 0u);
  EXPECT_FALSE(ai.IsTargetReachable(walled->m_id));
  EXPECT_GT(ai.m_lastSearchIterations, 0u);
  // The search is capped, so a target can also count as unreachable because the steps ran out.
  EXPECT_LE(ai.m_lastSearchIterations, cUnitAI::kReachIterations);

  VectorDynArray<int32_t> enemies;
  // The walled-off unit is listed on both sides of the reachable one. The first entry is dropped,
  // the second is a threat and ends the culling, and the third stays unexamined, which leaves 2.
  for (InstanceId id : {walled->m_id, inReach->m_id, walled->m_id}) enemies.push_back(id);
  ai.CullThreats(enemies);
  ASSERT_EQ(enemies.size(), 2) << "culling stops at the first threat";
  EXPECT_EQ(enemies[0], inReach->m_id);
}

// A script run inside a think (a spell, an event function, a death) may delete what its lists
// name: such entries are passed over, never read.
TEST_F(UnitAITest, EntriesWhoseObjectsAreGoneArePassedOver) {
  cArmyInstance* army = Unit(0, 20, 20);
  cArmyInstance* enemy = Unit(1, 23, 20);
  // Just the ids are kept, since both objects are deleted below. They are nearer than the living
  // enemy and stand first in the lists, so they are met before any valid entry.
  const InstanceId goneEnemy = Unit(1, 22, 20)->m_id, goneFriend = Unit(0, 21, 21)->m_id;
  VectorDynArray<int32_t> enemies, friends;
  for (InstanceId id : {goneEnemy, enemy->m_id}) enemies.push_back(id);
  for (InstanceId id : {goneFriend, army->m_id}) friends.push_back(id);
  Table()->DeleteObject(goneEnemy);
  Table()->DeleteObject(goneFriend);

  army->m_unitAI.CullThreats(enemies);
  ASSERT_EQ(enemies.size(), 1);
  EXPECT_EQ(enemies[0], enemy->m_id);
  // A missing target gives no orders even though the friends list names a living unit.
  army->m_unitAI.AttackWithFriends(goneEnemy, friends, 4);
  EXPECT_EQ(army->m_orders.GetCount(), 0);
  EXPECT_FALSE(army->m_unitAI.AttackTarget(goneEnemy, false));
  army->m_unitAI.AttackWithFriends(enemy->m_id, friends, 4);
  ASSERT_GT(army->m_orders.GetCount(), 0);
  EXPECT_EQ(army->m_orders.Front()->GetTargetId(), enemy->m_id);
}

TEST_F(UnitAITest, CullFriendsKeepsTheTenNearestFightersWithTheStrongerFirst) {
  cArmyInstance* army = Unit(0, 30, 30);
  std::vector<cArmyInstance*> friends;
  VectorDynArray<int32_t> list;
  list.push_back(army->m_id);
  for (int i = 0; i < 12; ++i) {
    // The friends come in pairs, two rows above and below the unit, with x growing by 2 per pair:
    // 0 and 1 at x 32, 10 and 11 at x 42. Life is 10 plus the index, so in each pair the odd one
    // is stronger.
    cArmyInstance* f = Unit(0, 30 + 2 * (i / 2 + 1), i % 2 ? 32 : 28);
    f->m_stats.m_life = 10.0f + float(i);
    friends.push_back(f);
    list.push_back(f->m_id);
  }
  // One cell away, so by distance it would come first; deleted, it has to be dropped instead.
  cArmyInstance* gone = Unit(0, 31, 30);
  list.push_back(gone->m_id);
  Table()->DeleteObject(gone->m_id);
  // The list holds 1 + 12 + 1 = 14 entries and keeps 10. The return value is the number removed.
  EXPECT_EQ(army->m_unitAI.CullFriends(list), 4) << "itself, the missing one and the two farthest";
  ASSERT_EQ(list.size(), 10);
  for (int i = 0; i < 10; ++i) {
    // Pairs at equal distance: the odd one has more life and comes first.
    const int expected = (i / 2) * 2 + (i % 2 ? 0 : 1);
    EXPECT_EQ(list[i], friends[size_t(expected)]->m_id) << i;
  }
}

TEST_F(UnitAITest, FilterByHomeKeepsThoseWithinTheRadius) {
  cArmyInstance* home = Unit(0, 5, 5);
  cArmyInstance* at35 = Unit(1, 40, 5);
  cArmyInstance* beyond = Unit(1, 40, 6);  // 35 * 35 + 1
  VectorDynArray<int32_t> list;
  for (InstanceId id : {beyond->m_id, InstanceId(5000), at35->m_id}) list.push_back(id);
  // The limit is inclusive: 35 cells exactly gives 35 * 35 = 1225 and stays, while one row further
  // gives 1226 and goes. The entries kept hold their order.
  cUnitAI::FilterByHome(home->m_id, 35, list);
  ASSERT_EQ(list.size(), 2);
  EXPECT_EQ(list[0], 5000) << "an entry without an object stays";
  EXPECT_EQ(list[1], at35->m_id);
  // A radius of 1 would remove the unit at 35 cells, so an unchanged list shows that the filter
  // did not run.
  cUnitAI::FilterByHome(9999, 1, list);
  EXPECT_EQ(list.size(), 2) << "no home, no filter";
}

// Every ordering is a strict weak ordering over a mix of near, far, equal, armed, unarmed and
// missing objects, so that sorting with it stays inside the list.
TEST_F(UnitAITest, EveryOrderingIsAStrictWeakOrdering) {
  cArmyInstance* viewer = Unit(0, 20, 20);
  cArmyInstance* guarded = Unit(0, 22, 22);
  std::vector<InstanceId> ids;
  // The first three and the city below are all 3 cells from the viewer, so the orderings have to
  // treat equal distances consistently.
  for (GridPos p : {GridPos(23, 20), GridPos(20, 23), GridPos(17, 20), GridPos(25, 25), GridPos(23, 21)})
    ids.push_back(Unit(1, p.x, p.y)->m_id);
  cBuildingInstance* city = Table()->CreateCity(kCity, 1, 1);
  city->m_gridPos = GridPos(20, 17);
  ids.push_back(city->m_id);
  ids.push_back(4000);  // no object
  // The unit at (25, 25), about 7 cells off and the farthest from the viewer. Its attack on the
  // guarded unit has to outweigh that distance in the guard ordering.
  cArmyInstance* raider = static_cast<cArmyInstance*>(Table()->GetObject(ids[3]));
  raider->m_orders.AddOrder(cAttackOrder::For(*raider, guarded->m_id), cOrderQueue::ADD_REPLACE, false);

  auto check = [&](const char* name, auto order) {
    SCOPED_TRACE(name);
    ExpectStrictWeakOrder(ids, order);
  };
  check("threat", ThreatOrder(*viewer));
  check("friend", FriendOrder(*viewer));
  check("guard", GuardThreatOrder(*viewer, guarded->m_id));
  check("computer", cUnitTargetOrder(viewer->m_id, Table(), viewer->m_gridPos, 6));
  std::vector<InstanceId> sorted = ids;
  // An object that is gone sorts behind the living ones, so the front of the list is usable
  // whenever one is left.
  std::sort(sorted.begin(), sorted.end(), GuardThreatOrder(*viewer, guarded->m_id));
  EXPECT_EQ(sorted.front(), raider->m_id) << "the one attacking the guarded object first";
  EXPECT_EQ(sorted.back(), 4000);
}

// --- retreat and stroll ---------------------------------------------------------------------------

TEST_F(UnitAITest, ARetreatingUnitFleesAwayFromTheThreatAndSlidesAlongAnEdge) {
  struct Case {
    const char* what;
    GridPos unit, threat;
    bool flees;
    GridPos to;
  };
  // The flight is 12 cells long, vision 10 plus 2, directly away from the threat. Askew, the
  // threat is 5 cells off, so the step is -3 * 12 / 5 = -7.2 and -4 * 12 / 5 = -9.6, cut to -7 and
  // -9: (50, 50) goes to (43, 41). At the top edge 9 - 12 = -3, so y becomes 0 and the 3 lost
  // cells are added to x. A threat on the same cell gives no direction, so there is no flight.
  const Case cases[] = {
      {"straight away, 12 cells", GridPos(30, 30), GridPos(27, 30), true, GridPos(42, 30)},
      {"askew: each component cut toward zero", GridPos(50, 50), GridPos(53, 54), true, GridPos(43, 41)},
      {"3 beyond the top edge: 3 along it", GridPos(30, 9), GridPos(30, 12), true, GridPos(33, 0)},
      {"near a corner: to the threat's column + vision + 2", GridPos(3, 9), GridPos(3, 12), true, GridPos(15, 0)},
      {"the threat on its own cell", GridPos(30, 30), GridPos(30, 30), false, GridPos()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cArmyInstance* army = Unit(0, c.unit.x, c.unit.y);
    // A city whose cell is set by hand can share the unit's cell, which the last case needs.
    cBuildingInstance* threat = Table()->CreateCity(kCity, 1, 1);
    threat->m_gridPos = c.threat;
    threat->m_stats.m_vision[cObjectStats::FINAL] = 10;
    // An order already in the queue tells the outcomes apart: a flight removes it, a refusal
    // leaves it alone.
    army->QueueGuardAreaOrder(c.unit.Packed(), cOrderQueue::ADD_APPEND, false, false);
    VectorDynArray<int32_t> friends;
    EXPECT_EQ(army->m_unitAI.Retreat(threat->m_id, friends), c.flees);
    if (c.flees) {
      EXPECT_EQ(Orders(army), (OrderList{{ORDER_MOVE, c.to.Packed()}})) << "the flight replaces every order";
    } else {
      EXPECT_EQ(army->m_orders.GetCount(), 1);
    }
    Table()->DeleteObject(army->m_id);
    Table()->DeleteObject(threat->m_id);
  }
}

TEST_F(UnitAITest, ANeutralCreatureStrollsWithinItsWanderRadius) {
  cArmyInstance* creature = MakeArmy(8, 1);
  ASSERT_TRUE(creature && creature->PlaceAtCell(GridPos(30, 30), 1));
  creature->m_guardRadius = 5;
  // The steps are random, so the bounds are tried many times. The creature stays on its cell,
  // since no frame runs between the calls.
  for (int i = 0; i < 20; ++i) {
    creature->m_unitAI.Wander();
    ASSERT_GE(creature->m_orders.GetCount(), 1);
    const cOrder* first = creature->m_orders.Front();
    // A stroll of 0 cells is possible, so a move order is not certain. When there is one it stands
    // in front of the guard order, and it is removed so that the next pass starts from the guard
    // order alone.
    if (first->m_type == ORDER_MOVE) {
      const GridPos to = static_cast<const cCellOrder*>(first)->m_cell;
      EXPECT_LE(std::abs(to.x - 30), 4) << "0 to 3 cells, then the nearest free cell";
      EXPECT_LE(std::abs(to.y - 30), 4);
      creature->m_orders.RemoveAt(0);
    }
    ASSERT_EQ(creature->m_orders.Front()->m_type, ORDER_GUARD_AREA);
  }
  creature->m_guardRadius = 1;
  creature->m_unitAI.Wander();
  // The one order left is the guard order from the passes above.
  EXPECT_EQ(creature->m_orders.GetCount(), 1) << "no room to stroll: no order, no division by zero";
}

// --- the stored attitude ------------------------------------------------------------------------

TEST_F(UnitAITest, TheAttitudeIsStoredFromVersion41AndABadRecordIsRefused) {
  cUnitAI ai;
  ai.m_attitude = ubsRETREAT;
  int16_t status = -1;
  const StoredBytes bytes = BytesWrittenBy([&](cFile& f) { return ai.Save(f, SavedGameAt(91)); }, &status);
  ASSERT_EQ(status, kStoredOk);
  // The record is the attitude alone, four bytes with the lowest first; timer, period and pending
  // mark are not written.
  EXPECT_EQ(bytes, (StoredBytes{2, 0, 0, 0}));
  EXPECT_TRUE(FieldsRoundTrip(ai, cUnitAI(), SavedGameAt(91)));

  cUnitAI loaded;
  // A leftover due time that loading has to clear; without that, the unit would wait for a moment
  // from another game.
  loaded.m_nextThink = 777;
  ASSERT_EQ(ReadFromBytes(bytes, [&](cFile& f) { return loaded.Load(f, SavedGameAt(91)); }), kStoredOk);
  EXPECT_EQ(loaded.m_attitude, ubsRETREAT);
  EXPECT_EQ(loaded.m_nextThink, 0u) << "a loaded unit thinks at once";

  // Before version 41 the field does not exist: saving writes no bytes, and loading reads none and
  // leaves the default attitude.
  EXPECT_TRUE(BytesWrittenBy([&](cFile& f) { return ai.Save(f, SavedGameAt(40)); }, &status).empty());
  cUnitAI old;
  EXPECT_EQ(ReadFromBytes(StoredBytes{}, [&](cFile& f) { return old.Load(f, SavedGameAt(40)); }), kStoredOk);
  EXPECT_EQ(old.m_attitude, ubsNORMAL);

  struct Bad {
    StoredBytes bytes;
    int16_t status;
  };
  // Two bytes are too few for the value, 4 lies past the last attitude, and four 0xFF bytes read
  // as -1, below the first.
  for (const Bad& bad : {Bad{{1, 0}, kStoredTruncated}, Bad{{4, 0, 0, 0}, kStoredBadValue},
                         Bad{{0xFF, 0xFF, 0xFF, 0xFF}, kStoredBadValue}}) {
    cUnitAI kept;
    // Different from the default, so a failed load that reset the attitude would show up as well
    // as one that stored the bad value.
    kept.m_attitude = ubsAGRESSIVE;
    EXPECT_EQ(ReadFromBytes(bad.bytes, [&](cFile& f) { return kept.Load(f, SavedGameAt(41)); }), bad.status);
    EXPECT_EQ(kept.m_attitude, ubsAGRESSIVE) << "a refused record changes nothing";
  }
}

}  // namespace QM_FILE_LOCAL
