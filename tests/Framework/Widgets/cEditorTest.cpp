#include "Framework/Widgets/cEditor.h"

#include <string>
#include <vector>

#include "Engine/ilib/TextModes.h"
#include "Framework/Widgets/cButton.h"
#include "Framework/Widgets/ScreenWidgetTest.h"

namespace QM_FILE_LOCAL {

using namespace screen_test;

class EditorTest : public WidgetTest {
protected:
  void SetUp() override {
    WidgetTest::SetUp();
    m_Frame = OpenFrame(0, 0, 1024, 768);
  }
  void TearDown() override {
    WidgetTest::TearDown();
    if (text_mode() != 0) select_text_mode(0);
  }

  // A box 100 by 20 at (10, 10) of the frame: margins 5 and 4.
  cEditor* NewEditor(cAssetFont* font, int16_t width = 100, int16_t height = 20) {
    cEditor* editor = new cEditor(12, 10, 10, width, height, 2, 14, font, &m_Background, &m_Caret, 0);
    m_Frame->AddChild(editor);
    return editor;
  }
  void Type(cEditor* editor, const std::string& bytes) {
    for (unsigned char b : bytes) editor->OnKey(static_cast<int16_t>(b));
  }
  std::string Text(cEditor* editor) { return editor->m_Text; }

