/*
 * Drives the options hub and its screens by calling Open, OnClick and OnScroll directly, then
 * reads widgets, settings and the game timer to see what came of it. The screens, settings and
 * timer are shared singletons, so run mode, speed and open screens are set up first where a check
 * depends on them. In the game options, values travel from the settings into the widgets on Open
 * and back on accept, while back drops them. The last test compares widget names and ids with
 * those the code expects.
 */
#include "Game/FrontEnd/OptionsFixture.h"

#include <cmath>
#include <vector>

#include "Framework/Widgets/cButton.h"
#include "Game/FrontEnd/cMessageBoxMenu.h"
#include "Game/Multiplayer/NetMachines.h"
#include "Platform/win32/Win32Window.h"
#include "Game/FrontEnd/cMainMenu.h"

namespace QM_FILE_LOCAL {

class OptionsMenuTest : public OptionsTest {};

// In the front end the timer keeps its 4 while the hub is open; in a game or the editor it reads 0
// until Close brings the 4 back. Both buttons stay visible in each mode, but where they are not
// usable m_Input is off and m_State is 3 instead of 0.
TEST_F(OptionsMenuTest, OverALevelTheHubPausesAndItsMoviesAndCreditsCannotBePressed) {
  const struct {
    int32_t mode;
    bool usable;
    int32_t speedWhileOpen;
  } cases[] = {{ORVMain::MODE_FRONT_END, true, 4}, {ORVMain::MODE_GAME, false, 0}, {ORVMain::MODE_EDITOR, false, 0}};
  for (const auto& c : cases) {
    SetRunMode(c.mode);
    cGameTimer::GetInstance()->SetSpeed(4);
    cOptionsMenu* hub = cOptionsMenu::GetInstance();
    hub->Open(-1, -1);
    for (const char* name : {"butt_video", "butt_credits"}) {
      cWindow* w = hub->FindWidget(name);
      ASSERT_NE(w, nullptr) << name;
      EXPECT_TRUE(w->m_Visible) << name << " mode " << c.mode;
      EXPECT_EQ(w->m_Input, c.usable) << name << " mode " << c.mode;
      EXPECT_EQ(w->m_State, c.usable ? 0 : 3) << name << " mode " << c.mode;
    }
    EXPECT_EQ(cGameTimer::GetInstance()->m_speed, c.speedWhileOpen) << c.mode;
    hub->Close();
    EXPECT_EQ(cGameTimer::GetInstance()->m_speed, 4) << "closing resumes; mode " << c.mode;
    // The hub is already closed here, so this call must leave the timer alone.
    hub->Close();
    EXPECT_EQ(cGameTimer::GetInstance()->m_speed, 4) << "a second close resumes nothing";
  }
}

// OnClick gets the code a button would send, without a button being pressed. Credits is the one
// row that leaves the hub open beneath the new screen.
TEST_F(OptionsMenuTest, EachCodeOpensItsScreen) {
  const struct {
    int code;
    bool hubStaysOpen;
    // A function pointer, so the screen is asked after the click; a plain bool would be read while
    // the table is built.
    bool (*opened)();
  } cases[] = {
      {cOptionsMenu::kGraphics, false, [] { return cGraphicsOptionsMenu::GetInstance()->m_Open; }},
      {cOptionsMenu::kSound, false, [] { return cSoundOptionsMenu::GetInstance()->m_Open; }},
      {cOptionsMenu::kGame, false, [] { return cGameOptionsMenu::GetInstance()->m_Open; }},
      {cOptionsMenu::kCredits, true, [] { return cCreditsMenu::GetInstance()->m_Open; }},
      {cOptionsMenu::kBack, false, [] { return cMainMenu::GetInstance()->m_Open; }},
  };
  for (const auto& c : cases) {
    // Without this, a screen left open by an earlier row could satisfy the checks of the next one.
    cVorlMenu::CloseAll();
    cOptionsMenu* hub = cOptionsMenu::GetInstance();
    hub->Open(-1, -1);
    hub->OnClick(c.code, 0, 0);
    EXPECT_EQ(hub->m_Open, c.hubStaysOpen) << c.code;
    EXPECT_TRUE(c.opened()) << c.code;
  }
  // The movies play again over the open hub; where none can play, a box says so over it.
  cVorlMenu::CloseAll();
  SetRunMode(ORVMain::MODE_FRONT_END);
  cOptionsMenu::GetInstance()->Open(-1, -1);
  cOptionsMenu::GetInstance()->OnClick(cOptionsMenu::kVideo, 0, 0);
  EXPECT_TRUE(cOptionsMenu::GetInstance()->m_Open);
  cMessageBoxMenu* box = cMessageBoxMenu::GetInstance();
  ASSERT_TRUE(box->m_Open) << "nothing played and nothing said so";
  cWindow* heading = box->FindWidget("str_heading");
  ASSERT_NE(heading, nullptr);
  EXPECT_STREQ(heading->m_Text, "[NOTAVAILABLE]");
  box->OnClick(1, 0, 0);
  EXPECT_FALSE(box->m_Open);
  EXPECT_TRUE(cOptionsMenu::GetInstance()->m_Open) << "the hub stays usable under the box";
  cMessageBoxMenu::DestroyInstance();
  // Back from the editor or a game leads to no main menu.
  for (int32_t mode : {ORVMain::MODE_EDITOR, ORVMain::MODE_GAME}) {
    cVorlMenu::CloseAll();
    SetRunMode(mode);
    cOptionsMenu::GetInstance()->Open(-1, -1);
    cOptionsMenu::GetInstance()->OnClick(cOptionsMenu::kBack, 0, 0);
    EXPECT_FALSE(cMainMenu::GetInstance()->m_Open) << mode;
  }
}

// The game speed bar counts from 0 and the speed from 1, so position 5 gives 6. The camera bars
// reach a speed of 3 at position 100, so 50 gives 1.5. The pointer speed and the drop-down
// selections pass through unchanged.
TEST_F(OptionsMenuTest, AcceptedGameOptionsReachTheSettingsAndSurviveARestart) {
  // Each row moves one widget and names the setting it reaches, read from a settings object.
  const Choice<float> cases[] = {
      {"scroll_gamespeed", true, 5, [] { return float(cGameSettings::GetInstance()->GetGameSpeed()); }, 6},
      {"scroll_camspeed", true, 50, [] { return cGameSettings::GetInstance()->GetScrollSpeed(); }, 1.5f},
      {"scroll_camzoom", true, 100, [] { return cGameSettings::GetInstance()->GetZoomSpeed(); }, 3.0f},
      {"scroll_camrotate", true, 0, [] { return cGameSettings::GetInstance()->GetRotateSpeed(); }, 0.0f},
      {"scroll_mousespeed", true, 17, [] { return float(cGameSettings::GetInstance()->GetMouseSpeed()); }, 17},
      {"drop_fullscreen", false, 0, [] { return float(cVideoSettings::GetInstance()->GetFullscreen()); }, 0},
      {"drop_blood", false, 0, [] { return float(cGameSettings::GetInstance()->m_blood); }, 0},
      {"drop_groupid", false, 1, [] { return float(cGameSettings::GetInstance()->m_show_groupid); }, 1},
      {"drop_nametag", false, 0, [] { return float(cGameSettings::GetInstance()->m_show_namebar); }, 0},
  };
  // The starting speed differs from the 6 chosen below, so the later timer check can pass only if
  // accept set it.
  cGameTimer::GetInstance()->SetSpeed(3);
  cGameOptionsMenu* screen = cGameOptionsMenu::GetInstance();
  screen->Open(-1, -1);
  MakeChoices(screen, cases);
  screen->OnClick(cGameOptionsMenu::kAccept, 0, 0);
  EXPECT_FALSE(screen->m_Open);
  EXPECT_TRUE(cOptionsMenu::GetInstance()->m_Open);
  for (const auto& c : cases) EXPECT_FLOAT_EQ(c.setting(), c.expected) << c.widget;
  EXPECT_EQ(cGameTimer::GetInstance()->m_speed, 6) << "the front end's timer takes the speed at once";
  int speed = 0;
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETMOUSESPEED, 0, &speed, 0));
  EXPECT_EQ(speed, 17) << "the game's own pointer speed";

  // The setting lambdas call GetInstance anew each time, so after this they read the settings
  // object that exists then, not one kept from before.
  Restart();
  for (const auto& c : cases) EXPECT_FLOAT_EQ(c.setting(), c.expected) << c.widget << " after a restart";

  // The screen shows the stored values again, the camera speeds through the bar's maximum.
  cVorlMenu::CloseAll();
  // The pointer was taken before Restart, so Restart must leave this menu instance alive.
  screen->Open(-1, -1);
  for (const auto& c : cases) {
    // The conversion runs backwards here: a stored 1.5 of 3 shows as 50 and a game speed of 6 as
    // position 5, so these values survive the round trip.
    const int32_t shown = c.bar ? Bar(screen, c.widget)->m_Position : Drop(screen, c.widget)->GetSelection();
    EXPECT_EQ(shown, c.value) << c.widget;
  }
}

