// The input handler base: the handler of each mode, clicks and double clicks, the camera
// drags, the wheel, the debug and display keys, the cursor choice, the frame step and the
// saved camera block.
#include "Game/Input/cInputHandler.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "Framework/Base/cMemoryFile.h"
#include "Framework/Core/CoreNeeds.h"
#include "Framework/Core/RootWindow.h"
#include "Framework/Core/cVorl.h"
#include "Framework/Core/cVorlDisplay.h"
#include "Framework/Text/cVorlCursor.h"
#include "Platform/d3d9/NullD3D9.h"
#include "Platform/d3d9/WindowedPresent.h"
#include "Game/Armies/PathFinder.h"
#include "Game/VQRMain/CursorTable.h"
#include "Game/Hud/cFloatingManager.h"
#include "InputFixture.h"
#include "tests/Game/StoredRoundTrip.h"

namespace QM_FILE_LOCAL {

using cInputHandlerTest = InputFixture;

// A framework display over a device of the null backend, so that the cursor and the draw flag
// the handlers set can be read back.
struct NullDisplay {
  // The interface, the device and the display are made in that order, and the display is then hung
  // on g_Vorl, where the handlers find it. The device stays null when either Direct3D step fails,
  // so a test that reads the cursor asserts on it first.
  NullDisplay() {
    d3d = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS pp = windowed_present(1024, 768);
    if (d3d) d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device);
    display = new cVorlDisplay(g_Vorl);
    display->m_Device = device;
    g_Vorl->m_Display = display;
  }
  // The display is unhooked before it is deleted, so g_Vorl never points at a dead object, and the
  // device is released before the interface that made it.
  ~NullDisplay() {
    g_Vorl->m_Display = nullptr;
    delete display;
    if (device) device->Release();
    if (d3d) d3d->Release();
  }
  bool CursorShown() const { return d3d9null::device_of(device)->cursor_visible(); }
  IDirect3D9* d3d = nullptr;
  IDirect3DDevice9* device = nullptr;
  cVorlDisplay* display = nullptr;
};

TEST_F(cInputHandlerTest, TheHandlerFollowsTheApplicationMode) {
  // This has to come before the loop, whose SetMode calls give the fixture an application object.
  EXPECT_EQ(cInputHandler::GetCurrent(), nullptr) << "no application object";
  constexpr StoredFile kScenario = StoredFile::kScenario, kSavedGame = StoredFile::kSavedGame;
  const struct {
    int32_t mode;
    // The kind of file being loaded decides in one mode here: MODE_LOADING_GAME has the game
    // handler for a saved game and none for a scenario.
    StoredFile loading;
    int which;  // 0 none, 1 editor, 2 game
  } cases[] = {{ORVMain::MODE_FRONT_END, kScenario, 0},      {ORVMain::MODE_EDITOR, kScenario, 1},
               {ORVMain::MODE_GAME, kScenario, 2},           {ORVMain::MODE_LOADING_GAME, kSavedGame, 2},
               {ORVMain::MODE_LOADING_GAME, kScenario, 0},   {ORVMain::MODE_CLOSING_GAME, kScenario, 0},
               {ORVMain::MODE_LOADING_EDITOR, kScenario, 0}, {ORVMain::MODE_CLOSING_EDITOR, kScenario, 0}};
  for (const auto& c : cases) {
    SetMode(c.mode);
    // The casts bring all three arms to the base pointer type, the one GetCurrent returns, so that
    // the addresses can be compared.
    cInputHandler* expected = c.which == 1   ? static_cast<cInputHandler*>(cEditorInputHandler::GetInstance())
                              : c.which == 2 ? static_cast<cInputHandler*>(cGameInputHandler::GetInstance())
                                             : nullptr;
    EXPECT_EQ(cInputHandler::GetCurrent(c.loading), expected) << c.mode << " " << static_cast<int>(c.loading);
    // The framework's routers reach the same handler through their hook, outside a saved
    // game's load.
    if (c.loading == kScenario) EXPECT_EQ(GameInputHandler(), static_cast<cVorlInputHandler*>(expected)) << c.mode;
  }
  cInputHandler::DestroyHandlers();
  EXPECT_FALSE(cGameInputHandler::HasInstance());
  EXPECT_FALSE(cEditorInputHandler::HasInstance());
}

