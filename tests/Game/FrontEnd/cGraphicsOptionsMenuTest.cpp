/*
 * Drives the graphics options screen through its own widgets and checks what reaches the video
 * settings, the render device and the terrain map. A typical test prepares the stored settings and
 * the device, opens the screen, moves lists and bars with Pick and Slide, then accepts or cancels
 * through OnClick and reads the results. The settings, the screen and the device are singletons or
 * statics, so the order matters: values must be in place before the opening, and loops close the
 * menus before the next pass. The last test stands apart and checks only how a value is written
 * into a label's format.
 */
#include "Game/FrontEnd/OptionsFixture.h"
#include "Game/MapDrawing/StratMap.h"
#include "Game/Map/cMapSystem.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "Framework/Core/cVorlDisplay.h"
#include "Platform/d3d9/NullD3D9.h"

namespace QM_FILE_LOCAL {

// Starts each test with the stored settings and the running device in agreement, so that a display
// change asked for on accept comes from what the test itself altered.
class GraphicsOptionsMenuTest : public OptionsTest {
protected:
  void SetUp() override {
    OptionsTest::SetUp();
    // Full screen at 1280x1024, the stored and the running mode alike.
    cVideoSettings* video = cVideoSettings::GetInstance();
    video->SetFullscreen(1);
    video->SetResolution(4);
    // Saved as well as set, because in the front end the screen reloads the stored settings and
    // would lose values held only in memory.
    video->Save();
    RenderDevice::windowed = false;
    // The running mode is held both here and in the render device; the two have to match, or a
    // test would begin with a difference it did not make.
    g_Vorl->m_Resolution = 4;
    g_Vorl->m_Windowed = false;
  }
  // Hands out the one shared screen object, so a pointer from an earlier pass of a loop is the
  // same screen opened again.
  static cGraphicsOptionsMenu* OpenScreen() {
    cGraphicsOptionsMenu* screen = cGraphicsOptionsMenu::GetInstance();
    screen->Open(-1, -1);
    return screen;
  }
  // Gives the gamma curve as raw bytes, so that two curves can be compared with a plain ==. The
  // length is passed explicitly because the ramp may contain zero bytes, which would otherwise end
  // the string early.
  static std::string Ramp() {
    D3DGAMMARAMP ramp;
    RenderDevice::build_gamma_ramp(&ramp);
    return std::string(reinterpret_cast<const char*>(&ramp), sizeof(ramp));
  }
};

// Uses odd values such as 77, 1.13 and 1.37, so that a cancel which fell back on defaults would
// show up in the comparisons.
TEST_F(GraphicsOptionsMenuTest, CancelPutsGammaContrastBrightnessAndHdrBackExactly) {
  cVideoSettings* video = cVideoSettings::GetInstance();
  video->SetGamma(77);
  video->SetGammaB(1.13f);
  // Read, changed in one field and written back, so the other HDR values stay as they were.
  HDRSettings hdr = video->GetHDRSettings();
  hdr.second_intensity = 1.37f;
  video->SetHDRSettings(hdr);
  video->ComputeGamma();
  // Contrast and brightness go straight to the device and are not stored, so cancel can only pass
  // by bringing back what was running at the opening.
  RenderDevice::set_contrast(1.31f);
  RenderDevice::set_brightness(0.07f);
  const float gamma = RenderDevice::gamma, contrast = RenderDevice::contrast, brightness = RenderDevice::brightness;
  const std::string ramp = Ramp();

  // In a game the settings in memory are the ones in force; the front end would reload them.
  SetRunMode(ORVMain::MODE_GAME);
  cGraphicsOptionsMenu* screen = OpenScreen();
  Slide(screen, "scroll_gamma", 250);
  Slide(screen, "scroll_hdr-e", 3);
  Slide(screen, "scroll_contrast", 10);
  Slide(screen, "scroll_brightness", 200);
  EXPECT_NE(RenderDevice::gamma, gamma) << "the gamma acts at once";
  EXPECT_NE(RenderDevice::contrast, contrast);
  EXPECT_NE(RenderDevice::brightness, brightness);
  // Picked after the bars were moved, so cancel has to undo a preset lying on top of single
  // changes: contrast has by now gone from 1.31 to the bar's value and then to 1.4.
  Pick(screen, "drop_graphicquality", 0);
  EXPECT_FLOAT_EQ(RenderDevice::contrast, 1.4f) << "the preset's contrast";

  screen->OnClick(cGraphicsOptionsMenu::kCancel, 0, 0);
  EXPECT_FALSE(screen->m_Open);
  EXPECT_TRUE(cOptionsMenu::GetInstance()->m_Open);
  // Compared exactly rather than within a tolerance: a value rebuilt from a rounded bar position
  // would not do.
  EXPECT_EQ(RenderDevice::gamma, gamma);
  EXPECT_EQ(RenderDevice::contrast, contrast);
  EXPECT_EQ(RenderDevice::brightness, brightness);
  EXPECT_TRUE(Ramp() == ramp) << "the screen's curve is the one of the opening";
  EXPECT_EQ(video->GetGamma(), 77);
  EXPECT_EQ(video->GetGammaB(), 1.13f);
  EXPECT_EQ(video->GetHDRSettings().second_intensity, 1.37f);
  EXPECT_EQ(video->GetGraphicQuality(), 1) << "a preset is only shown until accepted";
  // The 77 was set without a Save, so reading the settings afresh must give the stored 82; a 77
  // here would mean that cancel had saved.
  Restart();
  EXPECT_EQ(cVideoSettings::GetInstance()->GetGamma(), 82) << "nothing was saved";
}

TEST_F(GraphicsOptionsMenuTest, AcceptingWithoutChangesLeavesTheDisplayAlone) {
  // Anti-aliasing that this machine's rules refuse is no change either.
  cVideoSettings::GetInstance()->SetAntiAliasing(2);
  cVideoSettings::GetInstance()->Save();
  RenderDevice::video_memory_mb = 64;
  // Both modes are tried because the front end reloads the stored settings on opening while a game
  // uses those in memory; here the two hold the same values.
  for (int32_t mode : {ORVMain::MODE_FRONT_END, ORVMain::MODE_GAME}) {
    SetRunMode(mode);
    cGraphicsOptionsMenu* screen = OpenScreen();
    EXPECT_EQ(screen->m_ResolutionCount, 3);
    EXPECT_EQ(Drop(screen, "drop_res")->GetSelection(), 1) << "1280x1024 is the running mode";
    // Clears the requests recorded so far, so that the count below covers the accept alone.
    ForgetAsked();
    screen->OnClick(cGraphicsOptionsMenu::kAccept, 0, 0);
    EXPECT_EQ(DisplayChangesAsked(), 0) << mode;
    // The stored choice stays 2 although it is refused here; accepting must not replace it with
    // what the machine allows.
    EXPECT_EQ(cVideoSettings::GetInstance()->GetAntiAliasing(), 2) << mode;
    cVorlMenu::CloseAll();
  }
  // This is a static that outlives the fixture, so the lowered memory size has to be taken back by
  // hand.
  RenderDevice::video_memory_mb = 0;
}

TEST_F(GraphicsOptionsMenuTest, ADisplayChangeComesOnlyFromWhatNeedsIt) {
  // In the expected request the first number is 1 for a window and the second is the resolution
  // setting; list entries 0, 1 and 2 stand for settings 2, 4 and 5. In the first row entry 0 gives
  // 2 while 4 is running, hence "0 2 0". A null change means that no request may be made.
  const struct {
    const char* what;
    int32_t storedFullscreen;
    bool deviceWindowed;
    int16_t resolutionEntry;
    const char* change;
  } cases[] = {
      {"another resolution", 1, false, 0, "0 2 0"},
      {"the same resolution", 1, false, 1, nullptr},
      {"windowed was chosen", 0, false, 1, "1 4 0"},
      {"full screen was chosen", 1, true, 2, "0 5 0"},
  };
  for (const auto& c : cases) {
    cVideoSettings::GetInstance()->SetFullscreen(c.storedFullscreen);
    cVideoSettings::GetInstance()->Save();
    // Set apart from the stored choice, so that rows three and four have a stored window setting
    // the device does not yet follow.
    RenderDevice::windowed = c.deviceWindowed;
    cGraphicsOptionsMenu* screen = OpenScreen();
    Pick(screen, "drop_res", c.resolutionEntry);
    ExpectAcceptAsks(screen, cGraphicsOptionsMenu::kAccept, c.change, c.what);
    cVorlMenu::CloseAll();
  }
}

// The terrain's sectors draw with the texture set of their last build: a new bump choice in a
// game has the map build them again at its next step, an unchanged one leaves them.
TEST_F(GraphicsOptionsMenuTest, ANewBumpChoiceInAGameRebuildsTheTerrain) {
  SetRunMode(ORVMain::MODE_GAME);
  cMapSystem* map = cMapSystem::GetInstance();
  ASSERT_TRUE(map->Initialize(20, 20));
  map->SetupMapSectors();
  // Needs no Save, since in a game the screen works on the settings in memory.
  cVideoSettings::GetInstance()->SetBump(0);
  // The order counts: the first pass picks 0 over a stored 0 and must leave the flag at 0, the
  // second picks 1 over that same 0 and must raise it to 1. That is why the expected flag equals
  // the bump value.
  for (int32_t bump : {0, 1}) {
    // Cleared before each pass, so that a rebuild requested earlier is not taken for one caused by
    // this accept.
    map->m_rebuildAllSectors = 0;
    cGraphicsOptionsMenu* screen = OpenScreen();
    Pick(screen, "drop_bump", static_cast<int16_t>(bump));
    screen->OnClick(cGraphicsOptionsMenu::kAccept, 0, 0);
    EXPECT_EQ(map->m_rebuildAllSectors, bump) << bump;
    cVorlMenu::CloseAll();
  }
  cMapSystem::DestroyInstance();
  StratMap::DestroyInstance();
}

TEST_F(GraphicsOptionsMenuTest, OnlyTheAdaptersResolutionsAreOfferedAndEachEntryKeepsItsMode) {
  // An adapter without 1280x1024, the running mode.
  std::vector<D3DDISPLAYMODE>& modes = d3d9null::adapter_profile().modes;
  // Runs from the back, because erasing an element shifts only those behind it, which have already
  // been looked at.
  for (size_t i = modes.size(); i-- > 0;)
    if (modes[i].Width == 1280 && modes[i].Height == 1024) modes.erase(modes.begin() + static_cast<long>(i));
  // The object keeps the shortened mode list it was created with, so the shared profile can be
  // reset right away, before the check below might end the test.
  IDirect3D9* smaller = d3d9null::create_direct3d();
  d3d9null::reset_adapter_profile();
  ASSERT_NE(smaller, nullptr);
  cVorlDisplay* own = g_Vorl->m_Display;
  cVorlDisplay display(g_Vorl);
  if (!own) g_Vorl->m_Display = &display;
  IDirect3D9* ownDirect3D = g_Vorl->m_Display->m_Direct3D;
  g_Vorl->m_Display->m_Direct3D = smaller;

  cGraphicsOptionsMenu* screen = OpenScreen();
  EXPECT_EQ(screen->m_ResolutionCount, 2);
  EXPECT_EQ(Drop(screen, "drop_res")->GetItemCount(), 2);
  EXPECT_EQ(Drop(screen, "drop_res")->GetSelection(), 0) << "a running mode not offered shows the first entry";
  // The list now holds settings 2 and 5, so entry 1 has to give 5. Counting the entry in the full
  // list would give 4, the mode this adapter lacks.
  Pick(screen, "drop_res", 1);
  ForgetAsked();
  screen->OnClick(cGraphicsOptionsMenu::kAccept, 0, 0);
  EXPECT_TRUE(DisplayChangeAsked("0 5 0")) << "the second entry is 1600x1200";

  // Undone in this order: the interface goes back while m_Display still points at the display that
  // was altered, since the saved pointer may be null. Only then is the smaller interface released,
  // when nothing set here refers to it.
  g_Vorl->m_Display->m_Direct3D = ownDirect3D;
  g_Vorl->m_Display = own;
  smaller->Release();
}

// One widget can reach several settings, so some appear in two rows: shader quality entry 2 gives
// quality 4 and hemispheric lighting 1, and detail entry 0 gives level 0 and a range modifier of
// 0.70. Fractions are read as hundredths with 0.5 added before the cut to an integer, so a float
// just below 0.70 still reads 70.
TEST_F(GraphicsOptionsMenuTest, AcceptedChoicesReachTheVideoSettingsAndSurviveARestart) {
  // Each row picks one entry (or moves one bar) and reads the setting it reaches.
  const Choice<int32_t> cases[] = {
      {"drop_shadows", false, 3, [] { return cVideoSettings::GetInstance()->GetShadows(); }, 3},
      {"drop_texdetail", false, 0, [] { return cVideoSettings::GetInstance()->GetDetailedTextures(); }, 2},
      {"drop_antialiasing", false, 2, [] { return cVideoSettings::GetInstance()->GetAntiAliasing(); }, 2},
      {"drop_glow", false, 0, [] { return cVideoSettings::GetInstance()->GetSceneglow(); }, 0},
      {"drop_bump", false, 0, [] { return cVideoSettings::GetInstance()->GetBump(); }, 0},
      {"drop_shaderquality", false, 2, [] { return cVideoSettings::GetInstance()->GetShaderQuality(); }, 4},
      {"drop_shaderquality", false, 2, [] { return cVideoSettings::GetInstance()->GetHemisphericLighting(); }, 1},
      {"drop_lodlevel", false, 0, [] { return cVideoSettings::GetInstance()->GetLodLevel(); }, 0},
      {"drop_lodlevel", false, 0,
       [] { return int32_t(cVideoSettings::GetInstance()->GetLodRangeModifier() * 100.0f + 0.5f); }, 70},
      {"scroll_grassdensity", true, 60, [] { return cVideoSettings::GetInstance()->GetDynamicGrassDensity(); }, 60},
      {"scroll_gamma", true, 51, [] { return int32_t(cVideoSettings::GetInstance()->GetGammaB() * 100.0f + 0.5f); },
       80},
      {"drop_graphicquality", false, 4, [] { return cVideoSettings::GetInstance()->GetGraphicQuality(); }, 4},
  };
  cGraphicsOptionsMenu* screen = OpenScreen();
  MakeChoices(screen, cases);
  Slide(screen, "scroll_contrast", 120);
  Slide(screen, "scroll_brightness", 30);
  screen->OnClick(cGraphicsOptionsMenu::kAccept, 0, 0);
  for (const auto& c : cases) EXPECT_EQ(c.setting(), c.expected) << c.widget;
  EXPECT_EQ(cVideoSettings::GetInstance()->GetReflection(), 0);
  EXPECT_EQ(cVideoSettings::GetInstance()->GetContrast(), 120);
  EXPECT_EQ(cVideoSettings::GetInstance()->GetBrightness(), 30);

  Restart();
  // The rows fetch the settings instance anew on each reading, so this pass sees what was loaded
  // after the restart and not a kept pointer.
  for (const auto& c : cases) EXPECT_EQ(c.setting(), c.expected) << c.widget << " after a restart";
  EXPECT_EQ(cVideoSettings::GetInstance()->GetContrast(), 120);
  EXPECT_EQ(cVideoSettings::GetInstance()->GetBrightness(), 30);
}

TEST_F(GraphicsOptionsMenuTest, PresetsFillTheChoicesAndAnyOtherChoiceMakesTheQualityCustom) {
  cGraphicsOptionsMenu* screen = OpenScreen();
  Pick(screen, "drop_graphicquality", 2);
  const struct {
    const char* widget;
    int16_t shown;
  } row[] = {{"drop_shadows", 2},       {"drop_texdetail", 2}, {"drop_lodlevel", 2},    {"drop_bump", 1},
             {"drop_shaderquality", 2}, {"drop_hdr", 1},       {"drop_antialiasing", 0}};
  for (const auto& r : row) EXPECT_EQ(Drop(screen, r.widget)->GetSelection(), r.shown) << r.widget;
  EXPECT_FALSE(Drop(screen, "drop_antialiasing")->m_Input) << "no anti-aliasing under HDR";
  EXPECT_FLOAT_EQ(RenderDevice::contrast, 1.0f);
  EXPECT_FLOAT_EQ(RenderDevice::brightness, 0.0f);

  // Preset 2 shows shadows at 2, so this pick departs from the preset and must turn the quality to
  // custom.
  Pick(screen, "drop_shadows", 0);
  EXPECT_EQ(Drop(screen, "drop_graphicquality")->GetSelection(), cGraphicsOptionsMenu::kCustomQuality);

  // HDR off gives the anti-aliasing back with the stored choice; on takes it away at once.
  cVideoSettings::GetInstance()->SetAntiAliasing(2);
  // The 2 was stored while the screen was already open, so the list must take it from the settings
  // at this moment and not from a copy made at the opening.
  Pick(screen, "drop_hdr", 0);
  EXPECT_TRUE(Drop(screen, "drop_antialiasing")->m_Input);
  EXPECT_EQ(Drop(screen, "drop_antialiasing")->GetSelection(), 2);
  Pick(screen, "drop_hdr", 1);
  EXPECT_FALSE(Drop(screen, "drop_antialiasing")->m_Input);
  EXPECT_EQ(Drop(screen, "drop_antialiasing")->GetSelection(), 0);
}

TEST_F(GraphicsOptionsMenuTest, APresetSetsItsGammaOnTheSliderAndKeepsThePlayersOffset) {
  // The offset shifts the preset's gamma: preset 0 runs at 1.2 with offset 1.0 and at 1.35 with
  // 1.1, preset 2 at 1.0 and, with 0.9, at 0.85.
  const struct {
    int16_t preset;
    float offset;        // GammaB before the choice
    float displayGamma;  // what the device then runs
  } cases[] = {{0, 1.0f, 1.2f}, {1, 1.0f, 1.2f}, {2, 1.0f, 1.0f}, {3, 1.0f, 1.0f}, {0, 1.1f, 1.35f}, {2, 0.9f, 0.85f}};
  for (const auto& c : cases) {
    cVideoSettings* video = cVideoSettings::GetInstance();
    video->SetGamma(200);
    video->SetGammaB(c.offset);
    // Starting from custom makes each preset a real change, and the 200 above must give way to the
    // preset's own gamma.
    video->SetGraphicQuality(cGraphicsOptionsMenu::kCustomQuality);
    video->Save();
    cGraphicsOptionsMenu* screen = OpenScreen();
    Pick(screen, "drop_graphicquality", c.preset);
    EXPECT_EQ(video->GetGammaB(), c.offset) << c.preset;
    EXPECT_NEAR(RenderDevice::gamma, c.displayGamma, 0.01f) << c.preset << " offset " << c.offset;
    EXPECT_NEAR(RenderDevice::gamma, video->GetGammaValue(), 1e-6f) << "the device follows the settings";
    cVorlMenu::CloseAll();
  }
}

TEST_F(GraphicsOptionsMenuTest, InAWindowTheGammaBarsCannotBeUsed) {
  // The window comes first, so the second pass also shows that the same screen gives the bars back
  // in full screen.
  for (bool windowed : {true, false}) {
    cVideoSettings::GetInstance()->SetFullscreen(windowed ? 0 : 1);
    cVideoSettings::GetInstance()->Save();
    RenderDevice::windowed = windowed;
    cGraphicsOptionsMenu* screen = OpenScreen();
    for (const char* name : {"scroll_gamma", "scroll_contrast", "scroll_brightness"}) {
      EXPECT_EQ(Bar(screen, name)->m_Input, !windowed) << name;
      // State 3 goes with input switched off, state 0 with a usable bar.
      EXPECT_EQ(Bar(screen, name)->m_State, windowed ? 3 : 0) << name;
    }
    // Expected in both passes: the contrast bar stays hidden even when it accepts input.
    EXPECT_FALSE(Bar(screen, "scroll_contrast")->m_Visible);
    cVorlMenu::CloseAll();
  }
}

TEST_F(GraphicsOptionsMenuTest, StoredValuesBeyondTheBarsShowAtTheirEnds) {
  cVideoSettings* video = cVideoSettings::GetInstance();
  // NaN compares false with both ends of a range, so a simple pair of limit checks would let it
  // through; the bar must still land on 0.
  video->SetGammaB(std::nanf(""));
  HDRSettings hdr = video->GetHDRSettings();
  // Far beyond what a 32-bit integer holds, so it has to be limited before it becomes a bar
  // position.
  hdr.second_intensity = 1e30f;
  video->SetHDRSettings(hdr);
  video->Save();
  cGraphicsOptionsMenu* screen = OpenScreen();
  EXPECT_EQ(Bar(screen, "scroll_gamma")->m_Position, 0);
  EXPECT_EQ(Bar(screen, "scroll_hdr-e")->m_Position, 100);
}

TEST_F(GraphicsOptionsMenuTest, ADescriptionWithoutOneOfItsControlsChangesNothingButCancelStillWorks) {
  // The demo description without its glow list.
  ASSERT_NO_FATAL_FAILURE(LeaveOutControl("GraphicsOptionsMenu.xml", "<Droplist name=\"drop_glow\""));

  cGraphicsOptionsMenu* screen = OpenScreen();
  ASSERT_TRUE(screen->m_Open);
  // Taken after the opening, so that only the effect of the bar and the buttons is compared.
  const float gamma = RenderDevice::gamma;
  Slide(screen, "scroll_gamma", 200);
  EXPECT_EQ(RenderDevice::gamma, gamma);
  ForgetAsked();
  screen->OnClick(cGraphicsOptionsMenu::kAccept, 0, 0);
  // Accept is refused as a whole: the screen stays open and asks for no display change.
  EXPECT_TRUE(screen->m_Open);
  EXPECT_EQ(DisplayChangesAsked(), 0);
  screen->OnClick(cGraphicsOptionsMenu::kCancel, 0, 0);
  EXPECT_FALSE(screen->m_Open) << "there is always a way out";
  EXPECT_TRUE(cOptionsMenu::GetInstance()->m_Open);
  EXPECT_EQ(RenderDevice::gamma, gamma);
}

// The label is filled as every text is: the value takes the first place, later places show
// nothing, and a place of another kind shows the value as it stands.
TEST(ValueLabelTest, TheValueTakesTheFirstPlace) {
  // Traced for 1.25: "%s and %.1f" gives the value in the first place and nothing in the second,
  // "%%" gives a plain percent sign, and "%-8.1f|" pads 1.2 with five spaces to a width of eight.
  const struct {
    const char* format;
    const char* shown;
  } cases[] = {{"Gamma %.2f", "Gamma 1.25"},     {"%f%%", "1.250000%"},   {"%s and %.1f", "1.25 and "},
               {"%.2f then %.2f", "1.25 then "}, {"%d %g", "1.25 "},      {"no value", "no value"},
               {"ends in %", "ends in %"},       {"%-8.1f|", "1.2     |"}};
  for (const auto& c : cases) {
    char out[64];
    FormatValueLabel(c.format, 1.25f, out, sizeof(out));
    EXPECT_STREQ(out, c.shown) << c.format;
  }
  // Room for five characters and the NUL, so "Gamma 1.25" is cut after "Gamma" and still ends
  // properly.
  char small[6];
  FormatValueLabel("Gamma %.2f", 1.25f, small, sizeof(small));
  EXPECT_STREQ(small, "Gamma");
}

}  // namespace QM_FILE_LOCAL
