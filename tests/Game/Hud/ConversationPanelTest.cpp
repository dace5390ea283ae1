// The conversation file and banner: the reader over whole and damaged files, the names a script
// may use, and the banner in a running game worked through its own calls and through the script
// host functions, on the game clock (or the system's while its own pause holds the game): stage
// times, fades, clicks, the pause and the input it holds and gives back, the end functions.
#include <optional>

#include <string>

#include "../TestLevel.h"
#include "Framework/Text/TextTestDisplay.h"
#include "Framework/Text/cTextLibrary.h"
#include "Game/Hud/ConversationFile.h"
#include "Game/Hud/cConversationPanel.h"
#include "Game/Hud/cFloatingManager.h"
#include "Game/Hud/cFloatingText.h"
#include "Game/InGame/cPauseMenu.h"
#include "Game/Input/cGameInputHandler.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Scenario/cGameTimer.h"
#include "Game/Scripting/ScriptingEngine.h"
#include "Game/ScriptingApp/HostAPIRegistration.h"
#include "Game/Settings/cGameSettings.h"
#include "HudTextureFiles.h"
#include "Platform/win32/Win32Time.h"
#include "tests/Game/Scripting/ScriptGlobals.h"

namespace QM_FILE_LOCAL {

std::string Stage(const std::string& inside) { return "<Stage>" + inside + "</Stage>"; }
std::string Conversation(const std::string& stages) {
  return "<?xml version=\"1.0\"?><Conversation>" + stages + "</Conversation>";
}
std::string Body(size_t bytes) { return "<Body text=\"" + std::string(bytes, 'b') + "\"/>"; }

class ConversationTest : public TextDisplayTest {
protected:
  void SetUp() override {
    TextDisplayTest::SetUp();
    ASSERT_TRUE(temp.Enter());
    win32::SetTimeGetTimeOffset(0);
    win32::FreezeTimeGetTime(true);
    cGameMode::SetRunMode(cGameMode::MODE_GAME);
    level_.emplace();
    cGameTimer::GetInstance()->SetSpeed(cGameTimer::SPEED_NORMAL);
    SetGameTime(0);
  }
  void TearDown() override {
    cFloatingManager::DestroyInstance();
    level_.reset();
    ScriptingEngine::DestroyInstance();
    cInputHandler::DestroyHandlers();
    cPauseMenu::DestroyInstance();
    cGameTimer::DestroyInstance();
    cTextLibrary::DestroyInstance();
    // The input handler reads the settings from this test's folder, which goes with the test.
    cGameSettings::DestroyInstance();
    cGameMode::Reset();
    win32::FreezeTimeGetTime(false);
    win32::SetTimeGetTimeOffset(0);
    EXPECT_TRUE(temp.Leave());
    TextDisplayTest::TearDown();
  }
  void Write(const std::string& name, const std::string& text) {
    temp.MakeFile(name, text);
    win32::ClearPathCache();
  }
  static void SetGameTime(int32_t ms) { cGameTimer::GetInstance()->m_total = ms; }
  // One frame of the HUD at that game time.
  static void Frame(int32_t ms) {
    SetGameTime(ms);
    cFloatingManager::GetInstance()->Update(timeGetTime());
  }
  // A banner over the file, started at game time 0.
  static cConversationPanel* Started(const char* file, uint8_t fadeIn, uint8_t pause = 0, uint8_t block = 0) {
    cConversationPanel* panel = cConversationPanel::GetInstance();
    EXPECT_TRUE(panel->LoadConversation(file));
    panel->SetFadeIn(fadeIn);
    panel->Start(pause, block);
    return panel;
  }
  static int32_t Shown() { return cConversationPanel::GetInstance()->m_currentStage; }
  static void Click() { cConversationPanel::OnClick(-1, 1, 1); }