  cDialog* m_Frame = nullptr;
  FakeGraphic m_Background{"background"};
  FakeGraphic m_Caret{"caret"};
  TestFont m_Font;
};

TEST_F(EditorTest, Construction) {
  cEditor* editor = NewEditor(&m_Font);
  EXPECT_EQ(editor->m_MarginX, 5);
  EXPECT_EQ(editor->m_MarginY, 4);
  EXPECT_EQ(editor->m_MaxChars, 255);
  EXPECT_EQ(editor->m_TextFormat, 2065u);
  EXPECT_GE(editor->m_TextCapacity, 256);
  EXPECT_STREQ(editor->m_Text, "");
  EXPECT_FALSE(editor->IsEditing());
  EXPECT_TRUE(editor->m_Input && editor->m_Click);
}

TEST_F(EditorTest, KeysReachOnlyTheFocusedBox) {
  cEditor* editor = NewEditor(&m_Font);
  for (int16_t key : {int16_t('a'), int16_t(8), int16_t(13), int16_t(27), int16_t(9), int16_t(KEY_HOME)})
    EXPECT_EQ(editor->OnKey(key), 0) << key;
  EXPECT_TRUE(EventSink::Events().empty());

  editor->BeginEdit();
  EXPECT_EQ(InputState::GetFocus(), editor);
  EXPECT_EQ(editor->OnKey(KEY_UP), 0);  // not an editing key
  EXPECT_EQ(editor->m_LastKey, KEY_UP);
  // While a box has the focus the game sees no held keys.
  g_KeyState[int{'W'}] = 1;
  EXPECT_FALSE(InputState::IsKeyDown('W'));
  g_KeyState[int{'W'}] = 0;
}

TEST_F(EditorTest, RefusesBytesPastTheLimit) {
  cEditor* editor = NewEditor(&m_Font);
  editor->SetMaxChars(5);
  editor->BeginEdit();
  Type(editor, "abcde");
  EXPECT_EQ(EventSink::Count(kEventEdit), 5);
  EXPECT_EQ(editor->OnKey('f'), 1);
  EXPECT_EQ(Text(editor), "abcde");
  EXPECT_EQ(EventSink::Count(kEventEdit), 5);
}

TEST_F(EditorTest, RefusesBytesPastTheWidth) {
  cEditor* editor = NewEditor(&m_Font);
  editor->BeginEdit();
  // Room: 100 - 0 - 2 * 5 - 1 - 20 / 2 = 79 pixels.
  int typed = 0;
  while (typed < 40) {
    const std::string before = Text(editor);
    editor->OnKey('W');
    ++typed;
    if (Text(editor) == before) break;
  }
  const std::string text = Text(editor);
  ASSERT_LT(typed, 40);
  EXPECT_LE(m_Font.m_Font->GetTextWidth(text.c_str()), 79);
  EXPECT_GT(m_Font.m_Font->GetTextWidth((text + "W").c_str()), 79);
  // The refused byte still told the screen.
  EXPECT_EQ(EventSink::Count(kEventEdit), typed);

  // A text x offset takes room away.
  cEditor* shifted = NewEditor(&m_Font);
  shifted->m_TextXOffset = 16;
  shifted->BeginEdit();
  Type(shifted, std::string(40, 'W'));
  const std::string fitted = Text(shifted);
  EXPECT_LT(fitted.size(), text.size());
  EXPECT_LE(m_Font.m_Font->GetTextWidth(fitted.c_str()), 79 - 16);
  EXPECT_GT(m_Font.m_Font->GetTextWidth((fitted + "W").c_str()), 79 - 16);
}

TEST_F(EditorTest, EscapeRestoresAndEnterKeeps) {
  struct Case {
    int16_t key;
    const char* after;
  } cases[] = {{27, "Name"}, {13, "123"}};  // focus selected "Name": the typing replaced it
  for (const Case& c : cases) {
    cEditor* editor = NewEditor(&m_Font);
    editor->SetText("Name");
    editor->BeginEdit();
    Type(editor, "123");
    EventSink::Events().clear();
    EXPECT_EQ(editor->OnKey(c.key), 1);
    EXPECT_EQ(Text(editor), c.after);
    EXPECT_FALSE(editor->IsEditing());
    EXPECT_EQ(InputState::GetFocus(), nullptr);
    EXPECT_EQ(editor->m_LastKey, c.key);
    ASSERT_EQ(EventSink::Count(kEventEdit), 1);
    EXPECT_STREQ(cEditor::TextOfEvent(EventSink::Events()[0].value), c.after);
    // No longer focused: further keys are not taken.
    EXPECT_EQ(editor->OnKey('x'), 0);
  }
}

TEST_F(EditorTest, HomeTabAndBackspace) {
  cEditor* editor = NewEditor(&m_Font);
  editor->SetText("abc");
  editor->BeginEdit();
  RouteLeftDown(50, 15);
  RouteLeftUp(50, 15);  // a click into the box being edited drops the selection
  EXPECT_TRUE(editor->IsEditing());
  EXPECT_FALSE(editor->IsTextSelected());
  EXPECT_EQ(editor->OnKey(9), 1);
  EXPECT_EQ(Text(editor), "abc");
  EXPECT_EQ(editor->OnKey(8), 1);
  EXPECT_EQ(Text(editor), "ab");
  EXPECT_EQ(editor->OnKey(KEY_HOME), 1);
  EXPECT_EQ(Text(editor), "");
  EXPECT_EQ(EventSink::Count(kEventEdit), 3);
  EXPECT_EQ(editor->OnKey(8), 1);  // nothing to remove: handled, no event
  EXPECT_EQ(EventSink::Count(kEventEdit), 3);
  EXPECT_TRUE(editor->IsEditing());
}

TEST_F(EditorTest, MultibyteTextEditsByCharacter) {
  struct Mode {
    const char* name;
    void (*select)();
  } modes[] = {
      {"lead-byte ranges", [] { select_text_mode(3, "81-9f,e0-fc"); }},
      {"code page 932", [] { select_code_page_932(); }},
  };
  for (const Mode& mode : modes) {
    mode.select();
    cEditor* editor = NewEditor(&m_Font, 400);
    editor->SetMaxChars(5);
    editor->BeginEdit();
    Type(editor,
         "a\x82\xa0"
         "b");
    // Backspace takes "b", then the two-byte character whole.
    editor->OnKey(8);
    editor->OnKey(8);
    EXPECT_EQ(Text(editor), "a") << mode.name;

    // A lead byte that fills the limit: the byte that would complete it takes the lead byte away.
    Type(editor, "bcd\x82");
    ASSERT_EQ(Text(editor), "abcd\x82") << mode.name;
    EventSink::Events().clear();
    EXPECT_EQ(editor->OnKey(0xa0), 1);
    EXPECT_EQ(Text(editor), "abcd") << mode.name;
    EXPECT_EQ(EventSink::Count(kEventEdit), 1) << mode.name;
    // A single-byte character at the limit stays and sends nothing.
    Type(editor, "e");
    EventSink::Events().clear();
    editor->OnKey('f');
    EXPECT_EQ(Text(editor), "abcde") << mode.name;
    EXPECT_EQ(EventSink::Count(kEventEdit), 0) << mode.name;
  }
  // In the single-byte mode the same bytes are characters of their own.
  select_text_mode(0);
  cEditor* editor = NewEditor(&m_Font, 400);
  editor->BeginEdit();
  Type(editor, "a\x82\xa0");
  editor->OnKey(8);
  EXPECT_EQ(Text(editor), "a\x82");
}

TEST_F(EditorTest, LongLimitsAndPasswordsDrawWithoutAFixedBuffer) {
  cEditor* editor = new cEditor(1, 0, 0, 1000, 20, 2, 14, nullptr, &m_Background, &m_Caret, 0);
  m_Frame->AddChild(editor);
  editor->SetMaxChars(1500);
  EXPECT_GE(editor->m_TextCapacity, 1501);
  editor->BeginEdit();
  Type(editor, std::string(1600, 'x'));  // without a font nothing measures the width
  EXPECT_EQ(Text(editor).size(), 1500u);
  editor->m_Font = &m_Font;
  editor->m_Password = 1;
  EXPECT_EQ(editor->GetShownText(), std::string(1500, '*'));
  editor->Draw();
  const std::vector<TextDrawRequest> queued = QueuedText();
  ASSERT_EQ(queued.size(), 1u);
  const std::string drawn = queued[0].text;  // as much as one line of the layout holds
  EXPECT_FALSE(drawn.empty());
  EXPECT_EQ(drawn, std::string(drawn.size(), '*'));

  // A text from outside longer than the limit is restored by Escape in full.
  cEditor* other = NewEditor(&m_Font);
  const std::string longText(600, 'q');
  other->SetText(longText.c_str());
  other->BeginEdit();
  other->OnKey(KEY_HOME);
  other->OnKey(27);
  EXPECT_EQ(Text(other), longText);
}

TEST_F(EditorTest, Drawing) {
  cEditor* editor = NewEditor(&m_Font);
  m_Frame->SetPos(100, 200);
  editor->m_TextYOffset = 2;
  editor->SetText("secret7");
  editor->m_Password = 1;
  editor->Draw();  // idle: no caret
  EXPECT_EQ(DrawLog(), (std::vector<DrawCall>{{"background", 110, 210, 0, 100, 20}}));
  // Inside the margins (5, 4) and the y offset, left-aligned and vertically centred.
  std::vector<TextDrawRequest> queued = QueuedText();
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_STREQ(queued[0].text, "*******");
  EXPECT_EQ(queued[0].x, 115);
  EXPECT_EQ(queued[0].y, 216 + 12 / 2 - m_Font.m_Font->GetLineHeight() / 2);
  EXPECT_EQ(queued[0].alpha, 255);

  DrawLog().clear();
  editor->BeginEdit();
  editor->Draw();
  const int stars = m_Font.m_Font->GetTextWidth("*******");
  // The old text stands selected: dark on a band of the caret's picture.
  ASSERT_EQ(DrawLog().size(), 3u);
  EXPECT_EQ(DrawLog()[1], (DrawCall{"caret", 110 + 5 - 1, 210 + 10 - 7, 0, stars + 2, 14}));
  EXPECT_EQ(DrawLog()[2], (DrawCall{"caret", 110 + stars + 5 + 1, 210 + 10 - 7, 0, 2, 14}));
  RouteLeftDown(150, 215);
  RouteLeftUp(150, 215);  // a click into the box drops the selection
  DrawLog().clear();
  editor->Draw();
  EXPECT_EQ(DrawLog().size(), 2u) << "no band without a selection";

  editor->EndEdit();
  editor->m_State = kEditorFaded;
  cFontSystem::GetInstance()->FlushText();
  editor->Draw();
  queued = QueuedText();
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ(queued[0].alpha, 128);

  DrawLog().clear();
  editor->m_Background = nullptr;
  editor->Draw();
  EXPECT_TRUE(DrawLog().empty());
}

TEST_F(EditorTest, ClickingMovesTheFocus) {
  cEditor* first = NewEditor(&m_Font);
  cEditor* second = new cEditor(13, 10, 50, 100, 20, 2, 14, &m_Font, &m_Background, &m_Caret, 0);
  m_Frame->AddChild(second);

  RouteLeftDown(20, 15);
  EXPECT_EQ(InputState::GetCapture(), first);
  RouteLeftUp(20, 15);
  EXPECT_TRUE(first->IsEditing());
  EXPECT_EQ(InputState::GetFocus(), first);

  RouteLeftDown(20, 55);
  RouteLeftUp(20, 55);
  EXPECT_TRUE(second->IsEditing());
  EXPECT_EQ(first->m_State, kEditorIdle);
  EXPECT_EQ(InputState::GetFocus(), second);
  EXPECT_TRUE(RouteKey('z'));
  EXPECT_STREQ(second->m_Text, "z");
  EXPECT_STREQ(first->m_Text, "");

  // Pressed inside, released outside: no editing.
  second->EndEdit();
  RouteLeftDown(20, 15);
  RouteLeftUp(500, 500);
  EXPECT_FALSE(first->IsEditing());
  EXPECT_EQ(InputState::GetFocus(), nullptr);
}

TEST_F(EditorTest, EventValueFindsTheTextWhileTheEditorLives) {
  cEditor* editor = NewEditor(&m_Font);
  editor->BeginEdit();
  Type(editor, "hi");
  const int32_t value = EventSink::Events().back().value;
  EXPECT_EQ(value, editor->GetEventValue());
  EXPECT_EQ(EventSink::Events().back().source, 12);
  EXPECT_EQ(cEditor::TextOfEvent(value), editor->m_Text);
  cEditor* other = NewEditor(&m_Font);
  EXPECT_NE(other->GetEventValue(), value);

  m_Frame->RemoveChild(editor);
  delete editor;
  EXPECT_EQ(InputState::GetFocus(), nullptr);
  EXPECT_EQ(cEditor::TextOfEvent(value), nullptr);
  EXPECT_EQ(cEditor::TextOfEvent(0), nullptr);
}

TEST_F(EditorTest, ScreensReadTheTextFromTheEvent) {
  TestScreen screen(true);
  cEditor* editor = new cEditor(40, 10, 10, 100, 20, 2, 14, &m_Font, &m_Background, &m_Caret, 0);
  screen.AddWidget(editor);
  screen.Open(0, 0);
  editor->BeginEdit();
  EXPECT_TRUE(RouteKey('o'));
  EXPECT_TRUE(RouteKey('k'));
  EXPECT_TRUE(RouteKey(13));
  EXPECT_EQ(screen.edits, (std::vector<std::string>{"40:o", "40:ok", "40:ok"}));
  EXPECT_EQ(editor->m_LastKey, 13);
}

// A box that keeps the keys after it or its screen went from sight without closing answers
// none: the key goes on, and the box loses the keys.
TEST_F(EditorTest, ABoxNoLongerOnScreenTakesNoKey) {
  cEditor* editor = NewEditor(&m_Font);
  for (cWindow* hidden : {static_cast<cWindow*>(editor), static_cast<cWindow*>(m_Frame)}) {
    editor->BeginEdit();
    ASSERT_EQ(InputState::GetFocus(), editor);
    hidden->m_Visible = false;
    const size_t events = EventSink::Events().size();
    RouteKey(13);
    for (size_t e = events; e < EventSink::Events().size(); ++e)
      EXPECT_NE(EventSink::Events()[e].source, 12) << "the hidden box answered Enter";
    EXPECT_EQ(InputState::GetFocus(), nullptr) << (hidden == editor ? "box" : "screen");
    hidden->m_Visible = true;
  }
}

// Focus selects the old text, as Ctrl+A does: typing or Backspace replaces it, while a click into
// the box drops the selection and typing goes on after the text.
TEST_F(EditorTest, FocusSelectsTheOldTextSoTypingReplacesIt) {
  const int16_t kClick = -1;
  struct Case {
    const char* name;
    std::vector<int16_t> keys;
    const char* after;
  } cases[] = {
      {"typing", {'N', 'e', 'w'}, "New"},
      {"backspace", {8}, ""},
      {"a click, then typing", {kClick, '2'}, "Old2"},
      {"a click, Ctrl+A, then typing", {kClick, cEditor::kCtrlA, '2'}, "2"},
  };
  for (const Case& c : cases) {
    cEditor* editor = NewEditor(&m_Font);
    editor->SetText("Old");
    editor->BeginEdit();
    EXPECT_TRUE(editor->IsTextSelected()) << c.name;
    for (int16_t key : c.keys) {
      if (key == kClick) {
        RouteLeftDown(50, 15);
        RouteLeftUp(50, 15);
      } else {
        EXPECT_EQ(editor->OnKey(key), 1) << c.name;
      }
    }
    EXPECT_EQ(Text(editor), c.after) << c.name;
    EXPECT_TRUE(editor->IsEditing()) << c.name;
    m_Frame->RemoveChild(editor);
    delete editor;
  }
  cEditor* empty = NewEditor(&m_Font);
  empty->BeginEdit();
  EXPECT_FALSE(empty->IsTextSelected()) << "nothing to select";
}

// Enter and Escape end the edit and press the screen's keyed button in the same stroke, once;
// a screen that answers the edit by focusing a box again keeps the key from going on.
TEST_F(EditorTest, EnterAndEscapeGoOnToTheScreensButtonsOnce) {
  class RefocusingScreen : public TestScreen {
  public:
    RefocusingScreen() : TestScreen(false) {}
    int16_t OnEdit(int32_t source, int32_t value) override {
      TestScreen::OnEdit(source, value);
      if (refocus != nullptr) refocus->BeginEdit();
      return 0;
    }
    cEditor* refocus = nullptr;
  };
  struct Case {
    int16_t key;
    bool refocus;
    std::vector<int32_t> clicks;
    const char* after;
  } cases[] = {{13, false, {1}, "typed"}, {27, false, {2}, "Old"}, {13, true, {}, "typed"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    {
      RefocusingScreen screen;
      cEditor* editor = new cEditor(12, 10, 10, 100, 20, 2, 14, &m_Font, &m_Background, &m_Caret, 0);
      cButton* ok = new cButton(1, 10, 100, 100, 30, kNoGraphic, nullptr, nullptr, nullptr, nullptr, nullptr);
      cButton* back = new cButton(2, 10, 150, 100, 30, kNoGraphic, nullptr, nullptr, nullptr, nullptr, nullptr);
      ok->m_HotKey = 13;
      back->m_HotKey = 27;
      screen.AddWidget(editor);
      screen.AddWidget(ok);
      screen.AddWidget(back);
      screen.Open(0, 0);
      editor->SetText("Old");
      editor->BeginEdit();
      Type(editor, "typed");
      if (c.refocus) screen.refocus = editor;
      EXPECT_TRUE(RouteKey(c.key));
      EXPECT_EQ(screen.clicks, c.clicks);
      EXPECT_EQ(Text(editor), c.after);
      EXPECT_EQ(screen.edits.back(), std::string("12:") + c.after);
      EXPECT_EQ(InputState::GetFocus(), c.refocus ? editor : nullptr);
    }
    TearDown();  // a fresh root for the next case
    SetUp();
  }
}

}  // namespace QM_FILE_LOCAL
