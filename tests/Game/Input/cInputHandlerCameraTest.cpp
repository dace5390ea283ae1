// The camera: the start camera, scroll and edge steps, the wheel, the floor and the ceiling, the
// pitch limits, key turns, the first-person camera, slides and camera shake.
#include <cmath>

#include "Engine/ar3d/LineSegment.h"
#include "Engine/ar3d/View.h"
#include "Framework/Core/RootWindow.h"
#include "Game/Map/GlobalVisibilityMap.h"
#include "Game/Settings/cGameSettings.h"
#include "Game/Scenario/cGameTimer.h"
#include "InputFixture.h"

namespace QM_FILE_LOCAL {

// Moves the strategic and first-person cameras and compares positions and angles with values
// worked out by hand. The handler works on its own copy, m_camera, while main_view holds the
// camera that is shown; FetchCamera and CommitCamera carry it between the two. Some tests call
// single steps such as Scroll, Zoom or TiltBy, others run whole frames through UpdateFrame.
// Lengths are in world units of 60 to a cell, angles in radians, and the fixture's clock decides
// how far timed moves have come.
constexpr float kDeg = 0.017453292f;

// The view line through every screen point is the camera's own line of sight.
const cInputHandler* g_Handler = nullptr;
// Ignores the screen point and runs 20000 units from the camera along its heading and pitch, a
// positive pitch looking down. The start camera, 1450 high at 45 degrees, thus meets height 0 at
// 1450 units ahead, at (1500, 2950).
bool CameraLine(int, int, LineSegment* out) {
  const CameraParams& c = g_Handler->m_camera;
  const float dx = std::cos(c.heading) * std::cos(c.pitch), dy = std::sin(c.heading) * std::cos(c.pitch),
              dz = -std::sin(c.pitch);
  out->start = c.target;
  out->end = {c.target.x + dx * 20000.0f, c.target.y + dy * 20000.0f, c.target.z + dz * 20000.0f};
  return true;
}

class cInputHandlerCameraTest : public InputFixture {
protected:
  void SetUp() override {
    InputFixture::SetUp();
    ClearKeyStates();
    cGameSettings* settings = cGameSettings::GetInstance();
    // The expected distances and angles below are worked out for these speeds and the 100 ms
    // frame.
    settings->m_scrollSpeed = settings->m_zoomSpeed = settings->m_rotateSpeed = 2.0f;
    settings->m_no_camera_limit = 0;
    h_ = GameHandler();
    g_Handler = h_;
    cInputHandler::SetSegmentSourceForTesting(&CameraLine);
    h_->ResetCamera();
    h_->m_frameDelta = 100;
    // Mid-screen, away from the edges, so that the mouse does not scroll unless a test moves it.
    h_->m_mouseX = 512;
    h_->m_mouseY = 384;
  }
  void TearDown() override {
    ClearKeyStates();
    GlobalVisibilityMap::SetDisabled(0);
    cGameSettings::DestroyInstance();
    cGameTimer::DestroyInstance();
    InputFixture::TearDown();
  }
  static void FlatMap(int16_t size, int16_t height = 0) {
    cMapSystem* map = cMapSystem::GetInstance();
    ASSERT_TRUE(map->Initialize(size, size));
    for (int16_t x = 0; x < size; ++x)
      for (int16_t y = 0; y < size; ++y) map->GetGrid(x, y)->m_height = height;
  }
  // One frame of the handler, the clock moved by the frame's length.
  void Frame(DWORD ms) {
    s_now += ms;
    h_->UpdateFrame();
  }
  const D3DVECTOR& Pos() const { return h_->m_camera.target; }

