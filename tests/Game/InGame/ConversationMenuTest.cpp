// The conversation screen as scripts show it, through the real interpreter: the stages of a
// conversation file, the button's texts, the portraits, the done call and a conversation that
// replaces another, also from the first one's own done function.
#include <fstream>
#include <string>

#include "Game/InGame/cConversationMenu.h"
#include "Game/Input/cGameInputHandler.h"
#include "Game/Scripting/ScriptingEngine.h"
#include "Game/ScriptingApp/HostAPIRegistration.h"
#include "tests/Game/InGame/InGameFixture.h"
#include "tests/Game/Scripting/ScriptGlobals.h"

namespace QM_FILE_LOCAL {

// Opens conversations from Lua with HOST_DISPLAY_CONVERSATION and checks the single screen that
// shows them. SetUp builds a fresh interpreter, defines the counting functions Done and Other and
// writes Three.xml; a test then opens a file, steps through it with OnClick and reads the result
// from the widgets and from Lua globals. The counters live in the interpreter, so each test starts
// them at zero.
class ConversationMenuTest : public InGameFixture {
protected:
  void SetUp() override {
    InGameFixture::SetUp();
    ScriptingEngine::DestroyInstance();
    ScriptingEngine::GetInstance()->Initialize(RegisterHostAPI);
    cTextLibrary* text = cTextLibrary::GetInstance();
    // The button's two labels and one heading. 'Plain words' gets no entry, so the second stage
    // shows that an unknown text appears as it was written.
    text->SetText("[_NEXT_]", "Next");
    text->SetText("[CONTINUE]", "Continue");
    text->SetText("[WARDEN]", "Warden Osric");
    AddPictures({"img_portrait0", "img_portrait1", "img_portrait2", "img_portrait3"});
    ASSERT_TRUE(
        Run("calls = 0 got = nil function Done(value) calls = calls + 1 got = value end\n"
            "others = 0 function Other(value) others = others + 1 end"));
    // Only the first stage names a portrait that exists. The second names none and the third names
    // 7, beyond the four pictures added above, so both must keep portrait 2. The Note between the
    // stages must not count as a stage.
    Write("Three.xml",
          "<Conversation portraits='Faces.tga'>"
          "<Stage><Portrait id='2'/><Heading text='[WARDEN]'/><Body text='One'/></Stage>"
          "<Note/>"
          "<Stage><Heading text='Plain words'/><Body text='Two'/></Stage>"
          "<Stage><Portrait id='7'/><Body text='Three'/><Sound file='/etc/passwd'/></Stage>"
          "</Conversation>");
  }
  // The screen and the input handlers go first, while the interpreter and the base fixture's state
  // still exist.
  void TearDown() override {
    cConversationMenu::DestroyInstance();
    cInputHandler::DestroyHandlers();
    ScriptingEngine::DestroyInstance();
    InGameFixture::TearDown();
  }
  static void Write(const char* name, const std::string& body) {
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // path cache is cleared.
    std::ofstream(name) << body;
    win32::ClearPathCache();
  }
  static ::testing::AssertionResult Run(const std::string& chunk) { return script_globals::Run(chunk); }
  static double Number(const char* name) { return script_globals::Number(name); }
  static std::string Text(cVorlMenu* menu, const char* name) {
    // A widget that is absent and one without text both read as an empty string.
    cWindow* w = menu->FindWidget(name);
    return w && w->m_Text ? w->m_Text : "";
  }
};

TEST_F(ConversationMenuTest, ThreeStagesStepToContinueAndCallTheFunctionOnceWithZero) {
  cGameInputHandler* input = cGameInputHandler::GetInstance();
  // The count is compared with its value before opening, so the test does not depend on where it
  // starts.
  const int32_t screens = input->m_openScreens;
  ASSERT_TRUE(Run("screen = HOST_DISPLAY_CONVERSATION('Three.xml', 'Done')"));
  cConversationMenu* screen = cConversationMenu::GetInstance();
  ASSERT_TRUE(screen->m_Open);
  EXPECT_EQ(screen->PortraitsFile(), "Faces.tga");
  EXPECT_EQ(input->m_openScreens, screens + 1);
  const struct {
    const char* heading;
    const char* message;
    const char* button;
    const char* portrait;
  } stages[] = {{"Warden Osric", "One", "Next", "img_portrait2"},
                {"Plain words", "Two", "Next", "img_portrait2"},
                {"", "Three", "Continue", "img_portrait2"}};
  // Each round checks a stage before leaving it. The third click, made on "Three", closes the
  // screen and calls Done, so calls is still 0 at each check here and 1 after the loop.
  for (const auto& s : stages) {
    EXPECT_EQ(Text(screen, "str_heading"), s.heading) << s.message;
    EXPECT_EQ(Text(screen, "str_message"), s.message);
    EXPECT_EQ(Text(screen, "butt_continue"), s.button) << s.message;
    EXPECT_EQ(PictureOf(screen, "icon_pic"), Asset(s.portrait)) << s.message;
    EXPECT_EQ(Number("calls"), 0.0);
    screen->OnClick(cConversationMenu::kNextStage, 0, 0);
  }
  EXPECT_FALSE(screen->m_Open);
  EXPECT_EQ(Number("calls"), 1.0);
  EXPECT_EQ(Number("got"), 0.0);
  EXPECT_EQ(input->m_openScreens, screens);
  screen->OnClick(5, 0, 0);
  EXPECT_EQ(Number("calls"), 1.0) << "other ids do nothing";
  screen->Close();
  EXPECT_EQ(input->m_openScreens, screens) << "closing a closed screen counts nothing off";
}

TEST_F(ConversationMenuTest, AnUnreadableOrRefusedFileOpensClosesAndCallsWithZero) {
  Write("NoRoot.xml", "<Talk><Stage/></Talk>");
  const char* const files[] = {"Missing.xml", "NoRoot.xml", "../Three.xml", "/tmp/Three.xml"};
  double expected = 0;
  for (const char* file : files) {
    // The name travels as a Lua global instead of being pasted into the chunk, so its characters
    // need no quoting.
    lua_pushstring(script_globals::State(), file);
    lua_setglobal(script_globals::State(), "file");
    ASSERT_TRUE(Run("shown = HOST_DISPLAY_CONVERSATION(file, 'Done')"));
    // One call per file, made before the host function returns: after the third file calls must be
    // 3.
    EXPECT_EQ(Number("calls"), ++expected) << file;
    EXPECT_EQ(script_globals::Tag("shown"), LUA_TNIL) << "the screen has closed already";
    EXPECT_EQ(Number("got"), 0.0);
    EXPECT_FALSE(cConversationMenu::GetInstance()->m_Open) << file;
  }
  // The file is a good one, so only the function argument can cause the refusal.
  ASSERT_TRUE(Run("nothing = HOST_DISPLAY_CONVERSATION('Three.xml', 3)"));
  EXPECT_EQ(script_globals::Tag("nothing"), LUA_TNIL);
  EXPECT_FALSE(cConversationMenu::GetInstance()->m_Open) << "a function name that is no string shows nothing";
}

TEST_F(ConversationMenuTest, ASecondConversationReplacesTheFirstWhoseFunctionIsNeverCalled) {
  ASSERT_TRUE(Run("first = HOST_DISPLAY_CONVERSATION('Three.xml', 'Done')"));
  lua_getglobal(script_globals::State(), "first");
  // The handle is kept as a bare pointer and only given to FromHandle, never dereferenced, because
  // the next conversation ends its meaning.
  void* first = lua_getpointer(script_globals::State(), -1);
  lua_settop(script_globals::State(), -2);
  ASSERT_NE(cConversationMenu::FromHandle(first), nullptr);
  ASSERT_TRUE(Run("second = HOST_DISPLAY_CONVERSATION('Three.xml', 'Other')"));
  EXPECT_EQ(cConversationMenu::FromHandle(first), nullptr) << "the old handle designates nothing";
  cConversationMenu* screen = cConversationMenu::GetInstance();
  for (int click = 0; click < 3; ++click) screen->OnClick(cConversationMenu::kNextStage, 0, 0);
  EXPECT_EQ(Number("calls"), 0.0);
  EXPECT_EQ(Number("others"), 1.0);

  // The done function starts the next conversation: the screen it came from goes safely.
  ASSERT_TRUE(
      Run("function Chain(value) chained = HOST_DISPLAY_CONVERSATION('Three.xml', 'Done') end\n"
          "HOST_DISPLAY_CONVERSATION('Three.xml', 'Chain')"));
  screen = cConversationMenu::GetInstance();
  for (int click = 0; click < 3; ++click) screen->OnClick(cConversationMenu::kNextStage, 0, 0);
  // The third click ran Chain inside OnClick and so replaced the conversation. The old pointer may
  // no longer be valid, so the screen is fetched again.
  cConversationMenu* next = cConversationMenu::GetInstance();
  EXPECT_TRUE(next->m_Open);
  EXPECT_EQ(next->CurrentStage(), 0);
}

}  // namespace QM_FILE_LOCAL