// The time limit is exclusive and the distance limit inclusive: 249 ms counts and 250 does not, 5
// pixels count and 6 do not. Each axis is judged alone, since (5, -5) passes although it lies
// about 7 pixels away.
TEST_F(cInputHandlerTest, TwoPressesWithin250MsAnd5PixelsAreADoubleClick) {
  const struct {
    DWORD gap;
    int16_t dx, dy;
    bool twice;
  } cases[] = {{249, 0, 0, true}, {250, 0, 0, false}, {100, 5, -5, true}, {100, 6, 0, false}, {100, 0, -6, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.gap << " ms, " << c.dx << "," << c.dy);
    // Each row starts with a new handler, so the presses of the row before cannot pair with its
    // first one. The clock is not reset and runs on through the rows.
    cInputHandler::DestroyHandlers();
    cInputHandler* h = GameHandler();
    h->OnLeftDown(200, 200);
    EXPECT_EQ(h->m_doubleClick, 0);
    EXPECT_EQ(h->m_buttonState, cInputHandler::kButtonLeft);
    h->OnLeftUp(200, 200);
    s_now += c.gap;
    // The mouse reaches the second press before the press does.
    h->OnMouseMove(static_cast<int16_t>(200 + c.dx), static_cast<int16_t>(200 + c.dy));
    h->OnLeftDown(static_cast<int16_t>(200 + c.dx), static_cast<int16_t>(200 + c.dy));
    EXPECT_EQ(h->m_doubleClick, c.twice ? 1 : 0);
    // A double click clears the stored time, while a press that came too late or too far away
    // stores its own time and can begin the next pair.
    EXPECT_EQ(h->m_lastClickTime, c.twice ? 0u : s_now);
    // After a double click the next press starts afresh.
    s_now += 10;
    h->OnLeftDown(static_cast<int16_t>(200 + c.dx), static_cast<int16_t>(200 + c.dy));
    // In the rows without a double click the second press has become the first of a new pair, so
    // this third one, 10 ms later at the same point, completes it.
    EXPECT_EQ(h->m_doubleClick, c.twice ? 0 : 1);
  }
}

// The pan starts when the second of the left and right buttons goes down, and the rotation with
// the middle button alone. Whichever drag runs first blocks the other until it ends.
TEST_F(cInputHandlerTest, PanAndRotationDragsExcludeEachOther) {
  NullDisplay screen;
  ASSERT_NE(screen.device, nullptr);
  // The device cursor must be visible at the start, or the check that the pan hides it would prove
  // nothing.
  screen.device->ShowCursor(TRUE);
  cVorlCursor pointer;
  pointer.Activate(true);
  cInputHandler* h = GameHandler();
  h->OnMouseMove(300, 310);
  // The handler learns from this static flag that the other button is down. It is put back right
  // after the press, because it would otherwise affect the later calls too.
  InputState::s_LeftHeld = true;
  h->OnRightDown(300, 310);
  InputState::s_LeftHeld = false;
  EXPECT_EQ(h->m_panning, 1);
  EXPECT_EQ(h->m_panAnchorX, 300);
  EXPECT_EQ(h->m_panAnchorY, 310);
  EXPECT_FALSE(screen.CursorShown()) << "the device cursor hides while the camera drags";
  EXPECT_TRUE(cVorlCursor::IsSoftwareCursor()) << "the framework draws it where the drag began";
  // A middle press during the pan is ignored, and so is a left press.
  h->OnMiddleDown(300, 310);
  EXPECT_EQ(h->m_rotating, 0);
  EXPECT_EQ(h->m_buttonState, cInputHandler::kButtonRight);
  // Letting go of the left button is enough to end the pan, although the state names the right
  // one.
  h->OnLeftUp(300, 310);
  EXPECT_EQ(h->m_panning, 0);
  EXPECT_EQ(h->m_buttonState, cInputHandler::kButtonNone);
  EXPECT_TRUE(screen.CursorShown());
  EXPECT_FALSE(cVorlCursor::IsSoftwareCursor());

  h->OnMiddleDown(400, 300);
  EXPECT_EQ(h->m_rotating, 1);
  EXPECT_EQ(h->m_buttonState, cInputHandler::kButtonMiddle);
  // This is the pan's chord the other way round, a left press with the right button held. It would
  // be a valid start if no rotation were running.
  InputState::s_RightHeld = true;
  h->OnLeftDown(400, 300);
  InputState::s_RightHeld = false;
  EXPECT_EQ(h->m_panning, 0) << "no pan during a rotation";
  h->OnLeftUp(400, 300);
  EXPECT_EQ(h->m_rotating, 1) << "only the middle button ends the rotation";
  h->OnMiddleUp(400, 300);
  EXPECT_EQ(h->m_rotating, 0);
  EXPECT_EQ(h->m_buttonState, cInputHandler::kButtonNone);
}

