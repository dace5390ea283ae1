// The game's keys in the running game on Twin Fords, through the window's message queue: an army
// binding of the game data hands an army from side to side, F1 to F7 set own armies' attitude
// and combat mode, "z" opens the demonstone screen, and "u" lists the armies.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "Game/Armies/cArmyInstance.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/HudCommand/cCommandPanel.h"
#include "Game/InGame/cDemonStoneMenu.h"
#include "Game/Input/cGameInputHandler.h"
#include "Game/Input/cSelectionManager.h"
#include "Game/Map/cMapGrid.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/WholeGame/GameDriver.h"
#include "tests/Game/LevelObjects.h"
#include "Platform/win32/Win32Input.h"
#include "Platform/win32/Win32Window.h"

#ifdef QM_GAME_DIR

namespace QM_FILE_LOCAL {

namespace fs = std::filesystem;

// The unit list's file anywhere below the user folder; empty when there is none.
std::string FindUnitList(const std::string& home) {
  std::error_code error;
  for (const auto& entry : fs::recursive_directory_iterator(home, error))
    if (entry.path().filename() == "ListUnit.txt") return entry.path().string();
  return "";
}

TEST(WholeGameKeys, AnArmyBindingHandsTheArmyOnAndUListsTheArmies) {
  GameDriver game;
  ASSERT_TRUE(game.StartHeldSkirmish(3)) << game.Error();

  // An army of side 7 under the mouse; the data binds CTRL_F5 to an army type for mortal sides.
  const GridPos home = game.StartBuilding()->m_gridPos;
  const cMapSystem* map = cMapSystem::GetInstance();
  const GridPos cell = FreeCellNear(GridPos(static_cast<int16_t>(home.x + 5), home.y), 1, 6);
  ASSERT_FALSE(cell.IsNone());
  const float world[3] = {cell.x * 60.0f, cell.y * 60.0f, static_cast<float>(map->GetGrid(cell)->m_height)};
  cGameInputHandler* input = cGameInputHandler::GetInstance();
  input->LookAtExact(world);
  ASSERT_TRUE(game.RunFrames(3));
  int x = 0, y = 0;
  ASSERT_TRUE(GameDriver::LayoutPointOf(world, &x, &y));
  game.Post(WM_MOUSEMOVE, 0, MAKELPARAM(x * 640 / 1024, y * 480 / 768));
  ASSERT_TRUE(game.RunFrames(1));
  // The army stands on the cell the mouse meets.
  GridPos under;
  input->ScreenToGrid(input->m_mouseX, input->m_mouseY, &under.x, &under.y);
  ASSERT_NE(map->GetGrid(under), nullptr);
  ASSERT_TRUE(map->GetGrid(under)->IsFree());
  const int16_t type = cActiveObjectManager::GetInstance()->GetTypeId("fen_spearman");
  ASSERT_GE(type, 0);
  cArmyInstance* army = cActiveObjectInstanceManager::GetInstance()->CreateArmyAt(type, 7, under, 0);
  ASSERT_NE(army, nullptr);
  ASSERT_EQ(army->m_gridPos, under);
  army->m_unitAI.m_attitude = ubsMANUAL;
  const auto ctrlF5 = [&game] {
    game.HoldKey(VK_CONTROL, true);
    game.Key(VK_F1 + 4);
    game.HoldKey(VK_CONTROL, false);
  };
  ctrlF5();
  ASSERT_TRUE(game.RunFrames(1));
  EXPECT_EQ(army->m_side, 8) << "side 7 hands on to the neutrals";
  ctrlF5();
  ASSERT_TRUE(game.RunFrames(1));
  EXPECT_EQ(army->m_side, 0) << "and the neutrals to side 0";

  // F1 to F4 set own armies' attitudes, F5 to F7 their combat modes, and the command panel's
  // buttons follow; nothing while another side's army leads the selection.
  cArmyInstance* enemy = ArmyNear(type, 1, GridPos(static_cast<int16_t>(home.x - 5), home.y), 1, 6);
  ASSERT_NE(enemy, nullptr);
  enemy->m_unitAI.m_attitude = ubsMANUAL;
  cSelectionManager::ClearSelection();
  ASSERT_TRUE(army->Select());
  ASSERT_TRUE(enemy->Select());  // the newest leads
  army->m_unitAI.m_attitude = ubsNORMAL;
  game.Key(VK_F1 + 1);
  game.Key(VK_F1 + 6);
  ASSERT_TRUE(game.RunFrames(1));
  EXPECT_EQ(army->m_unitAI.m_attitude, ubsNORMAL);
  EXPECT_EQ(enemy->m_unitAI.m_attitude, ubsMANUAL);
  EXPECT_EQ(army->m_attackMode, 0);
  EXPECT_EQ(enemy->m_attackMode, 0);
  enemy->Deselect();
  const cCommandPanel* panel = cCommandPanel::GetInstance();
  ASSERT_NE(panel, nullptr);
  const struct {
    int fKey;  // 1 for F1
    int32_t attitude, combatMode;
  } presses[] = {{2, ubsAGRESSIVE, 0}, {4, ubsRETREAT, 0}, {1, ubsNORMAL, 0}, {3, ubsMANUAL, 0},
                 {6, ubsMANUAL, 1},    {7, ubsMANUAL, 2},  {5, ubsMANUAL, 0}};
  for (const auto& press : presses) {
    game.Key(static_cast<WPARAM>(VK_F1 + press.fKey - 1));
    ASSERT_TRUE(game.RunFrames(1));
    EXPECT_EQ(army->m_unitAI.m_attitude, press.attitude) << "F" << press.fKey;
    EXPECT_EQ(army->m_attackMode, press.combatMode) << "F" << press.fKey;
    EXPECT_EQ(panel->m_commonAttitude, press.attitude) << "F" << press.fKey;
    EXPECT_EQ(panel->m_commonCombatMode, press.combatMode) << "F" << press.fKey;
  }

  // "z" opens the demonstone screen; pressed while it is open, it opens it anew.
  cDemonStoneMenu* stones = cDemonStoneMenu::GetInstance();
  ASSERT_NE(stones, nullptr);
  ASSERT_FALSE(stones->m_Open);
  for (const char* key : {"z", "Z"}) {
    game.Type(key);
    ASSERT_TRUE(game.RunFrames(1));
    EXPECT_TRUE(stones->m_Open) << key;
  }
  stones->Close();

  // "U" writes nothing; "u" lists every side's armies.
  game.Type("U");
  ASSERT_TRUE(game.RunFrames(1));
  EXPECT_EQ(FindUnitList(game.Home()), "");
  game.Type("u");
  ASSERT_TRUE(game.RunFrames(1));
  const std::string path = FindUnitList(game.Home());
  ASSERT_NE(path, "");
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("*** Listing ALL army units for Side 0 ***"), std::string::npos);
  EXPECT_NE(text.str().find("Unit id " + std::to_string(army->m_id) + " from Side 0"), std::string::npos);
  EXPECT_NE(text.str().find("Total Unit Count"), std::string::npos);
  game.Stop();
}

}  // namespace QM_FILE_LOCAL

#endif
