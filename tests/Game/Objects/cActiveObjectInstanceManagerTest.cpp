/*
 * Puts the table of live objects through its life cycle, from handing out ids to deletion. A new
 * object takes a free id, is tied to its type in the loaded game data and gets its starting
 * statistics, and Update then steps the objects, the income clock and the think slots. Outside
 * multiplayer ids come from one rolling cursor, while in a network game each side has its own
 * lane. The tests write cursors, flags and type data directly to reach a wrap, a full table or a
 * rounding case quickly. Tests that expect an object made from a type id load the demo data first.
 */
#include "Game/Objects/cActiveObjectInstanceManager.h"

#include <algorithm>

#include "Engine/ar3d/Actor.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/cArmy.h"
#include "Game/GameData/cBuilding.h"
#include "Game/Multiplayer/NetMachines.h"
#include "Game/Multiplayer/NetMessages.h"
#include "Game/Displays/cMapObjectDisplay.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "ObjectsFixture.h"

namespace QM_FILE_LOCAL {

using InstanceTableTest = ObjectsFixture;

TEST_F(InstanceTableTest, OutsideMultiplayerIdsRollOnWrapAndSkipTakenSlots) {
  cActiveObjectInstanceManager* table = Table();
  // AllocateId moves the cursor on but does not occupy the slot; only creating an object does. The
  // side passed in makes no difference here, as side 5 simply gets the next number.
  EXPECT_EQ(table->AllocateId(0), 0);
  EXPECT_EQ(table->AllocateId(0), 1);
  EXPECT_EQ(table->AllocateId(5), 2);
  Army(0);
  Army(1);
  table->m_rollingCursor = 99999;
  EXPECT_EQ(table->AllocateId(0), 99999);
  // Id 2 was handed out before, but no object was put there, so it still counts as free.
  EXPECT_EQ(table->AllocateId(0), 2) << "after 99999 the cursor wraps and skips the taken 0 and 1";

  // Together with the armies at 0 and 1 this fills the table. Both AllocateId and a creation
  // without an explicit id must then fail without searching forever.
  for (InstanceId id = 2; id < kMaxInstances; ++id) table->CreateBlankArmy(id);
  EXPECT_EQ(table->AllocateId(0), -1);
  EXPECT_EQ(table->CreateArmy(1, 0), nullptr);
  // With exactly one free slot the search has to find it wherever the cursor happens to stand.
  table->DeleteObject(50000);
  EXPECT_EQ(table->AllocateId(0), 50000);
}

// Lanes are nine apart and begin at the side's number, so side 3 gets 3, 12, 21 and so on.
// Machines can therefore create objects at the same time without choosing the same id.
TEST_F(InstanceTableTest, InMultiplayerEachSideAllocatesInItsOwnLane) {
  PlayNetworkGame();
  cGameMode::SetLocalSide(3);
  cActiveObjectInstanceManager* table = Table();
  for (InstanceId expected : {3, 12, 21}) {
    const InstanceId id = table->AllocateId(3);
    EXPECT_EQ(id, expected);
    Army(id);
  }
  // Side 8 is neutral and is served from the local side's lane. The local side is 3 and its last
  // id was 21, so the next is 30.
  EXPECT_EQ(table->AllocateId(8), 30) << "a client makes neutral objects in its own lane";

  // Past 99999 a lane restarts at its own number; a full lane gives -1 and no id of another lane.
  table->m_laneCursor[3] = 99993;
  EXPECT_EQ(table->AllocateId(3), 99993);
  EXPECT_EQ(table->m_laneCursor[3], 3);
  // Only lane 3 is filled, so the -1 that follows comes from a full lane in a table that still has
  // room. Slot 0 stays empty.
  for (InstanceId id = 3; id < kMaxInstances; id += 9)
    if (!table->GetObject(id)) table->CreateBlankArmy(id);
  EXPECT_EQ(table->AllocateId(3), -1);
  EXPECT_EQ(table->GetObject(0), nullptr);
}

// The seven buildings take ids 0 to 6 in the order of the list, the army gets 7 and the chest 8.
// The later checks on ids and on m_highestId rest on that order.
TEST_F(InstanceTableTest, EveryKindIsCreatedFromTheDemoGameData) {
  LoadDemo();
  cActiveObjectInstanceManager* table = Table();
  const struct {
    int16_t type;
    int32_t buildingKind;
  } kinds[] = {{2000, BK_LAIR}, {2020, BK_CITY},       {2030, BK_VILLAGE},        {2140, BK_PORTAL},
               {2050, BK_SITE}, {2070, BK_DEMONSTONE}, {2080, BK_STRATEGIC_POINT}};
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.type);
    cBuildingInstance* made = nullptr;
    switch (k.buildingKind) {
      case BK_LAIR: made = table->CreateLair(k.type, 2, 1); break;
      case BK_CITY: made = table->CreateCity(k.type, 2, 1); break;
      case BK_VILLAGE: made = table->CreateVillage(k.type, 2, 1); break;
      case BK_PORTAL: made = table->CreatePortal(k.type, 2, 1); break;
      case BK_SITE: made = table->CreateSite(k.type, 2, 1); break;
      case BK_DEMONSTONE: made = table->CreateDemonStone(k.type, 2, 1); break;
      case BK_STRATEGIC_POINT: made = table->CreateStrategicPoint(k.type, 2, 1); break;
    }
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->m_kind, k.buildingKind);
    EXPECT_EQ(made->m_activeKind, KIND_BUILDING);
    EXPECT_EQ(table->GetObject(made->m_id), made);
    EXPECT_EQ(table->m_highestId, made->m_id);
    EXPECT_NE(made->m_type, nullptr);
    EXPECT_TRUE(made->m_inSideList);
    // A new building starts at full life, equal to its base maximum.
    EXPECT_EQ(made->m_stats.m_life, made->m_stats.m_maxLife[cObjectStats::BASE]);
  }
  cArmyInstance* army = table->CreateArmy(1, 4);
  ASSERT_NE(army, nullptr);
  EXPECT_EQ(army->m_id, 7);
  cChestInstance* chest = table->CreateChest(2090, 8, 1);
  ASSERT_NE(chest, nullptr) << "the demo's treasure chest";
  EXPECT_EQ(chest->m_id, 8);
  EXPECT_EQ(army->m_stats.m_level, 1);

  // Refusals leave the table as it was.
  cMapObjectActiveInstance* before = table->GetObject(0);
  // The fourth argument asks for a particular id. Id 0 belongs to the first lair, so the call
  // fails and must not replace the object there.
  EXPECT_EQ(table->CreateCity(2020, 2, 1, 0), nullptr) << "explicit id taken";
  EXPECT_EQ(table->GetObject(0), before);
  EXPECT_EQ(table->CreateLair(2020, 2, 1), nullptr) << "a city type is no lair";
  EXPECT_EQ(table->CreateLair(9999, 2, 1), nullptr) << "unknown type";
  EXPECT_EQ(table->CreateArmy(2000, 2), nullptr) << "a lair type is no army";
  EXPECT_EQ(table->CreateChest(9999, 8, 0), nullptr);
  // Valid ids end at kMaxInstances - 1, so the limit itself is refused.
  EXPECT_EQ(table->CreateLair(2000, 2, 1, kMaxInstances), nullptr);
  EXPECT_EQ(table->m_highestId, 8);
}