  cInputHandler* h_ = nullptr;
};

TEST_F(cInputHandlerCameraTest, TheStartCameraAndTheKeyAndEdgeSteps) {
  EXPECT_FLOAT_EQ(main_view.camera.target.x, 1500.0f);
  EXPECT_FLOAT_EQ(main_view.camera.target.y, 1500.0f);
  EXPECT_FLOAT_EQ(main_view.camera.target.z, 1450.0f);
  EXPECT_FLOAT_EQ(main_view.camera.heading, 90 * kDeg);
  EXPECT_FLOAT_EQ(main_view.camera.pitch, 45 * kDeg);
  // 1500 / 60 = 25.
  EXPECT_EQ(h_->m_centreCellX, 25);

  // Heading 90 looks toward +y: forward is +y, left (A) is -x.
  const struct {
    const char* what;
    int keys[2];
    int16_t mouseX, mouseY;
    float dx, dy;
  } cases[] = {
      {"W", {'W', 0}, 512, 384, 0.0f, 306.0f},          {"top edge", {0, 0}, 512, 2, 0.0f, 204.0f},
      {"bottom edge", {0, 0}, 512, 765, 0.0f, -204.0f}, {"W at the top edge", {'W', 0}, 512, 1, 0.0f, 306.0f},
      {"W and S", {'W', 'S'}, 512, 384, 0.0f, 0.0f},    {"W with CTRL", {'W', KEY_LCTRL}, 512, 384, 0.0f, 0.0f},
      {"A", {'A', 0}, 512, 384, -306.0f, 0.0f},         {"right edge", {0, 0}, 1020, 384, 204.0f, 0.0f},
  };
  // A key moves 306 and an edge 204. With both, the key's step alone counts, not the sum of 510;
  // opposite keys cancel, and CTRL keeps W from scrolling.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ClearKeyStates();
    for (int k : c.keys)
      if (k) g_KeyState[k] = 1;
    // Each case starts from the same place with the flag cleared, or steps would add up and an
    // earlier case's flag would hide a missing one.
    h_->m_camera.target = {1500.0f, 1500.0f, 2000.0f};
    h_->m_cameraChanged = 0;
    h_->m_mouseX = c.mouseX;
    h_->m_mouseY = c.mouseY;
    h_->Scroll();
    EXPECT_NEAR(Pos().x - 1500.0f, c.dx, 0.01f);
    EXPECT_NEAR(Pos().y - 1500.0f, c.dy, 0.01f);
    EXPECT_EQ(h_->m_cameraChanged, c.dx != 0.0f || c.dy != 0.0f);
  }
}

TEST_F(cInputHandlerCameraTest, TheWheelMovesAlongTheViewLineBetweenFloorAndCeiling) {
  // The wheel call only notes the notch; Zoom carries it out. At 45 degrees a move of 187.5 along
  // the line splits into 132.58 forward and 132.58 down.
  h_->OnMouseWheel(0, 0, -1);
  h_->Zoom(0.0f, true);
  EXPECT_NEAR(Pos().x, 1500.0f, 0.01f);
  EXPECT_NEAR(Pos().y, 1500.0f + 132.58f, 0.01f);
  EXPECT_NEAR(Pos().z, 1450.0f - 132.58f, 0.01f);

  // Rolling on toward the ground stops at ground + 300; out again at the ceiling.
  FlatMap(100, 40);
  for (int i = 0; i < 30; ++i) {
    h_->OnMouseWheel(0, 0, -1);
    Frame(100);
    // The floor is 40 + 300 = 340, less a little for rounding.
    ASSERT_GE(main_view.camera.target.z, 339.99f) << i;
  }
  EXPECT_NEAR(main_view.camera.target.z, 340.0f, 0.01f);
  EXPECT_EQ(h_->m_cameraMode, CAMERA_STRATEGIC) << "no first person in a game without the switch";
  for (int i = 0; i < 30; ++i) {
    h_->OnMouseWheel(0, 0, 1);
    Frame(100);
    ASSERT_LE(main_view.camera.target.z, 2000.0f) << i;
  }
  EXPECT_FLOAT_EQ(main_view.camera.target.z, 2000.0f);
}

TEST_F(cInputHandlerCameraTest, ThePitchLimitsFollowTheModeUnlessLifted) {
  const struct {
    int32_t mode;
    int noLimit;
    float low, high;
  } cases[] = {{ORVMain::MODE_GAME, 0, 40, 50}, {ORVMain::MODE_EDITOR, 0, 20, 60}, {ORVMain::MODE_GAME, 1, -1, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode * 10 + c.noLimit);
    SetMode(c.mode);
    cGameSettings::GetInstance()->m_no_camera_limit = c.noLimit;
    h_->m_camera.pitch = 45 * kDeg;
    // Set to something other than 0, so that the limit's stopping of the tilt can be seen.
    h_->m_tiltSpeed = 0.3f;
    // One radian is about 57 degrees, so 45 would become 102 and is held at the upper limit. The
    // two radians back below overshoot the lower one in the same way.
    h_->TiltBy(1.0f);
    // A low of -1 marks the lifted limit: the whole radian must go through, and there is no bound
    // to check.
    if (c.low < 0) {
      EXPECT_NEAR(h_->m_camera.pitch, 45 * kDeg + 1.0f, 1e-5f);
      continue;
    }
    EXPECT_NEAR(h_->m_camera.pitch, c.high * kDeg, 1e-5f);
    EXPECT_EQ(h_->m_tiltSpeed, 0.0f) << "the limit stops the tilt";
    h_->TiltBy(-2.0f);
    EXPECT_NEAR(h_->m_camera.pitch, c.low * kDeg, 1e-5f);
  }
  // PAGEUP tilts frame by frame up to the limit.
  SetMode(ORVMain::MODE_GAME);
  cGameSettings::GetInstance()->m_no_camera_limit = 0;
  g_KeyState[KEY_PAGEUP] = 1;
  for (int i = 0; i < 20; ++i) h_->Tilt(0.0f, true);
  EXPECT_NEAR(h_->m_camera.pitch, 50 * kDeg, 1e-5f);
}

