// The editor's handler turning held buttons and releases into the editor's tools: each brush at
// the cell under the mouse, the object painter under a held CTRL, the one placement of a release.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "../Editor/EditorFixture.h"
#include "Engine/ar3d/LineSegment.h"
#include "Framework/Core/RootWindow.h"
#include "Game/Input/cEditorInputHandler.h"
#include "Game/Objects/cFeatureInstance.h"
#include "Game/Objects/cFeatureInstanceManager.h"

namespace {

// The cell every screen point looks straight down on, -1 for none.
int g_CellX = 20, g_CellY = 20;
bool DownOnCell(int, int, LineSegment* out) {
  if (g_CellX < 0) return false;
  const float x = g_CellX * 60.0f + 10.0f, y = g_CellY * 60.0f + 10.0f;
  *out = {{x, y, 5000.0f}, {x, y, -5000.0f}};
  return true;
}

class EditorToolInput : public EditorFixture {
protected:
  enum : int16_t { kCampfire = 76 };
  void SetUp() override {
    EditorFixture::SetUp();
    cGameMode::SetRunMode(cGameMode::MODE_EDITOR);
    cInputHandler::SetClockForTesting(&Clock);
    cInputHandler::SetSegmentSourceForTesting(&DownOnCell);
    g_CellX = g_CellY = 20;
    s_now = 1000;
    handler_ = cEditorInputHandler::GetInstance();
    Editor();
  }
  void TearDown() override {
    g_KeyState[KEY_LCTRL] = 0;
    cInputHandler::SetClockForTesting(nullptr);
    cInputHandler::SetSegmentSourceForTesting(nullptr);
    cEditorInputHandler::DestroyInstance();
    EditorFixture::TearDown();
  }
  // One frame at the clock's time, the mouse over the cell.
  void Frame(DWORD now) {
    s_now = now;
    handler_->OnMouseMove(512, 384);
    handler_->Update();
  }
  static int Features() { return cFeatureInstanceManager::GetInstance()->m_count; }
  static DWORD Clock() { return s_now; }
  static inline DWORD s_now = 0;
  cEditorInputHandler* handler_ = nullptr;
};

TEST_F(EditorToolInput, EachHeldBrushActsAtTheCellUnderTheMouse) {
  struct Case {
    int32_t tool, button;
    const char* what;
    int (*measure)();  // at the cell under the mouse
    int change;        // its sign after one step
  };
  const auto height = [] { return static_cast<int>(HeightAt(20, 20)); };
  const auto light = [] { return static_cast<int>(At(20, 20)->m_terrain.m_light); };
  const auto blocked = [] { return At(20, 20)->IsBlocked() ? 1 : 0; };
  const Case cases[] = {
      {0, cInputHandler::kButtonLeft, "raise", height, 1},
      {0, cInputHandler::kButtonRight, "lower", height, -1},
      {1, cInputHandler::kButtonRight, "smooth the peak", height, -1},
      {2, cInputHandler::kButtonLeft, "lighten", light, 1},
      {2, cInputHandler::kButtonRight, "darken", light, -1},
      {11, cInputHandler::kButtonLeft, "block", blocked, 1},
      {11, cInputHandler::kButtonRight, "unblock", blocked, -1},
      {4, cInputHandler::kButtonLeft, "no tool", height, 0},
  };
  for (const Case& c : cases) {
    Flat(100);
    AllLight(100);
    At(20, 20)->m_height = 400;  // a peak for the smoothing
    if (c.change < 0)
      At(20, 20)->m_flags |= cMapGrid::FLAG_BLOCKED;
    else
      At(20, 20)->m_flags &= static_cast<uint8_t>(~cMapGrid::FLAG_BLOCKED);
    handler_->m_tool = c.tool;
    handler_->m_brushSize = 2;
    handler_->m_magnitude = 20;
    handler_->m_buttonState = c.button;
    handler_->m_nextToolTime = -1;
    const int before = c.measure();
    Frame(s_now + 25);
    const int after = c.measure();
    EXPECT_EQ((after > before) - (after < before), c.change) << c.what;
  }

  // Off the terrain a held button does nothing.
  Flat(100);
  g_CellX = -1;
  handler_->m_tool = 0;
  handler_->m_buttonState = cInputHandler::kButtonLeft;
  Frame(s_now + 25);
  EXPECT_EQ(HeightAt(20, 20), 100);

  // The non-walkable brush shows the blocked cells while it is the tool, and only then.
  handler_->SetTool(cEditorMain::MODE_NON_WALKABLE);
  EXPECT_TRUE(cEditorMain::IsNonWalkableDisplayOn());
  handler_->SetTool(0);
  EXPECT_FALSE(cEditorMain::IsNonWalkableDisplayOn());
}

TEST_F(EditorToolInput, CtrlPaintsAnObjectEvery120MsAndTheReleaseAloneDropsOne) {
  Flat(100);
  handler_->SetTool(cEditorMain::MODE_FEATURES);
  Editor()->SetFeatureType(kCampfire);
  Editor()->SetFeatureOp(cEditorMain::OP_ADD);
  ASSERT_EQ(handler_->m_placement.m_active, 1);

  // Held without CTRL: nothing until the release.
  handler_->OnLeftDown(512, 384);
  for (DWORD t = 1000; t < 1200; t += 10) Frame(t);
  EXPECT_EQ(Features(), 0);
  handler_->OnLeftUp(512, 384);
  EXPECT_EQ(Features(), 1) << "the release places once";

  // Held with CTRL, the mouse moving a cell every frame: one object every 120 ms, each turned by
  // a whole number of eighth turns.
  g_KeyState[KEY_LCTRL] = 1;
  handler_->OnLeftDown(512, 384);
  for (DWORD t = 2000; t < 2600; t += 10) {
    g_CellX = 5 + static_cast<int>((t - 2000) / 20);
    Frame(t);
  }
  EXPECT_EQ(Features(), 1 + 5);
  std::set<int> headings;
  for (const cFeatureInstance* f = cFeatureInstanceManager::GetInstance()->m_head; f; f = f->m_next) {
    const float eighths = f->m_heading / 0.78539816f;
    EXPECT_NEAR(eighths, std::round(eighths), 1e-3);
    headings.insert(static_cast<int>(std::lround(eighths)));
  }
  EXPECT_GT(headings.size(), 1u) << "the turns are drawn, not one for all";
  handler_->OnLeftUp(512, 384);
  EXPECT_EQ(Features(), 6) << "a release with CTRL still held places nothing more";
}

}  // namespace
