// Twin Fords' council in the whole game: its script shows a conversation on the conversation
// screen, whose end adds a tutorial page read aloud; the player clicks through both with the
// mouse, and the page's continue function runs once the panel has slid out.
#include <gtest/gtest.h>

#include <string>

#include "Game/InGame/cConversationMenu.h"
#include "Game/InGame/cTutorialMenu.h"
#include "Game/Input/cGameInputHandler.h"
#include "Game/Scripting/ScriptingEngine.h"
#include "Game/WholeGame/GameDriver.h"
#include "tests/Game/Scripting/ScriptGlobals.h"

#ifdef QM_GAME_DIR

namespace QM_FILE_LOCAL {

using script_globals::LogText;

TEST(ScriptedScreensGame, TheFordCouncilShowsAConversationThenATutorialPageAndThePlayerClicksThroughBoth) {
  GameDriver game;
  ASSERT_TRUE(game.StartHeldSkirmish()) << game.Error();
  const int32_t screens = cGameInputHandler::GetInstance()->m_openScreens;
  ASSERT_EQ(ScriptingEngine::GetInstance()->CallFunction("FordCouncil"), 0) << LogText();

  ASSERT_TRUE(cConversationMenu::HasInstance());
  cConversationMenu* conversation = cConversationMenu::GetInstance();
  ASSERT_TRUE(conversation->m_Open);
  ASSERT_EQ(conversation->Stages().size(), 3u);
  EXPECT_EQ(cGameInputHandler::GetInstance()->m_openScreens, screens + 1);
  for (int stage = 0; stage < 3; ++stage) {
    ASSERT_TRUE(game.RunUntil([&] { return conversation->CurrentStage() == stage; }, 20)) << stage;
    ASSERT_TRUE(game.ClickWidget(conversation, "butt_continue")) << stage;
    ASSERT_TRUE(game.RunFrames(2));
  }
  EXPECT_FALSE(conversation->m_Open);
  EXPECT_EQ(cGameInputHandler::GetInstance()->m_openScreens, screens);

  // The conversation's end added the page; it slides in, then its voice plays.
  ASSERT_TRUE(cTutorialMenu::HasInstance());
  cTutorialMenu* tutorial = cTutorialMenu::GetInstance();
  ASSERT_TRUE(tutorial->m_Open);
  EXPECT_TRUE(tutorial->CurrentPageHasVoice()) << "English\\TutorialVoice\\TUT_01.wav";
  ASSERT_TRUE(game.RunUntil([&] { return !tutorial->Moving(); }, 200));
  ASSERT_TRUE(game.ClickWidget(tutorial, "butt_continue"));
  ASSERT_TRUE(game.RunUntil([&] { return !tutorial->m_Open; }, 200));
  EXPECT_NE(LogText().find("Twin Fords: the council has been heard."), std::string::npos) << LogText();
}

}  // namespace QM_FILE_LOCAL

#endif