TEST_F(cInputHandlerCameraTest, AKeyTurnIsHeldToThePerFrameLimit) {
  FlatMap(100);
  h_->m_frameDelta = 500;  // 1.2 x 2 x 0.5 = 1.2 radians unclamped
  g_KeyState[KEY_LEFT] = 1;
  h_->Rotate(0.0f, true);
  EXPECT_NEAR(h_->m_camera.heading, 90 * kDeg + 0.21f, 1e-5f);
  // The camera orbits the ground point under the screen centre (1500, 2950).
  EXPECT_NEAR(std::hypot(Pos().x - 1500.0f, Pos().y - 2950.0f), 1450.0f, 0.05f);
  // The turn keeps the camera 1450 from that point on the ground, so turning by 0.21 carries it
  // sideways by 1450 x sin 0.21, about 302.
  EXPECT_NEAR(Pos().x, 1500.0f + 1450.0f * std::sin(0.21f), 0.05f);
}

TEST_F(cInputHandlerCameraTest, EnteringFirstPersonGlidesDownToTheEyeHeightIn500Ms) {
  FlatMap(100, 30);
  h_->m_camera.target.x = 1530.0f;  // mid-cell, clear of rounding at the cell's edge
  const DWORD start = s_now;
  h_->EnterFirstPerson();
  EXPECT_EQ(h_->m_cameraMode, CAMERA_INTO_FIRST_PERSON);
  EXPECT_EQ(h_->m_transitionEndTime - h_->m_transitionStartTime, 500);
  // The view line meets the ground at (1530, 2950): cell (25, 49).
  EXPECT_FLOAT_EQ(h_->m_transitionEnd[0], 25 * 60.0f);
  EXPECT_FLOAT_EQ(h_->m_transitionEnd[1], 49 * 60.0f);
  // The ground's 30 plus an eye height of 200.
  EXPECT_FLOAT_EQ(h_->m_transitionEnd[2], 230.0f);
  EXPECT_FLOAT_EQ(h_->m_transitionEnd[3], 10 * kDeg);
  EXPECT_FLOAT_EQ(h_->m_transitionEnd[4], 90 * kDeg);

  s_now = start + 250;
  h_->UpdateTransition();
  // Half the time gives half the way down, 840.
  EXPECT_NEAR(Pos().z, (1450.0f + 230.0f) / 2, 0.01f);
  EXPECT_EQ(h_->m_cameraMode, CAMERA_INTO_FIRST_PERSON);
  s_now = start + 500;
  h_->UpdateTransition();
  EXPECT_EQ(h_->m_cameraMode, CAMERA_FIRST_PERSON);
  EXPECT_FLOAT_EQ(h_->m_camera.pitch, 10 * kDeg);
  // The map has no terrain sectors, so the ground ray misses: the cell height serves.
  h_->ClampCamera();
  EXPECT_FLOAT_EQ(Pos().z, 230.0f);

  // Near the map's edge the eye turns into the map.
  h_->m_cameraMode = CAMERA_STRATEGIC;
  // The glide left the camera low and nearly level; the committed one brings back heading 90 and
  // pitch 45. From y -1400 and height 1450 its line then comes down at y 50, in row 0.
  h_->m_camera = main_view.camera;
  h_->m_camera.target = {60.0f, -1400.0f, 1450.0f};
  h_->EnterFirstPerson();
  EXPECT_FLOAT_EQ(h_->m_transitionEnd[4], 45 * kDeg) << "cell (1, 0)";

  // A pull back out of first person leaves it.
  h_->m_cameraMode = CAMERA_FIRST_PERSON;
  h_->OnMouseWheel(0, 0, 1);
  h_->Zoom(0.0f, true);
  EXPECT_EQ(h_->m_cameraMode, CAMERA_OUT_OF_FIRST_PERSON);
}