TEST_F(OptionsMenuTest, BackLeavesEverySettingAsItWas) {
  cGameSettings* settings = cGameSettings::GetInstance();
  settings->SetScrollSpeed(1.5f);
  settings->Save();
  cGameOptionsMenu* screen = cGameOptionsMenu::GetInstance();
  screen->Open(-1, -1);
  EXPECT_EQ(Bar(screen, "scroll_camspeed")->m_Position, 50) << "1.5 of 3 on a bar of 100";
  Slide(screen, "scroll_camspeed", 90);
  Slide(screen, "scroll_mousespeed", 3);
  Pick(screen, "drop_blood", 0);
  screen->OnClick(cGameOptionsMenu::kBack, 0, 0);
  EXPECT_FALSE(screen->m_Open);
  EXPECT_TRUE(cOptionsMenu::GetInstance()->m_Open);
  EXPECT_FLOAT_EQ(settings->GetScrollSpeed(), 1.5f);
  EXPECT_EQ(settings->GetMouseSpeed(), 10);
  EXPECT_EQ(settings->m_blood, 1);
  // Scroll events carry the bars' own ids, which are neither back nor accept.
  screen->Open(-1, -1);
  screen->OnScroll(Bar(screen, "scroll_camspeed")->m_Id, 0);
  EXPECT_TRUE(screen->m_Open);
}

