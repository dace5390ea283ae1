// A building's production queue in a running game: a town of side 0 on a flat map makes the
// demo's units and researches, paid from the side's stock, and tells of a finished research.
#include "Game/Objects/cProductionInfo.h"

#include <algorithm>
#include <string>
#include <vector>

#include "Framework/Text/cTextLibrary.h"

#include "Game/Armies/cArmyInstance.h"
#include "Game/GameData/cArmy.h"
#include "Game/GameData/cTech.h"
#include "Game/GameData/cTechManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cCityInstance.h"
#include "Game/GameData/SpellManager.h"
#include "Game/Scenario/cGameTimer.h"
#include "Game/Settings/cGameSettings.h"
#include "NoticeLog.h"
#include "ObjectsFixture.h"
#include "tests/Game/StoredRoundTrip.h"

namespace QM_FILE_LOCAL {

using Bytes = std::vector<unsigned char>;

const int16_t kTown = 2020;

// The first unit option is fixed at 10 seconds and 100 gold and all factors at 1, so the times and
// sums expected below follow from this setup and not from the demo's own values.
class ProductionTest : public ObjectsFixture {
protected:
  void SetUp() override {
    ObjectsFixture::SetUp();
    LoadDemo();
    MakeFlatMap(64);
    side = MakeSide(0, 0);
    ASSERT_TRUE(side);
    for (float& amount : side->m_resources.m_amount) amount = 10000.0f;
    Now(1000);
    town = dynamic_cast<cCityInstance*>(Table()->CreateCity(kTown, 0, 1));
    ASSERT_TRUE(town);
    ASSERT_TRUE(town->PlaceAt(30, 30));
    town->m_city.population = 50.0f;  // room for the units the tests make
    town->m_garrisonBonus = 10;       // and inside the town
    for (int i = 0; i < 3; ++i) town->m_values.prodFactor[i] = 1.0f;
    queue = &town->m_production;
    ASSERT_TRUE(queue->IsSet());
    ASSERT_FALSE(town->m_productionOptions[0][0].empty());
    // This points into the town's option list and stays valid only while nothing is added to that
    // list; the tests add options to other lists only.
    unit = &town->m_productionOptions[0][0][0];
    unitType = dynamic_cast<cArmy*>(cActiveObjectManager::GetInstance()->GetTypeById(static_cast<int16_t>(unit->id)));
    ASSERT_TRUE(unitType);
    // The time belongs to the shared type and is in seconds, while the game clock counts
    // milliseconds.
    unitType->m_stats.m_time = 10;
    unit->cost = cResourceAmounts(0, 100, 0, 0, 0, 0);
  }
  void TearDown() override {
    cGameTimer::DestroyInstance();
    ObjectsFixture::TearDown();
  }
  // Setting the clock runs nothing by itself; the queue moves only when a test calls Update.
  static void Now(int32_t ms) { cGameTimer::GetInstance()->m_total = ms; }
  float Gold() const { return side->m_resources.m_amount[cResourceAmounts::GOLD]; }
  void SetLife(float fraction) { town->m_stats.m_life = town->m_stats.m_maxLife[cObjectStats::FINAL] * fraction; }
  // Runs the queue from `from` to `to` in 100 ms ticks; the time its first item finished, -1
  // when it did not.
  int32_t RunUntilDone(int32_t from, int32_t to) {
    // Any drop in the count is taken as the end of the first item, so nothing else may leave the
    // queue while this runs.
    const int16_t count = queue->GetItemCount();
    for (int32_t t = from; t <= to; t += 100) {
      Now(t);
      queue->Update(t);
      if (queue->GetItemCount() < count) return t;
    }
    return -1;
  }

