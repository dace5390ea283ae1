// The first animation a building plays where it is placed: an unfinished building stretches its
// build animation over the build time, a finished one plays it at its own pace.
#include "Engine/ar3d/Actor.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Scenario/cGameTimer.h"
#include "AnimClip.h"
#include "OneCellHall.h"

namespace QM_FILE_LOCAL {

class AnyCellLair : public cLairInstance {
public:
  bool CanPlaceAt(int16_t, int16_t, uint8_t) override { return true; }
};

class BuildingAnimationTest : public OneCellHallFixture {
protected:
  void SetUp() override {
    SetUpHall(16, 1);
    cGameMode::SetRunMode(ORVMain::MODE_EDITOR);
    AddClip(library, "stand", 1000.0f);
    actor.anim = &library;
    type.m_stats.m_time = 20;  // seconds
    lair.m_display = &display;
    lair.m_type = &type;
    lair.m_actor = &actor;
    cGameTimer::GetInstance()->m_total = 5000;
  }
  void TearDown() override {
    lair.RemoveFromMap();
    lair.m_display = nullptr;
    lair.m_type = nullptr;
    lair.m_actor = nullptr;
    OneCellHallFixture::TearDown();
  }
  AnimDef library;
  Actor actor;
  AnyCellLair lair;
};

TEST_F(BuildingAnimationTest, AnUnfinishedBuildingsAnimationLastsTheBuildTime) {
  lair.m_complete = 0;
  ASSERT_TRUE(lair.PlaceAt(6, 6));
  EXPECT_EQ(lair.m_animAction, ACTION_IDLE);
  EXPECT_FLOAT_EQ(actor.get_anim_speed(), 1000.0f / 20000.0f);
  EXPECT_EQ(lair.m_animEnd, 5000 + 20000 + 1);
}

TEST_F(BuildingAnimationTest, AFinishedBuildingPlaysItsAnimationAtItsOwnPace) {
  lair.m_complete = 1;
  ASSERT_TRUE(lair.PlaceAt(6, 6));
  EXPECT_EQ(lair.m_animAction, ACTION_IDLE);
  EXPECT_FLOAT_EQ(actor.get_anim_speed(), 1.0f);
  EXPECT_EQ(lair.m_animEnd, 5000 + 1000);
}

}  // namespace QM_FILE_LOCAL
