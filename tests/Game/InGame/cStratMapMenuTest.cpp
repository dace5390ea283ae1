// The strategic map screen on the null device, over the demo game folder's own descriptions: the
// description of each mode, the pad's points as world positions on a map that is not square,
// camera moves, orders and waiting targets, Hide and Show, and descriptions that are missing or
// broken.
#include <limits.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>

#include "Engine/ar3d/LineSegment.h"
#include "Framework/Core/RootWindow.h"
#include "Framework/Widgets/cDialog.h"
#include "Framework/Widgets/cPad.h"
#include "Framework/Text/cVorlAssetSystem.h"
#include "Framework/Widgets/cStaticIcon.h"
#include "Game/Rules/cStatisticsManager.h"
#include "Game/InGame/cStratMapMenu.h"
#include "Game/Input/InputFixture.h"
#include "tests/Game/BuiltGameFolder.h"

namespace QM_FILE_LOCAL {

// Every screen point looks straight down the camera's line of sight.
const cInputHandler* g_Handler = nullptr;
bool CameraLine(int, int, LineSegment* out) {
  const D3DVECTOR& t = g_Handler->m_camera.target;
  out->start = {t.x, t.y, t.z + 2000.0f};
  out->end = {t.x, t.y, t.z - 20000.0f};
  return true;
}

class cStratMapMenuTest : public InputFixture {
protected:
  void SetUp() override {
    InputFixture::SetUp();
    ASSERT_TRUE(CopyBuiltScreens());
    win32::ClearPathCache();
    ASSERT_EQ(RootWindow::Create(), 0);
    ClearKeyStates();
  }
  void TearDown() override {
    ClearKeyStates();
    cVorlMenu::CloseAll();
    cStratMapMenu::DestroyInstance();
    RootWindow::Destroy();
    InputFixture::TearDown();
  }

  // A dry, flat map of 40 x 20 cells (2400 x 1200 world units) and the game's handler over it.
  cInputHandler* GameOnMap() {
    cMapSystem* map = cMapSystem::GetInstance();
    EXPECT_TRUE(map->Initialize(40, 20));
    cGameMode::SetLocalSide(3);
    cInputHandler* h = GameHandler();
    g_Handler = h;
    cInputHandler::SetSegmentSourceForTesting(&CameraLine);
    h->m_centreCellX = 20;
    h->m_centreCellY = 10;
    return h;
  }
  cStratMapMenu* Screen() {
    cStratMapMenu* s = cStratMapMenu::GetInstance();
    EXPECT_NE(s, nullptr);
    EXPECT_TRUE(s->Rebuild());
    return s;
  }
  // The pad's event as the screen's dispatcher hands it on.
  static void Pad(cStratMapMenu* s, int32_t action, int16_t x, int16_t y) {
    WidgetEvent e;
    e.Set(kEventPad, static_cast<cPad*>(s->FindWidget("strat_pad"))->m_Id, action, x, y, -1, -1, 0);
    cVorlMenu::DispatchEvent(&e);
  }
  static bool AllVisible(cStratMapMenu* s, bool visible) {
    if (!s->m_Frame || s->m_Frame->m_Visible != visible) return false;
    for (cVorlMenu::WidgetNode* n = s->m_Widgets; n; n = n->next)
      if (n->widget->m_Visible != visible) return false;
    return true;
  }
};

TEST_F(cStratMapMenuTest, LoadsTheDescriptionOfTheModeAndOpensWhereItSays) {
  const struct {
    int32_t mode;
    const char* file;
    bool menuButton;
  } cases[] = {
      {ORVMain::MODE_GAME, "Assets\\Screens\\StratMapMenu.xml", true},
      {ORVMain::MODE_LOADING_GAME, "Assets\\Screens\\StratMapMenu.xml", true},
      {ORVMain::MODE_CLOSING_GAME, "Assets\\Screens\\StratMapMenu.xml", true},
      {ORVMain::MODE_FRONT_END, "Assets\\Screens\\StratMapMenuEditor.xml", false},
      {ORVMain::MODE_EDITOR, "Assets\\Screens\\StratMapMenuEditor.xml", false},
      {ORVMain::MODE_LOADING_EDITOR, "Assets\\Screens\\StratMapMenuEditor.xml", false},
  };
  // Made on first use with the editor's description, closed.
  cStratMapMenu* s = cStratMapMenu::GetInstance();
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->m_Loaded);
  EXPECT_FALSE(s->m_Open);
  EXPECT_STREQ(s->m_ScreenFile.GetText(), "Assets\\Screens\\StratMapMenuEditor.xml");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    SetMode(c.mode);
    EXPECT_STREQ(cStratMapMenu::ScreenFileForMode(c.mode), c.file);
    ASSERT_TRUE(s->Rebuild());
    EXPECT_STREQ(s->m_ScreenFile.GetText(), c.file);
    EXPECT_TRUE(s->m_Open);
    ASSERT_NE(s->m_Frame, nullptr);
    EXPECT_EQ(s->m_Frame->m_X, 0);
    EXPECT_EQ(s->m_Frame->m_Y, 568) << "the lower left corner";
    for (const char* name : {"strat_pad", "icon_strat", "icon_stratbox"})
      EXPECT_NE(s->FindWidget(name), nullptr) << name;
    EXPECT_NE(dynamic_cast<cPad*>(s->FindWidget("strat_pad")), nullptr);
    EXPECT_EQ(s->FindWidget("butt_menu") != nullptr, c.menuButton);
  }
  // Rebuilding an open screen leaves it on the stack once.
  int onStack = 0;
  for (cVorlMenu* m = cVorlMenu::First(); m; m = cVorlMenu::Next()) onStack += m == s;
  EXPECT_EQ(onStack, 1);
}