  cGameSide* side = nullptr;
  cCityInstance* town = nullptr;
  cProductionInfo* queue = nullptr;
  ProductionOption* unit = nullptr;
  cArmy* unitType = nullptr;
};

// Half health doubles the 10 seconds to 20, and a fifth of the health takes no longer, so damage
// slows the work to half speed at most. A rate of 0 stops it, while a negative rate counts as 1.
TEST_F(ProductionTest, TheTimeRunsWithTheBuildingsHealthAndRate) {
  const struct {
    float life, rate;
    int32_t took;  // -1: never within a minute
  } cases[] = {{1.0f, 1.0f, 10000}, {0.5f, 1.0f, 20000}, {0.2f, 1.0f, 20000}, {1.0f, 0.0f, -1}, {1.0f, -1.0f, 10000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "life " << c.life << " rate " << c.rate);
    SetLife(c.life);
    town->m_values.prodFactor[2] = c.rate;
    ASSERT_TRUE(queue->AddItem(*unit));
    Now(5000);
    queue->Update(5000);  // starts and pays
    ASSERT_EQ(queue->m_active, 1);
    // The item started in the update above, and the first update here, again at 5000, only notes
    // the time. The work is counted from 5000, so a 10 second unit is done at 15000.
    const int32_t done = RunUntilDone(5000, 65000);
    EXPECT_EQ(done, c.took < 0 ? -1 : 5000 + c.took);
    // The case with rate 0 leaves its item in the queue. The clock also goes back to 5000 for the
    // next case, so the last noted time has to be forgotten.
    queue->CancelAll();
    queue->m_lastUpdate = -1;
  }
}

// Starting item 0 costs 100. Cancelling item 2 changes nothing, and cancelling item 0 returns its
// 100 and starts the next at 250, so the gold ends 250 below where it began.
TEST_F(ProductionTest, CancellingRefundsOnlyTheItemUnderWayAndTheNextStartsAndPays) {
  const float gold = Gold();
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(queue->AddItem(*unit));
  queue->Update(1000);
  EXPECT_FLOAT_EQ(Gold(), gold - 100.0f) << "item 0 paid when it started";
  queue->Cancel(2);
  EXPECT_EQ(queue->GetItemCount(), 2);
  EXPECT_FLOAT_EQ(Gold(), gold - 100.0f) << "a waiting item was never paid";
  // The price changes while items wait: an item is charged what its option costs when it starts,
  // and a refund is what was really paid.
  unit->cost = cResourceAmounts(0, 250, 0, 0, 0, 0);
  queue->Cancel(0);
  EXPECT_EQ(queue->GetItemCount(), 1);
  EXPECT_EQ(queue->m_active, 1) << "the next item starts at once";
  EXPECT_FLOAT_EQ(Gold(), gold - 250.0f) << "what was paid comes back, the next pays today's price";
}

// No update runs here, so nothing starts; the refusal comes from AddItem finding the same research
// already waiting.
TEST_F(ProductionTest, AResearchIsQueuedOnceAndUnitsAnyNumberOfTimes) {
  ProductionOption research;
  research.kind = cProductionInfo::ITEM_SPELL;
  research.id = 7;
  EXPECT_TRUE(queue->AddItem(research));
  EXPECT_FALSE(queue->AddItem(research));
  EXPECT_TRUE(queue->AddItem(*unit));
  EXPECT_TRUE(queue->AddItem(*unit));
  EXPECT_EQ(queue->GetItemCount(), 3);
}

// The town stands at (30,30). Without a rally point, or with one on the town itself, the unit ends
// up inside with no orders. A point elsewhere gives a move order. The town followed by another
// point gives two orders, the first a garrison order aimed at the town.
TEST_F(ProductionTest, AFinishedUnitStandsByTheBuildingAndGoesToTheRallyOrInside) {
  const struct {
    std::vector<GridPos> rallies;
    bool inside;
    int16_t orders;
    int32_t first;  // the first order's type; a garrison order shows its lines
  } cases[] = {{{}, true, 0, -1},
               {{GridPos(30, 30)}, true, 0, -1},
               {{GridPos(45, 40)}, false, 1, ORDER_MOVE},
               {{GridPos(30, 30), GridPos(45, 40)}, false, 2, ORDER_GARRISON}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rallies.size());
    town->m_rallyPoints = c.rallies;
    ASSERT_TRUE(queue->AddItem(*unit));
    RunUntilDone(1000, 20000);
    ASSERT_EQ(queue->GetItemCount(), 0);
    cArmyInstance* made = nullptr;
    // Ids may be empty or name buildings, and the cast gives null for both. The town is not an
    // army, so the one living army is the unit just made.
    for (InstanceId id = 0; id <= Table()->m_highestId; ++id)
      if (auto* army = dynamic_cast<cArmyInstance*>(Table()->GetObject(id)))
        if (army->m_alive) made = army;
    ASSERT_TRUE(made);
    EXPECT_EQ(made->m_typeId, unit->id);
    EXPECT_EQ(made->m_side, 0);
    EXPECT_EQ(made->m_garrisonBuildingId == town->m_id, c.inside);
    EXPECT_EQ(made->m_orders.GetCount(), c.orders);
    const cOrder* first = made->m_orders.Front();
    EXPECT_EQ(first ? first->m_type : -1, c.first);
    if (c.first == ORDER_GARRISON) {
      EXPECT_EQ(first->GetTargetId(), town->m_id);
    }
    EXPECT_EQ(made->m_orderLinesUntil > 0, c.first == ORDER_GARRISON);
    // The unit is removed so that the next case's search cannot find it, and the noted time is
    // reset because the clock starts again at 1000.
    Table()->DeleteObject(made->m_id);
    queue->m_lastUpdate = -1;
  }
}

