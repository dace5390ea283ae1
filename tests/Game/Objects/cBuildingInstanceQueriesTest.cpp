// The building's smaller services: the espionage cooldowns counted by the game clock, the
// see-through test that a camera looking almost straight down never runs, and the selection a
// building keeps from tick to tick while the map names it.
#include <algorithm>
#include <cstdlib>

#include "Engine/ar3d/View.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Settings/cGameSettings.h"
#include "Game/Scenario/cGameTimer.h"
#include "AnyCellBuilding.h"
#include "ObjectsFixture.h"
#include "OneCellHall.h"

namespace QM_FILE_LOCAL {

// Cooldown lengths live in the registry in milliseconds and are fixed here, so the fractions can
// be worked out by hand. The game clock starts at 1000 and is moved by At; nothing counts down
// until a tick method compares the clock with the time it last saw. The timer is destroyed after
// each test so that no clock value carries over.
class CooldownTest : public ObjectsFixture {
protected:
  void SetUp() override {
    ObjectsFixture::SetUp();
    LoadDemo();
    cActiveObjectManager* registry = cActiveObjectManager::GetInstance();
    registry->m_diplomacyActionCooldown = 2000.0f;
    registry->m_espionageActionCooldown = 0.5f;
    registry->m_searchSpiesCooldown = 4000.0f;
    cGameTimer::GetInstance()->m_total = 1000;
    city = Table()->CreateCity(2020, 2, 1);
    ASSERT_TRUE(city);
  }
  void TearDown() override {
    cGameTimer::DestroyInstance();
    ObjectsFixture::TearDown();
  }
  static void At(int32_t t) { cGameTimer::GetInstance()->m_total = t; }
  cBuildingInstance* city = nullptr;
};

TEST_F(CooldownTest, ASideCooldownRunsByTheGameClock) {
  // True picks the diplomacy cooldown, kept in slot 0 of the side's pair; false picks the
  // espionage one.
  city->StartSideCooldown(3, true);
  EXPECT_FALSE(city->IsCooldownOver(3, true));
  EXPECT_TRUE(city->IsCooldownOver(3, false)) << "the spy cooldown is its own";
  At(1500);
  // From 1000 to 1500 is 500 ms, so 2000 falls to 1500, and 1500 / 2000 is the fraction 0.75.
  city->TickSideCooldown(3, true);
  EXPECT_EQ(city->m_sideCooldowns[3][0], 1500);
  EXPECT_FLOAT_EQ(city->GetSideCooldownFraction(3, true), 0.75f);
  city->TickSideCooldown(3, true);
  EXPECT_EQ(city->m_sideCooldowns[3][0], 1500) << "a second tick at the same time counts nothing";
  // The step of 7500 ms is far more than the 1500 left; the counter must stop at 0 and not go
  // negative.
  At(9000);
  city->TickSideCooldown(3, true);
  EXPECT_EQ(city->m_sideCooldowns[3][0], 0);
  EXPECT_TRUE(city->IsCooldownOver(3, true));
  EXPECT_FLOAT_EQ(city->GetSideCooldownFraction(3, true), 0.0f);
}

TEST_F(CooldownTest, SidesOutsideTheGameAndLengthsBelowOneStartNothing) {
  // Just below and just above the valid sides 0 to 7. For these the cooldown is never reported as
  // over, though its fraction reads 0.
  for (int16_t side : {int16_t(-1), int16_t(8), int16_t(9)}) {
    city->StartSideCooldown(side, true);
    city->TickSideCooldown(side, true);
    EXPECT_FALSE(city->IsCooldownOver(side, true)) << side;
    EXPECT_FLOAT_EQ(city->GetSideCooldownFraction(side, true), 0.0f);
  }
  city->StartSideCooldown(4, false);  // espionage lasts 0.5 ms: its whole part is 0
  EXPECT_TRUE(city->IsCooldownOver(4, false));
  EXPECT_FLOAT_EQ(city->GetSideCooldownFraction(4, false), 0.0f);
}

TEST_F(CooldownTest, TheSearchForSpiesCoolsDownByTheFrameStepNotByDrawing) {
  city->StartSearchSpiesCooldown();
  At(2000);
  // 1000 of the 4000 ms have passed, which leaves 3000, or 0.75.
  city->TickSearchSpiesCooldown();
  EXPECT_FLOAT_EQ(city->GetSearchSpiesCooldownFraction(), 0.75f);
  city->StartSideCooldown(6, false);
  At(2400);
  // Drawing counts nothing: a game nobody watches must count its cooldowns alike.
  for (int i = 0; i < 12; ++i) city->Draw(0);
  EXPECT_EQ(city->m_actionCooldown, 3000);
  // The frame step counts every cooldown once the first ten building steps have passed.
  for (int i = 0; i < 12; ++i) Table()->TickCooldowns();
  // The steps that count all see the clock at 2400, so the 400 ms since the last tick come off
  // once: 3000 - 400 = 2600.
  EXPECT_EQ(city->m_actionCooldown, 2600);
}

// The camera and the visibility setting are global, so they are saved before the change and put
// back afterwards; otherwise later tests would run with this one's view.
class OcclusionTest : public OneCellHallFixture {
protected:
  using AnyCellLair = AnyCell<cLairInstance>;
  void SetUp() override {
    SetUpHall(16, 1);
    display.m_modelsLoaded = 1;
    savedCamera = main_view.camera;
    savedSetting = cGameSettings::GetInstance()->m_check_building_visibility;
    cGameSettings::GetInstance()->m_check_building_visibility = 1;
  }
  void TearDown() override {
    main_view.camera = savedCamera;
    cGameSettings::GetInstance()->m_check_building_visibility = savedSetting;
    OneCellHallFixture::TearDown();
  }
  // A finished lair of the fixture's display and type on the middle cell.
  void Stand(AnyCellLair& lair) {
    lair.m_display = &display;
    lair.m_type = &type;
    lair.m_complete = 1;
    ASSERT_TRUE(lair.PlaceAt(8, 8));
  }
  CameraParams savedCamera;
  int32_t savedSetting = 2;
};

TEST_F(OcclusionTest, NoBuildingIsSeeThroughWhenTheCameraLooksAlmostStraightDown) {
  AnyCellLair lair;
  // A failed assertion inside Stand only returns from Stand, so this wrapper is what stops the
  // test before it uses a lair that was never placed.
  ASSERT_NO_FATAL_FAILURE(Stand(lair));
  for (float degrees : {88.0f, 89.5f, 90.0f, 5.0f, 2.0f}) {
    SCOPED_TRACE(degrees);
    // Set again for each angle, so that the 0 below must come from this call of UpdateOcclusion
    // and not from the previous round.
    lair.SetOccluded(true);
    main_view.camera.pitch = degrees * 3.14159265f / 180.0f;
    lair.UpdateOcclusion(true);
    EXPECT_EQ(lair.m_occluded, 0);
  }
  lair.SetOccluded(true);
  cGameSettings::GetInstance()->m_check_building_visibility = 0;
  lair.UpdateOcclusion(false);
  EXPECT_EQ(lair.m_occluded, 0) << "see-through off: an occluded building shows again";
}

TEST_F(OcclusionTest, ASelectedBuildingStaysSelectedWhileTheMapNamesIt) {
  // The second id does not fit in a signed 16-bit number, so a selection stored or compared at
  // that width would lose it.
  for (InstanceId id : {InstanceId(12), InstanceId(40000)}) {
    SCOPED_TRACE(id);
    cLairInstance lair(cBuildingStart{id, 0, -1, cObjectStats(), 1});
    ASSERT_TRUE(lair.Select());
    lair.Update(100, 100);
    EXPECT_EQ(lair.m_selected, 1) << "the next tick keeps the selection";
    EXPECT_EQ(cListManager::GetInstance()->m_selectionCount, 1);
    // The map now names another building, and the next Update must notice and give the selection
    // up without being told.
    cMapSystem::GetInstance()->m_selectedBuilding = 77;
    lair.Update(200, 200);
    EXPECT_EQ(lair.m_selected, 0);
    EXPECT_EQ(cListManager::GetInstance()->m_selectionCount, 0) << "it leaves the selection list with its flag";
  }
}

}  // namespace QM_FILE_LOCAL

