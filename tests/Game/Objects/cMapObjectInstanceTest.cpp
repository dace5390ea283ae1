// The object base: fog-of-war visibility for the local player, the fade of the fog tint and the
// flash, and the ring order in which a cell next to an object is found for an approaching unit.
#include <algorithm>
#include <memory>
#include <vector>

#include "Engine/ar3d/Actor.h"
#include "Engine/ar3d/Light.h"
#include "Engine/ar3d/SceneObject.h"
#include "Engine/ar3d/TransformFrame.h"
#include "Game/Displays/cMapObjectDisplay.h"
#include "InstanceMapFixture.h"
#include "Game/GameData/cObjectTypeStats.h"
#include "Platform/win32/Win32Time.h"

namespace QM_FILE_LOCAL {

// This is the answer StateOfEveryCell gives for the whole map: 0 in sight, 1 fogged, 2 unexplored.
// It is a global that keeps its value from one test to the next, so a test that installs the stub
// must set it before calling UpdateVisibility.
int g_cellState = 0;
// Both arguments are ignored, so with this stub an object's position matters only in being on the
// map or off it.
int StateOfEveryCell(GridPos, uint32_t) { return g_cellState; }

enum Kind { PASSIVE, ARMY, DEMONSTONE, BUILDING, CHEST, OWN, KIND_COUNT };
const char* const kKindNames[KIND_COUNT] = {"passive", "army", "demon stone", "building", "chest", "own"};

// Builds a fresh object with no map cell yet; callers assign m_gridPos when they want it on the
// map. Side 3 plays another side and side 0 the local player's. The lair, demon stone and chest
// get their side through m_side after construction. OWN leaves the switch and gets the army of
// side 0 at the bottom.
std::unique_ptr<cMapObjectInstance> Make(Kind kind) {
  switch (kind) {
    case PASSIVE: return std::make_unique<cMapObjectInstance>(1, 0);
    case ARMY: return std::make_unique<cArmyInstance>(1, 3, -1, cObjectStats());
    case DEMONSTONE: {
      auto stone = std::make_unique<cDemonStoneInstance>();
      stone->m_side = 3;
      return stone;
    }
    case BUILDING: {
      auto lair = std::make_unique<cLairInstance>();
      lair->m_side = 3;
      return lair;
    }
    case CHEST: {
      auto chest = std::make_unique<cChestInstance>();
      chest->m_side = 8;
      return chest;
    }
    case OWN:
    case KIND_COUNT: break;
  }
  return std::make_unique<cArmyInstance>(1, 0, -1, cObjectStats());
}

using VisibilityTest = InstanceMapFixture;

TEST_F(VisibilityTest, TintAndShownFollowOptionsCellStateAndKind) {
  cMapObjectInstance::s_cellVisibility = &StateOfEveryCell;
  struct Seen {
    int light, alpha;
  };
  // By the cell's state after the options had their say: in sight, fogged, unexplored.
  const Seen kSeen[KIND_COUNT][3] = {
      /* passive */ {{255, 255}, {100, 255}, {0, 0}},
      /* army    */ {{255, 255}, {0, 0}, {0, 0}},
      /* stone   */ {{255, 255}, {100, 0}, {0, 0}},
      /* building*/ {{255, 255}, {100, 255}, {0, 0}},
      /* chest   */ {{255, 255}, {100, 255}, {0, 0}},
      /* own     */ {{255, 255}, {255, 255}, {255, 255}},
  };
  // Each option removes one state: without fog of war a fogged cell counts as in sight, and
  // without the hidden map an unexplored one counts as fogged. For example, state 2 with hiddenMap
  // 0 and fogOfWar 1 becomes 1, so a building is expected at light 100 and alpha 255 instead of 0
  // and 0.
  const struct {
    uint8_t hiddenMap, fogOfWar;
    int effective[3];  // what states 0, 1, 2 count as
  } kOptions[] = {
      {1, 1, {0, 1, 2}},
      {1, 0, {0, 0, 2}},
      {0, 1, {0, 1, 1}},
  };
  cGameScenarioData* scenario = cGameScenarioData::GetInstance();
  for (const auto& o : kOptions) {
    scenario->m_hiddenMap = o.hiddenMap;
    scenario->m_fogOfWar = o.fogOfWar;
    for (int state = 0; state < 3; ++state) {
      for (int k = 0; k < KIND_COUNT; ++k) {
        SCOPED_TRACE(testing::Message() << kKindNames[k] << " hidden=" << int(o.hiddenMap) << " fog=" << int(o.fogOfWar)
                                        << " state=" << state);
        g_cellState = state;
        // A new object for each combination keeps the tint and visibility of the previous state
        // from leaking into the next check.
        auto object = Make(static_cast<Kind>(k));
        object->m_gridPos = GridPos(4, 4);
        object->UpdateVisibility(false);
        const Seen want = kSeen[k][o.effective[state]];
        EXPECT_EQ(object->m_fogTintTarget.r, want.light);
        EXPECT_EQ(object->m_fogTintTarget.g, want.light);
        EXPECT_EQ(object->m_fogTintTarget.a, want.alpha);
        EXPECT_EQ(object->m_fogTint.r, want.light) << "without keep the tint is taken at once";
        // Visibility goes by alpha, not light: the fogged demon stone has light 100 and still must
        // not be visible.
        EXPECT_EQ(object->m_visible, want.alpha != 0);
      }
    }
  }
}

TEST_F(VisibilityTest, NothingChangesWithoutFogOptionsInTheEditorOrOffTheMap) {
  cMapObjectInstance::s_cellVisibility = &StateOfEveryCell;
  // Unexplored is the harshest state: if the cell were consulted in one of the cases below, the
  // building would turn black and vanish, so a tint of 255 shows that the cell state had no
  // effect.
  g_cellState = 2;
  cGameScenarioData* scenario = cGameScenarioData::GetInstance();
  // Each row has a single reason for leaving the object alone: no option set, one of the two
  // editor modes, or no map cell. The last row also puts the run mode back to the game.
  const struct {
    uint8_t hiddenMap, fogOfWar;
    int32_t mode;
    bool onMap;
  } kCases[] = {{0, 0, ORVMain::MODE_GAME, true},
                {1, 1, ORVMain::MODE_EDITOR, true},
                {1, 1, ORVMain::MODE_LOADING_EDITOR, true},
                {1, 1, ORVMain::MODE_GAME, false}};
  for (const auto& c : kCases) {
    scenario->m_hiddenMap = c.hiddenMap;
    scenario->m_fogOfWar = c.fogOfWar;
    cGameMode::SetRunMode(c.mode);
    auto object = Make(BUILDING);
    if (c.onMap) object->m_gridPos = GridPos(2, 2);
    object->UpdateVisibility(false);
    EXPECT_EQ(object->m_fogTintTarget.r, 255);
    EXPECT_EQ(object->m_fogTint.r, 255);
    EXPECT_EQ(object->m_visible, 1);
  }
}

TEST_F(VisibilityTest, ConcealedArmyIsHiddenFromEnemiesOnly) {
  cMapObjectInstance::s_cellVisibility = &StateOfEveryCell;
  // The cell is in sight, so an enemy army would normally be fully shown here; only m_concealed
  // can account for the zero alpha.
  g_cellState = 0;
  cGameScenarioData* scenario = cGameScenarioData::GetInstance();
  scenario->m_hiddenMap = scenario->m_fogOfWar = 1;
  cArmyInstance army(1, 3, -1, cObjectStats());
  army.m_gridPos = GridPos(1, 1);
  army.m_concealed = 1;
  army.UpdateVisibility(true);
  EXPECT_EQ(army.m_visible, 0);
  EXPECT_EQ(army.m_fogTintTarget.a, 0);
  EXPECT_EQ(army.m_fogTint.a, 0) << "a hidden army drops out of sight at once even when fading";
}

TEST_F(VisibilityTest, KeepLeavesHiddenPassiveObjectsShownAndFadesInSteps) {
  cMapObjectInstance::s_cellVisibility = &StateOfEveryCell;
  cGameScenarioData* scenario = cGameScenarioData::GetInstance();
  scenario->m_hiddenMap = scenario->m_fogOfWar = 1;
  cMapObjectInstance feature(1, 0);
  feature.m_gridPos = GridPos(1, 1);
  g_cellState = 2;
  feature.UpdateVisibility(true);
  EXPECT_EQ(feature.m_visible, 1) << "kept as it was";
  EXPECT_EQ(feature.m_fogTint.r, 255) << "keep fades instead of jumping";

  g_cellState = 1;  // fogged: light 100
  // With keep set, the call moves only the target to 100; the TintStep calls below bring the
  // current tint there.
  feature.UpdateVisibility(true);
  int expected = 255;
  while (expected != 100) {
    // A step is at most 12 and the last one lands exactly on the target. From 255 to 100 there are
    // 155 to go: twelve steps reach 111, and the thirteenth covers the remaining 11.
    expected = expected - 100 > 12 ? expected - 12 : 100;
    feature.TintStep();
    ASSERT_EQ(feature.m_fogTint.r, expected);
    EXPECT_EQ(feature.m_tint.r, expected) << "no flash: the tint is the fog tint";
  }
  // The thirteen steps that finish the light bring alpha only to 156, still short of its target of
  // 255, because both channels move at the same pace.
  EXPECT_EQ(feature.m_fogTint.a, 13 * 12) << "alpha fades alongside, up from 0";
}

TEST_F(VisibilityTest, ArmiesInCastShadowAreDarkenedUnlessTheyFly) {
  MakeFlat(6, 6);
  // One shadow on the army's cell is enough to darken it to 160, and a single TintStep shows the
  // full effect, so this darkening is not faded in.
  Cell(2, 2)->m_shadowCount = 1;
  for (uint32_t flags : {0u, static_cast<uint32_t>(UF_FLYER)}) {
    cArmyInstance army(1, 0, -1, cObjectStats());
    army.m_stats.m_flags = flags;
    army.m_gridPos = GridPos(2, 2);
    army.TintStep();
    EXPECT_EQ(army.m_tint.r, flags ? 255 : 160);
  }
}

TEST_F(VisibilityTest, FlashRampsToItsColourAndBackOverTheLitPhase) {
  // The ramp is read from the clock: held still, the few milliseconds a busy computer may put
  // between the test's reading and the tint's would not move it past its tolerance.
  struct HeldClock {
    HeldClock() { win32::FreezeTimeGetTime(true); }
    // Releasing the clock in the destructor lets time run again however the test is left;
    // otherwise later tests would see it standing still.
    ~HeldClock() { win32::FreezeTimeGetTime(false); }
  } held;
  cMapObjectInstance object(1, 0);
  const int32_t red[3] = {255, 0, 0};
  // The flash starts in its lit phase, 200 ms long, followed by 300 ms unlit.
  object.StartFlash(200, 300, red);
  EXPECT_EQ(object.m_flashNextToggle - object.m_flashPhaseStart, 200u);
  const DWORD now = timeGetTime();
  // The toggle is pushed far ahead so that the phase cannot end while the ramp is sampled. The
  // ramp still spans 200 ms, since it is measured from m_flashPhaseStart: it peaks at 100 ms, so
  // both 50 and 150 ms give about 255 / 2 = 128 for green and blue.
  object.m_flashNextToggle = now + 100000;
  // A quarter into the phase green and blue are half way down; three quarters in, half way up.
  for (uint32_t elapsed : {50u, 150u}) {
    object.m_flashPhaseStart = now - elapsed;
    object.TintStep();
    // White and the flash colour both have red at 255, so this channel must not move at any point
    // of the ramp.
    EXPECT_EQ(object.m_tint.r, 255);
    EXPECT_NEAR(object.m_tint.g, 128, 8);
    EXPECT_EQ(object.m_tint.g, object.m_tint.b);
  }
  object.m_flashNextToggle = now;  // the phase ends: unlit, white
  object.TintStep();
  EXPECT_EQ(object.m_flashLit, 0);
  EXPECT_EQ(object.m_tint.g, 255);
  EXPECT_EQ(object.m_flashNextToggle - object.m_flashPhaseStart, 300u);
}

TEST_F(VisibilityTest, EveryActorOfTheObjectIsShownOrHiddenWithIt) {
  cMapObjectInstance::s_cellVisibility = &StateOfEveryCell;
  cGameScenarioData* scenario = cGameScenarioData::GetInstance();
  scenario->m_hiddenMap = scenario->m_fogOfWar = 1;
  // An object can reach its actors in three ways: the main actor, the extra actors and the entries
  // of the actor list. One of each is used here, declared before the object so that they outlive
  // it.
  Actor main, extra, attached;
  cMapObjectInstance feature(1, 0);
  feature.m_actor = &main;
  feature.m_extraActors.push_back(&extra);
  feature.m_actorList.push_back(ActorListEntry{&feature, &attached});
  feature.m_gridPos = GridPos(1, 1);
  // Hiding, showing and hiding again covers both directions, and ending on 2 leaves the unexplored
  // tint that the TintStep check after the loop needs.
  for (int state : {2, 0, 2}) {
    SCOPED_TRACE(state);
    g_cellState = state;
    feature.UpdateVisibility(false);
    const uint8_t want = state == 0 ? 1 : 0;
    EXPECT_EQ(main.shown, want);
    EXPECT_EQ(extra.shown, want);
    EXPECT_EQ(attached.shown, want);
  }
  // An unexplored tint hides the main actor even if something showed it again.
  main.shown = 1;
  feature.TintStep();
  EXPECT_EQ(main.shown, 0);
  EXPECT_FALSE(feature.IsOnScreen());
}

TEST_F(VisibilityTest, AttachedActorsTakeScaleAndHeadingAndFollowLaterScales) {
  Actor main, extra;
  cMapObjectInstance feature(1, 0);
  feature.m_actor = &main;
  feature.m_extraActors.push_back(&extra);
  // Heading and scale are set before AttachActors, which hands the current values to the actors;
  // later changes go through SetScale.
  feature.m_heading = 0.5f;
  feature.m_scale = 1.0f;
  feature.AttachActors();
  EXPECT_EQ(main.owner, &feature);
  EXPECT_EQ(extra.owner, &feature);
  EXPECT_FLOAT_EQ(main.get_heading(), 0.5f);
  EXPECT_FLOAT_EQ(extra.get_heading(), 0.5f);
  ASSERT_NE(main.frame, nullptr);
  // The matrix element also contains the rotation for the heading, so the test compares it with
  // its own earlier value instead of a fixed number.
  const float unscaled = main.frame->local._11;
  feature.SetScale(2.0f);
  EXPECT_FLOAT_EQ(main.scale, 2.0f);
  EXPECT_FLOAT_EQ(main.frame->local._11, 2.0f * unscaled) << "the rotation is rebuilt with the scale";
  EXPECT_FLOAT_EQ(main.get_heading(), 0.5f);
}

// Every sector of a 31 x 31 map gets a scene object of its own to hold lights.
class DisplayLightTest : public InstanceMapFixture {
protected:
  void SetUp() override {
    InstanceMapFixture::SetUp();
    map_ = MakeFlat(31, 31);
    for (int16_t i = 0; i < map_->m_sectorCount; ++i) {
      cMapSector* sector = cMapSector::At(map_, i);
      ASSERT_NE(sector, nullptr);
      // Only sectors without a scene object borrow one. holders_ owns it, the sector gets a plain
      // pointer, and lent_ remembers which sectors to clear again.
      if (!sector->m_sceneObject) {
        holders_.push_back(std::make_unique<SceneObject>());
        sector->m_sceneObject = holders_.back().get();
        lent_.push_back(sector);
      }
    }
    DisplayLight light;
    light.type = 1;
    light.xOffset = 10.0f;
    light.zOffset = 5.0f;
    light.colour[0] = 200;
    light.brightness = 2.0f;
    light.attenuation[1] = 0.5f;
    // The list holds its own copy of the light, so tests change the radius through
    // display_.m_lights[0].
    display_.m_lights.push_back(light);
    object_.m_display = &display_;
  }
  // The order matters: the lights are taken out while the sectors still lead to their scene
  // objects, then the borrowed pointers are cleared before the base class tears down the map. The
  // scene objects themselves are freed later, with the fixture's members.
  void TearDown() override {
    object_.RemoveDisplayLights();
    for (cMapSector* sector : lent_) sector->m_sceneObject = nullptr;
    InstanceMapFixture::TearDown();
  }
  int32_t LightsIn(int16_t sector) const { return cMapSector::At(map_, sector)->m_sceneObject->light_count(); }
  // Sets the cell and the matching world position at 60 units per cell, with a height of 100. It
  // does not move lights already placed, so AddDisplayLights has to follow.
  void PlaceAt(int16_t x, int16_t y) {
    object_.m_gridPos = GridPos(x, y);
    object_.m_position[0] = x * 60.0f;
    object_.m_position[1] = y * 60.0f;
    object_.m_position[2] = 100.0f;
  }

