// What a building shows as it is built, as it loses life and when it is destroyed: the stage
// model and the rise of a building under construction, the smoke-and-fire pairs by
// damage level and the display's particles at the two thresholds, the wreck that sinks over
// 3000 ms, the ruin whose destroy stage plays for 5000 ms, and the exit cell turned with the
// building.
#include <memory>

#include "Engine/ar3d/Actor.h"
#include "Engine/ar3d/ActorDef.h"
#include "Engine/ar3d/Plane.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Scenario/cGameTimer.h"
#include "AnimClip.h"
#include "AnyCellBuilding.h"
#include "BoxMesh.h"
#include "OneCellHall.h"

namespace QM_FILE_LOCAL {

// Checks the visible state of a building through its life: how it rises while being built, what
// smoke and fire it shows as it weakens, and how it sinks or falls to ruin. A building shares the
// fixture's display, type and actor, is placed on cell (8, 8), whose ground lies at height 100,
// and is then moved on by calling its update methods by hand with chosen times. The clock stands
// at 5000 and the one animation lasts 1000 ms, and the expected times and speeds follow from
// these. The actor is only lent to the buildings, so a test that swaps it or its model has to put
// it back.
class BuildingDamageTest : public OneCellHallFixture {
protected:
  void SetUp() override {
    SetUpHall(24, 40);
    display.m_modelsLoaded = 1;
    Plane* box = BoxMesh();
    ASSERT_NE(box, nullptr);
    def.init_from_plane(box, nullptr);
    AddClip(library, "stand", 1000.0f);
    actor.def = &def;
    actor.init();
    actor.anim = &library;
    type.m_stats.m_time = 20;
    cGameTimer::GetInstance()->m_total = 5000;
  }
  // The building is marked finished and given its life before it is placed, so PlaceAt sees a
  // finished one. A failed ASSERT leaves only this helper, and the test itself runs on.
  void Stand(cBuildingInstance& b) {
    b.m_display = &display;
    b.m_type = &type;
    b.m_actor = &actor;
    b.m_complete = 1;
    b.m_stats.m_maxLife[cObjectStats::BASE] = b.m_stats.m_maxLife[cObjectStats::FINAL] = 1000;
    b.m_stats.m_life = 1000.0f;
    ASSERT_TRUE(b.PlaceAt(8, 8));
  }
  // The full life is 1000, so a percent is ten points: 45 % is 450. The effects follow only when
  // UpdateDamageEffects is called, as it is here.
  void Life(cBuildingInstance& b, float percent) {
    b.m_stats.m_life = percent * 10.0f;
    b.UpdateDamageEffects();
  }

