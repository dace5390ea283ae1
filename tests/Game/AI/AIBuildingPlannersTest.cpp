// The computer player's building plans on the demo game data: the attachment candidates and
// their scores, the two races' planners, the planning pace and the upgrade choice.
#include <algorithm>
#include <tuple>

#include "AIPlayerFixture.h"
#include "Game/AI/AIAttachments.h"
#include "Game/AI/AIBuildCodes.h"
#include "Game/AI/AISideLists.h"
#include "Game/GameData/cBuilding.h"
#include "Game/GameData/cModificationManager.h"
#include "Game/GameData/cUpgradeRule.h"
#include "Game/Scenario/cBuildingOptions.h"
#include "Game/Scenario/cEditorScenarioData.h"

namespace QM_FILE_LOCAL {

// Building type ids in the demo data. The tests use them both as attachments and as the gates
// written into the lair's type.
const int16_t kStronghold = 2021, kTemple = 2052, kStable = 2057, kAltar = 2053, kTomb = 2058, kRift = 2140;

// This hands out the shared type, so a change reaches the buildings of that type that exist
// already. The id must name a building type, or the result is null.
cBuilding* MutableType(int16_t id) {
  return dynamic_cast<cBuilding*>(cActiveObjectManager::GetInstance()->GetTypeById(id));
}

// The tests set the side's incomes, stock and army count by hand, call one planner and read the
// lists it filled. ClearQueue between rows is essential, because the planners count what already
// waits and would ask for less.
class AIBuildingPlannersTest : public AIPlayerFixture {
protected:
  void TearDown() override {
    // The planned sites outlive a test unless they are cleared. The check avoids creating the
    // scenario data just to empty it.
    if (cEditorScenarioData::HasInstance()) cEditorScenarioData::GetInstance()->m_buildingOptions.clear();
    AIPlayerFixture::TearDown();
  }
  cGameSide* Side() { return cGameScenarioData::GetInstance()->GetGameSide(kSide); }
  void MakeDemon() {
    // The race is kept in two places, the side and the statistics, and both must agree.
    Side()->m_race = cSide::kDemon;
    cStatisticsManager::GetInstance()->m_sides[kSide].m_isDemon = 1;
  }
  // The entries of a list as (code, building, reserve army count); type-id requests as code 0.
  std::vector<std::tuple<int32_t, int32_t, int32_t>> Entries(int priority) {
    std::vector<std::tuple<int32_t, int32_t, int32_t>> out;
    for (int i = 0; i < Queue().GetList(priority).size(); ++i) {
      const AIQueueEntry& e = Queue().GetList(priority)[i];
      out.emplace_back(e.code, e.buildingId, e.reserveArmyCount);
    }
    return out;
  }
  // A priority of -1 counts over the lists together, and the last -1 stands for no particular
  // building.
  int32_t Queued(int32_t code, int priority = -1) { return Queue().CountQueuedByCode(code, priority, -1); }
  void ClearQueue() {
    for (auto& list : Queue().m_queue) list.clear();
    // Emptying the lists by hand bypasses the manager's own bookkeeping, so the amounts committed
    // to the removed entries are reset here as well.
    Queue().m_committed = cResourceAmounts();
    Queue().m_committed.m_owner = cResourceAmounts::NO_OWNER;
  }
  // An attachment of the type placed beside the owner and attached to it.
  static cBuildingInstance* Attach(cBuildingInstance* owner, int16_t typeId) {
    // Portals and other sites have different creating calls, so the type's kind decides which one
    // is used.
    const bool portal = MutableType(typeId)->m_buildingKind == BK_PORTAL;
    cBuildingInstance* site = portal ? static_cast<cBuildingInstance*>(Table()->CreatePortal(typeId, owner->m_side, 1))
                                     : Table()->CreateSite(typeId, owner->m_side, 1);
    EXPECT_TRUE(site);
    owner->AttachBuilding(site->m_id);
    return site;
  }
  cVillageInstance* PlacedVillage(int x, int y) {
    cVillageInstance* village = Table()->CreateVillage(kVillage, kSide, 1);
    EXPECT_TRUE(village && village->PlaceAt(static_cast<int16_t>(x), static_cast<int16_t>(y)));
    return village;
  }
  // The side's first city in list order.
  static int32_t FirstCity() {
    // The side's list need not follow the order of creation, so the tests ask for its first city
    // instead of assuming one. The result is -1 without a city.
    int32_t id = -1;
    ailists::ForEachBuildingOf(kSide, [&](cBuildingInstance& b) {
      if (id == -1 && b.m_kind == BK_CITY) id = b.m_id;
    });
    return id;
  }
  // A type-id request of the attachment kind, as the attachment choice queues it.
  std::vector<std::pair<int32_t, int32_t>> QueuedAttachments() {
    std::vector<std::pair<int32_t, int32_t>> out;
    for (int p = 0; p < 3; ++p)
      for (int i = 0; i < Queue().GetList(p).size(); ++i) {
        const AIQueueEntry& e = Queue().GetList(p)[i];
        // Code 0 marks a request by type id, and the item kind separates attachments from other
        // such requests.
        if (e.code == 0 && e.itemKind == 1) out.emplace_back(e.buildingId, e.typeId);
      }
    return out;
  }
};

// --- Attachment candidates and scores ---

TEST_F(AIBuildingPlannersTest, AScoreAddsABiasForEachPropertyAndLosesOneForEachAttached) {
  cCityInstance* town = PlacedTown();
  cBuilding* tower = MutableType(2056);
  // The tower carries a spell and its allowance modification opens the spearman, which the town
  // offers but may not make now.
  tower->m_spells.push_back(cTypeSpell{-1, 7, 0});
  auto allow = std::make_unique<cAllowanceModification>();
  // Of the two ids the town offers just the spearman, so the search has to go past the first one.
  allow->m_prodType = 0;
  allow->m_prodIds = {9999, kSpearman};
  allow->m_prodIdCount = 2;
  // The plain pointer is taken before the move, because the index is read once the manager owns
  // the definition.
  cAllowanceModification* added = allow.get();
  cModificationManager::GetInstance()->AddDefinition(std::move(allow));
  tower->m_modifications[MOD_ALLOWANCE].push_back(int16_t(777));  // names nothing: passed over
  tower->m_modifications[MOD_ALLOWANCE].push_back(added->m_index);
  for (ProductionOption& option : town->m_productionOptions[0][0])
    if (option.id == kSpearman) option.limit = 0.5f;
  // The tower opens something of kind 0, the units, and nothing of kind 2.
  EXPECT_TRUE(TypeUnlocksItem(*town, *tower, 0));
  EXPECT_FALSE(TypeUnlocksItem(*town, *tower, 2));
  EXPECT_EQ(ScoreAttachment(town->m_id, 2056, player.get()), 4);
  // Without the front term, a plain type scores its expansion while none stands, then less.
  player->SetBias(DEFENSE_BIAS, 0.0f);
  EXPECT_EQ(ScoreAttachment(town->m_id, kTemple, player.get()), 1);
  // With one temple standing, the expansion point is gone and one is taken off for the attached
  // one: from 1 to -1.
  Attach(town, kTemple);
  EXPECT_EQ(ScoreAttachment(town->m_id, kTemple, player.get()), -1);
  // Each step truncates: two halves make nothing.
  player->SetBias(DEFENSE_BIAS, 0.5f);
  player->SetBias(EXPANSION_BIAS, 0.5f);
  EXPECT_EQ(ScoreAttachment(town->m_id, kStable, player.get()), 0);
  // Without a player, or with an id that names no building, the score is 0.
  EXPECT_EQ(ScoreAttachment(town->m_id, kStable, nullptr), 0);
  EXPECT_EQ(ScoreAttachment(-5, kStable, player.get()), 0);
}

TEST_F(AIBuildingPlannersTest, AMortalCityWithVillagesScoresItsMineAndFarmAtNothing) {
  cCityInstance* town = PlacedTown();
  // The mine shelters behind the town (no defence term); the barracks faces outward.
  EXPECT_EQ(ScoreAttachment(town->m_id, kMine, player.get()), 1);
  PlacedVillage(40, 40);
  // The planner works from counts, so the new village has no effect until they are taken again.
  player->CountBuildings();
  for (int16_t type : {kMine, kFarm}) EXPECT_EQ(ScoreAttachment(town->m_id, type, player.get()), 0) << type;
  // The barracks keeps its 2, one point for expansion and one for facing outward, so the villages
  // hold back the mine and the farm alone.
  EXPECT_EQ(ScoreAttachment(town->m_id, kBarracks, player.get()), 2);
}

TEST_F(AIBuildingPlannersTest, APlannedSiteScoresTwoMoreAndKeepsItsPosition) {
  cCityInstance* town = PlacedTown();
  auto planned = std::make_unique<cSiteOptions>();
  planned->m_typeId = kBarracks;
  planned->m_parentId = town->m_id;
  planned->m_position = GridPos(3, 4);
  // Both variants are copied while planned still owns its record; after the move below it is null.
  auto elsewhere = std::make_unique<cSiteOptions>(*planned);
  elsewhere->m_parentId = town->m_id + 100;
  auto noType = std::make_unique<cSiteOptions>(*planned);
  noType->m_typeId = 9999;
  auto& records = cEditorScenarioData::GetInstance()->m_buildingOptions;
  // The record for another parent goes in first, so the matching one has index 1. That shows that
  // the results are positions in the full record list.
  records.push_back(std::move(elsewhere));
  records.push_back(std::move(planned));
  records.push_back(std::move(noType));
  VectorDynArray<int32_t> indexes(30);
  CollectScenarioAttachOptions(town->m_id, indexes);
  // The record with the unknown type is collected as well, since the parent is what is matched
  // here. It drops out when the candidates are made.
  ASSERT_EQ(indexes.size(), 2);
  EXPECT_EQ(indexes[0], 1);
  std::vector<AttachCandidate> list;
  CollectAttachCandidates(town->m_id, list, player.get());
  // This finds a candidate by type and by whether it has a fixed site, because the barracks is in
  // the list twice, once planned and once free.
  const auto of = [&](int16_t type, bool plannedOne) {
    return std::find_if(list.begin(), list.end(),
                        [&](const AttachCandidate& c) { return c.type == type && c.site.IsNone() != plannedOne; });
  };
  ASSERT_NE(of(kBarracks, true), list.end());
  ASSERT_NE(of(kBarracks, false), list.end());
  EXPECT_EQ(of(kBarracks, true)->score, of(kBarracks, false)->score + 2);
  EXPECT_EQ(of(kBarracks, true)->site, GridPos(3, 4));
  // The town offers seven attachment types; the planned one comes first.
  EXPECT_EQ(list.size(), 8u);
  EXPECT_EQ(list[0].type, kBarracks);
  // Once built, the planned site is no candidate.
  Attach(town, kBarracks);
  list.clear();
  CollectAttachCandidates(town->m_id, list, player.get());
  EXPECT_EQ(of(kBarracks, true), list.end());
}

TEST_F(AIBuildingPlannersTest, TheChoiceTakesTheBestThatFitsAndNeedsAFreeSite) {
  cCityInstance* full = PlacedTown(15, 15);
  cCityInstance* open = PlacedTown(40, 40);
  full->m_values.maxBuildings[2] = 0;
  // The barracks has the best score, but its town has no room left. The farm and the temple tie at
  // 1, and the lower type id wins.
  std::vector<AttachCandidate> list = {{open->m_id, kFarm, 1, GridPos()},
                                       {full->m_id, kBarracks, 9, GridPos()},
                                       {open->m_id, kTemple, 1, GridPos()},
                                       {open->m_id, kStable, 0, GridPos()}};
  EXPECT_TRUE(Queue().ChooseAttachment(list));
  // The choice uses up the list, including the candidates it did not take, so a caller must
  // collect again before the next choice.
  EXPECT_TRUE(list.empty());
  // Of equal scores, the lower type id goes first.
  ASSERT_EQ(QueuedAttachments(), (std::vector<std::pair<int32_t, int32_t>>{{open->m_id, kFarm}}));
  const AIQueueEntry& entry = Queue().GetList(1)[0];
  EXPECT_EQ(entry.aux, BK_SITE);
  EXPECT_FLOAT_EQ(entry.cost.m_amount[cResourceAmounts::GOLD], 100.0f);
  // Flooded land has no site: every candidate is used up and nothing is queued.
  ClearQueue();
  // A water level of 1000 in each sector leaves no land to build on; indexes without a sector are
  // skipped.
  for (int16_t i = 0; i < cMapSystem::GetInstance()->m_sectorCount; ++i)
    if (cMapSectorData* sector = cMapSystem::GetInstance()->GetSectorData(i)) sector->m_waterLevel = 1000;
  list = {{open->m_id, kFarm, 1, GridPos()}, {open->m_id, kTemple, 1, GridPos()}};
  EXPECT_FALSE(Queue().ChooseAttachment(list));
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(Queue().GetList(1).size(), 0);
  // A planned site needs no search.
  list = {{open->m_id, kFarm, 1, GridPos(3, 3)}};
  EXPECT_TRUE(Queue().ChooseAttachment(list));
}

// --- The planners ---

TEST_F(AIBuildingPlannersTest, TheDemonPlannerAsksForStoneBloodAndGates) {
  MakeDemon();
  cLairInstance* lair = Table()->CreateLair(kLair, kSide, 1);
  ASSERT_TRUE(lair && lair->PlaceAt(20, 20));
  lair->m_values.maxBuildings[2] = 6;
  // The gate ids belong to the lair's type. The planner takes its gates in this order, which the
  // cases further down rely on.
  cBuilding* lairType = MutableType(kLair);
  lairType->m_aiIds.gate1 = kAltar;
  lairType->m_aiIds.gate2 = kTomb;
  lairType->m_aiIds.gate3 = kRift;
  lairType->m_aiIds.gate4 = 2141;
  // Stone is plentiful and blood falls, so the two portal rules are seen apart: one stone portal
  // despite the income, three blood portals for the shortage.
  Side()->m_stoneIncome.current = 1000.0f;
  Side()->m_bloodIncome.current = -25.0f;
  Queue().PlanDemonBuildings();
  EXPECT_EQ(Queued(AI_CODE_PORTAL_B, 0), 1) << "the first stone portal whatever the rate";
  EXPECT_EQ(Queued(AI_CODE_PORTAL_A, 0), 3);
  EXPECT_EQ(Queued(AI_CODE_GATE1, 1), 1);
  // A second pass over the same queue shows which rules look at what already waits: the stone
  // portal and the gate stay at one.
  Queue().PlanDemonBuildings();
  EXPECT_EQ(Queued(AI_CODE_PORTAL_B), 1);
  EXPECT_EQ(Queued(AI_CODE_PORTAL_A, 0), 6) << "the blood rule asks again every pass";
  EXPECT_EQ(Queued(AI_CODE_GATE1), 1);

  struct BloodCase {
    float rate, stock;
    int32_t inserted;
  };
  // At a rate of 4 the stock decides: 29 asks and 30 does not. At 12 even an empty stock asks for
  // nothing, and at 0 a stock of 500 does not prevent it.
  for (const BloodCase& c : {BloodCase{4, 29, 1}, BloodCase{4, 30, 0}, BloodCase{12, 0, 0}, BloodCase{0, 500, 1}}) {
    ClearQueue();
    // One blood portal already waits in list 2. The check counts list 0 alone, so it sees just
    // what the planner adds.
    Queue().InsertByCode(2, AI_CODE_PORTAL_A, 1, cResourceAmounts(), -1, AIRequester(), 0, -1);
    Side()->m_bloodIncome.current = c.rate;
    Side()->m_resources.m_amount[cResourceAmounts::BLOOD] = c.stock;
    Queue().PlanDemonBuildings();
    EXPECT_EQ(Queued(AI_CODE_PORTAL_A, 0), c.inserted) << c.rate << " " << c.stock;
  }

  struct GateCase {
    int32_t armies;
    int32_t code;
    int32_t reserve;
  };
  // With the first and second gates standing, the third is next, whose code is the first gate's
  // plus 2. It needs more than 20 armies: at 20 nothing is asked, at 21 it is, with a reserve of
  // 25.
  Attach(lair, kAltar);
  Attach(lair, kTomb);
  for (const GateCase& c : {GateCase{20, 0, 0}, GateCase{21, AI_CODE_GATE1 + 2, 25}}) {
    ClearQueue();
    Queue().m_armyCount = c.armies;
    Queue().PlanDemonBuildings();
    std::vector<std::tuple<int32_t, int32_t, int32_t>> gates;
    // List 1 holds other requests too, so the gate codes are picked out by their range.
    for (auto& e : Entries(1))
      if (std::get<0>(e) >= AI_CODE_GATE1 && std::get<0>(e) <= AI_CODE_GATE4) gates.push_back(e);
    if (c.code == 0)
      EXPECT_TRUE(gates.empty()) << c.armies;
    else
      EXPECT_EQ(gates, (std::vector<std::tuple<int32_t, int32_t, int32_t>>{{c.code, lair->m_id, c.reserve}}));
  }
  // A building bias of zero silences the planner in both lists.
  player->SetBias(BUILDING_BIAS, 0.0f);
  ClearQueue();
  Queue().PlanDemonBuildings();
  EXPECT_EQ(Queue().GetList(0).size() + Queue().GetList(1).size(), 0);
}

TEST_F(AIBuildingPlannersTest, TheMortalPlannerAimsItsMinesAtItsSettlements) {
  cCityInstance* town = PlacedTown();
  // No mine at all: the first pair, in the first list.
  Queue().PlanMortalBuildings();
  EXPECT_EQ(Queued(AI_CODE_MINE, 0), 2);
  EXPECT_FLOAT_EQ(Queue().GetList(0)[0].cost.m_amount[cResourceAmounts::GOLD], 50.0f);
  Attach(town, kMine);
  PlacedVillage(40, 40);
  PlacedVillage(40, 10);
  player->CountBuildings();
  // At 15 a mine, 31 short takes three, since two would bring 30. A rate of -500 is 561 short and
  // would take 38, but one pass asks for six at most. With 300 gold in stock the shortage does not
  // matter.
  struct Case {
    float rate, gold;
    int32_t mines;
  };
  // (2 + 2) x 15 + 1 = 61 wanted: 31 short makes three, 1 short one, none at 300 gold.
  for (const Case& c : {Case{30, 200, 3}, Case{60, 200, 1}, Case{61, 200, 0}, Case{30, 300, 0}, Case{-500, 0, 6}}) {
    ClearQueue();
    Side()->m_goldIncome.current = c.rate;
    Side()->m_resources.m_amount[cResourceAmounts::GOLD] = c.gold;
    Queue().PlanMortalBuildings();
    EXPECT_EQ(Queued(AI_CODE_MINE, 0), c.mines) << c.rate << " " << c.gold;
    // The requests name the town, because villages do not take the mines themselves.
    if (c.mines > 0) EXPECT_EQ(Queue().GetList(0)[0].buildingId, town->m_id);
  }
}

TEST_F(AIBuildingPlannersTest, FarmsFollowTheFoodRateAndTheFarmsAlreadyAskedFor) {
  cCityInstance* first = PlacedTown(15, 15);
  PlacedTown(40, 40);
  Attach(first, kMine);
  // A high gold income keeps the mine rule quiet, so it does not mix with the farms.
  Side()->m_goldIncome.current = 1000.0f;
  Side()->m_foodIncome.current = -20.0f;
  player->CountBuildings();
  // The first city asks in each row. The farm it asks for counts as 15 more food, -20 + 15 = -5,
  // before the second city is looked at. That city asks when the stock is below 70: at 69 there
  // are two farms, at 70 and at 150 one.
  struct Case {
    float food;
    int32_t farms;
  };
  // The first farm asked for lifts the rate to -5 for the next city: 5 x 10 + 20 = 70.
  for (const Case& c : {Case{150, 1}, Case{69, 2}, Case{70, 1}}) {
    ClearQueue();
    Queue().m_armyCount = 10;
    Side()->m_resources.m_amount[cResourceAmounts::FOOD] = c.food;
    Queue().PlanMortalBuildings();
    EXPECT_EQ(Queued(AI_CODE_FARM, 1), c.farms) << c.food;
    EXPECT_EQ(Queue().CountQueuedByCode(AI_CODE_FARM, 1, FirstCity()), 1) << "the first in list order";
  }
  // Once the side holds a village, the first city with a farm of its own leaves the next to
  // the others.
  Attach(AIBuildingById(FirstCity()), kFarm);
  PlacedVillage(30, 50);
  player->CountBuildings();
  ClearQueue();
  Side()->m_resources.m_amount[cResourceAmounts::FOOD] = 0.0f;
  Queue().PlanMortalBuildings();
  EXPECT_EQ(Queue().CountQueuedByCode(AI_CODE_FARM, 1, FirstCity()), 0);
  EXPECT_EQ(Queued(AI_CODE_FARM, 1), 1);
}

TEST_F(AIBuildingPlannersTest, TheTwoLowestIdCitiesGetTheirOwnBuildings) {
  cCityInstance* low = PlacedTown(15, 15);
  Side()->m_goldIncome.current = 1000.0f;
  Side()->m_foodIncome.current = 1000.0f;
  Side()->m_resources.m_amount[cResourceAmounts::GOLD] = 50.0f;  // no attachments by score
  Attach(low, kMine);
  // This picks the city rules out of list 1 by the range of their codes, from the barracks to the
  // tomb, so it depends on the order of those codes.
  const auto cityRules = [&] {
    std::vector<std::tuple<int32_t, int32_t, int32_t>> out;
    for (auto& e : Entries(1))
      if (std::get<0>(e) >= AI_CODE_BARRACKS && std::get<0>(e) <= AI_CODE_TOMB) out.push_back(e);
    return out;
  };
  player->CountBuildings();
  // With one city and 9 armies, the temple and the barracks are asked for with their own reserves,
  // 10 and 15.
  Queue().m_armyCount = 9;
  Queue().PlanMortalBuildings();
  using Rules = std::vector<std::tuple<int32_t, int32_t, int32_t>>;
  // The demo town names no tomb: it counts as present.
  EXPECT_EQ(cityRules(), (Rules{{AI_CODE_TEMPLE, low->m_id, 10}, {AI_CODE_BARRACKS, low->m_id, 15}}));
  Queue().PlanMortalBuildings();
  EXPECT_EQ(cityRules().size(), 2u) << "what waits is not asked for again";

  cCityInstance* high = PlacedTown(40, 40);
  player->CountBuildings();
  ClearQueue();
  // At 8 armies the lower city gets nothing, while the higher asks for its barracks with a reserve
  // of 20: the two cities follow different rules.
  Queue().m_armyCount = 8;
  Queue().PlanMortalBuildings();
  EXPECT_EQ(cityRules(), (Rules{{AI_CODE_BARRACKS, high->m_id, 20}}));
  ClearQueue();
  // What the earlier rules ask for now stands, so the stables are what is left, one for each city
  // with a reserve of its own.
  Attach(low, kBarracks);
  Attach(high, kBarracks);
  Attach(low, kTemple);
  Queue().m_armyCount = 21;
  Queue().PlanMortalBuildings();
  Rules stables = cityRules();
  // Sorted by code and then by building id, so the check does not depend on which city was visited
  // first.
  std::sort(stables.begin(), stables.end());
  EXPECT_EQ(stables, (Rules{{AI_CODE_STABLE, low->m_id, 15}, {AI_CODE_STABLE, high->m_id, 25}}));
}

TEST_F(AIBuildingPlannersTest, OnlyTheMortalPlannerLeavesItsFirstCityOutOfTheAttachments) {
  cCityInstance* first = PlacedTown(15, 15);
  cCityInstance* other = PlacedTown(40, 40);
  // High incomes silence the mine and farm rules, which leaves the choice by score to act alone.
  Side()->m_goldIncome.current = 1000.0f;
  Side()->m_foodIncome.current = 1000.0f;
  Attach(first, kMine);
  player->CountBuildings();
  Queue().PlanMortalBuildings();
  const auto queued = QueuedAttachments();
  ASSERT_EQ(queued.size(), 1u);
  // The comparison is with the first city in list order, which need not be the one placed first.
  EXPECT_NE(queued[0].first, FirstCity());

  ClearQueue();
  // The towns must go before the side changes race, so that the lair is its sole base.
  Table()->DeleteObject(first->m_id);
  Table()->DeleteObject(other->m_id);
  MakeDemon();
  cLairInstance* lair = Table()->CreateLair(kLair, kSide, 1);
  ASSERT_TRUE(lair && lair->PlaceAt(30, 30));
  lair->m_values.maxBuildings[2] = 6;
  // The lair's options are opened, since without them it could offer no attachment to choose.
  for (ProductionOption& option : lair->m_productionOptions[1][1]) option.limit = 1.0f;
  Side()->m_bloodIncome.current = 1000.0f;
  Attach(lair, 2142);  // a stone portal
  player->CountBuildings();
  Queue().m_armyCount = 21;
  ClearQueue();
  Queue().PlanDemonBuildings();
  ASSERT_EQ(QueuedAttachments().size(), 1u);
  // The lair is the side's first and single base and still gets an attachment, unlike the first
  // city above.
  EXPECT_EQ(QueuedAttachments()[0].first, lair->m_id);
}

// --- The manager's pace and the upgrade choice ---

TEST_F(AIBuildingPlannersTest, ASidePlansOnItsOwnPace) {
  // Assigning a new player destroys the fixture's own; this one belongs to side 3, so the times
  // below are that side's.
  player = std::make_unique<cAIPlayer>(3);
  struct Step {
    int32_t now;
    bool plans;
  };
  Clock(0);
  player->m_buildings.ProcessLoop();
  // The first pass comes at 1211 and the next at 2362, which is 1151 later; at 2361, after 1150,
  // it is still too early. The pairs check both sides of each limit.
  for (const Step& s : {Step{1210, false}, Step{1211, true}, Step{2361, false}, Step{2362, true}}) {
    Clock(s.now);
    // A pass is recognised by the change of its time stamp, so it shows even when the plan asks
    // for nothing.
    const int32_t before = player->m_buildings.m_lastPlanTime;
    player->m_buildings.ProcessLoop();
    EXPECT_EQ(player->m_buildings.m_lastPlanTime != before, s.plans) << s.now;
  }
  // The first pass only set the upgrade clock 1 to 100 ms ahead.
  EXPECT_GE(player->m_buildings.m_nextUpgradeCheck, 2362);
}

// Upgraded towns are recognised by cell and type, so the tests do not depend on an id surviving
// the upgrade. The positions they compare are places in the side's list, which is also the order
// the choice goes by.
class AIUpgradeTest : public AIBuildingPlannersTest {
protected:
  // The towns whose cells now hold a stronghold.
  std::vector<int> UpgradedTowns(const std::vector<GridPos>& cells) {
    std::vector<int> out;
    ailists::ForEachBuildingOf(kSide, [&](cBuildingInstance& b) {
      if (b.m_typeId != kStronghold) return;
      for (size_t i = 0; i < cells.size(); ++i)
        if (cells[i] == b.m_gridPos) out.push_back(static_cast<int>(i));
    });
    return out;
  }
  // The towns' cells in the order of the side's list.
  std::vector<GridPos> CompleteTowns(int n) {
    // The towns stand 13 cells apart, and they are marked complete so that they can be upgraded.
    for (int i = 0; i < n; ++i) PlacedTown(8 + 13 * i, 20)->m_complete = 1;
    std::vector<GridPos> cells;
    ailists::ForEachBuildingOf(kSide, [&](cBuildingInstance& b) { cells.push_back(b.m_gridPos); });
    player->CountBuildings();
    return cells;
  }
  void Choose(int32_t armies) {
    Queue().m_armyCount = armies;
    // A check time of 0 has passed by 5000, so the call makes its choice at once instead of
    // waiting for the clock.
    Queue().m_nextUpgradeCheck = 0;
    Clock(5000);
    Queue().PlanUpgrades(false);
  }
};

TEST_F(AIUpgradeTest, ACandidateOfTwoOrThreeIsTheSecondElseTheFirst) {
  struct Case {
    int towns;
    int upgraded;
  };
  // Of two or three towns the second is taken, at index 1; of one or four it is the first.
  for (const Case& c : {Case{1, 0}, Case{2, 1}, Case{3, 1}, Case{4, 0}}) {
    SCOPED_TRACE(c.towns);
    std::vector<int32_t> ids;
    // The ids are gathered first and deleted afterwards, because deleting during the walk would
    // change the list being walked.
    ailists::ForEachBuildingOf(kSide, [&](cBuildingInstance& b) { ids.push_back(b.m_id); });
    for (int32_t id : ids) Table()->DeleteObject(id);
    SetStock(Gold(100000.0f));
    const std::vector<GridPos> cells = CompleteTowns(c.towns);
    // The armies grow with the towns, (towns + 1) x 20: 40 for one town and 100 for four. With
    // enough armies and gold, the choice depends on the number of towns alone.
    Choose((c.towns + 1) * 20);
    EXPECT_EQ(UpgradedTowns(cells), std::vector<int>{c.upgraded});
  }
}

TEST_F(AIUpgradeTest, ArmiesQueuedRequestsAndCampaignRulesHoldTheChoiceBack) {
  SetStock(Gold(100000.0f));
  const std::vector<GridPos> cells = CompleteTowns(2);
  // For two towns the need is (2 + 1) x 20 = 60, so 59 is one short.
  Choose(59);
  EXPECT_TRUE(UpgradedTowns(cells).empty()) << "two cities wait for 60 armies";
  // The waiting upgrade is for another building, id 12345, and holds the choice back all the same.
  Queue().InsertByCode(1, AI_CODE_UPGRADE, 1, cResourceAmounts(), 12345, AIRequester(), 0, 9999);
  Choose(60);
  EXPECT_TRUE(UpgradedTowns(cells).empty()) << "a queued upgrade blocks the next";
  ClearQueue();
  cBuilding* townType = MutableType(kTown);
  // The flag is set on the shared type, so both towns lose their rules together. Clearing it and
  // choosing again with the same armies and stock shows that nothing else stood in the way.
  for (int i = 0; i < townType->m_upgradeRules.size(); ++i) townType->m_upgradeRules[i].campaignOnly = 1;
  Choose(60);
  EXPECT_TRUE(UpgradedTowns(cells).empty()) << "campaign rules are not the computer's";
  for (int i = 0; i < townType->m_upgradeRules.size(); ++i) townType->m_upgradeRules[i].campaignOnly = 0;
  Choose(60);
  EXPECT_EQ(UpgradedTowns(cells), std::vector<int>{1});
}

TEST_F(AIUpgradeTest, ALoneVillageIsForcedIntoTheQueueWhenUnaffordable) {
  SetStock(cResourceAmounts(0.0f, 1000.0f, 0.0f, 0.0f, 0.0f, 0.0f));  // the village rule wants food
  cVillageInstance* village = PlacedVillage(30, 30);
  village->m_complete = 1;
  player->CountBuildings();
  // A village alone is not considered at 22 armies; at 23 it is.
  Choose(22);
  EXPECT_EQ(Queued(AI_CODE_UPGRADE), 0);
  Choose(23);
  // The stock has gold but no food, so the upgrade cannot be paid for now. It is put in list 1
  // with its price of 50 food and waits there.
  ASSERT_EQ(Queued(AI_CODE_UPGRADE, 1), 1);
  const AIQueueEntry& entry = Queue().GetList(1)[0];
  EXPECT_EQ(entry.buildingId, village->m_id);
  EXPECT_EQ(entry.reserveArmyCount, 18);
  EXPECT_FLOAT_EQ(entry.cost.m_amount[cResourceAmounts::FOOD], 50.0f);
  // The entry keeps the number of the chosen rule in aux, and looking it up on the village's type
  // must lead back to the rule that populates it.
  const cUpgradeRule* rule = village->GetBuildingType()->GetUpgradeRule(kSide, entry.aux);
  ASSERT_NE(rule, nullptr);
  EXPECT_EQ(rule->action, UPGRADE_POPULATE);
}

}  // namespace QM_FILE_LOCAL