// The pad is 180 pixels square; the picture in it is a square of 180 / 1.414 pixels in its
// middle that the longer side of the map fills, the shorter centred. Points off the picture
// clamp to 1 .. extent - 2.
TEST_F(cStratMapMenuTest, PadPointsBecomeWorldPositionsOnAMapThatIsNotSquare) {
  GameOnMap();
  cStratMapMenu* s = Screen();
  const struct {
    const char* where;
    int16_t x, y;
    float wx, wy;
  } cases[] = {
      {"centre", 90, 90, 1200, 600},          {"above the centre", 90, 60, 1200, 1165},
      {"pad top left", 0, 0, 1, 1198},        {"pad top right", 179, 0, 2398, 1198},
      {"pad bottom left", 0, 179, 1, 1},      {"pad bottom right", 179, 179, 2398, 1},
      {"picture top left", 27, 27, 12, 1198}, {"picture bottom right", 153, 153, 2387, 1},
  };
  for (const auto& c : cases) {
    float wx = -1, wy = -1;
    ASSERT_TRUE(s->PadToWorld(c.x, c.y, &wx, &wy)) << c.where;
    EXPECT_FLOAT_EQ(wx, c.wx) << c.where;
    EXPECT_FLOAT_EQ(wy, c.wy) << c.where;
  }
}

TEST_F(cStratMapMenuTest, LeftPressAndDragMoveTheCameraAndReleaseStops) {
  cInputHandler* h = GameOnMap();
  cStratMapMenu* s = Screen();

  Pad(s, kPadLeftDown, 90, 90);
  ASSERT_EQ(h->m_movePending, 1);
  EXPECT_TRUE(cStratMapMenu::IsPadDragging());
  const float cx = h->m_moveTarget[0], cy = h->m_moveTarget[1];

  // The drag moves the target as far as the world point moved.
  h->m_movePending = 0;
  Pad(s, kPadDrag, 90, 60);
  ASSERT_EQ(h->m_movePending, 1);
  EXPECT_FLOAT_EQ(h->m_moveTarget[0] - cx, 0.0f);
  EXPECT_FLOAT_EQ(h->m_moveTarget[1] - cy, 565.0f);
  Pad(s, kPadDrag, 27, 27);
  EXPECT_FLOAT_EQ(h->m_moveTarget[0] - cx, 12.0f - 1200.0f);

  Pad(s, kPadLeftUp, 27, 27);
  EXPECT_FALSE(cStratMapMenu::IsPadDragging());
  h->m_movePending = 0;
  Pad(s, kPadDrag, 90, 90);
  Pad(s, kPadMove, 90, 90);
  EXPECT_EQ(h->m_movePending, 0) << "no button held, no move";
}

// The view's centre line, tilted down by the camera's pitch along its heading, as the game's
// camera looks.
bool TiltedLine(int, int, LineSegment* out) {
  const CameraParams& c = g_Handler->m_camera;
  const float dx = std::cos(c.heading) * std::cos(c.pitch), dy = std::sin(c.heading) * std::cos(c.pitch);
  const float dz = -std::sin(c.pitch);
  out->start = {c.target.x, c.target.y, c.target.z};
  out->end = {c.target.x + dx * 20000.0f, c.target.y + dy * 20000.0f, c.target.z + dz * 20000.0f};
  return true;
}