TEST_F(cInputHandlerCameraTest, ASlideTurnsTheShortWay) {
  const DWORD start = s_now;
  h_->m_camera.heading = 350 * kDeg;
  // From 350 to 10 degrees is 20 through zero or 340 the other way. Blending the plain numbers
  // would pass 180 at half time.
  h_->SlideCamera(false, 100.0f, 200.0f, 900.0f, 10 * kDeg, 45 * kDeg, 1000);
  EXPECT_EQ(h_->m_cameraMode, CAMERA_SLIDE_TO_STRATEGIC);
  s_now = start + 500;
  h_->UpdateTransition();
  EXPECT_NEAR(h_->m_camera.heading, 0.0f, 1e-5f) << "halfway from -10 to +10 degrees";
  s_now = start + 1000;
  h_->UpdateTransition();
  EXPECT_FLOAT_EQ(h_->m_camera.heading, 10 * kDeg);
  EXPECT_FLOAT_EQ(Pos().x, 100.0f);
  EXPECT_EQ(h_->m_cameraMode, CAMERA_STRATEGIC);
}

TEST_F(cInputHandlerCameraTest, AViewLineThatNeverMeetsTheGroundKeepsThePosition) {
  // Levelled with the limit lifted, then the limit back on above the ceiling.
  FlatMap(100);
  h_->m_camera.pitch = 0.0f;
  h_->m_camera.target.z = 2500.0f;
  // A level line has no downward part, so no distance along it leads back to the ceiling, and
  // dividing by that part would give no finite position.
  h_->ZoomMove(0.0f);
  EXPECT_FLOAT_EQ(Pos().x, 1500.0f);
  EXPECT_FLOAT_EQ(Pos().y, 1500.0f);
  // The same from below: the camera is now under its minimum height, and the level line cannot
  // lift it either.
  h_->m_camera.target.z = 100.0f;
  h_->m_minimumHeight = 300.0f;
  h_->ZoomMove(0.0f);
  EXPECT_TRUE(std::isfinite(Pos().x) && std::isfinite(Pos().y) && std::isfinite(Pos().z));
  // With no ground point to circle, the camera turns on the spot.
  h_->RotateBy(0.5f);
  EXPECT_FLOAT_EQ(Pos().x, 1500.0f);
  EXPECT_NEAR(h_->m_camera.heading, 90 * kDeg + 0.5f, 1e-5f);
}

TEST_F(cInputHandlerCameraTest, ShakeIsQueuedOnlyWithSizeAndIsRemovedByTheNextFetch) {
  // A zero in either of the last two arguments queues nothing.
  h_->AddCameraEpicenter(25, 49, 0.0f, 2000.0f);
  h_->AddCameraEpicenter(25, 49, 1.0f, 0.0f);
  EXPECT_TRUE(h_->m_epicentres.empty());

  FlatMap(100);
  cGameTimer::GetInstance();
  GlobalVisibilityMap::SetDisabled(1);
  // Cell (25, 49) is where the start camera's line meets the ground, so this shake is felt in full
  // view.
  h_->AddCameraEpicenter(25, 49, 100.0f, 2000.0f);
  h_->AddCameraEpicenter(90, 90, 100.0f, 50.0f);  // out of reach, and done after this frame
  const CameraParams still = main_view.camera;
  h_->FetchCamera();
  h_->UpdateShake();
  // The second entry is done but stands behind the first, so it waits in the queue.
  EXPECT_EQ(h_->m_epicentres.size(), 2u) << "only the front's expiry removes";
  // Only the sizes are compared, as the sign of an offset may go either way. The angles get 0.012
  // radians and the distance 12 units.
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(std::fabs(h_->m_shakeOffsets[i]), 0.012f) << i;
  EXPECT_FLOAT_EQ(std::fabs(h_->m_shakeOffsets[3]), 12.0f);
  EXPECT_FLOAT_EQ(h_->m_camera.heading, still.heading + h_->m_shakeOffsets[0]);
  h_->CommitCamera();
  EXPECT_NE(main_view.camera.distance, still.distance);
  // The committed camera still contains the shake, so the fetch must take the offsets off again;
  // otherwise they would pile up from frame to frame and the camera would drift.
  h_->FetchCamera();
  EXPECT_FLOAT_EQ(h_->m_camera.heading, still.heading);
  EXPECT_FLOAT_EQ(h_->m_camera.pitch, still.pitch);
  EXPECT_FLOAT_EQ(h_->m_camera.roll, still.roll);
  EXPECT_FLOAT_EQ(h_->m_camera.distance, still.distance);
  // The offsets are cleared once taken off, or another fetch would subtract them a second time.
  EXPECT_EQ(h_->m_shakeOffsets[3], 0.0f);
}

}  // namespace QM_FILE_LOCAL