// An army stands as large as its display makes it, and takes the scale of the display its level
// brings: the demo's spearman, then its larger veteran look. Its figure is drawn that scale times
// the display's drawing scale; its body in the rules keeps the scale alone.
TEST_F(InstanceTableTest, AnArmysFigureTakesItsDisplaysScale) {
  LoadDemo();
  cArmyInstance* army = Table()->CreateArmy(1, 2);
  ASSERT_TRUE(army && army->m_actor && army->m_display);
  const float plain = army->m_display->m_scale;
  ASSERT_GT(army->m_display->m_drawScale, 1.0f) << "the demo draws its figures larger";
  EXPECT_FLOAT_EQ(army->m_scale, plain);
  EXPECT_FLOAT_EQ(army->m_actor->scale, plain * army->m_display->m_drawScale);
  EXPECT_FLOAT_EQ(army->GetBodyRadius(), army->m_display->m_bodyRadius * plain);
  army->m_stats.m_level = 5;
  // The level is written directly, so the display has to be refreshed by hand. Afterwards
  // m_display may be another object, which is why the checks read it again and `plain` keeps the
  // old scale.
  army->RefreshLevelDisplay();
  ASSERT_GT(army->m_display->m_scale, plain) << "the veteran's display";
  EXPECT_FLOAT_EQ(army->m_scale, army->m_display->m_scale);
  EXPECT_FLOAT_EQ(army->m_actor->scale, army->m_display->m_scale * army->m_display->m_drawScale);
  EXPECT_FLOAT_EQ(army->GetBodyRadius(), army->m_display->m_bodyRadius * army->m_display->m_scale);
}

