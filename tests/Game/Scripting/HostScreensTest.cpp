// The script screen as scripts show it: the demo's description with its open and event
// functions, the widget events answered in 16 bits, texts filled from templates, buttons greyed,
// and a screen replaced from its own event function.
#include <string>

#include "../Editor/EditorScreensFixture.h"
#include "Framework/Widgets/cButton.h"
#include "Game/InGame/cObjectivesMenu.h"
#include "Game/Rules/cObjectivesManager.h"
#include "Game/Rules/cVictoryConditions.h"
#include "Game/Scripting/ScriptingEngine.h"
#include "Game/ScriptingApp/HostAPIRegistration.h"
#include "Game/ScriptingApp/cScriptScreenMenu.h"
#include "ScriptGlobals.h"

namespace QM_FILE_LOCAL {

// Drives the script screen from both ends: Lua chunks open, fill and close it through the host
// functions, while the C++ side reads the screen object and calls OnClick as a click on a widget
// would. SetUp starts a new scripting engine with the host functions registered and defines two
// Lua functions, Opened and Clicked, which record their arguments in globals. The tests then
// compare those globals with cScriptScreenMenu. The Lua state, the current screen and the text
// library are shared, so the screen and the engine are dropped after each test.
class HostScreensTest : public EditorScreensFixture {
protected:
  void SetUp() override {
    EditorScreensFixture::SetUp();
    ScriptingEngine::DestroyInstance();
    ScriptingEngine::GetInstance()->Initialize(RegisterHostAPI);
    // One template covers three directives: two numbers, an escaped percent sign and a %q that
    // yields nothing. Filled with 3 and 10 it reads "3 of 10 % ", the trailing space being the one
    // before %q.
    cTextLibrary::GetInstance()->SetText("[TALLY]", "%d of %d %% %q");
    ASSERT_TRUE(
        Run("opened = 0 function Opened(screen) opened = opened + 1 shown = screen end\n"
            "function Clicked(screen, widget) clicked = widget from = screen return answer end"));
  }
  void TearDown() override {
    cScriptScreenMenu::DestroyInstance();
    ScriptingEngine::DestroyInstance();
    EditorScreensFixture::TearDown();
  }
  static lua_State* L() { return script_globals::State(); }
  static ::testing::AssertionResult Run(const std::string& chunk) { return script_globals::Run(chunk); }
  static double Number(const char* name) { return script_globals::Number(name); }
  // Setting the top to -2 pops the one value pushed, so the stack stays level. A global that is
  // nil or of another type reads as null, and two such globals would compare equal.
  static void* Pointer(const char* name) {
    lua_getglobal(L(), name);
    void* value = lua_ispointer(L(), -1) ? lua_getpointer(L(), -1) : nullptr;
    lua_settop(L(), -2);
    return value;
  }
};

TEST_F(HostScreensTest, TheDemoScreenOpensTwiceAndItsButtonsReachTheEventFunction) {
  ASSERT_TRUE(Run("s = HOST_DISPLAY_SCREEN('Assets\\\\Screens\\\\ScriptDemo.xml', 'Clicked', 'Opened')"));
  cScriptScreenMenu* screen = cScriptScreenMenu::Current();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(Pointer("s"), screen->Handle());
  EXPECT_EQ(Number("opened"), 2.0) << "as it opens, and once more";
  EXPECT_EQ(Pointer("shown"), screen->Handle());

  // The event function's answer loses its fraction and is cut to 16 bits: 70000 - 65536 = 4464,
  // and 3.9 becomes 3. The huge value gives 0, not the 4096 that the low 16 bits of 1e12 would be.
  const struct {
    double answer;
    int16_t framework;
  } cases[] = {{70000, 4464}, {-1, -1}, {3.9, 3}, {1e12, 0}};
  for (const auto& c : cases) {
    lua_pushnumber(L(), c.answer);
    lua_setglobal(L(), "answer");
    EXPECT_EQ(screen->OnClick(2, 0, 0), c.framework) << c.answer;
    EXPECT_EQ(Number("clicked"), 2.0);
    EXPECT_EQ(Pointer("from"), screen->Handle());
  }

  // The chunk also passes a surplus argument and applies the button call to the heading, and it
  // must still finish without a Lua error. The flag 256 greys the button, as its low byte is 0.
  ASSERT_TRUE(
      Run("HOST_SET_SCREEN_STRING(s, 'str_message', '[TALLY]', 3, 10)\n"
          "HOST_SET_SCREEN_STRING(s, 'str_heading', 'The %s ford', 'north', 'extra')\n"
          "HOST_SET_SCREEN_STRING(s, 'str_nothing', 'x')\n"
          "HOST_SET_SCREEN_BUTTON_ENABLED(s, 'butt_agree', 256) HOST_SET_SCREEN_BUTTON_ENABLED(s, 'str_heading', 0)"));
  EXPECT_EQ(TextOf(screen, "str_message"), "3 of 10 % ");
  EXPECT_EQ(TextOf(screen, "str_heading"), "The north ford");
  cButton* agree = dynamic_cast<cButton*>(screen->FindWidget("butt_agree"));
  ASSERT_NE(agree, nullptr);
  EXPECT_FALSE(agree->m_Input);
  // Greying changes the input flag and the drawn state together: state 3 while greyed, and back to
  // 0 once enabled.
  EXPECT_EQ(agree->m_State, 3);
  ASSERT_TRUE(Run("HOST_SET_SCREEN_BUTTON_ENABLED(s, 'butt_agree', 1)"));
  EXPECT_TRUE(agree->m_Input);
  EXPECT_EQ(agree->m_State, 0);
}

// A second screen replaces the first, also from the first one's own event function; the old
// handle designates nothing after, and a description that cannot be read shows nothing.
TEST_F(HostScreensTest, AScreenReplacedFromItsOwnEventFunctionIsSafe) {
  ASSERT_TRUE(
      Run("function Replace(screen, widget) second = HOST_DISPLAY_SCREEN('Assets\\\\Screens\\\\ScriptDemo.xml', "
          "'Clicked') return 1 end\n"
          "first = HOST_DISPLAY_SCREEN('Assets\\\\Screens\\\\ScriptDemo.xml', 'Replace')"));
  cScriptScreenMenu* first = cScriptScreenMenu::Current();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(Number("opened"), 0.0) << "no open function, no Lua";
  // Replace runs inside this call, so the first screen is replaced while its own OnClick is still
  // on the stack and must still return the function's 1. From here on only the Lua handle of the
  // first screen is used, not the C++ pointer.
  EXPECT_EQ(first->OnClick(1, 0, 0), 1);
  cScriptScreenMenu* second = cScriptScreenMenu::Current();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(Pointer("second"), second->Handle());
  EXPECT_NE(Pointer("first"), Pointer("second"));
  // Both calls on the old handle must pass without a Lua error and leave the second screen alone,
  // whose heading is still empty because nothing has filled it.
  ASSERT_TRUE(Run("HOST_CLOSE_SCREEN(first) HOST_SET_SCREEN_STRING(first, 'str_heading', 'stale')"));
  EXPECT_EQ(TextOf(second, "str_heading"), "");

  // Neither a missing description nor a path that climbs out with ".." raises a Lua error. The
  // second screen was showing until now, and it is gone afterwards too.
  ASSERT_TRUE(
      Run("missing = HOST_DISPLAY_SCREEN('Assets\\\\Screens\\\\NoSuch.xml', 'Clicked')\n"
          "outside = HOST_DISPLAY_SCREEN('..\\\\..\\\\ScriptDemo.xml', 'Clicked')"));
  lua_getglobal(L(), "missing");
  EXPECT_EQ(lua_rawtag(L(), -1), LUA_TNIL);
  lua_settop(L(), -2);
  EXPECT_EQ(cScriptScreenMenu::Current(), nullptr) << "the failed screen shows nothing";
}

TEST_F(HostScreensTest, TheVictoryConditionsOpenTheObjectivesScreen) {
  // The objectives a game's level sets up, which the screen lists.
  cVictoryConditions::Reset();
  ASSERT_TRUE(Run("HOST_DISPLAY_VICTORY_CONDITIONS()"));
  ASSERT_TRUE(cObjectivesMenu::HasInstance());
  EXPECT_TRUE(cObjectivesMenu::GetInstance()->m_Open);
  // This test creates these two itself, and they are not among the singletons that this fixture's
  // own TearDown drops.
  cVictoryConditions::DestroyInstance();
  cObjectivesManager::DestroyInstance();
}

}  // namespace QM_FILE_LOCAL