// The unit's 10 seconds pass but it cannot be placed, so it stays first and active. Once there is
// land, the very next update at 20100 delivers it, with no second production time.
TEST_F(ProductionTest, AUnitWithNoCellToStandOnWaitsPaidAtTheFront) {
  cMapSystem* map = cMapSystem::GetInstance();
  for (int16_t x = 0; x < 64; ++x)
    for (int16_t y = 0; y < 64; ++y) map->GetGrid(x, y)->m_height = -500;  // all under water
  ASSERT_TRUE(queue->AddItem(*unit));
  EXPECT_EQ(RunUntilDone(1000, 20000), -1);
  EXPECT_EQ(queue->GetItemCount(), 1);
  EXPECT_EQ(queue->m_active, 1);
  for (int16_t x = 0; x < 64; ++x)
    for (int16_t y = 0; y < 64; ++y) map->GetGrid(x, y)->m_height = 100;
  EXPECT_EQ(RunUntilDone(20100, 21000), 20100) << "made once a cell frees";
}

// Room is checked when an item starts, not when it is added: AddItem succeeds with no population
// to spare, and the item begins on the first update after there is some.
TEST_F(ProductionTest, AMortalSideAtItsPopulationWaitsUnpaid) {
  town->m_city.population = 0.0f;
  const float gold = Gold();
  ASSERT_TRUE(queue->AddItem(*unit));
  queue->Update(1000);
  EXPECT_EQ(queue->m_active, 0);
  EXPECT_EQ(queue->GetItemCount(), 1) << "kept, to start when there is room";
  EXPECT_FLOAT_EQ(Gold(), gold);
  town->m_city.population = 5.0f;
  queue->Update(1100);
  EXPECT_EQ(queue->m_active, 1);
}

