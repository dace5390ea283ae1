// The computer player's AI queue and its executors on the demo game data and a flat map: the
// inserts and the committed resources, one pass's walk over the three lists, the build codes
// over the "AiData" ids, the ring search for an attachment's cell and the executors' answers.
#include <random>

#include "AIPlayerFixture.h"
#include "Game/AI/AIBuildCodes.h"

namespace QM_FILE_LOCAL {

// Drives the computer player's build queue by hand and checks what a pass starts, drops or leaves
// waiting. Requests enter one of three lists by priority and add their cost to a running
// commitment; ProcessQueue walks the lists, starts units in a town's production or places
// attachments, and takes finished or hopeless requests out. Later tests call the layer below
// directly: the mapping from build codes to types and owners, the cell search and the executors
// that pay and build. Town, stock and army count are set by each test, since they decide the
// outcome.
class AIQueueTest : public AIPlayerFixture {
protected:
  // The committed resources equal the waiting costs.
  void ExpectCommittedMatches() {
    // Sums the lists afresh to check the running total, which inserts and removals change step by
    // step. The tolerance absorbs float rounding from those steps.
    cResourceAmounts sum;
    for (int p = 0; p < 3; ++p)
      for (int i = 0; i < Queue().GetList(p).size(); ++i) sum = sum + Queue().GetList(p)[i].cost;
    for (int r = 0; r < cResourceAmounts::COUNT; ++r)
      EXPECT_NEAR(Queue().m_committed.m_amount[r], sum.m_amount[r], 1e-3) << r;
  }
  // Queues a single unit; the 0 after the type marks a unit, where attachments pass 1. With the
  // default gold of 0 the request commits nothing.
  void Unit(int priority, int32_t buildingId, int16_t typeId = kSpearman, float gold = 0.0f) {
    Queue().InsertByTypeId(priority, typeId, 0, 0, 1, cResourceAmounts(0, gold, 0, 0, 0, 0), buildingId, AIRequester());
  }
  // Flattens a list to one number per entry so that its order can be compared: a coded request
  // gives its code, others 1000 plus the type, so a spearman is 1001. The codes used here stay far
  // below 1000, so the two cannot collide.
  std::vector<int32_t> Kinds(int priority) {
    std::vector<int32_t> out;
    for (int i = 0; i < Queue().GetList(priority).size(); ++i) {
      const AIQueueEntry& e = Queue().GetList(priority)[i];
      out.push_back(e.code > 0 ? e.code : 1000 + e.typeId);
    }
    return out;
  }
};

TEST_F(AIQueueTest, InsertsStopAtAFullListAndRefuseABadPriorityOrQuantity) {
  const cResourceAmounts cost(0, 10, 0, 0, 0, 0);
  Queue().InsertByCode(1, AI_CODE_MINE, 18, cost, -1, AIRequester(), 0, 9999);
  // Each piece takes an entry of its own and a list holds 20. After 18 mines only two of the five
  // farms fit, and the other three are dropped without being committed: 20 x 10 = 200 gold.
  Queue().InsertByCode(1, AI_CODE_FARM, 5, cost, -1, AIRequester(), 0, 9999);
  EXPECT_EQ(Queue().GetList(1).size(), 20);
  EXPECT_EQ(Queue().CountQueuedByCode(AI_CODE_FARM, 1, -1), 2);
  EXPECT_EQ(Queue().CountQueuedByCode(AI_CODE_FARM, -1, -1), 2);
  EXPECT_EQ(Queue().CountQueuedByCode(AI_CODE_FARM, 0, -1), 0);
  EXPECT_FLOAT_EQ(Queue().m_committed.m_amount[1], 200.0f);
  // Valid priorities are 0 to 2, so these are the values just outside on both sides.
  for (int priority : {-1, 3}) Queue().InsertByCode(priority, AI_CODE_MINE, 1, cost, -1, AIRequester(), 0, 9999);
  Queue().InsertByTypeId(0, kSpearman, 0, 0, 0, cost, -1, AIRequester());
  Queue().InsertByTypeId(0, kSpearman, 0, 0, -3, cost, -1, AIRequester());
  EXPECT_EQ(Queue().GetList(0).size(), 0);
  EXPECT_EQ(Queue().GetList(2).size(), 0);
  // The uncommitted resources: the stock less the commitment, nothing booked to the side.
  EXPECT_FLOAT_EQ(Queue().GetUncommittedResources().m_amount[1], 800.0f);
  EXPECT_EQ(Queue().GetUncommittedResources().m_owner, kSide);
  EXPECT_FLOAT_EQ(StockGold(), 1000.0f);
  ExpectCommittedMatches();
}

TEST_F(AIQueueTest, AnUnaffordableMineInTheFirstListHaltsThePass) {
  cCityInstance* town = PlacedTown();
  SetStock(Gold(50.0f));
  // The request names no building and costs more than the 50 gold in stock. Halting must also keep
  // the free spearman in the next list from starting.
  Queue().InsertByCode(0, AI_CODE_MINE, 1, cResourceAmounts(0, 100, 0, 0, 0, 0), -1, AIRequester(), 0, 9999);
  Unit(1, town->m_id);
  Queue().ProcessQueue();
  EXPECT_EQ(town->m_production.GetItemCount(), 0);
  EXPECT_EQ(Queue().GetList(1).size(), 1);
  EXPECT_EQ(Queue().GetList(0)[0].buildingId, town->m_id) << "the owner it found is kept";
}

TEST_F(AIQueueTest, OnlyTheFirstFourEntriesOfALowerListAreLookedAt) {
  cCityInstance* town = PlacedTown();
  // Four requests far beyond the stock of 1000 use up the looks a lower list gets. The free fifth
  // one could start at once but is not reached in this pass.
  for (int i = 0; i < 4; ++i) Unit(1, town->m_id, kSpearman, 5000.0f);
  Unit(1, town->m_id);
  Queue().ProcessQueue();
  EXPECT_EQ(town->m_production.GetItemCount(), 0);
  EXPECT_EQ(Queue().GetList(1).size(), 5);
}

TEST_F(AIQueueTest, AWaitingCodeRequestHoldsItsCostBackFromItsReserveArmyCount) {
  struct Case {
    int32_t armies;
    bool unitStarts;
  };
  cCityInstance* town = PlacedTown();
  for (const Case& c : {Case{24, true}, Case{25, false}}) {
    // Clearing the lists directly bypasses the bookkeeping, so the commitment has to be zeroed
    // with them; leftover production would spoil the item count.
    for (auto& list : Queue().m_queue) list.clear();
    Queue().m_committed = cResourceAmounts();
    ClearProduction(town);
    SetStock(Gold(99.0f));  // the mine costs 100
    // The last argument is the army count from which the waiting mine reserves its cost. At 24 the
    // unit sees the full 99 gold and can pay its 60. At 25 the mine's 60 is held back, and the
    // remaining 39 is too little.
    Queue().InsertByCode(1, AI_CODE_MINE, 1, cResourceAmounts(0, 60, 0, 0, 0, 0), town->m_id, AIRequester(), 0, 25);
    Unit(1, town->m_id, kSpearman, 60.0f);
    // ProcessQueue goes by this stored count and does not count armies itself: none are placed
    // here.
    Queue().m_armyCount = c.armies;
    Queue().ProcessQueue();
    EXPECT_EQ(town->m_production.GetItemCount(), c.unitStarts ? 1 : 0) << c.armies;
  }
}

TEST_F(AIQueueTest, AnUpgradeBelowItsArmyCountStepsBackToTheEndUnlookedAtByTheOthers) {
  cCityInstance* town = PlacedTown();
  SetStock(Gold(100.0f));  // the town's upgrade costs 400
  Queue().InsertByCode(0, AI_CODE_UPGRADE, 1, cResourceAmounts(), town->m_id, AIRequester(), 0, 9999);
  for (int i = 0; i < 4; ++i) Unit(0, town->m_id);
  Queue().ProcessQueue();
  // The upgrade trades places with the entry behind it and the walk follows it, so each spearman
  // slips in front unseen.
  EXPECT_EQ(Kinds(0), (std::vector<int32_t>{1001, 1001, 1001, 1001, AI_CODE_UPGRADE}));
  EXPECT_EQ(town->m_production.GetItemCount(), 0) << "none of the four was looked at";
  // In a lower list it stops at the looked-at limit.
  Queue().InsertByCode(1, AI_CODE_UPGRADE, 1, cResourceAmounts(), town->m_id, AIRequester(), 0, 9999);
  for (int i = 0; i < 6; ++i) Unit(1, town->m_id, kSpearman, 5000.0f);
  // The free spearmen now leading the first list would start and end the pass before the second
  // list was reached. Their cost is zero, so clearing them leaves the commitment right.
  Queue().m_queue[0].clear();
  Queue().ProcessQueue();
  // Four looks move the upgrade from index 0 to index 4, with two units still behind it.
  EXPECT_EQ(Kinds(1)[4], AI_CODE_UPGRADE);
}

TEST_F(AIQueueTest, DropsGoOnAtTheSameIndexAndAFinishEndsThePass) {
  cCityInstance* town = PlacedTown();
  const int16_t kNobodyOffers = 1999;
  // After a drop the next entry slides into the same index and must be looked at there. Both bad
  // requests therefore go in one pass, the third starts and ends it, and the fourth waits.
  Unit(0, town->m_id, kNobodyOffers);
  Unit(0, town->m_id + 5000);  // no such building
  Unit(0, town->m_id);
  Unit(0, town->m_id);
  Queue().ProcessQueue();
  EXPECT_EQ(Kinds(0), (std::vector<int32_t>{1000 + kSpearman}));
  EXPECT_EQ(town->m_production.GetItemCount(), 1);
  ExpectCommittedMatches();
}

TEST_F(AIQueueTest, AtThePopulationCapUnitsWaitWithoutHoldingMoneyAndAttachmentsBehindStart) {
  cCityInstance* town = PlacedTown();
  SetStock(Gold(150.0f));
  Queue().m_armyCount = SideManager::GetMaxPopulation(kSide);
  // Had the waiting unit held back its 100 gold, only 50 of the 150 would be left and the farm
  // behind it could not start.
  Unit(1, town->m_id, kSpearman, 100.0f);
  Queue().InsertByTypeId(1, kFarm, 1, 0, 1, cResourceAmounts(0, 100, 0, 0, 0, 0), town->m_id, AIRequester());
  Queue().ProcessQueue();
  EXPECT_EQ(town->m_production.GetItemCount(), 0);
  EXPECT_EQ(CountAttachedByCode(AI_CODE_FARM, town->m_id), 1);
  EXPECT_EQ(Kinds(1), (std::vector<int32_t>{1000 + kSpearman}));
  EXPECT_FLOAT_EQ(StockGold(), 50.0f) << "the farm's price paid";
}

TEST_F(AIQueueTest, RandomInsertsAndPassesKeepTheCommitmentEqualToTheWaitingCosts) {
  cCityInstance* town = PlacedTown();
  // The fixed seed lets a failing step be repeated.
  std::mt19937 draws(7);
  for (int step = 0; step < 300; ++step) {
    const int priority = static_cast<int>(draws() % 3);
    const cResourceAmounts cost(0, static_cast<float>(draws() % 200), 0, 0, 0, 0);
    // Half of the draws run a pass, the others insert. Quantities include 0, which is refused, and
    // one typed request in five names no building.
    switch (draws() % 4) {
      case 0:
        Queue().InsertByCode(priority, 1 + static_cast<int>(draws() % 18), static_cast<int>(draws() % 4), cost, -1,
                             AIRequester(), 0, static_cast<int16_t>(draws() % 30));
        break;
      case 1:
        Queue().InsertByTypeId(priority, draws() % 2 ? kSpearman : kFarm, static_cast<int32_t>(draws() % 2), 0, 2, cost,
                               draws() % 5 ? town->m_id : -1, AIRequester());
        break;
      default: Queue().ProcessQueue(); ClearProduction(town);
    }
    // A new stock of 0 to 399 after each step makes the same waiting requests affordable at one
    // pass and too dear at another.
    SetStock(Gold(static_cast<float>(draws() % 400)));
    ExpectCommittedMatches();
  }
}

TEST_F(AIQueueTest, AComputerSidesThinkStartsItsWaitingRequest) {
  cCityInstance* town = PlacedTown();
  SideManager::CreateAIPlayers();
  // This is the manager's own player for the side, not the fixture's, so the request has to go
  // into its queue for Tick to find it.
  cAIPlayer* ai = SideManager::GetAIPlayer(kSide);
  ASSERT_NE(ai, nullptr);
  ai->m_buildings.InsertByTypeId(0, kSpearman, 0, 0, 1, cResourceAmounts(0, 10, 0, 0, 0, 0), town->m_id, AIRequester());
  cGameTimer* clock = cGameTimer::GetInstance();
  clock->m_total = 2000;
  clock->m_scaledDelta = 16;
  SideManager::Tick();
  EXPECT_EQ(town->m_production.GetItemCount(), 1);
  EXPECT_EQ(ai->m_buildings.GetList(0).size(), 0);
  EXPECT_EQ(ai->m_buildings.m_armyCount, 0);
}

// --- Build codes ---

TEST_F(AIQueueTest, BuildCodesNameTheOwnersTypesCountsAndCosts) {
  cCityInstance* town = PlacedTown();
  cLairInstance* lair = Table()->CreateLair(kLair, kSide, 1);
  cVillageInstance* village = Table()->CreateVillage(kVillage, kSide, 1);
  ASSERT_TRUE(lair && village);
  struct Case {
    const cBuildingInstance* owner;
    int32_t code;
    int16_t type;
  };
  // The type depends on the owner as well as the code: the main portal is 2140 for a lair and
  // nothing for a town. An owner without the key, a null owner and an unmapped code answer -1.
  const Case cases[] = {
      {town, AI_CODE_MINE, kMine},
      {town, AI_CODE_FARM, kFarm},
      {town, AI_CODE_BARRACKS, kBarracks},
      {town, AI_CODE_TOMB, -1},
      {town, AI_CODE_MAIN_PORTAL, -1},
      {town, AI_CODE_PORTAL_B, 2142},
      {lair, AI_CODE_MAIN_PORTAL, 2140},
      {lair, AI_CODE_TOMB, 2058},
      {lair, AI_CODE_MINE, -1},
      {village, AI_CODE_FARM, -1},
      {village, AI_CODE_UPGRADE, -1},
      {nullptr, AI_CODE_MINE, -1},
      {town, AI_CODE_GATE1, -1},
      {town, 17, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(GetAIBuildCodeTypeId(c.owner, c.code), c.type) << c.code;

  EXPECT_FLOAT_EQ(GetAIBuildCodeCost(AI_CODE_BARRACKS, kSide, -1).m_amount[1], 100.0f);
  EXPECT_FLOAT_EQ(GetAIBuildCodeCost(AI_CODE_PORTAL_A, kSide, -1).m_amount[3], 150.0f);
  // Empty amounts do not mean free: placing a mine takes 100 gold.
  EXPECT_EQ(GetAIBuildCodeCost(AI_CODE_MINE, kSide, -1), cResourceAmounts());
  EXPECT_EQ(GetAIBuildCodeCost(AI_CODE_BARRACKS, 6, -1), cResourceAmounts()) << "a side without a city";

  // A farm standing and one queued; a village's missing key counts nothing.
  int32_t owner = town->m_id;
  ASSERT_EQ(AIBuildByCode(kSide, AI_CODE_FARM, &owner), AI_BUILD_DONE);
  town->m_production.AddItem(*town->FindProductionOption(1, kFarm));
  // A standing farm and a queued one are counted by separate functions, so a caller wanting both
  // has to add them.
  EXPECT_EQ(CountAIBuildings(kSide, AI_CODE_FARM), 1);
  EXPECT_EQ(CountAIBuildings(kSide, AI_CODE_MINE), 0);
  EXPECT_EQ(CountAIBuildingsInProduction(kSide, AI_CODE_FARM), 1);
  EXPECT_EQ(CountAttachedByCode(AI_CODE_FARM, town->m_id), 1);
  EXPECT_EQ(CountAttachedByCode(AI_CODE_FARM, village->m_id), 0);
  EXPECT_EQ(CountAttachedByCode(AI_CODE_FARM, 99999), 0);
  // Without its parent a site counts no more.
  const InstanceId farm = town->m_attached[0];
  Table()->GetObject(farm)->m_side = kSide;
  town->DetachBuilding(farm);
  // An id that names no object: the farm still exists, but its parent cannot be found.
  static_cast<cBuildingInstance*>(Table()->GetObject(farm))->m_parent = 99998;
  EXPECT_EQ(CountAIBuildings(kSide, AI_CODE_FARM), 0);
}

TEST_F(AIQueueTest, TheOwnerSearchSkipsKeylessOwnersAndTakesLairsOnlyForTheMainPortal) {
  cVillageInstance* village = Table()->CreateVillage(kVillage, kSide, 1);
  cCityInstance* town = PlacedTown(30, 30);
  int16_t type = -1;
  // An id of -1 searches the side's buildings; a given id restricts the search to that building,
  // with no fallback to the town when the village does not fit. The last argument leaves cities
  // out.
  EXPECT_EQ(FindAIBuildingOwner(kSide, AI_CODE_FARM, -1, &type, false), town) << "the village has no farm key";
  EXPECT_EQ(type, kFarm);
  EXPECT_EQ(FindAIBuildingOwner(kSide, AI_CODE_FARM, -1, &type, true), nullptr) << "cities excluded";
  EXPECT_EQ(FindAIBuildingOwner(kSide, AI_CODE_FARM, village->m_id, &type, false), nullptr);
  EXPECT_EQ(FindAIBuildingOwner(kSide, AI_CODE_MAIN_PORTAL, -1, &type, false), nullptr);
  EXPECT_EQ(FindAIBuildingOwner(2, AI_CODE_FARM, town->m_id, &type, false), nullptr) << "another side's";
}

TEST_F(AIQueueTest, AFullCityWithARemovableFarmIsStillTheBarracksOwner) {
  cCityInstance* town = PlacedTown();
  town->m_values.maxBuildings[2] = 1;
  ASSERT_EQ(AIPlaceAttachment(kSide, kFarm, town->m_id), AI_BUILD_DONE);
  // Placing the farm used up the town's readiness. It is restored so that the full town, not the
  // waiting time, is what refuses the barracks.
  town->m_attachReady = 1;
  int16_t type = -1;
  EXPECT_EQ(CanAttachType(town, kBarracks, 0), -1);
  EXPECT_EQ(FindAIBuildingOwner(kSide, AI_CODE_BARRACKS, town->m_id, &type, false), town);
  SetStock(Gold(99.0f));
  // Money is checked before room: at 99 gold the answer is unaffordable, and only at 100 does the
  // missing place show.
  EXPECT_EQ(AIPlaceAttachment(kSide, kBarracks, town->m_id), AI_BUILD_UNAFFORDABLE);
  SetStock(Gold(100.0f));
  EXPECT_EQ(AIPlaceAttachment(kSide, kBarracks, town->m_id), AI_BUILD_NO_OWNER);
  EXPECT_FLOAT_EQ(StockGold(), 100.0f) << "nothing paid";
}

TEST_F(AIQueueTest, TheRingSearchTriesEachRingRowByRowFromTheCentre) {
  std::vector<GridPos> order;
  ForEachRingCell(GridPos(10, 10), [&](int32_t x, int32_t y) {
    order.emplace_back(static_cast<int16_t>(x), static_cast<int16_t>(y));
    // Returning true ends the search, here after the centre and its first ring.
    return order.size() == 9;
  });
  // Within a row the middle column comes first, then right, then left. The middle row of the ring
  // leaves out the centre, which was already tried.
  const std::vector<GridPos> expected = {{10, 10}, {10, 9},  {11, 9},  {9, 9}, {11, 10},
                                         {9, 10},  {10, 11}, {11, 11}, {9, 11}};
  EXPECT_EQ(order, expected);
  int32_t cells = 0;
  ForEachRingCell(GridPos(10, 10), [&](int32_t, int32_t) { return ++cells, false; });
  // Radii 0 to 30 cover a square of 2 x 30 + 1 = 61 cells a side. From (10, 10) it reaches -20, so
  // the search does not clip to the map and the callback must check bounds.
  EXPECT_EQ(cells, 61 * 61) << "31 rings";
}

TEST_F(AIQueueTest, TheSearchCentreLiesAlongTheTurnedOffsetOrOnTheBuilding) {
  const double kQuarter = 1.5707963267948966;
  struct Case {
    const char* what;
    GridPos cell;
    int32_t ox, oy;
    double heading;
    bool front;
    GridPos centre;
  };
  // An offset of 100 moves the centre three cells. From x = 1 that gives -2 and from x = 58 it
  // gives 61, both off the 60-cell map; the centre then falls back to the building's own cell and
  // is not clamped to the edge.
  const Case cases[] = {
      {"in front", {20, 20}, 100, 0, 0.0, true, {23, 20}},
      {"behind", {20, 20}, 100, 0, 0.0, false, {17, 20}},
      {"turned a quarter", {20, 20}, 100, 0, kQuarter, true, {20, 23}},
      {"no offset", {20, 20}, 0, 0, kQuarter, true, {20, 20}},
      {"off the map's left", {1, 5}, -100, 0, 0.0, true, {1, 5}},
      {"off the map's far edge", {58, 5}, 100, 0, 0.0, true, {58, 5}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AttachmentCentre(c.cell, 1, c.ox, c.oy, c.heading, c.front), c.centre) << c.what;
}

TEST_F(AIQueueTest, EachExecutorAnswerHasItsCase) {
  cCityInstance* town = PlacedTown();
  cCityInstance* foreign = Table()->CreateCity(kTown, 2, 1);
  ASSERT_TRUE(foreign);
  int32_t none = -1;
  struct Case {
    const char* what;
    AIBuildResult result;
    AIBuildResult expected;
  };
  SetStock(Gold(300.0f));  // the town's upgrade costs 400
  // The calls run from top to bottom while the array is filled, so the order of rows matters: the
  // built row pays 100 gold and uses up the town's readiness, which the last row relies on. The
  // loop below only compares results.
  const Case cases[] = {
      {"a side outside the game", AIBuildByCode(40, AI_CODE_FARM, &none), AI_BUILD_FAILED},
      {"no owner for the code", AIBuildByCode(kSide, AI_CODE_TOMB, &none), AI_BUILD_NO_OWNER},
      {"no building", AIPlaceAttachment(kSide, kFarm, 99999), AI_BUILD_NO_OWNER},
      {"not a building type", AIPlaceAttachment(kSide, kSpearman, town->m_id), AI_BUILD_NOT_BUILDING},
      {"not offered", AIPlaceAttachment(kSide, 2143, town->m_id), AI_BUILD_NO_OWNER},
      {"upgrade of another side's", AIUpgradeBuilding(kSide, foreign->m_id, 0), AI_BUILD_NO_OWNER},
      {"no such rule", AIUpgradeBuilding(kSide, town->m_id, 7), AI_BUILD_FAILED},
      {"upgrade too dear", AIUpgradeBuilding(kSide, town->m_id, 0), AI_BUILD_UNAFFORDABLE},
      {"built", AIPlaceAttachment(kSide, kMine, town->m_id), AI_BUILD_DONE},
      {"owner not ready again", AIPlaceAttachment(kSide, kMine, town->m_id), AI_BUILD_NO_OWNER},
  };
  for (const Case& c : cases) EXPECT_EQ(c.result, c.expected) << c.what;
  // Of the ten calls only the successful one paid: 300 - 100 = 200.
  EXPECT_FLOAT_EQ(StockGold(), 200.0f);
  ASSERT_EQ(town->m_attachedCount, 1);
  const cBuildingInstance* mine = static_cast<const cBuildingInstance*>(Table()->GetObject(town->m_attached[0]));
  EXPECT_EQ(mine->m_parent, town->m_id);
  EXPECT_FALSE(mine->m_gridPos.IsNone());

  // The town's one rule names one target: the upgrade is asked for and the host carries it out.
  const InstanceId townId = town->m_id;
  SetStock(Gold(1000.0f));
  EXPECT_EQ(AIUpgradeBuilding(kSide, townId, 0), AI_BUILD_DONE);
  EXPECT_EQ(Table()->GetObject(townId), nullptr) << "replaced by its upgrade";
}

}  // namespace QM_FILE_LOCAL