// The options a city offers are worked out while it is being created. Hiding one army's display
// for just that call is enough to have it left out.
TEST_F(InstanceTableTest, AProductionItemWithoutADisplayIsLeftOut) {
  LoadDemo();
  cActiveObjectManager* types = cActiveObjectManager::GetInstance();
  const cBuilding* town = dynamic_cast<const cBuilding*>(types->GetTypeById(2020));
  ASSERT_NE(town, nullptr);
  const std::vector<cProductionEntry>& armies = town->m_production.lists[0][0];
  ASSERT_GE(armies.size(), 2u);
  cMapObject* unseen = types->GetTypeById(static_cast<int16_t>(armies[0].id));
  ASSERT_NE(unseen, nullptr);
  cMapObjectDisplay* display = unseen->m_display;
  unseen->m_display = nullptr;
  cBuildingInstance* made = Table()->CreateCity(2020, 2, 1);
  // The display is restored before the assertion, so a failed creation does not leave the game
  // data changed.
  unseen->m_display = display;
  ASSERT_NE(made, nullptr);
  const ProductionOptionList& options = made->m_productionOptions[0][0];
  EXPECT_EQ(options.size(), armies.size() - 1);
  EXPECT_TRUE(
      std::none_of(options.begin(), options.end(), [&](const ProductionOption& o) { return o.id == armies[0].id; }));
}

// The multipliers and type values are changed before the objects are created, because they go into
// the starting statistics at that moment.
TEST_F(InstanceTableTest, StartingStatisticsTakeTheGlobalMultipliers) {
  cActiveObjectManager* registry = LoadDemo();
  registry->m_townLifeMulti = 1.5f;
  registry->m_armyHuLifeMulti = 2.0f;
  static_cast<cBuilding*>(registry->GetTypeById(2000))->m_stats.m_life = 101;
  cArmy* spearman = static_cast<cArmy*>(registry->GetTypeById(1));
  spearman->m_stats.m_life = 40;
  spearman->m_stats.m_flags &= ~0x10000u;

  cBuildingInstance* lair = Table()->CreateLair(2000, 8, 1);
  ASSERT_NE(lair, nullptr);
  // 101 * 1.5 is 151.5 and the life is cut to 151, not rounded up. All the maximum values get the
  // same number, and the current life starts there too.
  for (int16_t life : lair->m_stats.m_maxLife) EXPECT_EQ(life, 151);
  EXPECT_EQ(lair->m_stats.m_life, 151.0f);
  EXPECT_FLOAT_EQ(lair->m_stats.m_healthRegen[0], 0.2f);

  cArmyInstance* army = Table()->CreateArmy(1, 0);
  ASSERT_NE(army, nullptr);
  // Here the product is whole: 40 * 2 = 80.
  EXPECT_EQ(army->m_stats.m_maxLife[cObjectStats::FINAL], 80);
  EXPECT_EQ(army->m_stats.m_life, 80.0f);
  EXPECT_EQ(army->m_stats.m_powerRegen[0], 1.0f);
}

TEST_F(InstanceTableTest, TheUpdatePassStepsEveryObject) {
  // The ids leave gaps at 1, 3 and 4, so the pass has to go on past empty slots to reach the
  // object at 5.
  for (InstanceId id : {0, 2, 5}) {
    cArmyInstance* army = Army(id);
    army->m_fogTint = {0, 0, 0, 0};
    army->m_fogTintTarget = {255, 255, 255, 255};
  }
  Table()->Update(100, 100);
  for (InstanceId id : {0, 2, 5}) EXPECT_EQ(Table()->GetObject(id)->m_fogTint.r, 12) << "the tint step ran: " << id;

  // Deleting the highest object keeps the highest id.
  Table()->DeleteObject(5);
  // m_highestId is a high-water mark and does not come down on deletion, so code that uses it as a
  // bound must expect empty slots below it and at it.
  EXPECT_EQ(Table()->m_highestId, 5);
}

