// The resource bar and the info panel in a skirmish on Twin Fords: the bar shows the side's
// stock and armies, a script's countdown runs with the game and travels in a saved game with
// the quick-spell slots, and the army under the mouse fills the info panel.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "Framework/Text/cFontSystem.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/AI/SideManager.h"
#include "Game/Hud/cFloatingText.h"
#include "Game/Hud/cInfoPanel.h"
#include "Game/Hud/cResourcesPanel.h"
#include "Game/Input/cInputHandler.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/GameData/SpellManager.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Scenario/SavedGameFile.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/Scripting/ScriptingEngine.h"
#include "Game/Session/cSaveGameFiles.h"
#include "Game/Settings/cGameSettings.h"
#include "Game/WholeGame/GameDriver.h"
#include "tests/Game/LevelObjects.h"
#include "Platform/win32/Win32Input.h"

#ifdef QM_GAME_DIR

namespace QM_FILE_LOCAL {

bool RunLua(const std::string& chunk) {
  return lua_dobuffer(ScriptingEngine::GetInstance()->GetState(), chunk.data(), chunk.size(), "test") == 0;
}

std::string Text(cFloatingText* text) { return text->GetText()->GetText(); }

cArmyInstance* OwnArmy() {
  return FindObject<cArmyInstance>(
      [](const cArmyInstance& army) { return army.m_side == cGameMode::Get().GetLocalSide() && army.m_alive; });
}

TEST(ResourceBarInGame, TheBarTheTimerAndTheInfoPanelInASkirmish) {
  GameDriver game;
  ASSERT_TRUE(game.StartHeldSkirmish()) << game.Error();

  cResourcesPanel* bar = cResourcesPanel::GetInstance();
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->m_shown);
  cGameSide* side = game.LocalSide();
  ASSERT_NE(side, nullptr);
  side->m_resources.m_amount[cResourceAmounts::GOLD] = 12500.0f;
  ASSERT_TRUE(game.RunFrames(1));
  EXPECT_EQ(Text(bar->m_values[1]), "9999");
  const int16_t local = cGameMode::Get().GetLocalSide();
  char population[32];
  std::snprintf(population, sizeof population, "%d/%d",
                cActiveObjectInstanceManager::GetInstance()->GetArmyCountWithQueued(local),
                SideManager::GetMaxPopulation(local));
  EXPECT_EQ(Text(bar->m_values[0]), population);

  // With the computer's debugging on, each computer side's stock is written beside the bar: the
  // computer plays demons here.
  cFontSystem* fonts = cFontSystem::GetInstance();
  const auto debugLines = [&] {
    int lines = 0;
    for (int i = 0; i < fonts->GetQueueCount(); ++i)
      if (std::strncmp(fonts->GetRequest(i)->text, "Side ", 5) == 0) ++lines;
    return lines;
  };
  fonts->FlushText();
  bar->RefreshValues();
  EXPECT_EQ(debugLines(), 0);
  cGameSettings::GetInstance()->m_ai_debug_level = 1;
  bar->RefreshValues();
  ASSERT_EQ(debugLines(), 1);
  EXPECT_EQ(std::string(fonts->GetRequest(fonts->GetQueueCount() - 1)->text).rfind("Side 1 - Souls:", 0), 0u);
  cGameSettings::GetInstance()->m_ai_debug_level = 0;
  fonts->FlushText();

  // A script's countdown follows the game's clock, 20 ms a frame.
  ASSERT_TRUE(RunLua("HOST_DISPLAY_TIMER(0, 5)"));
  ASSERT_TRUE(game.RunUntil([&] { return Text(bar->m_timerTexts[0]) == "00:04"; }, 3));
  EXPECT_TRUE(bar->m_timerTexts[0]->m_visible);
  ASSERT_TRUE(game.RunUntil([&] { return Text(bar->m_timerTexts[0]) == "00:02"; }, 200));

  // The saved game keeps the running timer and the slots.
  cSpellDefinition spell;
  spell.SetName("BarTestSpell");
  const int32_t id = SpellManager::GetInstance()->AddSpell(spell);
  bar->PlaceQuickSpell(3, id);
  const int32_t left = bar->GetTimerRemaining(0);
  const std::string path = game.Home() + "/bar.sav";
  ASSERT_EQ(savedgame::Save(path.c_str(), false), 0);
  ASSERT_TRUE(cSaveGameFiles::GetInstance()->Load(path.c_str()));
  ASSERT_TRUE(cGameMode::Get().IsRunningGame());
  bar = cResourcesPanel::GetInstance();
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->IsTimerOn(0));
  EXPECT_FALSE(bar->IsTimerOn(1));
  EXPECT_EQ(bar->GetTimerRemaining(0), left);
  // The level's scripts register their spells afresh; the saved id names the same one only when
  // the level registered it.
  EXPECT_EQ(cResourcesPanel::GetQuickSpell(3), SpellManager::GetInstance()->GetSpell(id) ? id : -1);
  game.HoldAllArmies();
  ASSERT_TRUE(game.RunFrames(2));
  // It counts on from there with the loaded game's clock.
  EXPECT_LE(bar->GetTimerRemaining(0), left);
  EXPECT_GE(bar->GetTimerRemaining(0), left - 100);

  // The army under the mouse fills the info panel once the panel is open.
  cArmyInstance* army = OwnArmy();
  ASSERT_NE(army, nullptr);
  cInputHandler::GetCurrent()->LookAtExact(army->m_position);
  ASSERT_TRUE(game.RunFrames(2));
  int x = 0, y = 0;
  ASSERT_TRUE(GameDriver::LayoutPointOf(army->m_position, &x, &y));
  game.Post(WM_MOUSEMOVE, 0, MAKELPARAM(x * 640 / 1024, y * 480 / 768));
  ASSERT_TRUE(game.RunUntil([&] { return cInfoPanel::ShownObject() == army->m_id; }, 100))
      << "shown " << cInfoPanel::ShownObject() << " hovered " << cInputHandler::GetCurrent()->m_hoveredObject
      << " over hud " << int(cInputHandler::GetCurrent()->m_overHud) << " at " << x << "," << y << " army "
      << army->m_id << " mouse " << cInputHandler::GetCurrent()->m_mouseX << ","
      << cInputHandler::GetCurrent()->m_mouseY;
  cInfoPanel* panel = cInfoPanel::GetInstance();
  ASSERT_TRUE(game.RunUntil([&] { return panel->m_name->m_visible != 0; }, 100));
  EXPECT_FALSE(Text(panel->m_name).empty());
  char life[32];
  std::snprintf(life, sizeof life, "%d/%d", static_cast<int32_t>(army->m_stats.m_life), army->m_stats.m_maxLife[2]);
  EXPECT_EQ(Text(panel->m_lifeText), life);
  EXPECT_TRUE(panel->m_portrait->m_visible);
}

}  // namespace QM_FILE_LOCAL

#endif  // QM_GAME_DIR
