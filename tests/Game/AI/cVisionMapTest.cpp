/*
 * Checks how many viewers of a side see each cell and the fog that follows from it, first by
 * driving a vision map directly, then through a building that is placed, changes side and is
 * removed. A change has two stages: adding, removing or moving a viewer alters the counts and
 * lists the cells that came into or left sight, and applying the list writes the fog. The fog pair
 * reads 0 in sight, 1 seen before but fogged, 2 never seen. The rules, the freeze and the side
 * manager are shared state, so every test sets them up and clears them again.
 */
#include <gtest/gtest.h>

#include <vector>

#include "../Objects/InstanceMapFixture.h"
#include "Game/AI/SideManager.h"
#include "Game/AI/cVisionMap.h"
#include "Game/Map/GlobalVisibilityMap.h"
#include "Game/Objects/cLairInstance.h"
#include "VisionRules.h"

namespace QM_FILE_LOCAL {

// A lair that stands wherever it is put.
class AnywhereLair : public cLairInstance {
public:
  // Takes terrain and neighbours out of the question, so a test can choose its cell by the disc
  // alone.
  bool CanPlaceAt(int16_t, int16_t, uint8_t) override { return true; }
};

class VisionMapTest : public InstanceMapFixture {
protected:
  void SetUp() override {
    InstanceMapFixture::SetUp();
    MakeFlat(kSize, kSize);
    Rules(true, true);
  }
  void TearDown() override {
    // The freeze is static and would otherwise keep later tests from writing any fog.
    cVisionMap::SetFrozen(false);
    SideManager::DestroyInstance();
    InstanceMapFixture::TearDown();
  }
  static void Rules(bool hiddenMap, bool fogOfWar) { SetVisionRules(hiddenMap, fogOfWar, kSize); }
  static uint32_t Pair(int side, int x, int y) { return FogPair(side, x, y); }
  // Counts the cells with exactly this number of viewers. Asked for 0, a result equal to the whole
  // map means no disc is left anywhere.
  static int32_t DiscCells(const cVisionMap& vision, int value) {
    int32_t n = 0;
    for (int16_t x = 0; x < vision.GetColumns(); ++x)
      for (int16_t y = 0; y < vision.GetRows(); ++y)
        if (vision.GetCount(GridPos(x, y)) == value) ++n;
    return n;
  }
  // Counts first, then writes the fog from the list just filled. Both calls need the same centre
  // and radius, since the list belongs to that disc.
  static void Add(cVisionMap* v, int x, int y, int r) {
    ChangedCellList* list = TakeChangedCellList();
    const GridPos c(static_cast<int16_t>(x), static_cast<int16_t>(y));
    v->AddViewer(list, c, r);
    v->ApplyChanges(list, c, r);
  }
  // Must be given the radius the viewer was added with, or cells at the rim would keep a count or
  // lose another viewer's.
  static void Remove(cVisionMap* v, int x, int y, int r) {
    ChangedCellList* list = TakeChangedCellList();
    const GridPos c(static_cast<int16_t>(x), static_cast<int16_t>(y));
    v->RemoveViewer(list, c, r);
    v->ApplyChanges(list, c, r);
  }
  static constexpr int16_t kSize = 40;
};

// The steps build on one another, the counts carrying over from row to row. Adding lists a cell
// when its count rises from 0 and removing lists it when the count ends at 0. A disc of radius 2
// has rows of 1, 3, 5, 3 and 1 cells, 13 together; at the corner 3, 2 and 1 remain, which is 6.
TEST_F(VisionMapTest, CountsRiseAndFallWithOverlappingDiscs) {
  cVisionMap* vision = SideManager::GetVisionMap(2);
  ASSERT_NE(vision, nullptr);
  EXPECT_EQ(SideManager::GetVisionMap(2), vision) << "made once, then kept";
  EXPECT_EQ(vision->GetColumns(), kSize);
  EXPECT_EQ(vision->GetRows(), kSize);
  // Each step: add (+) or remove (-) a disc, the cells the step lists, and the counts of three
  // probe cells afterwards: (10, 10) in A only, (12, 10) in both, (14, 10) in B only.
  struct Step {
    bool add;
    int x, y, r;
    int32_t listed;
    uint16_t a, both, b;
  } steps[] = {
      {true, 10, 10, 2, 13, 1, 1, 0},   // A: a disc of radius 2 holds 13 cells
      {true, 14, 10, 2, 12, 1, 2, 1},   // B: only (12, 10) was seen already
      {true, 10, 10, 2, 0, 2, 3, 1},    // A again: no cell comes into sight
      {false, 10, 10, 2, 0, 1, 2, 1},   // one A leaves: every cell still has a viewer
      {false, 10, 10, 2, 12, 0, 1, 1},  // the last A leaves: all but the shared cell go dark
      {false, 14, 10, 2, 13, 0, 0, 0},  // B leaves: its 13 cells list, (12, 10) among them
      {false, 14, 10, 2, 13, 0, 0, 0},  // nothing to take: the counts stay 0, still listed
      {true, 0, 0, 2, 6, 0, 0, 0},      // a disc at the corner is clipped to the map
      {true, 10, 10, 0, 1, 1, 0, 0},    // radius 0: its own cell
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << (s.add ? "+" : "-") << s.x << "," << s.y << " r" << s.r);
    ChangedCellList* list = TakeChangedCellList();
    const GridPos c(static_cast<int16_t>(s.x), static_cast<int16_t>(s.y));
    if (s.add)
      vision->AddViewer(list, c, s.r);
    else
      vision->RemoveViewer(list, c, s.r);
    EXPECT_EQ(list->count, s.listed);
    EXPECT_EQ(vision->GetCount(GridPos(10, 10)), s.a);
    EXPECT_EQ(vision->GetCount(GridPos(12, 10)), s.both);
    EXPECT_EQ(vision->GetCount(GridPos(14, 10)), s.b);
  }
  // The list runs row by row, x rising within a row.
  ChangedCellList* list = TakeChangedCellList();
  vision->AddViewer(list, GridPos(30, 30), 1);
  ASSERT_EQ(list->count, 5);
  const GridPos order[] = {{30, 29}, {29, 30}, {30, 30}, {31, 30}, {30, 31}};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(list->cells[i], order[i]) << i;
  // A cell outside the map is answered with 0, so callers can ask without checking the bounds.
  EXPECT_EQ(vision->GetCount(GridPos(-1, 3)), 0) << "off the map";
}

