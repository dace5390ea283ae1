// A chest on the map: the square it takes (removing the scenery, sharing cells with no other
// chest), its single selection, its opening from the claim to its removal, and its death.
#include <memory>
#include <set>
#include <utility>

#include "Engine/ar3d/Actor.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Displays/cArmyDisplay.h"
#include "Game/Objects/cChestInstance.h"
#include "Game/Objects/cFeatureInstance.h"
#include "Game/Objects/cFeatureInstanceManager.h"
#include "InstanceMapFixture.h"

namespace QM_FILE_LOCAL {

// A chest that fits only where it is told, with a display of a fixed radius.
class ProbeChest : public cChestInstance {
public:
  // Made by hand and not by the table, so the id is set here. The display is a member of the
  // chest, and m_display points back into the same object.
  explicit ProbeChest(InstanceId id, float radius = 1.0f) : display(0, "probe", "", "", "", kNames, 0) {
    m_id = id;
    display.m_hasFixedRadius = 1;
    display.m_fixedRadius = radius;
    m_display = &display;
  }
  // Members are destroyed before the base class destructor runs, so the pointer has to be cleared
  // here or the base would be left holding a dead display.
  ~ProbeChest() override { m_display = nullptr; }
  bool CanPlaceAt(int16_t x, int16_t y) override { return accepted.count({x, y}) != 0; }
  // Empty at first, so a new probe fits nowhere until the test names a cell.
  std::set<std::pair<int, int>> accepted;
  static const cString kNames[ANIM_SLOTS];
  cArmyDisplay display;
};
const cString ProbeChest::kNames[ANIM_SLOTS] = {};

class ChestPlacementTest : public InstanceMapFixture {
protected:
  void SetUp() override {
    InstanceMapFixture::SetUp();
    MakeFlat(16, 16);
  }
  // The object and feature tables go first, while the map from the base fixture still exists.
  void TearDown() override {
    cActiveObjectInstanceManager::DestroyInstance();
    cFeatureInstanceManager::DestroyInstance();
    InstanceMapFixture::TearDown();
  }
  // Adds a feature and places it at the given cell, 60 units to a cell. Returns null if it could
  // not be made or did not fit.
  static cFeatureInstance* FeatureAt(int16_t x, int16_t y) {
    cFeatureInstance* f = cFeatureInstanceManager::GetInstance()->AddFeature(-1);
    const float at[3] = {x * 60.0f, y * 60.0f, 0.0f};
    return f && f->PlaceAtPosition(x, y, at) ? f : nullptr;
  }
};

TEST_F(ChestPlacementTest, AChestTakesItsSquareRemovingTheSceneryAndSharingNoCell) {
  // With a radius of 1 the chest at (5, 5) covers cells 4 to 6 both ways. The first two features
  // stand inside that square and the third outside it.
  ASSERT_TRUE(FeatureAt(5, 5));
  ASSERT_TRUE(FeatureAt(6, 4));
  ASSERT_TRUE(FeatureAt(9, 9));
  ProbeChest other(2);
  other.accepted = {{7, 6}};
  ASSERT_TRUE(other.PlaceAt(7, 6));
  ProbeChest chest(1);
  EXPECT_FALSE(chest.PlaceAt(5, 5)) << "where the type does not fit";
  EXPECT_TRUE(chest.m_gridPos.IsNone());
  EXPECT_EQ(Cell(5, 5)->m_featureCount, 1) << "a refused chest changes nothing";

  chest.accepted = {{5, 5}};
  // The other chest was placed first and covers x 6 to 8 and y 5 to 7, so the two squares overlap
  // in (6, 5) and (6, 6).
  ASSERT_TRUE(chest.PlaceAt(5, 5));
  EXPECT_FLOAT_EQ(chest.m_position[0], 300.0f);
  EXPECT_FLOAT_EQ(chest.m_position[2], 100.0f) << "at the centre cell's height";
  EXPECT_EQ(Cell(5, 5)->m_featureCount, 0);
  EXPECT_EQ(Cell(6, 4)->m_featureCount, 0);
  EXPECT_EQ(Cell(9, 9)->m_featureCount, 1);
  EXPECT_EQ(cFeatureInstanceManager::GetInstance()->m_count, 1) << "the feature table deleted both";
  // The other chest's square (6..8, 5..7) keeps the first comer where the two overlap.
  auto owner = [&](int x, int y) -> cChestInstance* { return x == 6 && y >= 5 ? &other : &chest; };
  for (int x = 4; x <= 6; ++x)
    for (int y = 4; y <= 6; ++y) EXPECT_EQ(Cell(x, y)->m_chest, owner(x, y)) << x << "," << y;
  EXPECT_EQ(Cell(7, 6)->m_chest, &other);

  // Removal clears the cells that name this chest and leaves the two shared ones to the other.
  chest.RemoveFromMap();
  for (int x = 4; x <= 6; ++x)
    for (int y = 4; y <= 6; ++y) EXPECT_EQ(Cell(x, y)->m_chest, owner(x, y) == &other ? &other : nullptr);
  EXPECT_EQ(Cell(7, 6)->m_chest, &other);
  EXPECT_TRUE(chest.m_gridPos.IsNone());
}

TEST_F(ChestPlacementTest, OnlyOneChestIsSelectedAndTheOtherLosesItsMarkOnItsUpdate) {
  ProbeChest first(1), second(2);
  EXPECT_TRUE(first.Select());
  EXPECT_EQ(cMapSystem::GetInstance()->m_selectedChest, 1);
  EXPECT_EQ(cListManager::GetInstance()->m_selectionCount, 0) << "chests stay out of the selection list";
  second.Select();
  EXPECT_EQ(cMapSystem::GetInstance()->m_selectedChest, 2);
  // Selecting the second chest changes the map's single selected id but does not reach the first.
  // That one drops its own mark when its update finds another id there.
  EXPECT_EQ(first.m_selected, 1);
  first.Update(10, 10);
  EXPECT_EQ(first.m_selected, 0);
  EXPECT_EQ(second.m_selected, 1);
  second.Deselect();
  EXPECT_EQ(cMapSystem::GetInstance()->m_selectedChest, -1);
}

TEST_F(ChestPlacementTest, TheOpeningTakesTheAnimationAndOneSecondThenTheChestGoes) {
  // The game clock gets a fixed time before the claim is made. The end of the animation is then
  // read from the chest, so the test assumes no length for it.
  cGameTimer::GetInstance()->m_total = 1000;
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  // The chest is owned by the test and not by the table, so it can still be inspected once it is
  // marked for removal.
  std::unique_ptr<ProbeChest> owned(new ProbeChest(7));
  ProbeChest* chest = owned.get();
  chest->accepted = {{3, 3}};
  ASSERT_TRUE(chest->PlaceAt(3, 3));
  cArmyInstance* army = table->CreateBlankArmy(8);
  ASSERT_TRUE(army);

  EXPECT_FALSE(chest->Claim(99)) << "no such army";
  ASSERT_TRUE(chest->Claim(army->m_id));
  EXPECT_FALSE(chest->Claim(army->m_id)) << "claimed once";
  EXPECT_EQ(chest->m_opener, army->m_id);
  EXPECT_EQ(chest->m_animAction, cChestInstance::ACTION_OPEN);
  const int32_t end = chest->m_animEnd;
  chest->Update(end - 1, 0);
  EXPECT_EQ(chest->m_alive, 1);
  // The opening is over at the end time itself, not one tick after it, and that time becomes the
  // time of death.
  chest->Update(end, 0);
  EXPECT_EQ(chest->m_alive, 0) << "opened";
  EXPECT_EQ(chest->m_deathTime, end);
  // The opened chest stays on the map for 1000 ms: at 999 it still holds its cell, at 1000 it is
  // marked and gone.
  chest->Update(end + 999, 0);
  EXPECT_EQ(chest->m_remove, 0);
  EXPECT_EQ(Cell(3, 3)->m_chest, chest);
  chest->Update(end + 1000, 0);
  EXPECT_EQ(chest->m_remove, 1);
  EXPECT_EQ(Cell(3, 3)->m_chest, nullptr) << "taken off the map for the table to delete";
  EXPECT_TRUE(chest->m_gridPos.IsNone());
}

TEST_F(ChestPlacementTest, ADestroyedChestGoesWithoutARewardAndItsActorStopsCastingShadows) {
  ProbeChest chest(1);
  chest.AttachActors();
  ASSERT_NE(chest.m_actor, nullptr);
  EXPECT_EQ(chest.m_actor->kind, cChestInstance::kDrawCategory);
  EXPECT_EQ(chest.m_actor->shadow_cast_level, 1);
  EXPECT_EQ(chest.m_actor->shadow_receive_level, 1);
  EXPECT_EQ(chest.m_actor->get_cast_shadow(), 1);
  chest.m_opener = 5;
  // Selected first, so that dying has both the chest's mark and the map's selected id to clear.
  chest.Select();
  // The removal mark is set within this call, without the one second that an opened chest waits.
  chest.Die(nullptr);
  EXPECT_EQ(chest.m_alive, 0);
  EXPECT_EQ(chest.m_remove, 1);
  EXPECT_EQ(chest.m_selected, 0);
  EXPECT_EQ(cMapSystem::GetInstance()->m_selectedChest, -1);
  EXPECT_EQ(chest.m_actor->get_cast_shadow(), 0);
  EXPECT_EQ(chest.m_actor->get_stencil_mark(), 0);
}

}  // namespace QM_FILE_LOCAL
