/*
 * Walks the player name screen and the quit prompt by calling their handlers directly. The menu
 * event for a skirmish leads to the name screen, whose continue button stores the name in the
 * settings and goes on to the map selection; a second skirmish goes there at once. Setting the
 * box's text does not stand for typing by itself, so the tests report each edit through OnEdit
 * afterwards.
 */
#include "Game/FrontEnd/FrontEndFixture.h"

#include "Game/VQRMain/ORVMain.h"
#include "Game/FrontEnd/cMapSelection.h"
#include "Game/FrontEnd/cPlayerName.h"
#include "Game/FrontEnd/cYesNoMenu.h"

namespace QM_FILE_LOCAL {

class PlayerNameTest : public FrontEndTest {};

// The rows go from empty to filled and back, so the button is seen switching both ways.
TEST_F(PlayerNameTest, AnEmptyStoredNameShowsTheDefaultAndContinueFollowsTheBox) {
  cPlayerName* screen = cPlayerName::GetInstance();
  screen->Show();
  EXPECT_EQ(TextOfWidget(screen, "name_box"), "text of [DEFAULTPLAYERNAME]");
  cWindow* next = screen->FindWidget("butt_continue");
  ASSERT_NE(next, nullptr);
  EXPECT_TRUE(next->m_Input);
  EXPECT_EQ(next->m_State, 0);

  const struct {
    const char* typed;
    bool active;
  } cases[] = {{"", false}, {"A", true}, {"", false}, {"Aldric", true}};
  for (const auto& c : cases) {
    screen->FindWidget("name_box")->SetText(c.typed);
    screen->OnEdit(cPlayerName::kNameBoxId, 0);
    EXPECT_TRUE(next->m_Visible) << c.typed;
    EXPECT_EQ(next->m_Input, c.active) << c.typed;
    EXPECT_EQ(next->m_State, c.active ? 0 : 3) << c.typed;
  }
  // Edits of other widgets are ignored.
  screen->FindWidget("name_box")->SetText("");
  // The button is still on from the last row although the box is empty now; had this id been
  // handled, it would have gone off.
  screen->OnEdit(11, 0);
  EXPECT_TRUE(next->m_Input);
}

TEST_F(PlayerNameTest, BackKeepsTheStoredNameAndContinueStoresIt) {
  cGameSettings::GetInstance()->SetPlayerName(cString("Stored"));
  cPlayerName* screen = cPlayerName::GetInstance();
  screen->Show();
  EXPECT_EQ(TextOfWidget(screen, "name_box"), "Stored");
  screen->FindWidget("name_box")->SetText("Changed");
  screen->OnEdit(cPlayerName::kNameBoxId, 0);
  screen->OnClick(cPlayerName::kBackId, 0, 0);
  EXPECT_FALSE(screen->m_Open);
  EXPECT_STREQ(cGameSettings::GetInstance()->GetPlayerName().GetText(), "Stored");
  EXPECT_FALSE(screen->m_Confirmed);

  screen->Show();
  screen->FindWidget("name_box")->SetText("A name well over thirty-one characters long");
  screen->OnEdit(cPlayerName::kNameBoxId, 0);
  screen->OnClick(cPlayerName::kContinueId, 0, 0);
  // The name is cut to its first 31 characters, which ends it inside a word.
  EXPECT_STREQ(cGameSettings::GetInstance()->GetPlayerName().GetText(), "A name well over thirty-one cha");
  EXPECT_TRUE(screen->m_Confirmed);
  EXPECT_FALSE(screen->m_Open);
  // With the object gone, GetInstance has to build a new one, so the name can only come from what
  // continue saved.
  cGameSettings::DestroyInstance();
  EXPECT_STREQ(cGameSettings::GetInstance()->GetPlayerName().GetText(), "A name well over thirty-one cha")
      << "saved at once";
  ASSERT_NE(cMapSelection::GetScreen(), nullptr) << "the map selection follows";
  EXPECT_EQ(cMapSelection::GetInstance()->m_SinglePlayer, 1);
}

// Continue is clicked with the box untouched, so the default text shown there becomes the stored
// name, as the last check reads.
TEST_F(PlayerNameTest, TheSecondSkirmishSkipsTheScreen) {
  cPlayerName* screen = cPlayerName::GetInstance();
  ORVMain::OnMainMenuEvent(1);
  EXPECT_TRUE(screen->m_Open) << "the first skirmish asks";
  screen->OnClick(cPlayerName::kContinueId, 0, 0);
  cMapSelection::GetInstance()->Close();
  ORVMain::OnMainMenuEvent(1);
  EXPECT_FALSE(screen->m_Open);
  EXPECT_NE(cMapSelection::GetScreen(), nullptr) << "straight to the map selection";
  EXPECT_STREQ(cGameSettings::GetInstance()->GetPlayerName().GetText(), "text of [DEFAULTPLAYERNAME]");
}

TEST_F(PlayerNameTest, TheQuitPromptAsksAndYesEndsTheLoop) {
  ORVMain* orv = ORVMain::GetInstance();
  cTextLibrary::GetInstance()->SetText("[QUIT_PROMPT_HEADER]", "Leave?");
  ORVMain::OnMainMenuEvent(7);
  cYesNoMenu* box = cYesNoMenu::GetInstance();
  EXPECT_TRUE(box->m_Open);
  EXPECT_EQ(TextOfWidget(box, "str_heading"), "Leave?");
  // Code 0 is the refusal and leaves m_quit at 0; the event is then sent again so that code 1
  // answers a new prompt.
  box->OnClick(0, 0, 0);
  EXPECT_EQ(orv->m_quit, 0);
  ORVMain::OnMainMenuEvent(7);
  box->OnClick(1, 0, 0);
  EXPECT_EQ(orv->m_quit, 1);
  // m_quit is 1 now; destroying the instance keeps that out of later tests.
  ORVMain::DestroyInstance();
}

}  // namespace QM_FILE_LOCAL