// Moving by one cell must touch only the difference of the two discs. With radius 3 every one of
// the seven rows loses its leftmost cell and gains one on the right, so both lists are equally
// long.
TEST_F(VisionMapTest, AStepChangesOnlyTheTwoCrescents) {
  cVisionMap* vision = SideManager::GetVisionMap(0);
  // A null list is accepted when just the counts are wanted.
  vision->AddViewer(nullptr, GridPos(20, 20), 3);
  ChangedCellList* lost = TakeChangedCellList();
  // The lost and gained cells are filled in the same call, so they need two separate lists.
  ChangedCellList* gained = TakeSecondChangedCellList();
  vision->MoveViewer(lost, gained, GridPos(20, 20), GridPos(21, 20), 3);
  EXPECT_EQ(lost->count, gained->count);
  EXPECT_GT(lost->count, 0);
  for (int i = 0; i < lost->count; ++i) EXPECT_LT(lost->cells[i].x, 21) << "the trailing edge";
  for (int i = 0; i < gained->count; ++i) EXPECT_GT(gained->cells[i].x, 20) << "the leading edge";
  // The disc at its new place, counted once, and nothing left behind.
  ChangedCellList* check = TakeChangedCellList();
  // Taking the disc away at its new place brings the whole map back to 0; a cell counted twice or
  // left behind would show as a remainder.
  vision->RemoveViewer(check, GridPos(21, 20), 3);
  EXPECT_EQ(DiscCells(*vision, 0), kSize * kSize);
}

// Cell (12, 10) lies in both discs of radius 3. Cell (8, 10) is 2 from the first centre but 5 from
// the second, so it goes dark when the first viewer leaves.
TEST_F(VisionMapTest, ACellSeenByTwoStaysInSightWhenOneLeaves) {
  cVisionMap* vision = SideManager::GetVisionMap(0);
  Add(vision, 10, 10, 3);
  Add(vision, 13, 10, 3);
  EXPECT_EQ(Pair(0, 12, 10), 0u);
  Remove(vision, 10, 10, 3);
  EXPECT_EQ(Pair(0, 12, 10), 0u) << "the second viewer still sees it";
  EXPECT_EQ(Pair(0, 8, 10), 1u) << "seen before, fogged now";
  EXPECT_EQ(Pair(0, 30, 30), 2u) << "never seen";
  EXPECT_EQ(Pair(1, 12, 10), 2u) << "another side's bits are not touched";
  EXPECT_GT(GlobalVisibilityMap::GetInstance()->GetQueuedCount(), 0) << "the local side's terrain is shaded again";
}