TEST_F(cInputHandlerTest, TheRotateDragTurnsLittleForVerticalMotionAndTheWheelZooms) {
  cInputHandler* h = GameHandler();
  h->OnMouseMove(500, 300);
  h->OnMiddleDown(500, 300);
  // The drag gives the turn an impulse (times the turn setting, 2 on a first run); the frame turns.
  const struct {
    int16_t dx, dy;
    // Sideways motion gives 0.9 a pixel with the opposite sign: 10 gives -9 and 20 gives -18, as
    // long as the vertical part is no larger. For 10 across, 15 down leaves three tenths (2.7) and
    // 25 down a tenth (0.9); 31 down for 5 across leaves nothing.
    float turn;  // 0: no turn
  } cases[] = {{10, 0, -9.0f}, {-10, 15, 2.7f}, {10, 25, -0.9f}, {5, 31, 0.0f}, {20, 20, -18.0f}};
  // The rows are steps, not positions, so the point is carried from one to the next: 500 becomes
  // 510, then 500 again.
  int16_t x = 500, y = 300;
  for (const auto& c : cases) {
    // Clearing the speed makes the value read below the impulse of this one move, without what the
    // earlier rows left.
    h->m_turnSpeed = 0.0f;
    x = static_cast<int16_t>(x + c.dx);
    y = static_cast<int16_t>(y + c.dy);
    h->OnMouseMove(x, y);
    EXPECT_EQ(h->m_mouseX, x);
    EXPECT_NEAR(h->m_turnSpeed, c.turn, 1e-5f) << c.dx << "," << c.dy;
  }
  h->OnMiddleUp(x, y);
  h->m_turnSpeed = 0.0f;
  // The pointer leaps here from (535, 391), a move that would give a large impulse if the drag
  // were still on.
  h->OnMouseMove(0, 0);
  EXPECT_EQ(h->m_turnSpeed, 0.0f) << "no rotation without the drag";

  h->OnMouseWheel(1, 2, -1);
  EXPECT_FLOAT_EQ(h->m_zoomSpeed, 15000.0f);
  h->OnMouseWheel(1, 2, 1);
  // The speed was 15000 before this notch, so a notch the other way does not merely cancel it,
  // which would give 0.
  EXPECT_FLOAT_EQ(h->m_zoomSpeed, -15000.0f);
  h->OnMouseWheel(1, 2, 0);
  EXPECT_FLOAT_EQ(h->m_zoomSpeed, -12000.0f) << "no impulse: the speed slows";
}

