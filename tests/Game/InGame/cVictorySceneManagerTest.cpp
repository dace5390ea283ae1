// The end-of-game scene: where it exists, what it stops and hides, the camera's drift from the
// second frame on (also across a wrap of the millisecond clock), a scripted camera move left
// alone, and the notice it reopens.
#include "tests/Game/InGame/InGameFixture.h"

#include <cmath>

#include "Engine/ar3d/View.h"
#include "Game/Hud/cFloatingManager.h"
#include "Game/InGame/cStratMapMenu.h"
#include "Game/InGame/cVictoryDefeatClickMeMenu.h"
#include "Game/InGame/cVictorySceneManager.h"
#include "Game/Input/cGameInputHandler.h"
#include "Game/Map/GlobalVisibilityMap.h"

namespace QM_FILE_LOCAL {

// Checks the end-of-game scene by starting it with BeginVictory or BeginDefeat, feeding Update
// chosen millisecond times and reading back the camera, the game speed and the notice. The scene
// works on singletons and globals that outlive a test, so the set-up and tear-down put the
// floating manager's hidden flag and the fog switch back to known values. The camera helpers write
// and read the main view, the same camera the scene moves. An Update needs an earlier one to
// measure from, so the camera tests call it at least twice.
class VictorySceneTest : public InGameFixture {
protected:
  void SetUp() override {
    InGameFixture::SetUp();
    cFloatingManager::GetInstance()->m_hidden = false;
    GlobalVisibilityMap::SetDisabled(0);
  }
  void TearDown() override {
    cVictorySceneManager::DestroyInstance();
    cStratMapMenu::DestroyInstance();
    cInputHandler::DestroyHandlers();
    cFloatingManager::GetInstance()->m_hidden = false;
    // Needed even after the scene's own Reset, which brings the floating objects back but leaves
    // the fog disabled.
    GlobalVisibilityMap::SetDisabled(0);
    InGameFixture::TearDown();
  }
  // The main view's camera at a height, looking down the given pitch.
  static void PlaceCamera(float height, float heading) {
    // Starts from the view's present camera, so whatever is not set below keeps its value. The
    // second argument is the heading; the pitch is fixed at pi/4, which is 45 degrees.
    CameraParams camera;
    main_view.get_camera(&camera);
    camera.target = {500.0f, 500.0f, height};
    camera.heading = heading;
    camera.pitch = 0.7853982f;
    main_view.set_camera(&camera);
  }
  static CameraParams Camera() {
    CameraParams camera;
    main_view.get_camera(&camera);
    return camera;
  }
};

TEST_F(VictorySceneTest, TheSceneExistsOnlyInAGame) {
  for (int32_t mode : {cGameMode::MODE_FRONT_END, cGameMode::MODE_EDITOR, cGameMode::MODE_CLOSING_GAME,
                       cGameMode::MODE_LOADING_EDITOR}) {
    cGameMode::SetRunMode(mode);
    EXPECT_EQ(cVictorySceneManager::GetInstance(), nullptr) << mode;
    // Asked after GetInstance, so it also shows that the refused call left no instance behind.
    EXPECT_FALSE(cVictorySceneManager::HasInstance()) << mode;
  }
  cGameMode::SetRunMode(cGameMode::MODE_LOADING_GAME);
  EXPECT_NE(cVictorySceneManager::GetInstance(), nullptr);
}

TEST_F(VictorySceneTest, ANetworkGameHasNoScene) {
  cGameMode::SetRole(cGameMode::ROLE_HOST);
  cVictorySceneManager* scene = cVictorySceneManager::GetInstance();
  // The instance exists for a host too; it is BeginVictory that declines, leaving the speed and
  // the floating objects alone.
  scene->BeginVictory("");
  EXPECT_FALSE(scene->m_active);
  EXPECT_EQ(Speed(), cGameTimer::SPEED_NORMAL);
  EXPECT_FALSE(cFloatingManager::GetInstance()->m_hidden);
}

TEST_F(VictorySceneTest, TheSceneStopsTheGameLiftsTheFogAndResetGivesAllBackButTheFog) {
  // A speed other than the 0 of a running scene, so that the check after Reset proves this value
  // was remembered.
  cGameTimer::GetInstance()->SetSpeed(5);
  cStratMapMenu::GetInstance()->Rebuild();
  cVictorySceneManager* scene = cVictorySceneManager::GetInstance();
  scene->Reset();
  EXPECT_EQ(Speed(), 5) << "Reset without a scene does nothing";

  scene->BeginDefeat("[WHY]");
  EXPECT_TRUE(scene->m_active);
  EXPECT_FALSE(scene->m_victory);
  EXPECT_TRUE(cVictorySceneManager::IsSceneRunning());
  EXPECT_EQ(Speed(), 0);
  EXPECT_FALSE(cStratMapMenu::GetInstance()->m_Open);
  EXPECT_TRUE(cFloatingManager::GetInstance()->m_hidden);
  EXPECT_TRUE(GlobalVisibilityMap::IsDisabled());
  scene->BeginVictory("");
  EXPECT_FALSE(scene->m_victory) << "a running scene is not started again";

  scene->Reset();
  EXPECT_FALSE(scene->m_active);
  EXPECT_EQ(Speed(), 5);
  EXPECT_TRUE(cStratMapMenu::GetInstance()->m_Open);
  EXPECT_FALSE(cFloatingManager::GetInstance()->m_hidden);
  EXPECT_TRUE(GlobalVisibilityMap::IsDisabled()) << "the fog stays off";
  EXPECT_TRUE(scene->m_reason.IsEmpty());
}

TEST_F(VictorySceneTest, TheCameraTurnsAndPullsBackFromTheSecondFrameOn) {
  // The turn grows with both seconds and height, from 0.09 for one second at 1700: half a second
  // at 850 gives 0.09 * 0.5 * 0.5 = 0.0225.
  EXPECT_FLOAT_EQ(cVictorySceneManager::TurnFor(1.0f, 1700.0f), 0.09f);
  EXPECT_FLOAT_EQ(cVictorySceneManager::TurnFor(0.5f, 850.0f), 0.0225f);
  EXPECT_FLOAT_EQ(cVictorySceneManager::ZoomFor(1.0f), -100.0f);

  ASSERT_NE(cInputHandler::GetCurrent(), nullptr);
  cVictorySceneManager* scene = cVictorySceneManager::GetInstance();
  scene->BeginVictory("");
  // The second step crosses the wrap of the millisecond clock: 1,000 ms all the same.
  const struct { uint32_t from, to; } steps[] = {{5000u, 6000u}, {0xFFFFFE0Cu, 500u}};
  for (const auto& s : steps) {
    PlaceCamera(1500.0f, 1.0f);
    // One scene serves both passes, so the flag is raised again; otherwise the second pass would
    // measure from the 6000 of the first.
    scene->m_noUpdateYet = true;
    scene->Update(s.from);
    EXPECT_FLOAT_EQ(Camera().heading, 1.0f) << "the first update only records the time";
    // 0xFFFFFE0C lies 500 below 2^32, so unsigned subtraction gives 500 + 500 = 1000 ms, and both
    // passes turn by 0.09 * 1500 / 1700, about 0.0794.
    scene->Update(s.to);
    const CameraParams after = Camera();
    EXPECT_NEAR(after.heading, 1.0f + 0.09f * 1500.0f / 1700.0f, 1e-4f) << s.from;
    EXPECT_GT(after.target.z, 1500.0f) << "pulled back";
  }
}

TEST_F(VictorySceneTest, AScriptedCameraMoveRunsOnUntouched) {
  cInputHandler* input = cInputHandler::GetCurrent();
  ASSERT_NE(input, nullptr);
  cVictorySceneManager* scene = cVictorySceneManager::GetInstance();
  scene->BeginVictory("");
  PlaceCamera(1500.0f, 1.0f);
  // Records the time, so the Update at 2000 has a full second to turn by and only the pending move
  // can hold the turn back.
  scene->Update(1000);
  // Entries 0, 2 and 4 come back below as the target's x, its z and the heading.
  const float target[5] = {800.0f, 900.0f, 1200.0f, 0.6f, 2.0f};
  for (int i = 0; i < 5; ++i) input->m_moveTarget[i] = target[i];
  input->m_movePending = 1;
  scene->Update(2000);
  const CameraParams after = Camera();
  EXPECT_FLOAT_EQ(after.target.x, 800.0f);
  EXPECT_FLOAT_EQ(after.target.z, 1200.0f);
  EXPECT_FLOAT_EQ(after.heading, 2.0f) << "no turn on top of the move";
}

TEST_F(VictorySceneTest, TheReopenedNoticeShowsTheGamesWinnerAndReason) {
  cTextLibrary::GetInstance()->SetText("[WHY]", "The reason");
  cVictoryDefeatClickMeMenu* notice = cVictoryDefeatClickMeMenu::GetInstance();
  notice->Open(true, 6, "[WHY]");
  cVictorySceneManager* scene = cVictorySceneManager::GetInstance();
  scene->BeginVictory("[WHY]");
  notice->Close();
  // With the field wiped, the 6 expected below cannot be a leftover in the closed notice.
  notice->m_winner = 0;
  scene->ReopenNotice();
  ASSERT_TRUE(notice->m_Open);
  EXPECT_TRUE(notice->m_victory);
  EXPECT_EQ(notice->m_winner, 6);
  EXPECT_EQ(TextOfWidget(notice, "str_reason"), "The reason");
  // A marker value: filling the notice in again would turn it back into 6.
  notice->m_winner = 1;
  scene->ReopenNotice();
  EXPECT_EQ(notice->m_winner, 1) << "an open notice is left as it is";
}

}  // namespace QM_FILE_LOCAL