  TempFolder temp;
  std::optional<TestLevel> level_;
};

TEST_F(ConversationTest, TheReaderKeepsWhatItCanOfDamagedFiles) {
  cTextLibrary::GetInstance()->SetText("[CNV_GREETING]", "Well met");
  const struct {
    const char* what;
    std::string text;
    bool read;
    int stages;
    const char* heading;  // of the last stage
    int32_t portrait, duration;
  } cases[] = {
      {"whole",
       Conversation(Stage("<Portrait id=\"5\"/><Heading text=\"[CNV_GREETING]\"/>" + Body(59)) +
                    Stage("<Heading text=\"Two\"/>")),
       true, 2, "Two", 5, 17700},
      {"no root", "<?xml version=\"1.0\"?><Talk>" + Stage(Body(3)) + "</Talk>", false, 0, "", 0, 0},
      {"wrong case", "<?xml version=\"1.0\"?><conversation>" + Stage(Body(3)) + "</conversation>", false, 0, "", 0, 0},
      {"no stage", Conversation("<Other/>"), true, 0, "", 0, 0},
      {"attributes missing", Conversation(Stage("<Heading/><Body/><Sound/><Portrait/>")), true, 1, "", 0, 0},
      {"portrait x", Conversation(Stage("<Portrait id=\"x\"/>" + Body(60))), true, 1, "", 0, 8400},
      {"1 MB body", Conversation(Stage(Body(1 << 20))), true, 1, "", 0, (1 << 20) * 140},
      {"cut mid-element", Conversation(Stage(Body(10))).substr(0, 60), false, 0, "", 0, 0},
      {"later element wins", Conversation(Stage("<Heading text=\"a\"/><Heading text=\"b\"/>")), true, 1, "b", 0, 0},
  };
  for (const auto& c : cases) {
    Write("c.xml", c.text);
    std::vector<ConversationStage> stages(3);
    EXPECT_EQ(ReadConversation("c.xml", &stages), c.read) << c.what;
    ASSERT_EQ(static_cast<int>(stages.size()), c.stages) << c.what;
    if (stages.empty()) continue;
    EXPECT_EQ(stages.back().heading, c.heading) << c.what;
    EXPECT_EQ(stages.back().portrait, c.portrait) << c.what;
    EXPECT_EQ(stages.back().duration, c.duration) << c.what;
  }
  EXPECT_EQ(ConversationStageDuration(size_t{1} << 40), 0x7FFFFFFF) << "durations saturate";

  std::string path;
  Write("Talk/a.xml", Conversation(""));
  EXPECT_TRUE(ResolveConversationFile("Talk\\a.xml", &path));
  for (const char* refused :
       {"", "/etc/hostname", "\\Talk\\a.xml", "C:\\a.xml", "Talk\\..\\Talk\\a.xml", "../a.xml", "Talk/missing.xml"})
    EXPECT_FALSE(ResolveConversationFile(refused, &path)) << refused;
}

TEST_F(ConversationTest, StagesLastByTheirTextAndAClickAdvancesOnlyBetweenFades) {
  // Two rows of four portraits.
  ASSERT_TRUE(WriteHudTexture(temp.Path(), "Portrait_conversation.tga", Tga(512, 256, 0xFF)));
  Write("t.xml", Conversation(Stage("<Portrait id=\"6\"/>" + Body(59)) + Stage("<Portrait id=\"8\"/>" + Body(60)) +
                              Stage("<Heading text=\"kept\"/>")));
  cConversationPanel* panel = Started("t.xml", 1);
  ASSERT_EQ(panel->m_portrait->m_images.size(), 1);
  EXPECT_EQ(panel->m_portrait->m_images[0].sourceX, 256);
  EXPECT_EQ(panel->m_portrait->m_images[0].sourceY, 128);
  EXPECT_TRUE(cConversationPanel::IsShown());
  EXPECT_EQ(panel->m_alpha, 0);
  Frame(50);
  EXPECT_EQ(panel->m_alpha, 0) << "a step waits for more than 50 ms";
  Frame(120);
  EXPECT_EQ(panel->m_alpha, 20) << "10 for each full 50 ms";
  Click();
  EXPECT_EQ(Shown(), 0) << "a click during the fade-in does nothing";
  for (int32_t t = 170; t <= 1500; t += 50) Frame(t);
  ASSERT_EQ(panel->m_fadingIn, 0);
  EXPECT_EQ(panel->m_heading->m_alpha, 255);

  // The first stage ran from game time 0 for 59 x 300 ms.
  Frame(17700);
  EXPECT_EQ(Shown(), 0);
  Frame(17701);
  ASSERT_EQ(Shown(), 1);
  EXPECT_EQ(panel->m_portrait->m_images.size(), 0) << "a portrait outside the sheet shows none";
  Frame(17701 + 8400);
  EXPECT_EQ(Shown(), 1) << "60 bytes last 60 x 140 ms";
  Frame(17702 + 8400);
  ASSERT_EQ(Shown(), 2);
  EXPECT_EQ(panel->m_stages[2].portrait, 8) << "a stage without Portrait keeps the one before";
  EXPECT_EQ(panel->m_stages[2].duration, 8400) << "and without Body the duration before";
  EXPECT_STREQ(panel->m_body->GetText()->GetText(), "");

  Click();
  EXPECT_EQ(panel->m_fadingOut, 1) << "a click on the last stage starts the fade-out";
  Click();
  EXPECT_EQ(panel->m_fadingOut, 1);
  EXPECT_TRUE(cConversationPanel::IsShown()) << "shown through the fade-out";
  int32_t t = 26102;
  while (cConversationPanel::HasInstance() && t < 40000) Frame(t += 60);
  EXPECT_FALSE(cConversationPanel::HasInstance()) << "the panel goes at the end";
  EXPECT_FALSE(cConversationPanel::IsShown());
}

TEST_F(ConversationTest, ItsOwnPauseRunsTheBannerOnTheSystemClockAndIsGivenBackOnce) {
  Write("p.xml", Conversation(Stage(Body(1))));
  cGameInputHandler* input = cGameInputHandler::GetInstance();
  Started("p.xml", 0, 1, 1);
  EXPECT_EQ(cGameTimer::GetInstance()->m_speed, 0);
  EXPECT_EQ(input->m_openScreens, 1);
  EXPECT_TRUE(cConversationPanel::BlocksInput());
  Started("p.xml", 0, 1, 1);
  EXPECT_EQ(input->m_openScreens, 1) << "a conversation over a running one takes nothing twice";

  // The game stands still: the banner ends on the system clock alone.
  for (uint32_t ms = 0; ms < 2000 && cConversationPanel::HasInstance(); ms += 20) {
    win32::SetTimeGetTimeOffset(ms);
    Frame(0);
  }
  EXPECT_FALSE(cConversationPanel::HasInstance());
  EXPECT_EQ(input->m_openScreens, 0);
  EXPECT_EQ(cGameTimer::GetInstance()->m_speed, cGameTimer::SPEED_NORMAL);

  // Without its own pause the banner stops with the game.
  Started("p.xml", 0, 0, 0);
  cGameTimer::GetInstance()->SetSpeed(0);
  win32::SetTimeGetTimeOffset(100000);
  Frame(0);
  EXPECT_TRUE(cConversationPanel::HasInstance());
  // Destroyed while it holds the pause and the input, it gives both back.
  cGameTimer::GetInstance()->SetSpeed(cGameTimer::SPEED_NORMAL);
  Started("p.xml", 0, 1, 1);
  cConversationPanel::DestroyInstance();
  EXPECT_EQ(input->m_openScreens, 0);
  EXPECT_EQ(cGameTimer::GetInstance()->m_speed, cGameTimer::SPEED_NORMAL);
}

TEST_F(ConversationTest, ScriptsOpenTheBannerAndTheirEndFunctionsSeeItOpenUntilItIsGone) {
  using script_globals::Number;
  using script_globals::Run;
  // Stages without a body last no time.
  Write("one.xml", Conversation(Stage("<Heading text=\"one\"/>")));
  Write("two.xml", Conversation(Stage("<Heading text=\"one\"/>") + Stage("<Heading text=\"two\"/>")));
  ScriptingEngine::GetInstance()->Initialize(RegisterHostAPI);
  ASSERT_TRUE(
      Run("ended = 0 open_in_end = -1 again = 0\n"
          "function Ended(v) ended = ended + 1 open_in_end = HOST_IS_CNV_PANEL_OPEN()\n"
          "  if again == 1 then again = 2 HOST_DISPLAY_CNV_PANEL('two.xml', 'Ended', 0, 0, 0, 0) end end\n"
          "p = HOST_DISPLAY_CNV_PANEL('one.xml', 'Ended', 0, 0, 0, 0) open = HOST_IS_CNV_PANEL_OPEN()"));
  EXPECT_EQ(Number("open"), 1.0);
  Frame(10);  // the one stage ends, the fade-out starts
  Frame(61);  // and ends at its first step
  EXPECT_EQ(Number("ended"), 1.0);
  EXPECT_EQ(Number("open_in_end"), 1.0);
  ASSERT_TRUE(Run("closed = HOST_IS_CNV_PANEL_OPEN()"));
  EXPECT_EQ(Number("closed"), 0.0);

  // An end function that opens another conversation keeps the panel; the new one runs to its end.
  ASSERT_TRUE(Run("again = 1 HOST_DISPLAY_CNV_PANEL('one.xml', 'Ended', 0, 0, 0, 0)"));
  Frame(100);
  Frame(200);
  EXPECT_EQ(Number("ended"), 2.0);
  ASSERT_TRUE(cConversationPanel::IsShown()) << "the second conversation runs on the same panel";
  for (int32_t t = 300; t < 1000 && cConversationPanel::HasInstance(); t += 60) Frame(t);
  EXPECT_EQ(Number("ended"), 3.0);
  EXPECT_FALSE(cConversationPanel::HasInstance());

  // A file without stages, or a name that leaves the folders, ends at once with its end function.
  ASSERT_TRUE(Run("q = HOST_DISPLAY_CNV_PANEL('../one.xml', 'Ended') r = HOST_DISPLAY_CNV_PANEL(12)"));
  EXPECT_EQ(Number("ended"), 4.0);
  EXPECT_EQ(script_globals::Tag("q"), LUA_TNIL);
  EXPECT_FALSE(cConversationPanel::IsShown());
}

}  // namespace QM_FILE_LOCAL