// Both conditions are tried separately: first without the cheat level, then with it but as a
// client, and at last with both met, where the same keys work.
TEST_F(cInputHandlerTest, CheatKeysNeedTheCheatFlagAndASinglePlayerGame) {
  cInputHandler* h = GameHandler();
  ORVMain* app = ORVMain::GetInstance();
  // The overlay is compared with its value at the start, so the test does not depend on what that
  // value is.
  const uint8_t overlay = app->m_debugOverlay;
  h->OnKey(KEY_CTRL_F);
  h->OnKey(KEY_CTRL_Y);
  h->OnKey(KEY_CTRL_V);
  for (const KeyCode key : {KEY_CTRL_W, KEY_CTRL_J, KEY_CTRL_U}) h->OnKey(key);
  EXPECT_EQ(app->m_debugOverlay, overlay);
  EXPECT_EQ(h->m_firstPersonAllowed, 0);
  EXPECT_TRUE(h->m_epicentres.empty());
  EXPECT_FALSE(PathFinder::s_showPaths || PathFinder::s_showBeacons || PathFinder::s_showCursor);

  CheatLevel = 3;
  cGameMode::SetRole(cGameMode::ROLE_CLIENT);
  h->OnKey(KEY_CTRL_F);
  h->OnKey(KEY_CTRL_Y);
  EXPECT_EQ(app->m_debugOverlay, overlay) << "no cheats in a multiplayer game";
  EXPECT_EQ(h->m_firstPersonAllowed, 0);

  cGameMode::SetRole(cGameMode::ROLE_SINGLE);
  h->OnKey(KEY_CTRL_F);
  EXPECT_NE(app->m_debugOverlay, overlay);
  // Each path display key turns its own display on, and off again.
  const struct {
    KeyCode key;
    bool* display;
  } kDisplays[] = {{KEY_CTRL_W, &PathFinder::s_showPaths},
                   {KEY_CTRL_J, &PathFinder::s_showBeacons},
                   {KEY_CTRL_U, &PathFinder::s_showCursor}};
  for (const auto& d : kDisplays) {
    h->OnKey(d.key);
    EXPECT_TRUE(*d.display) << d.key;
    // The three flags add up as integers, so a sum of 1 together with the check above means that
    // this display is on and the other two are off. The second press must turn it off again, or
    // the next row would count 2.
    EXPECT_EQ(PathFinder::s_showPaths + PathFinder::s_showBeacons + PathFinder::s_showCursor, 1) << d.key;
    h->OnKey(d.key);
    EXPECT_FALSE(*d.display) << d.key;
  }
  h->OnKey(KEY_CTRL_Y);
  EXPECT_EQ(h->m_firstPersonAllowed, 1);
  // No frame step runs in this test, so the camera stays in the transition until the mode is set
  // by hand below. That is what lets the next press meet a transition.
  EXPECT_EQ(h->m_cameraMode, CAMERA_INTO_FIRST_PERSON);
  // During a camera transition, or outside a game, the first-person key does nothing.
  h->OnKey(KEY_CTRL_Y);
  EXPECT_EQ(h->m_firstPersonAllowed, 1);
  h->m_cameraMode = CAMERA_FIRST_PERSON;
  SetMode(ORVMain::MODE_EDITOR);
  // The key goes straight to the game handler while the application is in the editor, so it is the
  // handler's own look at the mode that refuses it.
  h->OnKey(KEY_CTRL_Y);
  EXPECT_EQ(h->m_firstPersonAllowed, 1);
  SetMode(ORVMain::MODE_GAME);
  h->OnKey(KEY_CTRL_Y);
  EXPECT_EQ(h->m_firstPersonAllowed, 0);
  EXPECT_EQ(h->m_cameraMode, CAMERA_OUT_OF_FIRST_PERSON);
}

TEST_F(cInputHandlerTest, TheHudKeyHidesAndShowsTheHudAndTheScreens) {
  NullDisplay screen;
  cInputHandler* h = GameHandler();
  cFloatingManager* hud = cFloatingManager::GetInstance();
  hud->m_hidden = false;
  // One key drives two opposite flags, the manager's hidden flag and the display's flag for
  // drawing widgets, and they have to change together.
  h->OnKey(KEY_CTRL_Q);
  EXPECT_TRUE(hud->m_hidden);
  EXPECT_FALSE(screen.display->m_DrawWidgets);
  h->OnKey(KEY_CTRL_Q);
  EXPECT_FALSE(hud->m_hidden);
  EXPECT_TRUE(screen.display->m_DrawWidgets);
  // Keys outside the debug range do nothing here.
  h->OnKey(KEY_CTRL + 'E');
  h->OnKey(KEY_CTRL + 'Z');
  EXPECT_FALSE(hud->m_hidden);
}