// A click on the map puts the clicked spot in the middle of the picture, on ground higher than
// the quick estimate's and however the camera is turned.
TEST_F(cStratMapMenuTest, AClickCentresTheClickedSpot) {
  cInputHandler* h = GameOnMap();
  cMapSystem* map = cMapSystem::GetInstance();
  for (int16_t x = 0; x < 40; ++x)
    for (int16_t y = 0; y < 20; ++y) {
      map->GetGrid(x, y)->m_height = 450;
      map->GetGrid(x, y)->m_terrain.ResetToBase();
    }
  map->SetupMapSectors();
  cInputHandler::SetSegmentSourceForTesting(&TiltedLine);
  cStratMapMenu* s = Screen();
  for (const float heading : {1.5707964f, 0.4f, -2.5f}) {
    h->m_camera.target = {1200.0f, 600.0f, 800.0f};
    h->m_camera.heading = heading;
    h->m_camera.pitch = 0.6f;
    h->m_movePending = 0;
    float wx = 0, wy = 0;
    ASSERT_TRUE(s->PadToWorld(110, 80, &wx, &wy));
    Pad(s, kPadLeftDown, 110, 80);
    Pad(s, kPadLeftUp, 110, 80);
    ASSERT_EQ(h->m_movePending, 1) << heading;
    // Where the centre line meets the ground once the camera has moved there.
    h->m_camera.target = {h->m_moveTarget[0], h->m_moveTarget[1], h->m_moveTarget[2]};
    float ground[3] = {-1, -1, -1};
    h->ScreenToTerrain(512, 384, ground);
    EXPECT_NEAR(ground[0], wx, 2.0f) << heading;
    EXPECT_NEAR(ground[1], wy, 2.0f) << heading;
  }
}