TEST_F(VisionMapTest, WhatTheRulesMakeOfAViewerThatComesAndGoes) {
  // The pair in the disc after the viewer came, and after it left again.
  const struct {
    bool hiddenMap, fogOfWar;
    uint32_t before, seen, left;
  } cases[] = {
      {true, true, 2, 0, 1},
      {false, true, 1, 0, 1},
      {true, false, 2, 0, 0},  // with only the hidden map a seen cell stays in sight
      {false, false, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "hidden " << c.hiddenMap << " fog " << c.fogOfWar);
    Rules(c.hiddenMap, c.fogOfWar);
    // The reset comes after the rules are set, so each case starts from unseen cells and zero
    // counts; the vision map is fetched again afterwards because the old one belongs to the
    // previous round.
    SideManager::Reset(8);
    cVisionMap* vision = SideManager::GetVisionMap(0);
    EXPECT_EQ(Pair(0, 10, 10), c.before);
    Add(vision, 10, 10, 2);
    EXPECT_EQ(Pair(0, 10, 10), c.seen);
    // This holds for viewers added directly. Objects on the map do not add themselves when both
    // rules are off, as the last test shows.
    EXPECT_EQ(vision->GetCount(GridPos(10, 10)), 1) << "the counts run whatever the rules";
    Remove(vision, 10, 10, 2);
    EXPECT_EQ(Pair(0, 10, 10), c.left);
  }
}

// While frozen, applying a list leaves the cell at 2 and queues no terrain, yet the viewer is
// counted, so the counts stay right for later.
TEST_F(VisionMapTest, TheFreezeKeepsCountingButWritesNoFog) {
  cVisionMap* vision = SideManager::GetVisionMap(0);
  cVisionMap::SetFrozen(true);
  Add(vision, 10, 10, 2);
  EXPECT_EQ(vision->GetCount(GridPos(10, 10)), 1);
  EXPECT_EQ(Pair(0, 10, 10), 2u);
  EXPECT_EQ(GlobalVisibilityMap::GetInstance()->GetQueuedCount(), 0);
}

// Fog bits are kept per side, but terrain is queued for shading only when the local side's sight
// changes, here side 0.
TEST_F(VisionMapTest, AnotherSidesChangeWritesItsBitsButShadesNothingHere) {
  cVisionMap* vision = SideManager::GetVisionMap(3);
  Add(vision, 10, 10, 2);
  EXPECT_EQ(Pair(3, 10, 10), 0u);
  EXPECT_EQ(Pair(0, 10, 10), 2u);
  EXPECT_EQ(GlobalVisibilityMap::GetInstance()->GetQueuedCount(), 0);
}

TEST_F(VisionMapTest, TheNeutralSideHasNoVision) {
  EXPECT_EQ(SideManager::GetVisionMap(8), nullptr);
  EXPECT_EQ(SideManager::GetVisionMap(9), nullptr);
  AnywhereLair lair;
  lair.m_id = 9;
  lair.m_side = 8;
  lair.m_stats.m_vision[cObjectStats::FINAL] = 3;
  ASSERT_TRUE(lair.PlaceAt(10, 10));
  for (int side = 0; side < 8; ++side) EXPECT_EQ(Pair(side, 10, 10), 2u) << side;
  // -1 marks a building with no counted disc, which tells the removal that there is nothing to
  // take away.
  EXPECT_EQ(lair.m_countedVision, -1);
  lair.RemoveFromMap();
}

TEST_F(VisionMapTest, AWideDiscIsClippedToWhatAListHolds) {
  cVisionMap* vision = SideManager::GetVisionMap(1);
  // A new map: the counts follow its size.
  cMapSystem::GetInstance()->Uninitialize();
  // The vision map was fetched while the map was 40 cells wide; the same pointer must serve the
  // 200-cell map without being fetched again.
  MakeFlat(200, 200);
  ChangedCellList* list = TakeChangedCellList();
  // A radius of 100 is cut to 72. Around (100, 100) that spans 28 to 172, well inside the map, so
  // the number of cells is set by the cut and not by the map's edge.
  vision->AddViewer(list, GridPos(100, 100), 100);
  EXPECT_EQ(list->count, 16241) << "the disc of radius 72";
  EXPECT_EQ(vision->GetCount(GridPos(100, 172)), 1);
  EXPECT_EQ(vision->GetCount(GridPos(100, 173)), 0);
  // Removal is given 100 as well and must be cut the same way, or a ring of counts would stay or
  // be taken twice.
  vision->RemoveViewer(TakeChangedCellList(), GridPos(100, 100), 100);
  EXPECT_EQ(DiscCells(*vision, 0), 200 * 200) << "the same disc goes again";
}