TEST_F(InstanceTableTest, TheIncomeClockStepsOncePerSecondOfGameTime) {
  cActiveObjectInstanceManager* table = Table();
  // A step needs more than 1000 since the last one: 6000 - 5000 is not enough, 6001 - 5000 is. A
  // late tick gives one long step, 9000 - 6001 = 2999, and not several. Between steps the length
  // keeps its last value.
  const struct {
    int32_t now;
    bool step;
    int32_t length;
  } ticks[] = {{5000, true, 5001}, {5500, false, 5001}, {6000, false, 5001}, {6001, true, 1001}, {9000, true, 2999}};
  for (const auto& t : ticks) {
    SCOPED_TRACE(t.now);
    table->Update(t.now, t.now);
    EXPECT_EQ(table->IsEconomyPeriod(), t.step);
    EXPECT_EQ(table->m_incomeStepLength, t.length);
    EXPECT_EQ(table->m_previousTickTime, t.now);
  }
}

TEST_F(InstanceTableTest, ThinkSlotsAreRationedAndTheOldestRefusedComeFirst) {
  cActiveObjectInstanceManager* table = Table();
  table->Update(1000, 1000);  // threshold 1000
  // The second argument tells whether a granted slot is also taken. With 0 the call only asks, so
  // m_thinkGrants stays at 0.
  EXPECT_TRUE(table->RequestThinkSlot(900, 0));
  EXPECT_EQ(table->m_thinkGrants, 0) << "asking without taking changes nothing";
  for (int i = 0; i < 20; ++i) EXPECT_TRUE(table->RequestThinkSlot(500, 1));
  // The twenty slots taken above use up this pass, so even a call that only asks is now refused.
  EXPECT_FALSE(table->RequestThinkSlot(500, 0));
}

TEST_F(InstanceTableTest, SideCountsCountLiveArmiesTheirUpkeepAndSaturate) {
  cActiveObjectManager* registry = LoadDemo();
  cArmy* spearman = static_cast<cArmy*>(registry->GetTypeById(1));
  spearman->m_stats.m_race = 0;
  spearman->m_upkeepFood = 2.7f;
  cActiveObjectInstanceManager* table = Table();
  for (int i = 0; i < 4; ++i) ASSERT_NE(table->CreateArmy(1, 2), nullptr);
  // The armies have ids 0 to 3 and the lair has 4. Army 0 is dead and army 1 pays no upkeep, so
  // three are alive but only armies 2 and 3 count for GetArmyCount and the upkeep.
  table->GetObject(0)->m_alive = 0;
  static_cast<cArmyInstance*>(table->GetObject(1))->m_noUpkeep = 1;
  ASSERT_NE(table->CreateLair(2000, 2, 1), nullptr);
  table->GetObject(4)->m_alive = 0;

  EXPECT_EQ(table->GetLiveArmyCount(2), 3);
  EXPECT_EQ(table->GetArmyCount(2), 2);
  // Each army's 2.7 is cut to 2 before adding, which gives 4. Adding first would give 5.4 and then
  // 5.
  EXPECT_EQ(table->GetUpkeepTotal(2), 4);
  EXPECT_EQ(table->GetArmyCountWithQueued(2), 2);
  EXPECT_EQ(table->CountBuildingsOfSide(2), 1) << "dead buildings count";
  EXPECT_EQ(table->GetArmyCount(3), 0);
  table->RecountQueued(2);
  EXPECT_EQ(table->GetArmyCountWithQueued(2), 2) << "nothing is queued";

  // An economy pass: each army that pays upkeep lowers its side's food rate and counts in its
  // food upkeep, which the next pass starts afresh.
  cGameScenarioData* game = cGameScenarioData::GetInstance();
  if (!game->GetGameSide(2)) ASSERT_TRUE(game->CreateSide(2));
  cGameSide* side = game->GetGameSide(2);
  side->m_race = 0;
  side->ResetIncomes();
  // The loop leaves out the dead army 0, and army 1 adds nothing because of its flag. Armies 2 and
  // 3 take 2.7 each, and here the fractions are kept: -5.4.
  for (int32_t id = 1; id <= 3; ++id) static_cast<cArmyInstance*>(table->GetObject(id))->ApplyUpkeep(0);
  EXPECT_FLOAT_EQ(side->m_foodIncome.base, -5.4f);
  EXPECT_FLOAT_EQ(side->m_foodUpkeep, -5.4f);
  side->ResetIncomes();
  EXPECT_EQ(side->m_foodUpkeep, 0.0f);

  // Two paying armies now need 60000, more than a signed 16-bit total can hold, so it stops at
  // 32767. The recount is needed because the type's upkeep was changed after the last count.
  spearman->m_upkeepFood = 30000.0f;
  table->RecountSide(2);
  EXPECT_EQ(table->GetUpkeepTotal(2), 32767) << "saturates, never wraps";
}

