// The editor's handler: steep cells blocked by the climb a unit can make, and the held tool's
// repeat time.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <utility>

#include "../Editor/EditorFixture.h"
#include "Game/Input/cEditorInputHandler.h"
#include "Platform/win32/Win32Path.h"
#include "Platform/win32/Win32Registry.h"

namespace QM_FILE_LOCAL {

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

}  // namespace QM_FILE_LOCAL

namespace QM_FILE_LOCAL {

bool SameShortcut(const EditorShortcut& a, const EditorShortcut& b) {
  return a.kind == b.kind && a.value == b.value && a.line == b.line;
}

TEST_F(EditorInputTest, ShortcutsParseCheckedAndLiveInTheRegistry) {
  const struct {
    const char* text;
    bool ok;
    EditorShortcut read;  // from all zero: a field that does not parse keeps its value
  } cases[] = {
      {"2,5,7", true, {2, 5, 7}},
      {"-3, 4,+5", true, {-3, 4, 5}},
      {"x", false, {0, 0, 0}},
      {"1,2", false, {1, 2, 0}},
      {"1;2;3", false, {1, 0, 0}},
      {"1,2,3,", false, {1, 2, 3}},
      {"1,2,9999999999", false, {1, 2, 0}},
      {"", false, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    EditorShortcut read;
    const char* error = nullptr;
    EXPECT_EQ(cEditorInputHandler::ParseShortcut(c.text, &read, &error), c.ok) << c.text;
    EXPECT_EQ(error == nullptr, c.ok) << c.text;
    EXPECT_TRUE(SameShortcut(read, c.read)) << c.text;
  }

  // A store made elsewhere: the handler reads it when made, a malformed value as far as it goes.
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Tessaly\\Quelmarch\\EditorSettings", 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  for (const auto& value : {std::make_pair("Shortcut3", "2,5,7"), std::make_pair("Shortcut4", "x")})
    RegSetValueExA(key, value.first, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.second),
                   static_cast<DWORD>(std::strlen(value.second) + 1));
  RegCloseKey(key);
  cEditorInputHandler::DestroyInstance();
  cEditorInputHandler* handler = cEditorInputHandler::GetInstance();
  EXPECT_TRUE(SameShortcut(handler->m_shortcuts[3], {2, 5, 7}));
  EXPECT_TRUE(SameShortcut(handler->m_shortcuts[4], {0, 0, 0}));
  EXPECT_EQ(handler->FindShortcut(2, 5, 7), 3);

  // Saved by one handler, read back by the next.
  handler->m_shortcuts[6] = {4, 0, 12};
  handler->SaveShortcuts();
  cEditorInputHandler::DestroyInstance();
  handler = cEditorInputHandler::GetInstance();
  EXPECT_TRUE(SameShortcut(handler->m_shortcuts[6], {4, 0, 12}));
  EXPECT_TRUE(SameShortcut(handler->m_shortcuts[3], {2, 5, 7}));
  EXPECT_EQ(handler->FindShortcut(4, 0, 12), 6);
}

}  // namespace QM_FILE_LOCAL