// The position is the speed divided by 3, times 100, held between 0 and 100. The limit has to
// apply before the conversion to an integer, since 1e30 does not fit int32_t and converting it
// would be undefined. NaN fails every ordered comparison, so a plain limit check can let it
// through; it must end at 0.
TEST_F(OptionsMenuTest, StoredCameraSpeedsBeyondTheBarsShowAtTheirEnds) {
  const struct {
    float stored;
    int32_t shown;
  } cases[] = {{1e30f, 100}, {-4.0f, 0}, {std::nanf(""), 0}, {3.0f, 100}};
  for (const auto& c : cases) {
    cGameSettings::GetInstance()->SetScrollSpeed(c.stored);
    cGameOptionsMenu* screen = cGameOptionsMenu::GetInstance();
    screen->Open(-1, -1);
    EXPECT_EQ(Bar(screen, "scroll_camspeed")->m_Position, c.shown) << c.stored;
    screen->Close();
  }
}

// Opening sets the timer to 0, so the bar has to be filled from the speed the game had: 3 shows as
// position 2. Sliding to 4 chooses speed 5, but accept goes back to the hub, which keeps the game
// paused, so the 5 reaches the timer only when the hub closes.
TEST_F(OptionsMenuTest, InAGameTheSpeedComesWithTheResumeAndOnlyTheHostMayChangeIt) {
  SetRunMode(ORVMain::MODE_GAME);
  cGameTimer::GetInstance()->SetSpeed(3);
  cGameOptionsMenu* screen = cGameOptionsMenu::GetInstance();
  screen->Open(-1, -1);
  EXPECT_EQ(cGameTimer::GetInstance()->m_speed, 0) << "paused while open";
  EXPECT_EQ(Bar(screen, "scroll_gamespeed")->m_Position, 2) << "the speed of the game, not of the pause";
  EXPECT_TRUE(Bar(screen, "scroll_gamespeed")->m_Input);
  EXPECT_FALSE(Drop(screen, "drop_fullscreen")->m_Input) << "no display change inside a game";
  Slide(screen, "scroll_gamespeed", 4);
  EXPECT_EQ(cGameTimer::GetInstance()->m_speed, 0);
  screen->OnClick(cGameOptionsMenu::kAccept, 0, 0);
  // The hub opened after it pauses again; closing the hub brings the new speed.
  EXPECT_EQ(cGameTimer::GetInstance()->m_speed, 0);
  cOptionsMenu::GetInstance()->Close();
  EXPECT_EQ(cGameTimer::GetInstance()->m_speed, 5);
  EXPECT_EQ(cGameSettings::GetInstance()->GetGameSpeed(), 5);

  // On a client of a network game.
  {
    NetMachine host, client;
    HostGame(host, "Hal");
    ASSERT_TRUE(JoinGame(client, host, "Ann"));
    // The test waits until the client itself counts two players, so that the screen is opened in a
    // game the client has really joined.
    ASSERT_TRUE(PumpUntil([&] { return client.Use()->GetPlayerCount() == 2; }, [&] { UpdateAll({&host, &client}); }));
    client.Use();
    screen->Open(-1, -1);
    EXPECT_FALSE(Bar(screen, "scroll_gamespeed")->m_Input) << "a client sees the bar but cannot move it";
  }
}