TEST_F(cInputHandlerTest, EachCursorIndexShowsItsPictureByMode) {
  // Cursor indices start at 1, so the picture of index i stands at i - 1.
  const char* const kGamePictures[cInputHandler::kCursorCount] = {
      "CursorMain.png",       "CursorMove.png",       "CursorAttack.png",      "CursorSelect.png",
      "CursorLoad.png",       "CursorUnload.png",     "CursorAmbassador.png",  "CursorAttackNeutrals.png",
      "CursorNull.png",       "CursorSelectAdd.png",  "CursorSelectEnemy.png", "CursorSelectAlly.png",
      "CursorMiniMap.png",    "CursorScrollLeft.png", "CursorScrollRight.png", "CursorScrollUp.png",
      "CursorScrollDown.png", "CursorNoMove.png",     "CursorSpellTarget.tga", "CursorRally.tga",
      "CursorProtect.tga",    "CursorScroll.tga",     "CursorRotate.tga",      "CursorMove.png"};
  // True marks the indices that show the main cursor in the editor. Indices 2 and 24 share a
  // picture but differ here: the editor keeps 2 and replaces 24.
  const bool kMainElsewhere[cInputHandler::kCursorCount] = {false, false, true, false, true,  true,  true,  true,
                                                            false, true,  true, true,  false, false, false, false,
                                                            false, false, true, true,  true,  false, false, true};
  for (int i = 1; i <= cInputHandler::kCursorCount; ++i) {
    const int16_t game = cInputHandler::CursorSlot(i, ORVMain::MODE_GAME);
    // The slot is used as an index into kCursorFiles just below, so both bounds are asserted,
    // which stops the test before a bad read.
    ASSERT_GE(game, 0);
    ASSERT_LT(game, kCursorFileCount);
    EXPECT_STREQ(kCursorFiles[game].file, kGamePictures[i - 1]) << i;
    EXPECT_EQ(cInputHandler::CursorSlot(i, ORVMain::MODE_CLOSING_GAME), game) << i;
    const int16_t editor = cInputHandler::CursorSlot(i, ORVMain::MODE_EDITOR);
    EXPECT_EQ(editor, kMainElsewhere[i - 1] ? static_cast<int16_t>(ORVMain::CURSOR_MAIN) : game) << i;
  }
  // The 24th is a cursor object of its own.
  EXPECT_NE(cInputHandler::CursorSlot(24, ORVMain::MODE_GAME), cInputHandler::CursorSlot(2, ORVMain::MODE_GAME));
  EXPECT_EQ(cInputHandler::CursorSlot(0, ORVMain::MODE_GAME), -1);
  EXPECT_EQ(cInputHandler::CursorSlot(25, ORVMain::MODE_GAME), -1);

  cInputHandler* h = GameHandler();
  EXPECT_EQ(h->m_cursor, 1);
  h->SetCursor(5);
  EXPECT_EQ(h->m_cursor, 5);
  h->m_openScreens = 1;
  h->SetCursor(7);
  EXPECT_EQ(h->m_cursor, 1) << "an open screen forces the main cursor";
  h->m_openScreens = 0;
  // The cursor is still 1 from the open screen, so a request for 3 that is ignored leaves 1.
  ORVMain::GetInstance()->m_waitingCursor = 1;
  h->SetCursor(3);
  EXPECT_EQ(h->m_cursor, 1) << "nothing changes under the waiting cursor";
  ORVMain::GetInstance()->m_waitingCursor = 0;
  h->SetCursor(40);
  EXPECT_EQ(h->m_cursor, 40) << "stored, though it shows nothing";
}

TEST_F(cInputHandlerTest, TheFrameStepLimitsItsDeltaAndWaitsForAMousePosition) {
  cInputHandler* h = GameHandler();
  h->Update();
  const DWORD first = h->m_frameTime;
  EXPECT_EQ(first, s_now);
  s_now += 2000;
  h->Update();
  EXPECT_EQ(h->m_frameDelta, 500u);
  s_now += 40;
  h->Update();
  // The limit applies to the delta alone, while the stored time follows the clock. Had it advanced
  // by only 500, this step would measure 1540 and be cut to 500 again.
  EXPECT_EQ(h->m_frameDelta, 40u);
  h->OnMouseMove(-1, 5);
  s_now += 40;
  h->Update();
  // The whole step is skipped, so the stored time stays that of the update before, 40 ms back.
  EXPECT_EQ(h->m_frameTime, s_now - 40) << "no step while the mouse position is unknown";
}

// A camera that Load accepts, with values that differ from one another, so that fields exchanged
// on the way through the file would show.
CameraParams SomeCamera() {
  CameraParams c;
  c.init();
  c.projection = 1;
  c.target = {1200.5f, 3400.25f, 310.0f};
  c.heading = 0.75f;
  c.pitch = 0.9f;
  c.roll = 0.0f;
  c.distance = 5000.0f;
  c.fov_tangent = 0.6f;
  c.ortho_scale = 2.5f;
  return c;
}

StoredBytes CameraBytes(const CameraParams& camera) {
  int16_t status = kStoredOk;
  return BytesWrittenBy([&](cFile& f) { return WriteRecord(f, CameraBlock{camera}, SavedGameAt(91)); }, &status);
}