// The first unit is saved partly made and paid, the second waiting and unpaid. Loading and saving
// again has to give the same bytes, and the loaded queue has to know what to refund.
TEST_F(ProductionTest, TheQueueRoundTripsAndACancelAfterALoadRefunds) {
  ASSERT_TRUE(queue->AddItem(*unit));
  ASSERT_TRUE(queue->AddItem(*unit));
  queue->m_stance = 2;
  queue->Update(1000);
  // This stops well before the 10 seconds are up, so the saved time left is neither the full time
  // nor zero.
  RunUntilDone(1100, 4000);
  const StoredContext at = SavedGameAt(91);
  cMemoryFile out;
  Empty(out);
  ASSERT_EQ(queue->Save(out, at), kStoredOk);
  const Bytes saved = Contents(out);
  // That is 19 bytes ahead of the items and 60 for each of the two, 139 in all.
  EXPECT_EQ(saved.size(), 4u + 2u + 1u + 12u + 2u * (8u + 52u));

  // This queue belongs to no building yet, so its side and cell are filled in by hand.
  cProductionInfo loaded;
  loaded.m_side = 0;
  loaded.m_cellX = loaded.m_cellY = 30;
  cMemoryFile in;
  Fill(in, saved);
  ASSERT_EQ(loaded.Load(in, at), kStoredOk);
  // Both calls need the town and follow Load in this order; the bytes compared below show that
  // they change nothing of what is saved.
  loaded.FinishLoad(*town, at);
  loaded.TakeOptions(*town);
  cMemoryFile again;
  Empty(again);
  ASSERT_EQ(loaded.Save(again, at), kStoredOk);
  EXPECT_EQ(Contents(again), saved);
  EXPECT_EQ(loaded.m_stance, 2);
  EXPECT_EQ(loaded.m_timeLeft, queue->m_timeLeft);

  // The loaded queue is copied into the town, whose side then gets the refund and pays for the
  // next unit.
  town->m_production = loaded;
  const float gold = Gold();
  town->m_production.Cancel(0);
  EXPECT_FLOAT_EQ(Gold(), gold + 100.0f - 100.0f) << "refunded, and the next item paid";
  EXPECT_EQ(town->m_production.m_active, 1);

  // The count is the two bytes after the first four: 0xFFFF reads as -1, 5 promises far more than
  // the single byte that follows, and 1 is followed by too few bytes for its times.
  const struct {
    const char* what;
    Bytes bytes;
  } damaged[] = {
      {"a negative count", {0, 0, 0, 0, 0xFF, 0xFF}},
      {"a count past the stream", {0, 0, 0, 0, 5, 0, 0}},
      {"cut in the times", {0, 0, 0, 0, 1, 0, 1, 0, 0}},
  };
  for (const auto& d : damaged) {
    cMemoryFile bad;
    Fill(bad, d.bytes);
    // The preset stance of 9 shows that a failed load leaves the object as it was.
    cProductionInfo kept;
    kept.m_stance = 9;
    EXPECT_NE(kept.Load(bad, at), kStoredOk) << d.what;
    EXPECT_EQ(kept.m_stance, 9) << d.what << ": nothing kept half";
  }
}

// The same input of 25 gives 23 for the town and 32 for a demon lair. The race comes from the
// owner, so changing the side's race before the lair is made is enough.
TEST_F(ProductionTest, DemonsRepairSlower) {
  EXPECT_EQ(cProductionInfo::GetRepairTime(*town, 25), 23);
  side->m_race = 1;
  cBuildingInstance* lair = Table()->CreateLair(2000, 0, 1);
  ASSERT_TRUE(lair);
  EXPECT_EQ(cProductionInfo::GetRepairTime(*lair, 25), lair->GetRace() == 1 ? 32 : 23);
  EXPECT_EQ(lair->GetRace(), 1);
}

}  // namespace QM_FILE_LOCAL