  cMapSystem* map_ = nullptr;
  std::vector<std::unique_ptr<SceneObject>> holders_;
  std::vector<cMapSector*> lent_;
  cMapObjectDisplay display_;
  cMapObjectInstance object_{1, 0};
};

TEST_F(DisplayLightTest, ALightReachesTheSectorsOfItsBoxAndNoFullOne) {
  // The box's cells visited ten apart: their sectors get the light.
  const struct {
    float radius;
    int16_t x, y;
    std::vector<int16_t> visited;  // the same for x and y
  } kCases[] = {
      {90.0f, 15, 15, {13}},          // box 13..17
      {600.0f, 15, 15, {4, 14, 24}},  // box 4..26
      {600.0f, 0, 0, {0, 10}},        // box clamped at the map's corner
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.radius);
    display_.m_lights[0].radius = c.radius;
    PlaceAt(c.x, c.y);
    object_.AddDisplayLights();
    object_.AddDisplayLights();  // placed anew, never twice
    // Visited cells combine in x and y, so three values mean nine lights. Sectors outside the list
    // must count zero, which also proves that the lights of the previous case are gone.
    std::vector<int16_t> lit;
    for (int16_t x : c.visited)
      for (int16_t y : c.visited) lit.push_back(map_->GetSectorIndex(GridPos(x, y)));
    for (int16_t s = 0; s < map_->m_sectorCount; ++s) {
      const int32_t want = static_cast<int32_t>(std::count(lit.begin(), lit.end(), s));
      EXPECT_EQ(LightsIn(s), want) << "sector " << s;
    }
    EXPECT_EQ(object_.m_placedLights.size(), lit.size());
  }
  // These values belong to the last case, radius 600 at cell (0, 0), so the x position is the bare
  // offset of 10 and z is the height 100 plus 5.
  const Light* light = object_.m_placedLights[0].light;
  EXPECT_EQ(light->type, 1);
  EXPECT_FLOAT_EQ(light->range, 600.0f);
  EXPECT_FLOAT_EQ(light->brightness, 2.0f);
  EXPECT_EQ(light->colour[0], 200);
  EXPECT_FLOAT_EQ(light->attenuation[1], 0.5f);
  EXPECT_EQ(light->get_cast_shadow(), 0);
  EXPECT_FLOAT_EQ(light->position.x, 10.0f) << "the offset from the object, unturned at heading 0";
  EXPECT_FLOAT_EQ(light->position.z, 105.0f);