  ActorDef def;
  AnimDef library;
  Actor actor;
};

TEST_F(BuildingDamageTest, SmokeAndFireFollowTheDamageLevel) {
  AnyCell<cLairInstance> lair;
  Stand(lair);
  Life(lair, 100.0f);
  EXPECT_EQ(lair.m_damageEffectPairs.size(), 0u);
  Life(lair, 5.0f);
  EXPECT_EQ(lair.m_damageEffectPairs.size(), 8u) << "one hit to 5 % adds every pair at once";
  EXPECT_EQ(lair.m_heavyDamageShown, 1);
  EXPECT_STREQ(lair.GetLoopSound(), "Assets\\Sounds\\Buildings\\BuildingFire.wav");
  Life(lair, 75.0f);
  EXPECT_EQ(lair.m_damageEffectPairs.size(), 1u) << "healed to 75 %: all but one go";
  EXPECT_EQ(lair.m_heavyDamageShown, 0);
  EXPECT_EQ(lair.m_lightDamageShown, 0);
  // The counts fit one pair for each step of ten reached from 80 % down to 10 %, the step itself
  // included. 45 % has passed 80, 70, 60 and 50 and has 4 pairs; 10.5 % has not reached the last
  // step and has 7. Below 10 % no ninth is added. The rows run on one lair, so pairs are both
  // added and taken away.
  const struct {
    float percent;
    size_t pairs;
  } levels[] = {{81.0f, 0}, {80.0f, 1}, {45.0f, 4}, {10.0f, 8}, {10.5f, 7}};
  for (const auto& c : levels) {
    SCOPED_TRACE(c.percent);
    Life(lair, c.percent);
    EXPECT_EQ(lair.m_damageEffectPairs.size(), c.pairs);
  }
  // The life is still 10.5 %, with seven pairs burning, and the sound of the repair takes the
  // place of the fire's.
  lair.m_repairing = 1;
  EXPECT_STREQ(lair.GetLoopSound(), "Assets\\Sounds\\Buildings\\Repair.wav");
}

TEST_F(BuildingDamageTest, TheDisplayParticlesChangeOnlyAcrossTheirThresholds) {
  AnyCell<cLairInstance> lair;
  Stand(lair);
  Life(lair, 45.0f);
  EXPECT_EQ(lair.m_lightDamageShown, 1);
  // At exactly 60 % or 30 % the flags are left alone, so the result depends on where the life came
  // from. Light damage came on at 45 % and stays at 60 %; heavy damage came on at 20 %, replaced
  // the light, and stays at 30 %.
  Life(lair, 60.0f);
  EXPECT_EQ(lair.m_lightDamageShown, 1) << "exactly 60 %: as it was";
  Life(lair, 20.0f);
  EXPECT_EQ(lair.m_heavyDamageShown, 1);
  EXPECT_EQ(lair.m_lightDamageShown, 0);
  Life(lair, 30.0f);
  EXPECT_EQ(lair.m_heavyDamageShown, 1) << "exactly 30 %: as it was";
}

TEST_F(BuildingDamageTest, ADemonStoneGetsNoSmokeButItsThresholdParticles) {
  AnyCell<cDemonStoneInstance> stone;
  Stand(stone);
  Life(stone, 5.0f);
  EXPECT_EQ(stone.m_damageEffectPairs.size(), 0u);
  EXPECT_EQ(stone.m_heavyDamageShown, 1);
}

TEST_F(BuildingDamageTest, AnUnfinishedOrUnplacedBuildingShowsNoDamage) {
  AnyCell<cLairInstance> lair;
  Stand(lair);
  // Taken back only after placing, so that being unfinished is the one thing that keeps the
  // effects away.
  lair.m_complete = 0;
  Life(lair, 5.0f);
  EXPECT_EQ(lair.m_damageEffectPairs.size(), 0u);
  EXPECT_EQ(lair.m_heavyDamageShown, 0);
}

TEST_F(BuildingDamageTest, AMeshWithoutAKnownLayoutGetsNoPairs) {
  AnyCell<cLairInstance> lair;
  Stand(lair);
  Actor bare;  // no mesh at all
  lair.m_actor = &bare;
  Life(lair, 5.0f);
  EXPECT_EQ(lair.m_damageEffectPairs.size(), 0u);
  // The bare actor is declared after the lair and is destroyed before it, so the lair must not be
  // left pointing at it.
  lair.m_actor = &actor;
}

TEST_F(BuildingDamageTest, AWreckWithoutARuinSinksByItsRadiusIn3000Ms) {
  AnyCell<cDemonStoneInstance> stone;
  Stand(stone);
  stone.Explode(nullptr);
  EXPECT_EQ(stone.m_collapsing, 1);
  EXPECT_EQ(stone.m_collapseEnd - stone.m_collapseStart, 3000);
  EXPECT_EQ(stone.m_wreckTime, 5000 + 2000);
  EXPECT_FLOAT_EQ(stone.m_sinkDepth, -40.0f);
  // Half of the 3000 ms has passed, so half of the depth of 40 is gone: 100 - 20 = 80.
  stone.UpdateCollapse(5000 + 1500);
  EXPECT_FLOAT_EQ(stone.m_position[2], 100.0f - 20.0f);
  EXPECT_EQ(stone.m_collapseDone, 0);
  // The step that reaches the end only marks the collapse as done and does not move the building,
  // so it stays at the height of the last update.
  stone.UpdateCollapse(5000 + 3000);
  EXPECT_EQ(stone.m_collapseDone, 1);
  EXPECT_FLOAT_EQ(stone.m_position[2], 80.0f) << "the last step is not drawn";
}

TEST_F(BuildingDamageTest, ARuinPlaysItsDestroyStageFor5000Ms) {
  // The destroy stage: a model of its own with the same one-second action.
  display.m_hasStages = 1;
  display.m_stageActorDef[cBuildingDisplay::STAGE_DESTROY].reset(new ActorDef);
  Plane* ruin = BoxMesh();
  ASSERT_NE(ruin, nullptr);
  display.m_stageActorDef[cBuildingDisplay::STAGE_DESTROY]->init_from_plane(ruin, nullptr);
  // The display owns its stage animations, while the library belongs to the fixture, so the stage
  // gets an AnimDef of its own with the same actions.
  std::unique_ptr<AnimDef> ruinActions(new AnimDef);
  ruinActions->actions = library.actions;
  ruinActions->action_index = library.action_index;
  display.m_stageAnimDef[cBuildingDisplay::STAGE_DESTROY] = std::move(ruinActions);

  AnyCell<cLairInstance> lair;
  Stand(lair);
  lair.m_collapseHold = 0;
  lair.Explode(nullptr);
  ASSERT_NE(lair.m_actor, &actor) << "the actor is rebuilt from the destroy stage";
  EXPECT_EQ(lair.m_actor, lair.m_ownActor.get());
  EXPECT_EQ(lair.m_actor->def, display.m_stageActorDef[cBuildingDisplay::STAGE_DESTROY].get());
  EXPECT_EQ(lair.m_animEnd - lair.m_animStart, 5000);
  // The clip of 1000 ms is stretched over 5000 ms, a fifth of its own pace.
  EXPECT_FLOAT_EQ(lair.m_actor->get_anim_speed(), 1000.0f / 5000.0f);
  // The collapse ends 100 ms before the animation does, so the building is done while its destroy
  // stage is still playing.
  EXPECT_EQ(lair.m_collapseEnd - lair.m_collapseStart, 4900);
  EXPECT_FLOAT_EQ(lair.m_sinkDepth, 0.0f) << "a ruin does not sink";
  lair.UpdateCollapse(5000 + 2000);
  EXPECT_FLOAT_EQ(lair.m_position[2], 100.0f);
  lair.UpdateCollapse(5000 + 4900);
  EXPECT_EQ(lair.m_collapseDone, 1);
}

// A building under construction shows how far it is: a staged one stands in its "being built"
// model, and every one rises out of the ground with its work (from the display's sink depth
// below its cell) until, finished, it stands on its cell in its standing model. A building kind
// that never uses stage models keeps its standing one throughout.
TEST_F(BuildingDamageTest, ABuildingUnderConstructionShowsItsStageAndRisesWithItsWork) {
  display.m_sinkDepth = 80;
  display.m_actorDef.reset(new ActorDef);
  display.m_actorDef->init_from_plane(BoxMesh(), nullptr);
  display.m_stageActorDef[cBuildingDisplay::STAGE_CREATE].reset(new ActorDef);
  display.m_stageActorDef[cBuildingDisplay::STAGE_CREATE]->init_from_plane(BoxMesh(), nullptr);
  // Borrowed pointers for comparing only; the display keeps the models.
  ActorDef* standing = display.m_actorDef.get();
  const ActorDef* rising = display.m_stageActorDef[cBuildingDisplay::STAGE_CREATE].get();
  const auto build = [&](cBuildingInstance& b, uint8_t staged, const ActorDef* whileBuilt) {
    display.m_hasStages = staged;
    b.m_display = &display;
    b.m_type = &type;
    b.m_actor = &actor;
    b.m_complete = 0;
    // In milliseconds, and equal to the type's build time of 20 seconds, so the work starts at
    // nothing done.
    b.m_constructionLeft = 20000;
    ASSERT_TRUE(b.PlaceAt(8, 8));
    EXPECT_EQ(b.m_actor->def, whileBuilt) << "just begun";
    EXPECT_FLOAT_EQ(b.m_position[2], 100.0f - 80.0f) << "begun as deep as the display sinks";
    // The work done is the time since the previous tick: 5000 of 20000 is 25 %. The building has
    // then risen by a quarter of 80, from 20 to 40.
    cActiveObjectInstanceManager::GetInstance()->m_previousTickTime = 0;
    b.UpdateConstruction(5000);
    EXPECT_EQ(b.m_constructionPercent, 25);
    EXPECT_FLOAT_EQ(b.m_position[2], 100.0f - 60.0f);
    EXPECT_EQ(b.m_actor->def, whileBuilt) << "a quarter built";
    D3DVECTOR at;
    b.m_actor->get_position(&at);
    EXPECT_FLOAT_EQ(at.z, b.m_position[2]) << "the actor rises with the building";
    // 20000 ms pass where only 15000 are left, so the work is finished with time to spare.
    cActiveObjectInstanceManager::GetInstance()->m_previousTickTime = 5000;
    b.UpdateConstruction(25000);
    ASSERT_EQ(b.m_complete, 1);
    EXPECT_FLOAT_EQ(b.m_position[2], 100.0f) << "finished, it stands on its cell";
    // With stages the standing model comes from the display. Without them the actor keeps the
    // model it was given, even though the display has one.
    EXPECT_EQ(b.m_actor->def, staged ? standing : &def) << "finished";
  };
  {
    SCOPED_TRACE("a staged lair");
    AnyCell<cLairInstance> lair;
    build(lair, 1, rising);
  }
  {
    SCOPED_TRACE("a lair whose display has one model");
    AnyCell<cLairInstance> lair;
    build(lair, 0, &def);
  }
  {
    SCOPED_TRACE("a demon stone, which keeps its standing model");
    AnyCell<cDemonStoneInstance> stone;
    display.m_hasStages = 1;
    // The stone never changes its model, so the actor must already carry the standing one before
    // the stone is placed.
    actor.def = standing;
    build(stone, 1, standing);
    actor.def = &def;
  }
}

TEST_F(BuildingDamageTest, TheExitCellTurnsWithTheBuilding) {
  display.m_exitX = 3;
  display.m_exitY = 0;
  AnyCell<cLairInstance> lair;
  Stand(lair);
  GridPos out;
  ASSERT_TRUE(lair.GetExitCell(0, &out));
  EXPECT_EQ(out, GridPos(11, 8));
  // The exit lies 3 cells from the building at (8, 8). Half a turn takes the offset from +3 to -3,
  // so the cell goes from 11 to 5. The heading is read from the actor at each call, without
  // placing the building again.
  actor.set_heading(3.14159265f);
  ASSERT_TRUE(lair.GetExitCell(0, &out));
  EXPECT_EQ(out, GridPos(5, 8)) << "half a turn";
  ASSERT_TRUE(lair.GetExitCell(1, &out));
  EXPECT_GE(out.x, 0) << "a free area near the exit";
}

}  // namespace QM_FILE_LOCAL
