// The pause rule that every modal in-game screen follows, and the small boxes of a running
// game: the pause box, the promotion question, the quick-spell slot chooser, the reputation or
// fear information and the bottom panel shell.
#include "tests/Game/InGame/InGameFixture.h"

#include "Game/InGame/cBottomPanel.h"
#include "Game/InGame/cObjectivesMenu.h"
#include "Game/InGame/cPauseMenu.h"
#include "Game/InGame/cPromoteBoxMenu.h"
#include "Game/InGame/cQuickSpellMenu.h"
#include "Game/InGame/cRepInfoMenu.h"
#include "Game/InGame/cVictoryConditionsMenu.h"
#include "Game/Input/cGameInputHandler.h"
#include "Game/GameData/SpellManager.h"
#include "Game/Settings/cGameSettings.h"

namespace QM_FILE_LOCAL {

// The tests set the clock's speed, open and close screens and read the speed back with Speed(),
// where 0 means stopped. Opening a pausing screen stores the running speed and stops the clock,
// and closing it sets a speed again. The input handlers are destroyed after each test so that open
// screens they have counted do not carry over.
class PauseRuleTest : public InGameFixture {
protected:
  void TearDown() override {
    cInputHandler::DestroyHandlers();
    InGameFixture::TearDown();
  }
};

TEST_F(PauseRuleTest, TheSpaceKeyTogglesTheBoxAndTheGameRunsOnAtItsSpeed) {
  cGameTimer::GetInstance()->SetSpeed(5);
  cGameInputHandler* input = cGameInputHandler::GetInstance();
  EXPECT_EQ(input->OnKey(KEY_SPACE), 1);
  cPauseMenu* box = cPauseMenu::GetInstance();
  ASSERT_TRUE(box->m_Open);
  EXPECT_EQ(Speed(), 0);
  // The three results differ: 1 from the game's handler for a key it used, 0 from the box for a
  // key it does not want, and -1 when the key has closed the box.
  EXPECT_EQ(box->OnKey('a'), 0) << "other keys leave the box";
  EXPECT_TRUE(box->m_Open);
  EXPECT_EQ(box->OnKey(KEY_SPACE), -1);
  EXPECT_FALSE(box->m_Open);
  EXPECT_EQ(Speed(), 5);
}

TEST_F(PauseRuleTest, AStoppedClockResumesAtNormalSpeedInANewProgram) {
  cGameTimer::GetInstance()->SetSpeed(0);
  cPauseMenu::Toggle(true);
  ASSERT_TRUE(cPauseMenu::GetInstance()->m_Open);
  // The clock already stood when the box opened, so there is no running speed to go back to.
  // Restoring 0 would leave the game stopped after the box is gone.
  cPauseMenu::Toggle(true);
  EXPECT_FALSE(cPauseMenu::GetInstance()->m_Open);
  EXPECT_EQ(Speed(), cGameTimer::SPEED_NORMAL);
}

TEST_F(PauseRuleTest, PausesAreNotCountedTheFirstScreenToCloseRestartsTheClock) {
  cGameTimer::GetInstance()->SetSpeed(4);
  cPauseMenu* box = cPauseMenu::GetInstance();
  box->Open(-1, -1);
  cVictoryConditionsMenu* conditions = cVictoryConditionsMenu::GetInstance();
  // The second screen opens while the clock already stands at 0. Closing the box must still bring
  // back 4, the speed from before both screens.
  conditions->Open();
  ASSERT_TRUE(box->m_Open && conditions->m_Open);
  box->Close();
  EXPECT_TRUE(conditions->m_Open);
  EXPECT_EQ(Speed(), 4) << "the clock runs with a pausing screen still open";
}

TEST_F(PauseRuleTest, TheObjectivesScreenLeavesTheGameAtThePauseBoxsRememberedSpeed) {
  cGameTimer::GetInstance()->SetSpeed(5);
  cGameInputHandler* input = cGameInputHandler::GetInstance();
  cObjectivesMenu* objectives = cObjectivesMenu::GetInstance();
  objectives->Show();
  ASSERT_TRUE(objectives->m_Open);
  EXPECT_EQ(Speed(), 0);
  EXPECT_EQ(input->m_openScreens, 1);
  // The speed of 5 set above does not come back. The pause box was not opened in this test, so
  // what it remembers is not that 5, and its value is the one that stays.
  objectives->OnClick(cObjectivesMenu::kCloseId, 0, 0);
  EXPECT_FALSE(objectives->m_Open);
  EXPECT_EQ(Speed(), 3) << "the pause box's remembered speed is set last";
  EXPECT_EQ(input->m_openScreens, 0);
  // A second Close must not count the screen down again, or the number of open screens would fall
  // to -1.
  objectives->Close();
  EXPECT_EQ(input->m_openScreens, 0) << "a closed screen closes once";
}

TEST_F(PauseRuleTest, ANetworkGameKeepsThePauseBoxShut) {
  cGameMode::SetRole(cGameMode::ROLE_HOST);
  // In a network game the toggle must leave the clock alone too, not only keep the box away.
  cPauseMenu::Toggle(true);
  EXPECT_FALSE(cPauseMenu::GetInstance()->m_Open);
  EXPECT_EQ(Speed(), cGameTimer::SPEED_NORMAL);
}

// The box takes a plain function, so the answer has to go through a global. -1 means that no
// answer has come yet, as the buttons give 0 and 1.
int g_PromoteAnswer = -1;
void Promote(int32_t answer) { g_PromoteAnswer = answer; }

using SmallBoxesTest = InGameFixture;

TEST_F(SmallBoxesTest, ThePromotionAnswerAndItsDoNotAskBox) {
  // Only the answer with id 1 stores the choice: ticked turns the question off, unticked turns it
  // on, even from 0. With id 0 the setting stays as it was, whatever the tick.
  const struct {
    int id;
    bool checked;
    int32_t before, after;
  } cases[] = {{1, true, 1, 0}, {1, false, 0, 1}, {0, true, 1, 1}, {0, false, 0, 0}};
  cPromoteBoxMenu* box = cPromoteBoxMenu::GetInstance();
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "id " << c.id << " checked " << c.checked);
    cGameSettings::GetInstance()->m_show_promotebox = c.before;
    g_PromoteAnswer = -1;
    box->Open(&Promote);
    ASSERT_TRUE(box->m_Open);
    EXPECT_TRUE(Visible(box, "butt_left"));
    EXPECT_TRUE(Visible(box, "butt_right"));
    EXPECT_FALSE(Visible(box, "butt_center"));
    // The middle button is not merely hidden; it is also put in state 3, the state the save screen
    // gives to buttons that cannot be used.
    EXPECT_EQ(box->FindWidget("butt_center")->m_State, 3);
    box->FindWidget("chk_donotask")->m_Value = c.checked ? 1 : 0;
    EXPECT_EQ(box->OnClick(c.id, 0, 0), 0);
    EXPECT_FALSE(box->m_Open);
    EXPECT_EQ(g_PromoteAnswer, c.id);
    EXPECT_EQ(cGameSettings::GetInstance()->m_show_promotebox, c.after);
  }
  box->Open(nullptr);
  box->OnClick(7, 0, 0);
  EXPECT_TRUE(box->m_Open) << "other ids do nothing";
  box->OnClick(1, 0, 0);
  EXPECT_FALSE(box->m_Open) << "a box without a handler still closes";
  EXPECT_EQ(Speed(), cGameTimer::SPEED_NORMAL) << "the box does not pause";
}

