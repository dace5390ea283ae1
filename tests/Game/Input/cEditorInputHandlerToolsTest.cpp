// The editor's handler turning held buttons and releases into the editor's tools: each brush at
// the cell under the mouse, the object painter under a held CTRL, the one placement of a release,
// and the feature and flag under the cursor taken by their models.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <set>

#include "../Editor/EditorFixture.h"
#include "Engine/ar3d/Actor.h"
#include "Engine/ar3d/ActorDef.h"
#include "Engine/ar3d/LineSegment.h"
#include "Engine/ar3d/Plane.h"
#include "Framework/Core/RootWindow.h"
#include "Game/Input/cEditorInputHandler.h"
#include "Game/Objects/cFeatureInstance.h"
#include "Game/Objects/cFeatureInstanceManager.h"
#include "Game/Objects/cFlagInstance.h"
#include "Game/Objects/cFlagInstanceManager.h"

namespace QM_FILE_LOCAL {

// The cell every screen point looks straight down on, -1 for none.
int g_CellX = 20, g_CellY = 20;
bool DownOnCell(int, int, LineSegment* out) {
  if (g_CellX < 0) return false;
  const float x = g_CellX * 60.0f + 10.0f, y = g_CellY * 60.0f + 10.0f;
  *out = {{x, y, 5000.0f}, {x, y, -5000.0f}};
  return true;
}

// The world point every screen point looks straight down on.
float g_DownX = 0.0f, g_DownY = 0.0f;
bool DownOnPoint(int, int, LineSegment* out) {
  *out = {{g_DownX, g_DownY, 5000.0f}, {g_DownX, g_DownY, -5000.0f}};
  return true;
}

// A level roof over a world rectangle at a height, its front facing up: the model a test gives a
// feature or flag, in world coordinates with the actor at the origin.
struct Roof {
  ActorDef def;
  Actor actor;
  Roof(float x0, float y0, float x1, float y1, float z) {
    Plane* p = new Plane();
    p->init(1, 0);
    EXPECT_TRUE(p->setup(4, 2, 1, 1));
    int stride = 0;
    auto* v = static_cast<uint8_t*>(p->get_vertices(&stride));
    std::memset(v, 0, static_cast<size_t>(4 * stride));
    const float corners[4][3] = {{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}};
    for (int i = 0; i < 4; ++i) std::memcpy(v + i * stride, corners[i], sizeof(corners[i]));
    p->set_triangle(0, 0, 0, 1, 2);
    p->set_triangle(1, 0, 0, 2, 3);
    const float half = std::hypot(x1 - x0, y1 - y0) / 2.0f;
    const float sphere[4] = {(x0 + x1) / 2.0f, (y0 + y1) / 2.0f, z, half};
    def.init_from_plane(p, sphere);
    actor.def = &def;
    actor.init();
    actor.shown = 1;
  }
};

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

// Deleting and editing take the feature or flag whose model the cursor's line meets first: one
// whose model reaches over a neighbouring cell is taken there, and of two in one cell the upper.
TEST_F(EditorToolInput, DeleteAndEditTakeTheNearestModelUnderTheCursor) {
  Flat(100);
  cInputHandler::SetSegmentSourceForTesting(&DownOnPoint);
  // Each object stands on its cell with a roof of its own; the roof replaces its model before it
  // is placed, so the sector shows and later lets go of the roof alone.
  std::vector<std::unique_ptr<Roof>> roofs;
  const auto roofed = [&roofs](cMapObjectInstance* object, float x0, float y0, float x1, float y1, float z) {
    roofs.push_back(std::make_unique<Roof>(x0, y0, x1, y1, z));
    object->m_actor = &roofs.back()->actor;
  };
  const auto place = [](auto* object, int16_t x, int16_t y) {
    const float at[3] = {x * 60.0f + 30.0f, y * 60.0f + 30.0f, 100.0f};
    EXPECT_TRUE(object->PlaceAtPosition(x, y, at));
    object->m_actor->set_position(0.0f, 0.0f, 0.0f);
  };
  cFeatureInstanceManager* features = cFeatureInstanceManager::GetInstance();
  const auto feature = [&](int16_t x, int16_t y, float x0, float y0, float x1, float y1, float z) {
    cFeatureInstance* f = features->AddFeature(kCampfire);
    roofed(f, x0, y0, x1, y1, z);
    place(f, x, y);
    return f->m_id;
  };
  const auto exists = [features](int32_t id) {
    for (const cFeatureInstance* f = features->m_head; f; f = f->m_next)
      if (f->m_id == id) return true;
    return false;
  };
  // A wide one on cell (20, 20) whose roof reaches over cell (21, 20), and a small one on
  // (21, 20) away from the cursor.
  const int32_t wide = feature(20, 20, 1200.0f, 1200.0f, 1310.0f, 1230.0f, 300.0f);
  const int32_t small = feature(21, 20, 1300.0f, 1250.0f, 1315.0f, 1258.0f, 150.0f);
  // Two on the crowded cell (30, 20): the later one's roof above the earlier's.
  const int32_t low = feature(30, 20, 1800.0f, 1200.0f, 1860.0f, 1260.0f, 200.0f);
  const int32_t high = feature(30, 20, 1800.0f, 1200.0f, 1860.0f, 1260.0f, 400.0f);

  handler_->SetTool(cEditorMain::MODE_FEATURES);
  Editor()->SetFeatureOp(cEditorMain::OP_DELETE);
  handler_->m_buttonState = cInputHandler::kButtonLeft;
  const struct {
    float x, y;
    int32_t gone;
    const char* what;
  } deletes[] = {{1290.0f, 1210.0f, wide, "the roof over the neighbouring cell"},
                 {1830.0f, 1230.0f, high, "the upper of the crowded cell"},
                 {1830.0f, 1230.0f, low, "then the lower"}};
  for (const auto& d : deletes) {
    g_DownX = d.x;
    g_DownY = d.y;
    handler_->m_nextToolTime = -1;
    Frame(s_now + 25);
    EXPECT_FALSE(exists(d.gone)) << d.what;
  }
  EXPECT_TRUE(exists(small)) << "the feature standing on the cell under the cursor is not met";
  EXPECT_EQ(features->m_count, 1);
  // Nothing met: nothing goes.
  g_DownX = 1290.0f;
  g_DownY = 1210.0f;
  handler_->m_nextToolTime = -1;
  Frame(s_now + 25);
  EXPECT_EQ(features->m_count, 1);

  // The flag tool's edit opens the flag editor on the flag whose roof the cursor meets, standing
  // on the next cell; delete takes the upper of two flags sharing a cell.
  cFlagInstanceManager* flags = cFlagInstanceManager::GetInstance();
  const auto flag = [&](int16_t x, int16_t y, float x0, float y0, float x1, float y1, float z) {
    cFlagInstance* f = flags->AddFlag();
    roofed(f, x0, y0, x1, y1, z);
    place(f, x, y);
    return f;
  };
  cFlagInstance* reaching = flag(10, 10, 600.0f, 600.0f, 700.0f, 630.0f, 300.0f);
  cFlagInstance* under = flag(10, 10, 600.0f, 600.0f, 700.0f, 630.0f, 250.0f);
  cFlagInstance* other = flag(11, 10, 665.0f, 640.0f, 675.0f, 650.0f, 150.0f);
  handler_->SetTool(cEditorMain::MODE_FLAGS);
  Editor()->SetFlagOp(cEditorMain::OP_EDIT);
  g_DownX = 670.0f;
  g_DownY = 610.0f;
  handler_->m_nextToolTime = -1;
  Frame(s_now + 25);
  ASSERT_NE(cFlagEditorPane::GetInstance(), nullptr);
  EXPECT_EQ(cFlagEditorPane::GetInstance()->m_object, reaching->m_id);
  Editor()->SetFlagOp(cEditorMain::OP_DELETE);
  const int32_t underId = under->m_id, otherId = other->m_id;
  handler_->m_nextToolTime = -1;
  Frame(s_now + 25);
  ASSERT_EQ(flags->m_count, 2);
  for (const cFlagInstance* f = flags->m_head; f; f = f->m_next)
    EXPECT_TRUE(f->m_id == underId || f->m_id == otherId) << f->m_id;
  handler_->m_buttonState = cInputHandler::kButtonNone;

  // The roofs end with this test: what still shows one leaves the map first.
  features->DestroyAll();
  flags->DestroyAll();
}

}  // namespace QM_FILE_LOCAL
