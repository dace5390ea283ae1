// The tutorial choice and the race book, opened through the main menu's own handler: the pages
// the menu's codes lead to, pages outside the book, and the way back from the tutorial choice.
#include "Game/FrontEnd/FrontEndFixture.h"

#include "Game/FrontEnd/cChooseTutorialMenu.h"
#include "Game/FrontEnd/cMainMenu.h"
#include "Game/FrontEnd/cRaceBookMenu.h"
#include "Game/VQRMain/ORVMain.h"

namespace QM_FILE_LOCAL {

// Each test starts from the state FrontEndTest sets up plus six texts for the book's pages, so a
// test can tell from a widget's text which tag its page looked up.
class TutorialAndRaceBookTest : public FrontEndTest {
protected:
  void SetUp() override {
    FrontEndTest::SetUp();
    cTextLibrary* text = cTextLibrary::GetInstance();
    // Each tag's text is "text of " followed by the tag itself, for example "text of [IRONAGE]",
    // so a wrong or missing lookup shows up in the failure message.
    for (const char* tag : {"[EARLYBRONZEAGE]", "[EARLYBRONZEAGE_TEXT]", "[REALMOFFIRE]", "[REALMOFFIRE_TEXT]",
                            "[IRONAGE]", "[IRONAGE_TEXT]"})
      text->SetText(tag, (std::string("text of ") + tag).c_str());
  }
};

TEST_F(TutorialAndRaceBookTest, MainMenuCodesOpenTheirPagesWithHeadingAndBodyText) {
  const struct {
    int code;
    const char* heading;
    const char* body;
    const char* picture;
  } cases[] = {{8, "[EARLYBRONZEAGE]", "[EARLYBRONZEAGE_TEXT]", "Assets\\vqr\\EarlyBronzePicture.tga"},
               {21, "[REALMOFFIRE]", "[REALMOFFIRE_TEXT]", "Assets\\vqr\\FirePicture.tga"},
               {10, "[IRONAGE]", "[IRONAGE_TEXT]", "Assets\\vqr\\IronPicture.tga"}};
  for (const auto& c : cases) {
    ORVMain::OnMainMenuEvent(c.code);
    cRaceBookMenu* book = cRaceBookMenu::GetInstance();
    ASSERT_TRUE(book->m_Open) << c.code;
    EXPECT_EQ(TextOfWidget(book, "str_heading"), std::string("text of ") + c.heading) << c.code;
    EXPECT_EQ(TextOfWidget(book, "str_text"), std::string("text of ") + c.body) << c.code;
    EXPECT_STREQ(book->m_pictureFile, c.picture) << c.code;
    EXPECT_EQ(book->FindWidget("butt_done")->m_State, 0);
    // The page is closed before the next code is sent, so m_Open on the next pass can only come
    // from that code.
    book->OnClick(cRaceBookMenu::kDone, 0, 0);
    EXPECT_FALSE(book->m_Open) << c.code;
    EXPECT_EQ(book->m_picture, nullptr) << "the page's picture goes with it";
  }
}

TEST_F(TutorialAndRaceBookTest, APageOutsideTheBookOpensNothing) {
  for (int page : {-1, 7, 100})
    for (int mortal : {0, 1}) {
      EXPECT_FALSE(cRaceBookMenu::OpenPage(page, mortal)) << page;
      // HasInstance is asked first, so the check holds whether or not a refused page leaves a book
      // object behind.
      EXPECT_FALSE(cRaceBookMenu::HasInstance() && cRaceBookMenu::GetInstance()->m_Open) << page;
    }
  // A second page over an open one replaces it.
  ASSERT_TRUE(cRaceBookMenu::OpenPage(0, 1));
  // Page 6 with mortal 0 shows the same heading as menu code 21, and it is opened without closing
  // page 0 first.
  ASSERT_TRUE(cRaceBookMenu::OpenPage(6, 0));
  EXPECT_EQ(TextOfWidget(cRaceBookMenu::GetInstance(), "str_heading"), "text of [REALMOFFIRE]");
}

TEST_F(TutorialAndRaceBookTest, TheTutorialChoiceReplacesTheMainMenuAndCancelBringsItBack) {
  cMainMenu* main = cMainMenu::GetInstance();
  // The main menu has to be open beforehand, otherwise finding it closed after code 4 would prove
  // nothing.
  main->Open(-1, -1);
  ORVMain::OnMainMenuEvent(4);
  cChooseTutorialMenu* choice = cChooseTutorialMenu::GetInstance();
  ASSERT_TRUE(choice->m_Open);
  EXPECT_FALSE(main->m_Open);
  EXPECT_TRUE(cIntroSceneManager::IsEnabled()) << "the intro scene plays behind the choice";
  for (const char* name : {"butt_mortal", "butt_demon", "butt_cancel"}) {
    cWindow* w = choice->FindWidget(name);
    ASSERT_NE(w, nullptr) << name;
    EXPECT_TRUE(w->m_Visible && w->m_Input && w->m_State == 0) << name;
  }
  choice->OnClick(cChooseTutorialMenu::kCancel, 0, 0);
  EXPECT_FALSE(choice->m_Open);
  EXPECT_TRUE(main->m_Open) << "the main menu is back, with its own intro scene";
  // The choice is already closed here, so an unknown id must neither act on it nor disturb the
  // reopened main menu.
  choice->OnClick(99, 0, 0);
  EXPECT_TRUE(main->m_Open) << "other ids do nothing";
}

}  // namespace QM_FILE_LOCAL