// Whether an order is given is the game handler's business; the screen decides whether the press
// moves the camera and what the handler waits for next.
TEST_F(cStratMapMenuTest, WaitingTargetsTakeTheLeftPressAndRightPressOrders) {
  cInputHandler* h = GameOnMap();
  cGameInputHandler* game = cGameInputHandler::GetInstance();
  cStratMapMenu* s = Screen();

  const struct {
    const char* what;
    int32_t mode;        // the application's
    int32_t actionMode;  // the game handler's, before
    int32_t action;
    bool shift;
    bool cameraMoves;
    int32_t actionModeAfter;
  } cases[] = {
      {"move target, left", ORVMain::MODE_GAME, 5, kPadLeftDown, false, false, 0},
      {"move target, shift left", ORVMain::MODE_GAME, 5, kPadLeftDown, true, false, 5},
      {"rally point without a building, left", ORVMain::MODE_GAME, 6, kPadLeftDown, false, false, 0},
      {"move target, right cancels", ORVMain::MODE_GAME, 5, kPadRightDown, false, false, 0},
      {"rally point, right cancels", ORVMain::MODE_GAME, 6, kPadRightDown, false, false, 0},
      {"nothing waits, right orders", ORVMain::MODE_GAME, 0, kPadRightDown, false, false, 0},
      {"nothing waits, left moves", ORVMain::MODE_GAME, 0, kPadLeftDown, false, true, 0},
      {"editor, right does nothing", ORVMain::MODE_EDITOR, 0, kPadRightDown, false, false, 0},
      {"editor, left moves", ORVMain::MODE_EDITOR, 0, kPadLeftDown, false, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetMode(c.mode);
    cInputHandler* current = cInputHandler::GetCurrent();
    g_Handler = current;
    current->m_centreCellX = 20;
    current->m_centreCellY = 10;
    current->m_movePending = 0;
    game->m_mode = c.actionMode;
    g_KeyState[KEY_LSHIFT] = c.shift ? 1 : 0;
    Pad(s, c.action, 90, 90);
    Pad(s, kPadLeftUp, 90, 90);
    EXPECT_EQ(current->m_movePending != 0, c.cameraMoves);
    EXPECT_EQ(game->m_mode, c.actionModeAfter);
  }
  (void)h;
}

// In a game the frame is the local side's; the editor keeps the description's picture.
TEST_F(cStratMapMenuTest, TheFrameIsTheLocalSidesPicture) {
  std::ofstream("Frames.xml")
      << "<Assets>"
         "<UserGraphic tag=\"img_stratmapbg_h\" callback=\"none\" data=\"0\" destwidth=\"1\" destheight=\"1\"/>"
         "<UserGraphic tag=\"img_stratmapbg_d\" callback=\"none\" data=\"0\" destwidth=\"1\" destheight=\"1\"/>"
         "</Assets>";
  win32::ClearPathCache();
  cVorlAssetSystem* assets = cVorlAssetSystem::GetInstance();
  ASSERT_TRUE(cVorlAssetSystem::AddLibrary("Frames.xml"));
  cGameMode::SetLocalSide(2);
  const struct {
    int32_t mode;
    bool demon;
    const char* frame;
  } cases[] = {{ORVMain::MODE_GAME, false, "img_stratmapbg_h"},
               {ORVMain::MODE_GAME, true, "img_stratmapbg_d"},
               {ORVMain::MODE_LOADING_GAME, true, "img_stratmapbg_d"},
               {ORVMain::MODE_EDITOR, true, "img_stratmapbg_h"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.frame);
    SetMode(c.mode);
    cStatisticsManager::GetInstance()->m_sides[2].m_isDemon = c.demon ? 1 : 0;
    cStratMapMenu* s = Screen();
    cStaticIcon* box = dynamic_cast<cStaticIcon*>(s->FindWidget("icon_stratbox"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->m_Graphic, assets->FindAsset(c.frame));
  }
  cStatisticsManager::GetInstance()->m_sides[2].m_isDemon = 0;
  cStratMapMenu::DestroyInstance();
  cVorlAssetSystem::DestroyInstance();
}

TEST_F(cStratMapMenuTest, HideAndShowToggleTheFrameAndEveryWidgetWithoutClosing) {
  SetMode(ORVMain::MODE_GAME);
  cStratMapMenu* s = Screen();
  ASSERT_TRUE(AllVisible(s, true));
  s->Hide();
  EXPECT_TRUE(AllVisible(s, false));
  EXPECT_TRUE(s->m_Open);
  s->Show();
  EXPECT_TRUE(AllVisible(s, true));
}

TEST_F(cStratMapMenuTest, PointsInsideTheScreenAndOverThePad) {
  SetMode(ORVMain::MODE_GAME);
  cStratMapMenu* s = Screen();
  // The game's screen: 200 x 200 at (0, 568); its pad 180 x 180 at (10, 16) in it.
  const struct {
    int16_t x, y;
    bool inside, pad;
  } cases[] = {{0, 568, true, false},   {199, 767, true, false}, {200, 600, false, false}, {100, 567, false, false},
               {10, 584, true, true},   {189, 763, true, true},  {190, 700, true, false},  {9, 700, true, false},
               {100, 583, true, false}, {-1, 700, false, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(s->IsPointInside(c.x, c.y), c.inside) << c.x << "," << c.y;
    EXPECT_EQ(s->IsPointOverPad(c.x, c.y), c.pad) << c.x << "," << c.y;
  }
  cInputHandler* h = cInputHandler::GetCurrent();
  h->m_mouseX = 50;
  h->m_mouseY = 650;
  EXPECT_TRUE(s->IsMouseInside());
  EXPECT_TRUE(s->IsMouseOver());
  EXPECT_TRUE(s->IsMouseOverPad());
  h->m_mouseX = 500;
  EXPECT_FALSE(s->IsMouseInside());
  EXPECT_FALSE(s->IsMouseOverPad());
}

TEST_F(cStratMapMenuTest, AMissingOrBrokenDescriptionLeavesTheScreenClosedAndSaysWhy) {
  GameOnMap();
  const struct {
    const char* what;
    const char* content;  // null: no file
  } cases[] = {{"missing", nullptr}, {"broken", "<Menu x=\"0\" y=\"568\" <Pad name=\"strat_pad\""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::remove("Assets/Screens/StratMapMenu.xml");
    if (c.content) std::ofstream("Assets/Screens/StratMapMenu.xml") << c.content;
    win32::ClearPathCache();
    cStratMapMenu* s = cStratMapMenu::GetInstance();
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->Rebuild());
    EXPECT_FALSE(s->m_Open);
    EXPECT_FALSE(s->m_Loaded);
    EXPECT_EQ(s->FindWidget("strat_pad"), nullptr);
    // The callers' steps go on harmlessly.
    s->Hide();
    s->Show();
    EXPECT_EQ(s->Close(), 0);
    float wx, wy;
    EXPECT_FALSE(s->PadToWorld(90, 90, &wx, &wy));
    s->OnPad(kPadLeftDown, 90, 90);
    s->OnPad(kPadLeftUp, 90, 90);
    EXPECT_FALSE(s->IsPointOverPad(50, 650));
    EXPECT_NE(StartupLog().find("StratMapMenu.xml"), std::string::npos) << StartupLog();
    cStratMapMenu::DestroyInstance();
  }
}

}  // namespace QM_FILE_LOCAL
