// The editor's handler: steep cells blocked by the climb a unit can make, and the held tool's
// repeat time.
#include <gtest/gtest.h>

#include <fstream>

#include "../Editor/EditorFixture.h"
#include "Game/Input/cEditorInputHandler.h"
#include "Platform/win32/Win32Path.h"

namespace {

class EditorInputTest : public EditorFixture {
protected:
  void TearDown() override {
    cInputHandler::SetClockForTesting(nullptr);
    cEditorInputHandler::DestroyInstance();
    EditorFixture::TearDown();
  }
  static DWORD Clock() { return s_now; }
  static inline DWORD s_now = 0;
};

TEST_F(EditorInputTest, SteepCellsAreBlockedOnlyBeyondTheClimbOfAUnit) {
  const struct {
    int16_t rise;
    int nx, ny;  // the neighbour watched beside the raised cell (5, 5)
    bool blocked;
  } cases[] = {
      {48, 4, 5, false}, {49, 4, 5, true},    // straight
      {67, 4, 4, false}, {68, 4, 4, true},    // diagonal
      {-49, 5, 6, true}, {-48, 5, 6, false},  // a drop counts as a climb
  };
  for (const auto& c : cases) {
    Flat(100);
    for (int x = 0; x < kMapSize; ++x)
      for (int y = 0; y < kMapSize; ++y) At(x, y)->m_flags &= static_cast<uint8_t>(~cMapGrid::FLAG_BLOCKED);
    At(5, 5)->m_height = static_cast<int16_t>(100 + c.rise);
    cEditorInputHandler::MarkSteepCells();
    EXPECT_EQ(At(c.nx, c.ny)->IsBlocked(), c.blocked) << c.rise;
    EXPECT_EQ(At(5, 5)->IsBlocked(), c.rise > 48 || c.rise < -48) << c.rise;
    EXPECT_FALSE(At(8, 8)->IsBlocked()) << "flat ground far from it";
  }
  // The designer's key runs it only where the marker file is.
  Flat(100);
  At(5, 5)->m_height = 300;
  At(4, 5)->m_flags &= static_cast<uint8_t>(~cMapGrid::FLAG_BLOCKED);
  cEditorInputHandler* handler = cEditorInputHandler::GetInstance();
  handler->OnKey('u');
  EXPECT_FALSE(At(4, 5)->IsBlocked());
  std::ofstream("debug.sys") << "";
  win32::ClearPathCache();
  handler->OnKey('u');
  EXPECT_TRUE(At(4, 5)->IsBlocked());
}

TEST_F(EditorInputTest, AHeldToolActsAtMostOnceInItsRepeatTime) {
  cGameMode::SetRunMode(cGameMode::MODE_EDITOR);
  cInputHandler::SetClockForTesting(&Clock);
  cEditorInputHandler* handler = cEditorInputHandler::GetInstance();
  EXPECT_EQ(handler->m_nextToolTime, -1) << "the first frame acts at once";
  const struct {
    DWORD now;
    int32_t next;
  } frames[] = {{1000, 1020}, {1010, 1020}, {1019, 1020}, {1020, 1040}, {1100, 1120}};
  for (const auto& f : frames) {
    s_now = f.now;
    handler->Update();
    EXPECT_EQ(handler->m_nextToolTime, f.next) << f.now;
  }
}

}  // namespace