namespace QM_FILE_LOCAL {

TEST_F(OcclusionTest, AnArmyApproachesNextToTheBuildingOnItsOwnSide) {
  AnyCellLair lair;
  ASSERT_NO_FATAL_FAILURE(Stand(lair));
  for (const GridPos from : {GridPos(15, 8), GridPos(9, 2), GridPos(8, 15)}) {
    SCOPED_TRACE(testing::Message() << from.x << "," << from.y);
    const GridPos cell = lair.FindApproachCell(from, 0, 5, 0, nullptr);
    ASSERT_GE(cell.x, 0);
    EXPECT_LE(std::max(std::abs(cell.x - 8), std::abs(cell.y - 8)), 1) << "one step from the building";
    // The dot product is positive when the cell lies on the same side as the start. From (15,8)
    // the cell (9,8) gives 1 * 7 = 7, while (7,8) behind the building gives -7 and the building's
    // own cell gives 0.
    const int32_t dot = (cell.x - 8) * (from.x - 8) + (cell.y - 8) * (from.y - 8);
    EXPECT_GT(dot, 0) << "on the side it comes from";
  }
  EXPECT_EQ(lair.FindApproachCell(GridPos(15, 8), 0, 0, 0, nullptr), GridPos()) << "no ring to look in";
}

}  // namespace QM_FILE_LOCAL
