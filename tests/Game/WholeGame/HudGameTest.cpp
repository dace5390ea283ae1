// The HUD's notice board, in-game menu and conversation banner in a skirmish on Twin Fords: a
// script's notice shows on the board, a line about an enemy army loses its link, the strategic
// map's menu button opens the menu over a stopped game and Escape closes it, and a script's
// conversation runs on the banner to its end.
#include <gtest/gtest.h>

#include <string>

#include "Framework/Text/cTextLibrary.h"
#include "Game/Hud/cConversationPanel.h"
#include "Game/Hud/cFloatingText.h"
#include "Game/Hud/cInGameMenu.h"
#include "Game/InGame/cDiplomaticSettingsMenu.h"
#include "Game/Input/cInputHandler.h"
#include "Game/Hud/cNotificationPanel.h"
#include "Game/InGame/cStratMapMenu.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Scenario/cGameTimer.h"
#include "Game/Scripting/ScriptingEngine.h"
#include "Game/WholeGame/GameDriver.h"
#include "Platform/win32/Win32Input.h"

#ifdef QM_GAME_DIR

namespace QM_FILE_LOCAL {

bool RunLua(const std::string& chunk) {
  return lua_dobuffer(ScriptingEngine::GetInstance()->GetState(), chunk.data(), chunk.size(), "test") == 0;
}

int32_t EnemyArmy() {
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  for (int32_t id = 0; id < kMaxInstances; ++id) {
    const cMapObjectActiveInstance* object = table->GetObject(id);
    if (object && object->m_activeKind == KIND_ARMY && object->m_side >= 0 &&
        object->m_side != cGameMode::Get().GetLocalSide())
      return id;
  }
  return -1;
}

TEST(HudInGame, NoticesTheMenuAndAConversationInASkirmish) {
  GameDriver game;
  ASSERT_TRUE(game.StartHeldSkirmish()) << game.Error();

  ASSERT_TRUE(RunLua("HOST_DISPLAY_MESSAGE('The scouts are out')"));
  const int32_t enemy = EnemyArmy();
  ASSERT_GE(enemy, 0);
  cNotificationPanel::AddMessageForInstance("An enemy army", enemy);
  ASSERT_TRUE(game.RunFrames(2));
  cNotificationPanel* board = cNotificationPanel::GetInstance();
  ASSERT_NE(board, nullptr);
  ASSERT_GE(board->m_notices.size(), 2);
  const int last = board->m_notices.size() - 1;
  EXPECT_STREQ(board->m_notices[last - 1].heading, "The scouts are out");
  EXPECT_TRUE(board->m_headings[last - 1]->m_visible);
  EXPECT_STREQ(board->m_headings[last - 1]->GetText()->GetText(), "The scouts are out");
  EXPECT_EQ(board->m_notices[last].hasObject, 0) << "the mini-map does not mark an enemy";
  EXPECT_EQ(board->m_icons[last]->m_enabled, 0);

  // A tag's text, a notice of a kind, and a call without a text, which posts nothing.
  cTextLibrary::GetInstance()->SetText("[FORD_HELD]", "The ford is held");
  const int linesBefore = board->m_notices.size();
  ASSERT_TRUE(
      RunLua("HOST_DISPLAY_MESSAGE('[FORD_HELD]') HOST_DISPLAY_MESSAGE_TXT('plain', HOST_GET_ENUM_OBJ_MSG_TYPE()) "
             "HOST_DISPLAY_MESSAGE({})"));
  ASSERT_EQ(board->m_notices.size(), linesBefore + 2);
  EXPECT_STREQ(board->m_notices[linesBefore].heading, "The ford is held");
  EXPECT_STREQ(board->m_notices[linesBefore + 1].heading, "plain");

  // A script's objective banners and a marker on the strategic map.
  const int newBefore = board->m_newObjectives.entries.size();
  const int pingsBefore = board->m_pings.size();
  ASSERT_TRUE(
      RunLua("HOST_DISPLAY_NEWOBJECTIVE(1, 'Hold the ford') HOST_DISPLAY_STRATMAP_NOTIFICATION(0, 20, 20) "
             "HOST_DISPLAY_STRATMAP_NOTIFICATION(0, -3, 20)"));
  EXPECT_EQ(board->m_newObjectives.entries.size(), newBefore + 1);
  EXPECT_EQ(board->m_pings.size(), pingsBefore + 1) << "a cell off the map marks nothing";

  const int32_t speed = cGameTimer::GetInstance()->m_speed;
  ASSERT_NE(speed, 0);
  ASSERT_TRUE(game.ClickWidget(cStratMapMenu::GetInstance(), "butt_menu"));
  ASSERT_TRUE(game.RunUntil([] { return cInGameMenu::IsOpen(); }, 20));
  EXPECT_EQ(cGameTimer::GetInstance()->m_speed, 0);
  // The menu's diplomacy button opens the diplomatic settings above it.
  cInGameMenu::GetInstance()->OnClick(cInGameMenu::kDiplomacy, 0, 0);
  ASSERT_TRUE(cDiplomaticSettingsMenu::HasInstance());
  EXPECT_TRUE(cDiplomaticSettingsMenu::GetInstance()->m_Open);
  EXPECT_TRUE(cInGameMenu::IsOpen());
  cDiplomaticSettingsMenu::GetInstance()->OnClick(cDiplomaticSettingsMenu::kCloseId, 0, 0);
  game.Key(VK_ESCAPE);
  ASSERT_TRUE(game.RunUntil([] { return !cInGameMenu::IsOpen(); }, 20));
  EXPECT_EQ(cGameTimer::GetInstance()->m_speed, speed);

  // A mortal player's key for the diplomatic settings; the game waits while they are open.
  game.Type("l");
  ASSERT_TRUE(game.RunUntil(
      [] { return cDiplomaticSettingsMenu::HasInstance() && cDiplomaticSettingsMenu::GetInstance()->m_Open; }, 20));
  EXPECT_EQ(cGameTimer::GetInstance()->m_speed, 0);
  cDiplomaticSettingsMenu::GetInstance()->OnClick(cDiplomaticSettingsMenu::kCloseId, 0, 0);
  ASSERT_TRUE(game.RunUntil([] { return !cDiplomaticSettingsMenu::GetInstance()->m_Open; }, 20));
  EXPECT_EQ(cGameTimer::GetInstance()->m_speed, speed);

  // A script takes the camera down to the ground and back up.
  cInputHandler* input = cInputHandler::GetCurrent();
  ASSERT_NE(input, nullptr);
  ASSERT_TRUE(RunLua("HOST_ZOOM_CAMERA(1)"));
  EXPECT_EQ(input->m_cameraMode, CAMERA_INTO_FIRST_PERSON);
  ASSERT_TRUE(game.RunUntil([input] { return input->m_cameraMode == CAMERA_FIRST_PERSON; }, 100));
  ASSERT_TRUE(RunLua("HOST_ZOOM_CAMERA(0)"));
  EXPECT_EQ(input->m_cameraMode, CAMERA_OUT_OF_FIRST_PERSON);
  ASSERT_TRUE(game.RunUntil([input] { return input->m_cameraMode == CAMERA_STRATEGIC; }, 100));

  ASSERT_TRUE(
      RunLua("ended = 0 function CnvEnded() ended = 1 end "
             "HOST_DISPLAY_CNV_PANEL('Assets\\\\Conversations\\\\TwinFordsWelcome.xml', 'CnvEnded', 0, 0, 0, 1)"));
  ASSERT_TRUE(cConversationPanel::IsShown());
  cConversationPanel* banner = cConversationPanel::GetInstance();
  ASSERT_EQ(banner->m_stages.size(), 3u);
  EXPECT_STREQ(banner->m_heading->GetText()->GetText(), "Captain Ysolde");
  ASSERT_TRUE(game.RunFrames(2));
  for (int stage = 0; stage < 3; ++stage) {
    cConversationPanel::PressFromKey();
    ASSERT_TRUE(game.RunFrames(1));
  }
  ASSERT_TRUE(game.RunUntil([] { return !cConversationPanel::HasInstance(); }, 200));
  lua_getglobal(ScriptingEngine::GetInstance()->GetState(), "ended");
  EXPECT_EQ(lua_tonumber(ScriptingEngine::GetInstance()->GetState(), -1), 1.0);
  lua_settop(ScriptingEngine::GetInstance()->GetState(), -2);
}

}  // namespace QM_FILE_LOCAL

#endif