TEST_F(SmallBoxesTest, TheQuickSpellBoxFillsTheSlotOfItsButton) {
  // The slots take only spells the level knows.
  while (SpellManager::GetInstance()->GetSpellCount() <= 12) {
    // Spell ids count from 0, so the loop goes on until there are 13 spells and id 12 is known.
    cSpellDefinition spell;
    spell.SetName(("Spell" + std::to_string(SpellManager::GetInstance()->GetSpellCount())).c_str());
    SpellManager::GetInstance()->AddSpell(spell);
  }
  cQuickSpellMenu* box = cQuickSpellMenu::GetInstance();
  box->Open(12, nullptr);
  // Slot buttons start at id 6, and the slot is the id less 6: button 8 fills slot 2. Ids 5 and 11
  // lie outside the buttons, and must neither fill a slot nor close the box.
  for (int id : {5, 11}) {
    box->OnClick(id, 0, 0);
    EXPECT_TRUE(box->m_Open) << id;
  }
  for (int slot = 0; slot < cResourcesPanel::kQuickSpellSlots; ++slot)
    EXPECT_EQ(cResourcesPanel::GetQuickSpell(slot), -1);
  box->OnClick(8, 0, 0);
  EXPECT_FALSE(box->m_Open);
  EXPECT_EQ(cResourcesPanel::GetQuickSpell(2), 12);

  box->Reset();
  // Calls the base class's Open directly, because the box's own Open would give it a spell and the
  // case without one could not be reached.
  box->cVorlMenu::Open(-1, -1);
  box->OnClick(6, 0, 0);
  EXPECT_TRUE(box->m_Open) << "without a spell the buttons do nothing";
  EXPECT_EQ(cResourcesPanel::GetQuickSpell(0), -1);
  box->Open(4, nullptr);
  box->OnClick(0, 0, 0);
  EXPECT_FALSE(box->m_Open);
  // The slots and the added spells live in singletons and would otherwise still be there for the
  // next test.
  cResourcesPanel::DestroyInstance();
  SpellManager::DestroyInstance();
}

TEST_F(SmallBoxesTest, TheInformationBoxLoadsTheDescriptionOfTheLocalSidesRace) {
  cGameMode::SetLocalSide(3);
  cRepInfoMenu* box = cRepInfoMenu::GetInstance();
  // The box is not closed between the rounds, so each Show has to choose the file again from the
  // race of the moment, back to the first one included.
  for (bool demon : {true, false, true}) {
    SetDemon(3, demon);
    box->Show();
    ASSERT_TRUE(box->m_Open);
    EXPECT_STREQ(box->m_ScreenFile.GetText(),
                 demon ? "Assets\\Screens\\FearInfoMenu.xml" : "Assets\\Screens\\RepInfoMenu.xml");
    EXPECT_EQ(Speed(), cGameTimer::SPEED_NORMAL);
  }
  box->OnClick(1, 0, 0);
  EXPECT_FALSE(box->m_Open);
}

TEST_F(SmallBoxesTest, TheBottomPanelKeepsItsValue) {
  cBottomPanel* panel = cBottomPanel::GetInstance();
  panel->Open(42);
  EXPECT_TRUE(panel->m_Open);
  EXPECT_EQ(panel->m_value, 42);
}

}  // namespace QM_FILE_LOCAL
