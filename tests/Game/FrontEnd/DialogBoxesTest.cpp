/*
 * Opens the front end's message, question, notice, popup, text entry and backdrop screens and
 * checks what their widgets show, which clicks and keys close them and what reaches the caller.
 * Each screen is a shared instance, so what one Show or Ask leaves behind can meet the next one in
 * the same test. The callbacks are plain functions and can only report through the globals below,
 * which SetUp resets. A typical test opens a box, drives it with OnClick or RouteKey, then
 * compares the recorded calls and the open flag.
 */
#include "Game/FrontEnd/FrontEndFixture.h"

#include <vector>
#include "Game/FrontEnd/cPopupMenu.h"
#include "Game/FrontEnd/cYesNoMenu.h"

namespace QM_FILE_LOCAL {

// Holds 1 for yes and 0 for no in call order, so comparing the whole vector catches a missing or
// repeated call as well as a wrong answer.
std::vector<int> g_Answers;
void Answer(bool yes) { g_Answers.push_back(yes ? 1 : 0); }
std::vector<std::string> g_Entries;
void Entry(const char* text) { g_Entries.push_back(text); }
int g_PopupCalls = 0;
void PopupClosed(cPopupMenu*) { ++g_PopupCalls; }

struct WidgetState {
  bool visible, active;
  int16_t state;
};
// A missing widget gives state -1, which matches neither the 0 nor the 3 the button checks expect,
// so a wrong name fails instead of passing for a hidden button.
WidgetState StateOf(cVorlMenu* menu, const char* name) {
  cWindow* w = menu->FindWidget(name);
  return w ? WidgetState{w->m_Visible, w->m_Input, w->m_State} : WidgetState{false, false, -1};
}

class DialogBoxesTest : public FrontEndTest {
protected:
  void SetUp() override {
    // The globals outlive the fixture object, so they are emptied for every test, after the base
    // has built the screens.
    FrontEndTest::SetUp();
    g_Answers.clear();
    g_Entries.clear();
    g_PopupCalls = 0;
  }
};

TEST_F(DialogBoxesTest, MessageBoxButtonModes) {
  // The mode equals the number of labels given. A single label goes to the centre button whichever
  // side it was meant for: {nullptr, "R"} gives mode 1 with "R" in the centre.
  const struct {
    const char* left;
    const char* right;
    int mode;
    const char* centreText;
  } cases[] = {{"L", "R", 2, nullptr}, {"L", nullptr, 1, "L"}, {nullptr, "R", 1, "R"}, {nullptr, nullptr, 0, nullptr}};
  cMessageBoxMenu* box = cMessageBoxMenu::GetInstance();
  for (const auto& c : cases) {
    box->Show("Head", "Message", &Answer, c.left, c.right);
    SCOPED_TRACE(c.mode);
    EXPECT_TRUE(box->m_Open);
    EXPECT_EQ(box->m_ButtonMode, c.mode);
    EXPECT_EQ(TextOfWidget(box, "str_heading"), "Head");
    EXPECT_EQ(TextOfWidget(box, "str_message"), "Message");
    const bool one = c.mode == 1, two = c.mode == 2;
    // The side buttons appear only as a pair. With one label or none, both must be hidden, take no
    // input and be in state 3.
    for (const char* name : {"butt_left", "butt_right"}) {
      const WidgetState s = StateOf(box, name);
      EXPECT_EQ(s.visible, two) << name;
      EXPECT_EQ(s.active, two) << name;
      EXPECT_EQ(s.state, two ? 0 : 3) << name;
    }
    const WidgetState centre = StateOf(box, "butt_center");
    EXPECT_EQ(centre.visible, one);
    EXPECT_EQ(centre.active, one);
    EXPECT_EQ(centre.state, one ? 0 : 3);
    if (c.centreText) {
      EXPECT_EQ(TextOfWidget(box, "butt_center"), c.centreText);
    }
    if (two) {
      EXPECT_EQ(TextOfWidget(box, "butt_left"), "L");
      EXPECT_EQ(TextOfWidget(box, "butt_right"), "R");
    }
    box->Close();
  }
}

TEST_F(DialogBoxesTest, MessageBoxAnswersCloseFirstAndIgnoreOtherIds) {
  cMessageBoxMenu* box = cMessageBoxMenu::GetInstance();
  // Id 1 answers yes, 0 and 2 both answer no, and 3 and -1 answer nothing and leave the box open.
  const struct {
    int id;
    std::vector<int> answers;
    bool open;
  } cases[] = {{1, {1}, false}, {0, {0}, false}, {2, {0}, false}, {3, {}, true}, {-1, {}, true}};
  for (const auto& c : cases) {
    g_Answers.clear();
    box->Show("H", "M", &Answer, "Y", "N");
    box->OnClick(c.id, 0, 0);
    EXPECT_EQ(g_Answers, c.answers) << c.id;
    EXPECT_EQ(box->m_Open, c.open) << c.id;
    // The rows with ids 3 and -1 leave the box open, so it is closed here before the next Show.
    box->Close();
  }
  // A null callback is not called.
  box->Show("H", "M", nullptr, "OK", nullptr);
  box->OnClick(1, 0, 0);
  EXPECT_FALSE(box->m_Open);
}

// Enter reaches the button the screen description names as the default and Escape the one it
// names as the cancel; a box of one button takes both.
TEST_F(DialogBoxesTest, EnterAndEscapeAnswerTheBoxes) {
  constexpr int16_t kEnter = 13, kEscape = 27;
  cMessageBoxMenu* box = cMessageBoxMenu::GetInstance();
  cYesNoMenu* question = cYesNoMenu::GetInstance();
  const struct {
    bool yesNo;
    const char* right;  // the message box's second button
    int16_t key;
    std::vector<int> answers;
  } cases[] = {
      {false, "N", kEnter, {1}},      {false, "N", kEscape, {0}},   {false, nullptr, kEnter, {1}},
      {false, nullptr, kEscape, {1}}, {true, nullptr, kEnter, {1}}, {true, nullptr, kEscape, {0}},
  };
  for (const auto& c : cases) {
    g_Answers.clear();
    // The two boxes have different pointer types, so one branch is cast to the shared base to give
    // the conditional a common type.
    cVorlMenu* shown = c.yesNo ? static_cast<cVorlMenu*>(question) : box;
    if (c.yesNo)
      question->Ask("H", "Q", &Answer, nullptr, nullptr, 0);
    else
      box->Show("H", "M", &Answer, "Y", c.right);
    // The key is not addressed to a box, so the right one has to be open and the other closed.
    // That is why each row ends with Close, even if an expectation failed.
    RouteKey(c.key);
    EXPECT_EQ(g_Answers, c.answers) << c.yesNo << " " << (c.right ? 2 : 1) << " key " << c.key;
    EXPECT_FALSE(shown->m_Open) << c.key;
    shown->Close();
  }
  // A key of no button leaves the box open.
  box->Show("H", "M", &Answer, "Y", "N");
  // 'X' + 400 is 488, more than a one-byte character can hold, so it cannot coincide with a plain
  // letter key.
  RouteKey('X' + 400);
  EXPECT_TRUE(box->m_Open);
  box->Close();
}

TEST_F(DialogBoxesTest, QuestionBoxSwapsItsButtonsAndLabelsThemByDefault) {
  cYesNoMenu* box = cYesNoMenu::GetInstance();
  cWindow* yes = box->FindWidget("butt_yes");
  cWindow* no = box->FindWidget("butt_no");
  ASSERT_TRUE(yes && no);
  // Read before the first Ask, because Ask moves the buttons. If both stood at the same place, the
  // swap checks below would pass without any swap.
  const int16_t yesX = yes->m_X, noX = no->m_X;
  ASSERT_NE(yesX, noX);
  // The second round shows that the swap starts from the original layout. Swapping the current
  // positions each time would put "butt_yes" back at yesX on the second Ask.
  for (int ask = 0; ask < 2; ++ask) {
    box->Ask("Head", "Question", &Answer, nullptr, nullptr, 0);
    EXPECT_EQ(yes->m_X, noX) << "asked " << ask + 1 << " times";
    EXPECT_EQ(no->m_X, yesX);
    EXPECT_EQ(TextOfWidget(box, "butt_yes"), "text of [YES]");
    EXPECT_EQ(TextOfWidget(box, "butt_no"), "text of [NO]");
    box->Close();
  }
  // A last argument of 1 puts the heading in "str_smaller_heading" and hides "str_heading". The
  // later Ask with 0 must undo both, since the same box is reused.
  box->Ask("Small", "Q", &Answer, "Sure", "Never", 1);
  EXPECT_EQ(TextOfWidget(box, "str_smaller_heading"), "Small");
  EXPECT_TRUE(box->FindWidget("str_smaller_heading")->m_Visible);
  EXPECT_FALSE(box->FindWidget("str_heading")->m_Visible);
  EXPECT_EQ(TextOfWidget(box, "butt_yes"), "Sure");
  box->OnClick(1, 0, 0);
  box->Ask("Big", "Q", &Answer, nullptr, nullptr, 0);
  EXPECT_TRUE(box->FindWidget("str_heading")->m_Visible);
  EXPECT_FALSE(box->FindWidget("str_smaller_heading")->m_Visible);
  box->OnClick(2, 0, 0);
  EXPECT_TRUE(box->m_Open) << "other ids are ignored";
  box->OnClick(0, 0, 0);
  EXPECT_FALSE(box->m_Open);
  // The vector is not cleared within this test, so it also proves that the two rounds ended by
  // Close and the click with id 2 recorded no answer.
  EXPECT_EQ(g_Answers, (std::vector<int>{1, 0}));
}

// Which function the close runs is the script host's business; the box keeps the name it was
// given until the next notice replaces it.
TEST_F(DialogBoxesTest, NotificationKeepsItsFunctionUntilReplaced) {
  cNotifyMenu* box = cNotifyMenu::GetInstance();
  box->Show("H", "M1", "M2", "OnNoticeRead");
  EXPECT_EQ(TextOfWidget(box, "str_message2"), "M2");
  EXPECT_EQ(TextOfWidget(box, "butt_ok"), "text of [OKAY]");
  EXPECT_STREQ(box->m_Function.GetText(), "OnNoticeRead");
  // Id 0 does not dismiss a notice, unlike in the message and question boxes, where it means no.
  box->OnClick(0, 0, 0);
  EXPECT_TRUE(box->m_Open);
  box->OnClick(1, 0, 0);
  EXPECT_FALSE(box->m_Open);
  // A null function has to empty the stored name; otherwise "OnNoticeRead" from the first notice
  // would remain for this one.
  box->Show("H", "M1", "M2", nullptr);
  EXPECT_TRUE(box->m_Function.IsEmpty());
  box->OnClick(1, 0, 0);
  EXPECT_FALSE(box->m_Open);
  // The script host's form resolves its tags.
  HostNotifyMessage("[OK]", "[YES]", "[NO]", "Again");
  // The heading tag comes back as its library text, while the function name "Again" is stored as
  // given.
  EXPECT_EQ(TextOfWidget(box, "str_heading"), "text of [OK]");
  EXPECT_STREQ(box->m_Function.GetText(), "Again");
  box->Close();
}

TEST_F(DialogBoxesTest, PopupAndTextEntryAnswers) {
  cPopupMenu* popup = cPopupMenu::GetInstance();
  popup->Show("Wait", &PopupClosed);
  EXPECT_EQ(TextOfWidget(popup, "str_message"), "Wait");
  popup->OnClick(1, 0, 0);
  EXPECT_TRUE(popup->m_Open);
  popup->OnClick(cPopupMenu::kCloseId, 0, 0);
  EXPECT_FALSE(popup->m_Open);
  // One call in total, so the click with id 1 did not run the callback either.
  EXPECT_EQ(g_PopupCalls, 1);
  // The closing notice hides the popup's button "butt" and brings it back afterwards.
  cWindow* button = popup->FindWidget("butt");
  ASSERT_NE(button, nullptr);
  popup->SetButtonVisible(false);
  EXPECT_FALSE(button->m_Visible);
  popup->SetButtonVisible(true);
  EXPECT_TRUE(button->m_Visible);

  cTextEditMenu* edit = cTextEditMenu::GetInstance();
  // Taken from the screen itself, so the check holds whatever label the description gives the
  // button. The labels are replaced only when both texts are passed.
  const std::string leftBefore = TextOfWidget(edit, "butt_left");
  edit->Show("H", "M", &Entry, "Only left", nullptr);
  EXPECT_EQ(TextOfWidget(edit, "butt_left"), leftBefore) << "one text alone changes nothing";
  edit->FindWidget("name_box")->SetText("Castle");
  // Id 1 hands the text to the callback and leaves both the box and its text alone. Id 2 closes
  // the box without a call, so the count stays at 1.
  edit->OnClick(1, 0, 0);
  EXPECT_TRUE(edit->m_Open) << "the callback decides";
  EXPECT_EQ(g_Entries, std::vector<std::string>{"Castle"});
  EXPECT_EQ(TextOfWidget(edit, "name_box"), "Castle");
  edit->OnClick(2, 0, 0);
  EXPECT_FALSE(edit->m_Open);
  EXPECT_EQ(g_Entries.size(), 1u);
  edit->Show("H", "M", &Entry, "Take", "Drop");
  EXPECT_EQ(TextOfWidget(edit, "butt_left"), "Take");
  EXPECT_EQ(TextOfWidget(edit, "butt_right"), "Drop");
}

TEST_F(DialogBoxesTest, Backdrop) {
  // The backdrop stays open here; the fixture's TearDown closes it.
  cParchmentBackdrop::GetInstance()->Show();
  EXPECT_TRUE(cParchmentBackdrop::GetInstance()->m_Open);
}

}  // namespace QM_FILE_LOCAL