// Cameras are compared by the bytes they are stored as, so only what the block holds counts.
bool SameCamera(const CameraParams& a, const CameraParams& b) { return CameraBytes(a) == CameraBytes(b); }

TEST_F(cInputHandlerTest, TheCameraBlockIsRestoredFromVersion14AndRefusedWhenAbsurd) {
  cInputHandler* h = GameHandler();
  h->m_camera = SomeCamera();
  cMemoryFile file;
  ASSERT_TRUE(file.Open("camera", 2));
  ASSERT_EQ(h->Save(file, SavedGameAt(13)), kStoredOk);
  // The save still reports success here. As the file stays empty, the 40 bytes measured after the
  // next save are the version 14 block alone.
  EXPECT_EQ(file.GetSize(), 0) << "a version without the block gets none";
  ASSERT_EQ(h->Save(file, SavedGameAt(14)), kStoredOk);
  EXPECT_EQ(file.GetSize(), 40);
  for (const int32_t version : {14, 91})
    EXPECT_TRUE(FieldsRoundTrip(CameraBlock{SomeCamera()}, CameraBlock{}, SavedGameAt(version)));

  const StoredBytes written = CameraBytes(SomeCamera());
  // Ten fields of 4 bytes: the projection at 0, the position at 4, 8 and 12, the heading at 16,
  // pitch at 20, roll at 24, distance at 28, field of view at 32 and zoom at 36. The offsets in
  // the table of bad values below rely on this layout.
  ASSERT_EQ(written.size(), 40u);
  const uint8_t* block = written.data();
  // Little-endian, field by field: cam_type, then pos_x.
  EXPECT_EQ(block[0], 1);
  EXPECT_EQ(block[1] | block[2] | block[3], 0);
  float x;
  std::memcpy(&x, block + 4, 4);
  EXPECT_EQ(x, 1200.5f);

  const CameraParams start = [] {
    CameraParams c;
    c.init();
    return c;
  }();
  auto load = [&](const uint8_t* bytes, int size, int32_t version) {
    // Every load begins from the initial camera, so a refused block can be seen to have changed
    // nothing.
    h->m_camera = start;
    cMemoryFile in;
    EXPECT_TRUE(in.Open("camera", 2));
    in.Write(bytes, size);
    // Writing leaves the position at the end of the file, so it is rewound before Load reads.
    in.Seek(0, 0);
    return h->Load(in, SavedGameAt(version)) == kStoredOk;
  };
  // Version 13 is not an error: Load succeeds and ignores the block, although its bytes are there.
  EXPECT_TRUE(load(block, 40, 13));
  EXPECT_TRUE(SameCamera(h->m_camera, start)) << "version 13 keeps the level's camera";
  EXPECT_TRUE(load(block, 40, 14));
  EXPECT_TRUE(SameCamera(h->m_camera, SomeCamera()));

  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    const char* what;
    int offset;
    float value;
  } bad[] = {{"a NaN position", 4, nan},     {"an endless height", 12, inf},  {"an absurd position", 8, 1.0e30f},
             {"a NaN heading", 16, nan},     {"an absurd pitch", 20, 1.0e9f}, {"a negative distance", 28, -5.0f},
             {"no field of view", 32, 0.0f}, {"a NaN zoom", 36, nan}};
  for (const auto& b : bad) {
    uint8_t broken[40];
    std::memcpy(broken, block, 40);
    // Only one field is spoiled in a new copy of the good block, so a refusal can come from that
    // field alone.
    std::memcpy(broken + b.offset, &b.value, 4);
    EXPECT_FALSE(load(broken, 40, 20)) << b.what;
    // The camera must be untouched even when the bad value is the last field, so no field may be
    // taken over before all of them have passed.
    EXPECT_TRUE(SameCamera(h->m_camera, start)) << b.what;
  }
  uint8_t type[40];
  std::memcpy(type, block, 40);
  type[0] = 7;
  EXPECT_FALSE(load(type, 40, 20)) << "an unknown projection";
  // One byte short, the last field cannot be read in full, and the nine good fields before it must
  // not be kept either.
  EXPECT_FALSE(load(block, 39, 20)) << "a block cut short";
  EXPECT_TRUE(SameCamera(h->m_camera, start));
  EXPECT_NE(StartupLog().find("camera block"), std::string::npos);
}

}  // namespace QM_FILE_LOCAL