namespace QM_FILE_LOCAL {

TEST_F(ProductionTest, ResearchesTeachTheSideAndClearTheirMarks) {
  cSpellDefinition spell;
  spell.SetName("Test Bloom");
  spell.ResearchTime = 2.0f;
  spell.ResearchCost = cResourceAmounts(0, 50, 0, 0, 0, 0);
  const int32_t spellId = SpellManager::GetInstance()->AddSpell(spell);
  ProductionOption research;
  research.kind = cProductionInfo::ITEM_SPELL;
  research.id = spellId;
  const float gold = Gold();
  ASSERT_TRUE(queue->AddItem(research));
  EXPECT_EQ(RunUntilDone(1000, 5000), 3100) << "the first update after the start only notes the time";
  EXPECT_FLOAT_EQ(Gold(), gold - 50.0f);
  EXPECT_NE(std::find(side->m_spells.begin(), side->m_spells.end(), spellId), side->m_spells.end());
  // AddItem still accepts the known spell; it is the next update that drops it from the queue.
  ASSERT_TRUE(queue->AddItem(research));
  queue->Update(6000);
  EXPECT_EQ(queue->GetItemCount(), 0) << "a known spell is not researched again";

  cTech* tech = cTechManager::GetInstance()->GetTech("Masonry");
  ASSERT_TRUE(tech);
  tech->m_time = 1;
  ProductionOption masonry;
  masonry.kind = cProductionInfo::ITEM_TECH;
  masonry.id = tech->m_id;
  masonry.limit = 1.0f;
  town->m_productionOptions[0][2].push_back(masonry);
  // The reference is taken after push_back, because adding to the list can move its elements.
  const ProductionOption& option = town->m_productionOptions[0][2].back();
  ASSERT_TRUE(queue->AddItem(option));
  Now(7000);
  queue->Update(7000);
  // The mark is kept per side and lasts only while the research is under way; it has to be gone
  // when the research ends.
  EXPECT_EQ(tech->m_researching[0], 1);
  const int32_t done = RunUntilDone(7100, 9000);
  EXPECT_GT(done, 7000);
  // The start is at 7000, the time is noted by 7100 at the latest, and one second more gives 8100.
  EXPECT_LE(done, 8100) << "a second's research";
  EXPECT_EQ(tech->m_researching[0], 0);
  // A finished tech may belong to the whole side or to this building alone, and either counts as
  // learned.
  EXPECT_EQ(tech->m_researched[0] || town->HasLocalTech(static_cast<int16_t>(option.id)), true);
}

// The player hears of his own research; a computer's is told only while its debugging is asked
// for, naming the side by the number the score screens give it.
TEST_F(ProductionTest, AFinishedResearchIsToldAsThePlayerKnowsTheSide) {
  cTextLibrary* text = cTextLibrary::GetInstance();
  text->SetText("[HELP_RESEARCHCOMPLETED]", "Research complete: %s");
  text->SetText("[HELP_RESEARCHCOMPLETED_AI]", "Side %s has finished researching %s");
  text->SetText("[TEST_BLOOM]", "Bloom");
  // The human's own research is told plainly. The computer's gives nothing at debug level 0 and
  // names its side at level 1, where side index 0 is shown as 1.
  const struct {
    int32_t controller;
    int16_t localSide;
    int32_t debugLevel;
    const char* notice;  // null: none
  } cases[] = {
      {cSide::kHuman, 0, 0, "Research complete: Bloom"},
      {cSide::kComputer, 5, 0, nullptr},
      {cSide::kComputer, 5, 1, "Side 1 has finished researching Bloom"},
  };
  int32_t now = 1000;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "controller " << c.controller << ", debugging " << c.debugLevel);
    side->m_controller = c.controller;
    cGameMode::SetLocalSide(c.localSide);
    cGameSettings::GetInstance()->m_ai_debug_level = c.debugLevel;
    // A spell of its own each time: a known one is not researched again.
    cSpellDefinition spell;
    // The clock value makes each name unique, while the shared text key keeps the spell's name in
    // the notices the same.
    spell.SetName(("Test Bloom " + std::to_string(now)).c_str());
    spell.Text = "[TEST_BLOOM]";
    spell.ResearchTime = 1.0f;
    ProductionOption research;
    research.kind = cProductionInfo::ITEM_SPELL;
    research.id = SpellManager::GetInstance()->AddSpell(spell);
    ASSERT_TRUE(queue->AddItem(research));
    // The log is made just before the run, so it holds this case's notices only.
    NoticeLog notices;
    ASSERT_GT(RunUntilDone(now, now + 5000), 0);
    // The whole list is compared, so an extra notice fails the case just as a lacking one does.
    EXPECT_EQ(notices.texts, c.notice ? std::vector<std::string>{c.notice} : std::vector<std::string>{});
    // Ten seconds is more than the five a run may take, so the clock never goes back and the noted
    // time needs no reset here.
    now += 10000;
  }
  // The settings are a singleton and outlive the test, so the level is put back for the others.
  cGameSettings::GetInstance()->m_ai_debug_level = 0;
}

}  // namespace QM_FILE_LOCAL
