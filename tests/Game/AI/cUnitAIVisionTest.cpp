// The armies' sight on their sides' vision maps: placed, stepped, forced ahead of their claim,
// given new sight, handed to other sides and removed, every count of every side equals a
// recount from scratch; the armies standing where sight comes or goes are woken, the fog
// follows the rules, the sector lists follow the army, and each hook is timed.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../Armies/ArmyFixture.h"
#include "Framework/Core/ProfileSystem.h"
#include "Game/AI/SideManager.h"
#include "Game/AI/cVisibleUnitsPool.h"
#include "Game/AI/cVisionMap.h"
#include "Game/Map/GlobalVisibilityMap.h"
#include "VisionRules.h"

namespace QM_FILE_LOCAL {

// The maps are square, kSize cells a side. The recount stores a cell at y * kSize + x and the
// sweeps run to kSize, so the rules, the map and the expected counts must share this one size.
constexpr int kSize = 60;

class UnitAIVisionTest : public ArmyFixture {
protected:
  void SetUp() override {
    ArmyFixture::SetUp();
    Rules(true, true);
  }
  // The pool and the vision maps are singletons that would carry records and counts into the next
  // test, so they go first, while the base fixture's world still stands.
  void TearDown() override {
    cVisibleUnitsPool::DestroyInstance();
    SideManager::DestroyInstance();
    ArmyFixture::TearDown();
  }
  static void Rules(bool hiddenMap, bool fogOfWar) { SetVisionRules(hiddenMap, fogOfWar, kSize); }
  // The sight is written before the army is placed, because placing counts a disc with the sight
  // of that moment; a later change shows on the map only with the next step or change of side.
  static cArmyInstance* Seer(int16_t side, int x, int y, int16_t vision) {
    cArmyInstance* army = MakeArmy(side);
    EXPECT_NE(army, nullptr);
    army->m_stats.m_vision[cObjectStats::FINAL] = vision;
    EXPECT_TRUE(army->PlaceAtCell(GridPos(int16_t(x), int16_t(y)), 1));
    return army;
  }
  // A side without a vision map reads as 0, the same as a cell nobody sees.
  static uint16_t Count(int side, int x, int y) {
    const cVisionMap* vision = SideManager::GetVisionMap(static_cast<unsigned>(side));
    return vision ? vision->GetCount(GridPos(int16_t(x), int16_t(y))) : 0;
  }
  static uint32_t Pair(int side, int x, int y) { return FogPair(side, x, y); }
  // Walks the whole sector list instead of stopping at the first hit, so an id entered twice fails
  // the check here and also makes the result false.
  static bool Listed(GridPos cell, InstanceId id) {
    const cMapSystem* map = cMapSystem::GetInstance();
    const cMapSector* sector = cMapSector::At(map, map->GetSectorIndex(cell));
    int n = 0;
    for (int i = 0; i < sector->m_objects.size(); ++i) n += sector->m_objects[i] == id;
    EXPECT_LE(n, 1) << "listed once";
    return n == 1;
  }
};

// What the counts must be: the discs the test knows of, counted afresh.
struct Disc {
  GridPos cell;
  int16_t radius = 0;
  // Side 8 lies outside the recounted sides 0 to 7, so a disc with this default, or one handed to
  // the neutrals, adds to no side's expected counts.
  int16_t side = 8;
};

// Builds the expected counts by testing every cell of the map against every disc, with no memory
// of earlier steps, so an error carried along by the incremental updates cannot hide. Discs
// reaching past the edge are clipped simply because no cell out there is visited.
void ExpectRecount(const std::map<InstanceId, Disc>& discs) {
  for (int side = 0; side < 8; ++side) {
    std::vector<uint16_t> expected(kSize * kSize, 0);
    for (const auto& entry : discs) {
      const Disc& d = entry.second;
      if (d.side != side) continue;
      for (int x = 0; x < kSize; ++x)
        for (int y = 0; y < kSize; ++y) {
          const int dx = x - d.cell.x, dy = y - d.cell.y;
          // The rim belongs to the disc: with radius 5, an offset of (3, 4) gives 25 >= 25 and
          // counts, while (4, 4) gives 32 and does not.
          if (d.radius * d.radius >= dx * dx + dy * dy) ++expected[static_cast<size_t>(y * kSize + x)];
        }
    }
    const cVisionMap* vision = SideManager::GetVisionMap(static_cast<unsigned>(side));
    // The assertion returns from this function at the first wrong cell, so one misplaced disc does
    // not print thousands of lines; the calling test still goes on with its next step.
    for (int x = 0; x < kSize; ++x)
      for (int y = 0; y < kSize; ++y)
        ASSERT_EQ(vision->GetCount(GridPos(int16_t(x), int16_t(y))), expected[static_cast<size_t>(y * kSize + x)])
            << "side " << side << " cell " << x << "," << y;
  }
}

// Runs each sequence on two fresh armies and keeps a model of their discs beside them. The model
// is changed by the same operation as the army and compared after every step, so a failure names
// the operation that broke the counts.
TEST_F(UnitAIVisionTest, EveryCountEqualsARecountThroughPlacementStepsSightSidesAndRemoval) {
  enum Op { PLACE, STEP, FORCE, SIGHT, SIDE, REMOVE };
  struct Step {
    int army;  // 0 or 1
    Op op;
    // A change of sight or side reads a alone, and a removal reads neither.
    int a, b;  // the cell, the new sight or the new side
  };
  struct Sequence {
    const char* name;
    std::vector<Step> steps;
  };
  // The sequences aim at the places where an incremental count can drift. In the overlapping one,
  // discs of radius 5 at x 20 and 24 share x 19 to 25 on row 20, where the count must be 2 and
  // fall to 1, not 0, when the first army goes.
  const Sequence sequences[] = {
      {"a walk and back",
       {{0, PLACE, 20, 20}, {0, STEP, 21, 20}, {0, STEP, 22, 21}, {0, STEP, 21, 21}, {0, REMOVE, 0, 0}}},
      {"two discs of one side overlapping",
       {{0, PLACE, 20, 20},
        {1, PLACE, 24, 20},
        {0, STEP, 21, 20},
        {1, STEP, 23, 20},
        {0, REMOVE, 0, 0},
        {1, STEP, 22, 20},
        {1, REMOVE, 0, 0}}},
      {"new sight while standing, then a step",
       {{0, PLACE, 20, 20},
        {0, SIGHT, 9, 0},
        {0, STEP, 21, 20},
        {0, SIGHT, 2, 0},
        {0, STEP, 21, 21},
        {0, REMOVE, 0, 0}}},
      {"new sight, then removed without a step", {{0, PLACE, 30, 30}, {0, SIGHT, 12, 0}, {0, REMOVE, 0, 0}}},
      {"handed to another side and to the neutrals",
       {{0, PLACE, 20, 20},
        {0, SIDE, 2, 0},
        {0, STEP, 21, 20},
        {0, SIDE, 8, 0},
        {0, STEP, 22, 20},
        {0, SIDE, 1, 0},
        {0, STEP, 23, 20},
        {0, REMOVE, 0, 0}}},
      {"a forced step the next step reports again",
       {{0, PLACE, 20, 20}, {0, FORCE, 21, 20}, {0, STEP, 21, 20}, {0, STEP, 22, 20}, {0, REMOVE, 0, 0}}},
      {"at the map's edge", {{0, PLACE, 1, 1}, {0, STEP, 0, 0}, {0, STEP, 0, 1}, {0, REMOVE, 0, 0}}},
  };
  for (const Sequence& s : sequences) {
    SCOPED_TRACE(s.name);
    // At least one rule has to be on: with both off the armies count nothing and the recount would
    // not match.
    Rules(true, true);
    cArmyInstance* armies[2] = {MakeArmy(0), MakeArmy(0)};
    // Both armies start with sight 5, set before any placement, so the first disc in every
    // sequence has radius 5.
    for (cArmyInstance* a : armies) a->m_stats.m_vision[cObjectStats::FINAL] = 5;
    std::map<InstanceId, Disc> discs;
    for (const Step& step : s.steps) {
      cArmyInstance* army = armies[step.army];
      const GridPos cell(int16_t(step.a), int16_t(step.b));
      // Read anew for each step, so a step or change of side that follows a SIGHT puts the new
      // radius into the model.
      const int16_t sight = army->m_stats.m_vision[cObjectStats::FINAL];
      switch (step.op) {
        case PLACE:
          ASSERT_TRUE(army->PlaceAtCell(cell, 1));
          discs[army->m_id] = {cell, sight, army->m_side};
          break;
        case STEP:
          ASSERT_TRUE(army->MoveToCell(cell.x, cell.y, 0));
          discs[army->m_id].cell = cell;
          // A step takes the old disc away with the radius it was counted with and adds the new
          // one with the present sight. After 5 became 9, the step to (21, 20) must remove radius
          // 5 and add radius 9.
          discs[army->m_id].radius = sight;
          break;
        // Forcing moves the counted disc at once. The ordinary step to the same cell that follows
        // must then leave the counts as they are, not add a second disc.
        case FORCE:
          army->ForceToCell(cell.x, cell.y);
          discs[army->m_id].cell = cell;
          break;
        // The model is left alone on purpose: the standing army keeps its counted disc. With sight
        // raised from 5 to 12 and then a removal, radius 5 has to be taken away; taking 12 would
        // eat into counts it never added.
        case SIGHT: army->m_stats.m_vision[cObjectStats::FINAL] = int16_t(step.a); break;
        case SIDE:
          army->ChangeSide(int16_t(step.a), -1, 0);
          // The step's a holds the side here, so the place comes from the army itself. Handing
          // over counts the disc again with the present sight, and coming back from side 8 to side
          // 1 must make it appear anew.
          discs[army->m_id] = {army->m_gridPos, sight, int16_t(step.a)};
          break;
        case REMOVE:
          // Removal takes the army off the map but keeps the object, whose id is still needed for
          // the model and for the deletion after the sequence.
          army->RemoveFromMap();
          discs.erase(army->m_id);
          break;
      }
      SCOPED_TRACE(testing::Message() << "after op " << step.op << " " << step.a << "," << step.b);
      ExpectRecount(discs);
    }
    // All eight sides are swept, so a disc forgotten on a former side is found too.
    for (int side = 0; side < 8; ++side)
      for (int x = 0; x < kSize; ++x)
        for (int y = 0; y < kSize; ++y) ASSERT_EQ(Count(side, x, y), 0) << "nothing left after the removals";
    for (cArmyInstance* a : armies) Table()->DeleteObject(a->m_id);
  }
}

// The scout has sight 4 and steps from x 20 to 21. The army at (22, 20) is inside both discs; the
// one at (25, 20) goes from distance 5 to 4 and so comes onto the rim; the friend at (24, 21) goes
// from a squared distance of 17, just outside 16, to 10.
TEST_F(UnitAIVisionTest, AStepWakesTheEnemiesItUncoversButNotThoseItKeepsInSight) {
  cArmyInstance* scout = Seer(0, 20, 20, 4);
  cArmyInstance* kept = Seer(1, 22, 20, 4);       // in both discs
  cArmyInstance* uncovered = Seer(1, 25, 20, 4);  // in the new disc only
  // An ally of another side, in the new disc only.
  cGameScenarioData::GetInstance()->GetGameSide(2)->m_team = cGameScenarioData::GetInstance()->GetGameSide(0)->m_team;
  cArmyInstance* friendInSight = Seer(2, 24, 21, 4);
  Clock(5000);
  // Set after the placements and the clock, and far in the future, so that a changed value can
  // come from the scout's step alone.
  for (cArmyInstance* a : {kept, uncovered, friendInSight}) a->m_unitAI.m_nextThink = 90000;
  ASSERT_TRUE(scout->MoveToCell(21, 20, 0));
  EXPECT_EQ(kept->m_unitAI.m_nextThink, 90000u) << "a cell seen before and after is not listed";
  // The clock stands at 5000, so the wake-up time is 5000 + 16.
  EXPECT_EQ(uncovered->m_unitAI.m_nextThink, 5016u) << "an enemy coming into sight thinks within 16 ms";
  EXPECT_EQ(friendInSight->m_unitAI.m_nextThink, 90000u) << "a friend is not woken";
  EXPECT_EQ(Pair(0, 25, 20), 0u);
  // Cell (16, 20) was on the rim at distance 4 and is at distance 5 after the step.
  EXPECT_EQ(Pair(0, 16, 20), 1u) << "the trailing edge is fogged again";
}

// Shows that the counts follow the army under either rule, while the fog left behind depends on
// the fog-of-war rule. With both rules off nothing is counted and every cell reads as in sight.
TEST_F(UnitAIVisionTest, WithOnlyTheHiddenMapSeenCellsStayInSightAndWithoutRulesNothingCounts) {
  const struct {
    bool hiddenMap, fogOfWar;
    uint16_t counted;
    uint32_t left;  // the pair of a cell the army saw, after it left
  } cases[] = {{true, true, 1, 1}, {false, true, 1, 1}, {true, false, 1, 0}, {false, false, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "hidden " << c.hiddenMap << " fog " << c.fogOfWar);
    Rules(c.hiddenMap, c.fogOfWar);
    cArmyInstance* army = Seer(0, 20, 20, 3);
    EXPECT_EQ(Count(0, 20, 20), c.counted);
    // Ten steps with sight 3 leave a disc from x 27 to 33, so the starting cell is well outside
    // it.
    for (int x = 21; x <= 30; ++x) ASSERT_TRUE(army->MoveToCell(int16_t(x), 20, 0));
    EXPECT_EQ(Count(0, 30, 20), c.counted);
    EXPECT_EQ(Count(0, 20, 20), 0);
    EXPECT_EQ(Pair(0, 20, 20), c.left);
    EXPECT_EQ(Pair(0, 30, 20), 0u);
    army->RemoveFromMap();
    EXPECT_EQ(Count(0, 30, 20), 0);
    Table()->DeleteObject(army->m_id);
  }
}

TEST_F(UnitAIVisionTest, TheArmysIdFollowsItIntoTheNextSectorsList) {
  cArmyInstance* army = Seer(0, 8, 5, 3);
  const cMapSystem* map = cMapSystem::GetInstance();
  // Without two different sectors the test would pass without showing anything, so this is
  // asserted first.
  ASSERT_NE(map->GetSectorIndex(GridPos(8, 5)), map->GetSectorIndex(GridPos(12, 5)));
  EXPECT_TRUE(Listed(GridPos(8, 5), army->m_id));
  for (int x = 9; x <= 12; ++x) ASSERT_TRUE(army->MoveToCell(int16_t(x), 5, 0));
  EXPECT_TRUE(Listed(GridPos(12, 5), army->m_id));
  EXPECT_FALSE(Listed(GridPos(8, 5), army->m_id));
  // Forced ahead, then the step to the same cell: one entry.
  army->ForceToCell(13, 5);
  // The forced move has already carried the id along; an entry made again by this step would be
  // caught as a duplicate in the listing check below.
  ASSERT_TRUE(army->MoveToCell(13, 5, 0));
  for (int x = 14; x <= 22; ++x) ASSERT_TRUE(army->MoveToCell(int16_t(x), 5, 0));
  EXPECT_TRUE(Listed(GridPos(22, 5), army->m_id));
  army->RemoveFromMap();
  EXPECT_FALSE(Listed(GridPos(22, 5), army->m_id));
}

// --- profiler ---------------------------------------------------------------------------------

uint64_t g_Ticks = 0;
// Replaces the real counter: every reading is 1000 ticks after the last, so times do not depend on
// the machine and no interval is zero.
uint64_t Ticking() { return g_Ticks += 1000; }

// The calls a section had so far, as the last report shows them.
int TotalCalls(const std::string& name) {
  std::istringstream lines(g_ProfileSystem.GetReport());
  for (std::string line; std::getline(lines, line);) {
    // A row matches if it ends in the separator and the whole name, so a section whose name merely
    // ends the same way is passed over. The length check comes first because the subtraction is
    // unsigned and would wrap on a short line.
    if (line.size() < name.size() + 3 ||
        line.compare(line.size() - name.size() - 3, std::string::npos, " | " + name) != 0)
      continue;
    std::vector<std::string> columns;
    std::istringstream cells(line);
    for (std::string cell; std::getline(cells, cell, '|');) columns.push_back(cell);
    // The calls stand in the seventh column; a row with fewer columns gives -1, as does a name
    // with no row.
    return columns.size() > 6 ? std::stoi(columns[6]) : -1;
  }
  return -1;
}

TEST_F(UnitAIVisionTest, EachHookIsTimedInItsOwnSection) {
  // The profiler is global, so its counter and switch are kept here and put back at the end for
  // the tests that follow.
  const ProfileSystem::CounterReader reader = g_ProfileSystem.m_ReadCounter;
  const bool enabled = g_ProfileSystem.m_Enabled;
  g_ProfileSystem.m_ReadCounter = Ticking;
  g_ProfileSystem.m_Enabled = true;
  // The report is read only after frames have ended, here for the starting totals and below for
  // the final ones.
  g_ProfileSystem.EndFrame();
  g_ProfileSystem.EndFrame();
  const char* const sections[] = {"UnitBrainOnUnitCreated",           "UnitBrainOnUnitMove",
                                  "UnitBrainOnUnitDestroyed",         "BuildingBrainOnBuildingCreated",
                                  "BuildingBrainOnBuildingDestroyed", "BuildingBrainHandleVisibility"};
  // Totals run on from earlier tests, so the test compares differences. These hold only if a
  // section is in both reports or in neither: missing twice gives -1 - -1 = 0, but missing once
  // would be off by one.
  std::map<std::string, int> before;
  for (const char* name : sections) before[name] = TotalCalls(name);

  cArmyInstance* army = Seer(0, 20, 20, 3);
  ASSERT_TRUE(army->MoveToCell(21, 20, 0));
  ASSERT_TRUE(army->MoveToCell(22, 20, 0));
  army->RemoveFromMap();
  cBuildingInstance* lair = Table()->CreateLair(2000, 0, 1);
  ASSERT_TRUE(lair && lair->PlaceAt(40, 40));
  lair->RemoveFromMap();
  g_ProfileSystem.EndFrame();

  // In the order of the section names: one army placed, two steps, one removal, then one lair
  // placed and removed.
  const int expected[] = {1, 2, 1, 1, 1, 0};  // the last is named, never timed
  for (int i = 0; i < 6; ++i) EXPECT_EQ(TotalCalls(sections[i]) - before[sections[i]], expected[i]) << sections[i];
  g_ProfileSystem.m_ReadCounter = reader;
  g_ProfileSystem.m_Enabled = enabled;
}

}  // namespace QM_FILE_LOCAL