  // A sector already holding three lights takes no more.
  object_.RemoveDisplayLights();
  const int16_t middle = map_->GetSectorIndex(GridPos(13, 13));
  SceneObject* full = cMapSector::At(map_, middle)->m_sceneObject;
  // These lights are added straight to the scene object and are unknown to object_, so
  // RemoveDisplayLights would not take them; the test clears them itself at the end.
  for (int i = 0; i < 3; ++i) full->add_light()->init(3);
  // With this radius only the sector of cell (13, 13) is visited, so if it is full the object ends
  // up with no light at all.
  display_.m_lights[0].radius = 90.0f;
  PlaceAt(15, 15);
  object_.AddDisplayLights();
  EXPECT_EQ(LightsIn(middle), 3);
  EXPECT_TRUE(object_.m_placedLights.empty());
  full->remove_all_lights();
}

TEST_F(DisplayLightTest, TakingTheObjectOffTheMapTakesItsLights) {
  display_.m_lights[0].radius = 90.0f;
  PlaceAt(15, 15);
  object_.AddDisplayLights();
  const int16_t middle = map_->GetSectorIndex(GridPos(13, 13));
  // Without a light in place first, the zero expected after removal would prove nothing.
  ASSERT_EQ(LightsIn(middle), 1);
  object_.RemoveFromMap();
  EXPECT_EQ(LightsIn(middle), 0);
  EXPECT_TRUE(object_.m_placedLights.empty());
  EXPECT_EQ(object_.m_gridPos.x, -1);
  object_.AddDisplayLights();
  EXPECT_EQ(LightsIn(middle), 0) << "off the map nothing is placed";
  object_.RemoveFromMap();  // again, with nothing placed
  EXPECT_EQ(object_.m_gridPos.y, -1);
}

