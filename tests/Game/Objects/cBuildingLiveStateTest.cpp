// A building's live state through the real owners: a half-built building keeps its construction,
// heading, parent, stock and (empty) queue across a saved game; its fire loop is one channel of
// the sound player that stops out of sight and on destruction, which plays its sound; and the
// main view decides what is on screen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include "Engine/ar3d/Actor.h"
#include "Engine/ar3d/ActorDef.h"
#include "Engine/ar3d/Plane.h"
#include "Framework/Services/cSoundSystem.h"
#include "Game/Map/GlobalVisibilityMap.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Sound/cvqrSoundManager.h"
#include "ObjectsFixture.h"
#include "Platform/sound/SoundTestFiles.h"
#include "TempFolder.h"
#include "tests/Framework/Services/SoundTestWindow.h"

namespace QM_FILE_LOCAL {

using Bytes = std::vector<unsigned char>;

const int16_t kLair = 2000, kCity = 2020, kSite = 2050;

DWORD g_now = 0;
DWORD Clock() { return g_now; }
bool CentreOfScreen(float, float, float, int* sx, int* sy) {
  *sx = 512;
  *sy = 384;
  return true;
}

// What the local player sees of every cell: 0 in sight, 2 unexplored.
int g_sight = 0;
int Sight(GridPos, uint32_t) { return g_sight; }

// A model for the demo's lairs, which have none: one triangle at the actor's place.
struct SmallModel {
  SmallModel() {
    Plane* plane = new Plane();
    plane->init(1, 0);
    EXPECT_TRUE(plane->setup(3, 1, 1, 1));
    def.init_from_plane(plane, nullptr);
    actor.def = &def;
    actor.init();
    actor.shown = 1;
  }
  ~SmallModel() { actor.deinit(); }
  ActorDef def;
  Actor actor;
};

class BuildingLiveStateTest : public ObjectsFixture {
protected:
  void SetUp() override {
    ObjectsFixture::SetUp();
    ASSERT_NE(LoadDemo(), nullptr);
    ASSERT_NO_FATAL_FAILURE(CreateSides(3));
    cGameMode::SetLocalSide(2);
  }
  static Bytes SavedSection() {
    cMemoryFile out;
    Empty(out);
    EXPECT_EQ(Table()->Save(out, SavedGameAt(cActiveObjectInstanceManager::kSectionVersion)), kStoredOk);
    return Contents(out);
  }
};

TEST_F(BuildingLiveStateTest, AHalfBuiltBuildingKeepsItsLiveStateAcrossASavedGame) {
  // A half-built farm of a town.
  cBuildingInstance* parent = Table()->CreateCity(kCity, 2, 1);
  ASSERT_NE(parent, nullptr);
  parent->m_values = cBuildingValueTriples::FromBase(5, 1.0f, 1.0f);
  cBuildingInstance* lair = Table()->CreateSite(kSite, 2, 0);
  ASSERT_NE(lair, nullptr);
  parent->AttachBuilding(lair->m_id);
  ASSERT_EQ(lair->m_parent, parent->m_id);
  lair->m_constructionPercent = 40;
  lair->m_heading = 1.25f;
  lair->m_stock.m_amount[cResourceAmounts::GOLD] = 77.0f;
  lair->m_stats.m_life = 12.5f;
  const InstanceId id = lair->m_id, parentId = parent->m_id;
  const Bytes section = SavedSection();

  cActiveObjectInstanceManager::DestroyInstance();
  cGameMode::SetRunMode(ORVMain::MODE_LOADING_GAME);
  cMemoryFile in;
  Fill(in, section);
  ASSERT_EQ(Table()->Load(in, SavedGameAt(cActiveObjectInstanceManager::kSectionVersion)), kStoredOk);
  auto* copy = dynamic_cast<cBuildingInstance*>(Table()->GetObject(id));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->m_complete, 0) << "still under construction";
  EXPECT_EQ(copy->m_constructionPercent, 40);
  EXPECT_FLOAT_EQ(copy->m_heading, 1.25f);
  EXPECT_EQ(copy->m_parent, parentId);
  ASSERT_NE(Table()->GetObject(parentId), nullptr);
  EXPECT_FLOAT_EQ(copy->m_stock.m_amount[cResourceAmounts::GOLD], 77.0f);
  EXPECT_FLOAT_EQ(copy->m_stats.m_life, 12.5f);
  EXPECT_EQ(copy->m_production.GetItemCount(), 0) << "the queue, empty while it takes nothing";
  EXPECT_EQ(SavedSection(), section) << "saved again, the same bytes";
}