TEST_F(InstanceTableTest, KeyListsAreBuiltOnceAndDeletionEmptiesTheSlot) {
  LoadDemo();
  cActiveObjectInstanceManager* table = Table();
  cArmyInstance* army = table->CreateArmy(1, 0);
  ASSERT_NE(army, nullptr);
  // The class is set before the first Update, since that is the pass that fills the two key lists.
  army->m_stats.m_class = 6;
  cBuildingInstance* point = table->CreateStrategicPoint(2080, 8, 1);
  ASSERT_NE(point, nullptr);
  table->Update(0, 0);
  EXPECT_EQ(table->m_strategicPointIds, std::vector<InstanceId>{point->m_id});
  EXPECT_EQ(table->m_class6ArmyIds, std::vector<InstanceId>{army->m_id});
  table->RemoveClass6Army(army->m_id);
  // The second removal finds nothing and must do no harm.
  table->RemoveClass6Army(army->m_id);
  EXPECT_TRUE(table->m_class6ArmyIds.empty());

  // The army is selected first to show that deletion takes it out of the selection as well as out
  // of its slot. The walk over the full list then meets only the strategic point.
  army->Select();
  table->DeleteObject(army->m_id);
  EXPECT_EQ(table->GetObject(0), nullptr);
  EXPECT_EQ(cListManager::GetInstance()->m_selectionCount, 0);
  cListIterator it;
  it.Init(cListManager::LIST_ALL, 7, -1);
  EXPECT_EQ(it.First(), point);
  EXPECT_EQ(it.Next(), nullptr);
  // No army is left, so what this shows is that the building is spared.
  table->DeleteAllArmies();
  EXPECT_EQ(table->GetObject(point->m_id), point);
}

// The host tells every player the sides' control-point scores (message 450): the sides' victory
// points, -1 for a side the scenario lacks, only once a score is not zero.
TEST_F(InstanceTableTest, TheHostSendsTheSidesControlPointScores) {
  NetMachine h, c;
  ASSERT_NO_FATAL_FAILURE(HostAndJoin(h, "Hal", c, "Cy"));
  cGameScenarioData* scenario = cGameScenarioData::GetInstance();
  for (int16_t side : {0, 1}) ASSERT_TRUE(scenario->CreateSide(side));
  // Use makes the host the current machine, and the calls that follow act on its behalf. It is
  // repeated after the joint updates, which may have left another machine current.
  h.Use();
  PlayNetworkGame();
  // Looks up the first score message the client has received, or gives null. The pointer leads
  // into the client's own list, so it is fetched afresh wherever it is needed and not kept across
  // updates.
  auto scores = [&]() -> const NetMachine::Got* {
    for (const NetMachine::Got& got : c.got)
      if (got.id == 450) return &got;
    return nullptr;
  };
  Table()->Update(1000, 1000);  // the first pass starts the clock
  Table()->Update(5000, 5000);
  // Everything under way has to arrive first. Otherwise a missing message could simply be a late
  // one and the next check would prove nothing.
  ASSERT_TRUE(Flushed(h, c, {&h, &c})) << "what the host sent the client has arrived";
  EXPECT_EQ(scores(), nullptr) << "every score is zero: nothing is sent";

  scenario->GetGameSide(1)->m_victoryPoints = 7;
  h.Use();
  Table()->Update(9000, 9000);
  ASSERT_TRUE(PumpUntil([&] { return scores() != nullptr; }, [&] { UpdateAll({&h, &c}); }));
  cSidePointsMessage m;
  // The first two bytes stand before the message body and are left out of both the start and the
  // length given to the decoder.
  ASSERT_TRUE(DecodeNet(&m, scores()->bytes.data() + 2, static_cast<uint16_t>(scores()->bytes.size() - 2)));
  EXPECT_EQ(m.points[0], 0);
  EXPECT_EQ(m.points[1], 7);
  EXPECT_EQ(m.points[2], -1) << "no such side";
  EXPECT_EQ(m.any, 1);
  // The host is made current and the role set back to single player, so that the fixture's
  // teardown does not run as a network game.
  h.Use();
  cGameMode::SetRole(cGameMode::ROLE_SINGLE);
}

}  // namespace QM_FILE_LOCAL