// The object stands at (10, 10) with a radius of 3 cells; rings start at 3 * 11 / 16 = 2.
class ApproachTest : public InstanceMapFixture {
protected:
  void SetUp() override {
    InstanceMapFixture::SetUp();
    MakeFlat(21, 21);
    display_.m_hasFixedRadius = 1;
    display_.m_fixedRadius = 3.0f;
    object_.m_display = &display_;
    object_.m_gridPos = GridPos(10, 10);
  }
  // The default limit of 4 lets the search go through rings 2 to 4 around the object, all of which
  // fit on the 21 x 21 map.
  GridPos Find(GridPos from, int32_t maxRing = 4) { return object_.FindApproachCell(from, 0, maxRing, 0, nullptr); }
  cMapObjectDisplay display_;
  cMapObjectInstance object_{1, 0};
};

TEST_F(ApproachTest, EqualCostsGoToTheEarlierCellOfTheRing) {
  // From the object's own cell every cell at the same distance costs the same, so blocking each
  // winner in turn shows the visiting order: bottom row (right half), left and right sides from
  // the bottom up, top row (right half).
  const GridPos kOrder[] = {{10, 8}, {8, 10}, {12, 10}, {10, 12},                      // distance 2
                            {11, 8}, {8, 9},  {12, 9},  {8, 11},  {12, 11}, {11, 12},  // distance sqrt 5
                            {12, 8}, {12, 12}};                                        // sqrt 8: (9, 8) never
  // The right halves of the bottom and top rows give three cells each and the sides six, so the
  // twelve entries exhaust ring 2. A wrong winner stops the test, because blocking it would upset
  // every later round.
  for (const GridPos& want : kOrder) {
    const GridPos got = Find(GridPos(10, 10));
    ASSERT_EQ(got, want) << got.x << "," << got.y;
    Cell(got.x, got.y)->m_flags |= cMapGrid::FLAG_BLOCKED;
  }
}

TEST_F(ApproachTest, TheRequesterSideWinsAndRingsBelowTheStartFindNothing) {
  // A requester straight below, to the right or above gets the middle cell of the ring on its own
  // side, here (10, 8) at distance 8.
  EXPECT_EQ(Find(GridPos(10, 0)), GridPos(10, 8));
  EXPECT_EQ(Find(GridPos(20, 10)), GridPos(12, 10));
  EXPECT_EQ(Find(GridPos(10, 20)), GridPos(10, 12));
  EXPECT_EQ(Find(GridPos(10, 10), 1), GridPos()) << "maxRing below the first ring";
  // The same request with a higher limit succeeds, so the empty result before it came from the
  // ring limit alone.
  EXPECT_EQ(Find(GridPos(10, 10), 4), GridPos(10, 8));
  // Even the closest cell of the outermost ring, (10, 14), is 596 cells from this requester, so no
  // free cell can beat the starting best and the result stays empty.
  EXPECT_EQ(object_.FindApproachCell(GridPos(10, 610), 0, 4, 0, nullptr), GridPos())
      << "a requester 600 cells away costs more than the starting best";
}

}  // namespace QM_FILE_LOCAL