TEST_F(BuildingLiveStateTest, AnObjectInTheViewIsOnScreenAndOneBehindTheCameraIsNot) {
  cBuildingInstance* lair = Table()->CreateLair(kLair, 2, 1);
  ASSERT_NE(lair, nullptr);
  SmallModel model;
  lair->m_actor = &model.actor;
  const D3DVECTOR camera = LookAt(600.0f, 600.0f, 0.0f);
  model.actor.set_position(600.0f, 600.0f, 0.0f);
  EXPECT_TRUE(lair->IsOnScreen()) << "at the point the camera looks at";
  // As far behind the camera as the point is in front of it.
  model.actor.set_position(2 * camera.x - 600.0f, 2 * camera.y - 600.0f, 2 * camera.z);
  EXPECT_FALSE(lair->IsOnScreen()) << "behind the camera";
  model.actor.set_position(600.0f, 600.0f, 0.0f);
  model.actor.shown = 0;
  EXPECT_FALSE(lair->IsOnScreen()) << "a hidden actor is not on screen";
  lair->m_actor = nullptr;
}

TEST_F(BuildingLiveStateTest, TheTintStepReachesTheModelsMaterials) {
  cBuildingInstance* lair = Table()->CreateLair(kLair, 2, 1);
  ASSERT_NE(lair, nullptr);
  SmallModel model;
  lair->m_actor = &model.actor;
  // Fogged: the light of a fogged cell, reached at once.
  lair->m_fogTint.r = lair->m_fogTint.g = lair->m_fogTint.b = 100;
  lair->m_fogTintTarget = lair->m_fogTint;
  lair->TintStep();
  const Plane* plane = model.actor.plane;
  ASSERT_NE(plane, nullptr);
  EXPECT_EQ(plane->materials[0].ambient & 0xFFFFFFu, 0x646464u);
  EXPECT_NE(plane->changed, 0) << "the plane is marked changed";
  EXPECT_NE(model.def.model->plane->materials[0].ambient & 0xFFFFFFu, 0x646464u) << "the model's own stays";
  lair->m_actor = nullptr;
}