// The choice is compared with the device, not with the old setting: the second row turns the
// setting from 0 to 1 yet expects no display change, because the device is full screen already. A
// null change stands for that case. Where a change is due, its first number is 1 for going
// windowed and 0 for going full screen.
TEST_F(OptionsMenuTest, TheDisplayChangesOnlyWhenWindowedOrFullScreenChanges) {
  const struct {
    bool deviceWindowed;
    int16_t choice;
    const char* change;
  } cases[] = {{true, 0, nullptr}, {false, 1, nullptr}, {false, 0, "1 4 0"}, {true, 1, "0 4 0"}};
  for (const auto& c : cases) {
    RenderDevice::windowed = c.deviceWindowed;
    cGameOptionsMenu* screen = cGameOptionsMenu::GetInstance();
    screen->Open(-1, -1);
    Pick(screen, "drop_fullscreen", c.choice);
    ExpectAcceptAsks(screen, cGameOptionsMenu::kAccept, c.change, "full screen choice " + std::to_string(c.choice));
    // The choice is stored in each case, also where the display stays as it is.
    EXPECT_EQ(cVideoSettings::GetInstance()->GetFullscreen(), c.choice);
    cVorlMenu::CloseAll();
  }
}

// The handlers find their widgets by name and their events by id: a screen description that
// lacks one leaves a control dead without a message.
TEST_F(OptionsMenuTest, TheDemoScreensHoldEveryWidgetAndIdTheHandlersUse) {
  // The lambdas name cVorlMenu* as their return type because one returning a derived pointer would
  // not convert to this function pointer type.
  const struct {
    cVorlMenu* (*screen)();
    const char* name;
    int32_t id;  // -1: a widget without events
  } cases[] = {
      {[]() -> cVorlMenu* { return cOptionsMenu::GetInstance(); }, "butt_graphics", cOptionsMenu::kGraphics},
      {[]() -> cVorlMenu* { return cOptionsMenu::GetInstance(); }, "butt_sound", cOptionsMenu::kSound},
      {[]() -> cVorlMenu* { return cOptionsMenu::GetInstance(); }, "butt_gameplay", cOptionsMenu::kGame},
      {[]() -> cVorlMenu* { return cOptionsMenu::GetInstance(); }, "butt_credits", cOptionsMenu::kCredits},
      {[]() -> cVorlMenu* { return cOptionsMenu::GetInstance(); }, "butt_video", cOptionsMenu::kVideo},
      {[]() -> cVorlMenu* { return cOptionsMenu::GetInstance(); }, "butt_back", cOptionsMenu::kBack},
      {[]() -> cVorlMenu* { return cGameOptionsMenu::GetInstance(); }, "butt_back", cGameOptionsMenu::kBack},
      {[]() -> cVorlMenu* { return cGameOptionsMenu::GetInstance(); }, "butt_accept", cGameOptionsMenu::kAccept},
      {[]() -> cVorlMenu* { return cGraphicsOptionsMenu::GetInstance(); }, "butt_cancel",
       cGraphicsOptionsMenu::kCancel},
      {[]() -> cVorlMenu* { return cGraphicsOptionsMenu::GetInstance(); }, "butt_accept",
       cGraphicsOptionsMenu::kAccept},
      {[]() -> cVorlMenu* { return cSoundOptionsMenu::GetInstance(); }, "butt_cancel", cSoundOptionsMenu::kCancel},
      {[]() -> cVorlMenu* { return cSoundOptionsMenu::GetInstance(); }, "butt_accept", cSoundOptionsMenu::kAccept},
      {[]() -> cVorlMenu* { return cCreditsMenu::GetInstance(); }, "butt_close", 0},
  };
  for (const auto& c : cases) {
    // The cast gives null both for a missing name and for a widget of another class, so one check
    // covers both; it is fatal because the id is read next.
    cButton* button = dynamic_cast<cButton*>(c.screen()->FindWidget(c.name));
    ASSERT_NE(button, nullptr) << c.name;
    EXPECT_EQ(button->m_Id, c.id) << c.name;
  }
  // The two lists run in parallel: ids[i] belongs to names[i]. The loop below is bounded by names,
  // so a name added without an id would read past the end of ids.
  const struct {
    cVorlMenu* (*screen)();
    std::vector<const char*> names;
    std::vector<int32_t> ids;
  } lists[] = {
      {[]() -> cVorlMenu* { return cGameOptionsMenu::GetInstance(); },
       {"scroll_gamespeed", "scroll_camspeed", "scroll_camzoom", "scroll_camrotate", "scroll_mousespeed"},
       {10, 11, 12, 13, 14}},
      {[]() -> cVorlMenu* { return cSoundOptionsMenu::GetInstance(); },
       {"scroll_sound", "scroll_music", "scroll_voice"},
       {cSoundOptionsMenu::kSoundBar, cSoundOptionsMenu::kMusicBar, cSoundOptionsMenu::kVoiceBar}},
      {[]() -> cVorlMenu* { return cGraphicsOptionsMenu::GetInstance(); },
       {"scroll_gamma", "scroll_grassdensity", "scroll_hdr-e", "scroll_contrast", "scroll_brightness"},
       {cGraphicsOptionsMenu::kGammaBar, cGraphicsOptionsMenu::kGrassBar, cGraphicsOptionsMenu::kHdrIntensityBar,
        cGraphicsOptionsMenu::kContrastBar, cGraphicsOptionsMenu::kBrightnessBar}},
  };
  for (const auto& l : lists)
    for (size_t i = 0; i < l.names.size(); ++i) EXPECT_EQ(Bar(l.screen(), l.names[i])->m_Id, l.ids[i]) << l.names[i];
  const struct {
    const char* name;
    int32_t id;
  } drops[] = {{"drop_res", cGraphicsOptionsMenu::kResolution},
               {"drop_shadows", cGraphicsOptionsMenu::kShadows},
               {"drop_texdetail", cGraphicsOptionsMenu::kTextureDetail},
               {"drop_antialiasing", cGraphicsOptionsMenu::kAntiAliasing},
               {"drop_glow", cGraphicsOptionsMenu::kGlow},
               {"drop_hdr", cGraphicsOptionsMenu::kHdr},
               {"drop_bump", cGraphicsOptionsMenu::kBump},
               {"drop_shaderquality", cGraphicsOptionsMenu::kShaderQuality},
               {"drop_graphicquality", cGraphicsOptionsMenu::kGraphicQuality},
               {"drop_lodlevel", cGraphicsOptionsMenu::kLodLevel}};
  for (const auto& d : drops) EXPECT_EQ(Drop(cGraphicsOptionsMenu::GetInstance(), d.name)->m_Id, d.id) << d.name;
  // For these four only the lookup runs; no id is compared.
  for (const char* name : {"drop_fullscreen", "drop_blood", "drop_groupid", "drop_nametag"})
    Drop(cGameOptionsMenu::GetInstance(), name);
  for (const char* name : {"str_gamma", "str_hdr-e", "str_contrast", "str_brightness"})
    EXPECT_NE(cGraphicsOptionsMenu::GetInstance()->FindWidget(name), nullptr) << name;
}

}  // namespace QM_FILE_LOCAL