// Follows one lair with sight 4 through its life. Cell (20, 24) is on the rim of its disc and (20,
// 25) just outside, so the pair of them pins down the radius.
TEST_F(VisionMapTest, ABuildingUncoversItsDiscAndTakesItAlongToItsNewSide) {
  AnywhereLair lair;
  lair.m_id = 7;
  lair.m_side = 0;
  lair.m_stats.m_vision[cObjectStats::FINAL] = 4;
  ASSERT_TRUE(lair.PlaceAt(20, 20));
  EXPECT_EQ(Pair(0, 20, 24), 0u) << "the local side sees the lair's disc";
  EXPECT_EQ(Pair(0, 20, 25), 2u);
  EXPECT_EQ(GlobalVisibilityMap::GetLocalVisibility(GridPos(22, 22)), 0);
  EXPECT_EQ(GlobalVisibilityMap::GetLocalVisibility(GridPos(30, 30)), 2);
  cMapSystem* map = cMapSystem::GetInstance();
  const cMapSector* sector = cMapSector::At(map, map->GetSectorIndex(GridPos(20, 20)));
  ASSERT_EQ(sector->m_objects.size(), 1);
  EXPECT_EQ(sector->m_objects[0], 7) << "the sector lists what stands in it";

  // The disc leaves side 0 and is added to side 1 in one go, at the same place; the old side's
  // cells turn to fogged, not to unseen.
  lair.ChangeSide(1, 0, 0);
  EXPECT_EQ(Pair(0, 20, 24), 1u) << "the old side keeps what it saw, fogged";
  EXPECT_EQ(Pair(1, 20, 24), 0u);
  EXPECT_EQ(SideManager::GetVisionMap(0)->GetCount(GridPos(20, 20)), 0);
  EXPECT_EQ(SideManager::GetVisionMap(1)->GetCount(GridPos(20, 20)), 1) << "moved once, not twice";

  // Its sight grows while it stands; it takes away the disc it was counted with.
  lair.m_stats.m_vision[cObjectStats::FINAL] = 6;
  // Radius 0 counts this one cell. The list is not applied because only the count is looked at
  // later.
  SideManager::GetVisionMap(1)->AddViewer(TakeChangedCellList(), GridPos(20, 30), 0);
  lair.RemoveFromMap();
  // The lair's disc of radius 4 is gone, so its rim is fogged for side 1 too.
  EXPECT_EQ(Pair(1, 20, 24), 1u);
  EXPECT_EQ(SideManager::GetVisionMap(1)->GetCount(GridPos(20, 20)), 0);
  EXPECT_EQ(SideManager::GetVisionMap(1)->GetCount(GridPos(20, 30)), 1)
      << "a viewer outside its old disc keeps its count";
  // Removal also takes the id out of the sector's list, read through the sector pointer fetched at
  // the start.
  EXPECT_EQ(sector->m_objects.size(), 0);
}

TEST_F(VisionMapTest, WithoutFogRulesABuildingLeavesEverythingInSight) {
  Rules(false, false);
  AnywhereLair lair;
  lair.m_id = 8;
  lair.m_side = 0;
  lair.m_stats.m_vision[cObjectStats::FINAL] = 4;
  ASSERT_TRUE(lair.PlaceAt(20, 20));
  EXPECT_EQ(SideManager::GetVisionMap(0)->GetCount(GridPos(20, 20)), 0) << "objects count only under a rule";
  // The two corners are far outside the lair's disc of radius 4, so they are in sight because no
  // rule hides them and not because the lair sees them.
  for (GridPos cell : {GridPos(20, 20), GridPos(0, 0), GridPos(39, 39)}) {
    EXPECT_EQ(GlobalVisibilityMap::GetLocalVisibility(cell), 0);
    EXPECT_EQ(Pair(0, cell.x, cell.y), 0u);
  }
  lair.RemoveFromMap();
}

}  // namespace QM_FILE_LOCAL