// The sound player over the null output of a small window of the test's own, with the sounds in
// a folder of the test's.
class FireLoopTest : public BuildingLiveStateTest {
protected:
  void SetUp() override {
    BuildingLiveStateTest::SetUp();
    cvqrSoundManager::DestroyInstance();
    ASSERT_NE(getcwd(oldCwd_, sizeof(oldCwd_)), nullptr);
    ASSERT_EQ(chdir(sounds_.Path().c_str()), 0);
    win32::ClearPathCache();
    window_ = OpenSoundTestWindow("FireLoopTestWindow");
    ASSERT_NE(window_, nullptr);
    g_now = 100000;
    g_sight = 0;
    ASSERT_NE(StartSoundSystemOn(Clock), nullptr);
    cvqrSoundManager::SetClockForTesting(Clock);
    cvqrSoundManager::SetProjectionForTesting(CentreOfScreen);
    // Made before the level's objects, as the level loader makes it.
    cvqrSoundManager::GetInstance();
    std::vector<uint8_t> tone;
    sound_test::PutWavHeader(tone, 8000, 1, 8, 800);
    for (int i = 0; i < 800; ++i) tone.push_back(static_cast<uint8_t>(128 + ((i / 8) % 2 ? 40 : -40)));
    sounds_.MakeFile("Assets/Sounds/Buildings/BuildingFire.wav", std::string(tone.begin(), tone.end()));
    cMapObjectInstance::s_cellVisibility = Sight;
  }
  void TearDown() override {
    cMapObjectInstance::s_cellVisibility = &GlobalVisibilityMap::GetVisibility;
    cActiveObjectInstanceManager::DestroyInstance();
    cvqrSoundManager::DestroyInstance();
    cvqrSoundManager::SetClockForTesting(nullptr);
    cvqrSoundManager::SetProjectionForTesting(nullptr);
    CloseSoundTestWindow(window_);
    EXPECT_EQ(chdir(oldCwd_), 0);
    win32::ClearPathCache();
    BuildingLiveStateTest::TearDown();
  }
  // The channels that play the fire loop.
  static int FireChannels() {
    // Stopped channels are let go by the sound system's own step.
    cSoundSystem::GetInstance()->Update();
    const auto& ids = cvqrSoundManager::GetInstance()->m_sampleIds;
    const auto fire = ids.find("Assets\\Sounds\\Buildings\\BuildingFire.wav");
    if (fire == ids.end()) return 0;
    int n = 0;
    for (int slot = 0; slot < cSoundSystem::kChannelSlots; ++slot)
      if (cSoundSystem::GetInstance()->GetChannelSample(slot) == fire->second) ++n;
    return n;
  }
  static bool Known(const char* name) { return cvqrSoundManager::GetInstance()->m_sampleIds.count(name) != 0; }

  TempFolder sounds_;
  char oldCwd_[PATH_MAX] = {};
  HWND window_ = nullptr;
};

TEST_F(FireLoopTest, ABurningBuildingPlaysOneLoopThatStopsOutOfSightAndOnDestruction) {
  cBuildingInstance* lair = Table()->CreateLair(kLair, 2, 0);
  ASSERT_NE(lair, nullptr);
  SmallModel model;
  lair->m_actor = &model.actor;
  lair->m_gridPos = GridPos(10, 10);
  LookAt(0.0f, 0.0f, 0.0f);
  lair->m_lightDamageShown = 1;  // burning
  int32_t t = 1000;
  auto step = [&] {
    Table()->m_previousTickTime = t;
    t += 16;
    g_now += 16;
    lair->Update(t, t);
  };

  step();
  ASSERT_GE(lair->m_loopSound, 0);
  const int16_t channel = lair->m_loopSound;
  EXPECT_EQ(FireChannels(), 1);
  for (int i = 0; i < 5; ++i) step();
  EXPECT_EQ(lair->m_loopSound, channel) << "kept, not started again";
  EXPECT_EQ(FireChannels(), 1);

  // Out of sight the loop stops; back in sight one loop plays again.
  for (int round = 0; round < 3; ++round) {
    // Each change of sight comes after the player's repeat window.
    g_now += cvqrSoundManager::kRepeatWindowMs;
    g_sight = 2;
    step();
    EXPECT_EQ(lair->m_loopSound, -1);
    EXPECT_EQ(FireChannels(), 0);
    g_now += cvqrSoundManager::kRepeatWindowMs;
    g_sight = 0;
    step();
    EXPECT_GE(lair->m_loopSound, 0);
    EXPECT_EQ(FireChannels(), 1) << "round " << round;
  }

  // Destroyed: the loop stops and the destruction sound is asked for.
  lair->Explode(nullptr);
  EXPECT_EQ(lair->m_loopSound, -1);
  EXPECT_EQ(FireChannels(), 0);
  EXPECT_TRUE(Known("Assets\\Sounds\\Buildings\\DDestruction0.wav") ||
              Known("Assets\\Sounds\\Buildings\\DDestruction1.wav"));
  for (int i = 0; i < 5; ++i) step();
  EXPECT_EQ(FireChannels(), 0) << "a collapsing building starts none";
  lair->m_actor = nullptr;
}

}  // namespace QM_FILE_LOCAL
