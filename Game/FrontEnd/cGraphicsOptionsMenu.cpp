/*
 * Shows the graphics settings, previews some of them live and applies the rest on accept. Fill
 * loads the widgets from the video settings and the device, and keeps the values that Cancel puts
 * back. Handle receives the widget codes: the gamma, contrast, brightness and HDR intensity bars
 * act at once, while the lists change only what is shown until Accept. A quality preset sets
 * several lists together, and changing one of those by hand turns the quality list to custom.
 * Accept reads all the widgets before it closes the screen, then switches the display, stores the
 * settings and saves them.
 */
#include "Game/FrontEnd/cGraphicsOptionsMenu.h"

#include <initializer_list>
#include <new>

#include "Engine/ar3d/HdrBloom.h"
#include "Engine/ar3d/GameNeeds.h"
#include "Engine/ar3d/RenderDevice.h"
#include "Engine/ar3d/ShadowMap.h"
#include "Engine/ar3d/View.h"
#include "Framework/Core/cVorl.h"
#include "Framework/Core/cWindow.h"
#include "Framework/Widgets/cDropList.h"
#include "Framework/Widgets/cScrollbar.h"
#include "Game/FrontEnd/FrontEndWidgets.h"
#include "Game/DynGrass/cDynGrassManager.h"
#include "Game/InGame/cPauseMenu.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Map/cTerrainSystem.h"
#include "Game/FrontEnd/OptionsWidgets.h"
#include "Game/FrontEnd/cOptionsMenu.h"
#include "Game/Settings/cVideoSettings.h"
#include "Game/VQRMain/ORVMain.h"

namespace {
// Taken by Fill and put back by Cancel when the screen was opened over a level.
int32_t s_SavedGrassDensity = 0;

// The entries of "drop_res" and their display modes.
const char* const kResolutionTags[3] = {"[1024X768]", "[1280X1024]", "[1600X1200]"};
// Entry i belongs to entry i of kResolutionTags, so both arrays must change together, along with
// the 3 that bounds the loop and the tag array in Fill.
const int16_t kResolutionModes[3] = {2, 4, 5};
const char* const kShadowTags[4] = {"[SHADOWS0]", "[SHADOWS1]", "[SHADOWS2]", "[SHADOWS3]"};
// The list runs opposite to the stored value: entry 0 is stored as 2 and entry 2 as 0. Each read
// and write therefore goes through 2 minus the value.
const char* const kDetailTags[3] = {"[TEXTUREDETAIL0]", "[TEXTUREDETAIL1]", "[TEXTUREDETAIL2]"};
const char* const kAntiAliasingTags[4] = {"[ANTIALIASING0]", "[ANTIALIASING1]", "[ANTIALIASING2]", "[ANTIALIASING3]"};
const char* const kGlowTags[2] = {"[GLOW0]", "[GLOW1]"};
const char* const kBumpTags[2] = {"[BUMP0]", "[BUMP1]"};
// The entries stand for the stored qualities 0, 2 and 4, so the code halves the value to show it
// and doubles the choice to store it.
const char* const kShaderTags[3] = {"[SHADERQUALITY0]", "[SHADERQUALITY1]", "[SHADERQUALITY2]"};
const char* const kHdrTags[2] = {"[HDR0]", "[HDR1]"};
const char* const kLodTags[3] = {"[LODLEVEL0]", "[LODLEVEL1]", "[LODLEVEL2]"};
const char* const kQualityTags[5] = {"[GRAPHICQUALITY0]", "[GRAPHICQUALITY1]", "[GRAPHICQUALITY2]", "[GRAPHICQUALITY3]",
                                     "[GRAPHICQUALITY4]"};

// The widgets without which the handler does nothing.
const char* const kRequiredWidgets[] = {
    "drop_res",          "drop_shadows",  "drop_texdetail",     "scroll_grassdensity",
    "drop_antialiasing", "drop_glow",     "drop_bump",          "drop_shaderquality",
    "drop_hdr",          "scroll_hdr-e",  "scroll_gamma",       "scroll_contrast",
    "scroll_brightness", "drop_lodlevel", "drop_graphicquality"};

// The bars' ranges: value low to high over 0 to steps.
struct BarScale {
  float low, high;
  int32_t steps;
};
const BarScale kGammaScale = {0.5f, 2.0f, 255};
const BarScale kContrastScale = {0.5f, 2.0f, 255};
const BarScale kBrightnessScale = {-0.5f, 1.0f, 255};
const BarScale kHdrScale = {0.5f, 2.5f, 100};

// A gamma of 1.0 gives (1.0 - 0.5) / 1.5 * 255, which is position 85. A brightness of 0.0 also
// lands on 85, as its range is just as wide and starts 0.5 below it.
int32_t ToPosition(float value, const BarScale& s) {
  return BarPosition((value - s.low) / (s.high - s.low) * static_cast<float>(s.steps), 0, s.steps);
}
// The reverse of ToPosition: position 85 on the gamma scale is 85 / 255 * 1.5 + 0.5, or 1.0.
// Positions are whole steps of about 0.006 there, so a value that passes through a bar can come
// back slightly different.
float ToValue(int32_t position, const BarScale& s) {
  return static_cast<float>(position) / static_cast<float>(s.steps) * (s.high - s.low) + s.low;
}

void SetBar(cVorlMenu* menu, const char* name, float value, const BarScale& s) {
  if (cScrollbar* bar = FindScrollbar(menu, name)) {
    bar->SetRange(0, s.steps, -1);
    bar->SetValue(ToPosition(value, s));
  }
}

void SetLabel(cVorlMenu* menu, const char* name, const char* tag, float value) {
  char text[256];
  FormatValueLabel(frontend::Text(tag), value, text, sizeof(text));
  frontend::SetWidgetText(menu, name, text);
}

void SetDropSelection(cVorlMenu* menu, const char* name, int32_t index) {
  if (cDropList* list = FindDropList(menu, name)) list->SetSelection(static_cast<int16_t>(index));
}

void SetActive(cVorlMenu* menu, const char* name, bool active) {
  if (cWindow* w = menu->FindWidget(name)) w->m_Input = active;
}

bool DisplayWindowed() { return RenderDevice::windowed; }

// The grass follows a new density only when it is switched off and on around it.
void SetGrassDensity(int32_t density) {
  cDynGrassManager* grass = cDynGrassManager::GetInstance();
  const bool on = grass->IsEnabled();
  grass->SetEnabled(false);
  cVideoSettings::GetInstance()->SetDynamicGrassDensity(density);
  // Grass that was off stays off and only gets its density stored.
  if (on) grass->SetEnabled(true);
}

// A choice left as shown keeps the stored value, which the list may show rounded.
int32_t Chosen(int32_t stored, int32_t shown, int32_t choice) { return choice == shown ? stored : choice; }
}  // namespace

cGraphicsOptionsMenu::cGraphicsOptionsMenu()
    : cOptionsScreen("Assets\\Screens\\GraphicsOptionsMenu.xml", &cGraphicsOptionsMenu::Handle) {
  // Only the front end reads the settings again; in the other modes the values already in memory
  // are shown.
  if (cGameMode::Get().GetRunMode() == ORVMain::MODE_FRONT_END) cVideoSettings::GetInstance()->Load();
  Fill();
}

cGraphicsOptionsMenu::~cGraphicsOptionsMenu() = default;

// Fill must run on each opening, not just in the constructor, because it also takes the values
// Cancel restores. Without it a cancel would go back to those of an earlier visit.
int16_t cGraphicsOptionsMenu::OnOpen() {
  if (cGameMode::Get().GetRunMode() == ORVMain::MODE_FRONT_END)
    cVideoSettings::GetInstance()->Load();
  else if (OptionsOverLevel())
    cPauseMenu::GetInstance()->PauseGame();
  Fill();
  return 0;
}

// One missing widget is enough to make Handle ignore every code except cancel.
bool cGraphicsOptionsMenu::HasAllWidgets() {
  for (const char* name : kRequiredWidgets)
    if (!FindWidget(name)) return false;
  return true;
}

void cGraphicsOptionsMenu::Fill() {
  cVideoSettings* video = cVideoSettings::GetInstance();
  const HDRSettings hdr = video->GetHDRSettings();
  const bool overLevel = OptionsOverLevel();

  // The list holds only the supported modes, so a list index is not an index into
  // kResolutionModes; m_Resolutions translates it for Accept. If mode 4 is unsupported, the list
  // has modes 2 and 5, and choice 1 means mode 5. A current mode that is not in the list leaves
  // entry 0 selected.
  m_ResolutionCount = 0;
  const char* resolutionTags[3];
  int selected = 0;
  // The mode actually running goes before the stored one, which is used only without g_Vorl.
  const int16_t current = g_Vorl ? g_Vorl->m_Resolution : static_cast<int16_t>(video->GetResolution());
  for (int i = 0; i < 3; ++i) {
    if (g_Vorl && !g_Vorl->IsResolutionSupported(kResolutionModes[i])) continue;
    if (kResolutionModes[i] == current) selected = m_ResolutionCount;
    resolutionTags[m_ResolutionCount] = kResolutionTags[i];
    m_Resolutions[m_ResolutionCount++] = kResolutionModes[i];
  }
  FillDropList(FindDropList(this, "drop_res"), resolutionTags, m_ResolutionCount, selected);

  FillDropList(FindDropList(this, "drop_shadows"), kShadowTags, 4, video->GetShadows());
  FillDropList(FindDropList(this, "drop_texdetail"), kDetailTags, 3, 2 - video->GetDetailedTextures());
  SetActive(this, "drop_texdetail", !overLevel);
  if (cScrollbar* bar = FindScrollbar(this, "scroll_grassdensity")) bar->SetValue(video->GetDynamicGrassDensity());
  // With HDR on, the list shows entry 0 and takes no input, whatever level is stored.
  FillDropList(FindDropList(this, "drop_antialiasing"), kAntiAliasingTags, 4,
               hdr.enable ? 0 : video->GetAntiAliasing());
  SetActive(this, "drop_antialiasing", !hdr.enable);
  FillDropList(FindDropList(this, "drop_glow"), kGlowTags, 2, video->GetSceneglow() ? 1 : 0);
  FillDropList(FindDropList(this, "drop_bump"), kBumpTags, 2, video->GetBump() ? 1 : 0);
  // An odd value is shown rounded down: 3 appears as entry 1. Accept keeps the 3 unless another
  // entry is picked.
  FillDropList(FindDropList(this, "drop_shaderquality"), kShaderTags, 3, video->GetShaderQuality() / 2);
  FillDropList(FindDropList(this, "drop_hdr"), kHdrTags, 2, hdr.enable ? 1 : 0);
  FillDropList(FindDropList(this, "drop_lodlevel"), kLodTags, 3, video->GetLodLevel());
  FillDropList(FindDropList(this, "drop_graphicquality"), kQualityTags, 5, video->GetGraphicQuality());

  // The values Cancel compares with and goes back to. Contrast and brightness are taken from the
  // device, because their bars change it directly; gamma and HDR intensity come from the video
  // settings, where their bars write.
  s_SavedGrassDensity = video->GetDynamicGrassDensity();
  m_SavedHdrIntensityB = hdr.second_intensity;
  m_SavedGamma = static_cast<float>(video->GetGamma());
  m_SavedGammaB = video->GetGammaB();
  m_SavedContrast = RenderDevice::contrast;
  m_SavedBrightness = RenderDevice::brightness;

  SetBar(this, "scroll_hdr-e", hdr.second_intensity, kHdrScale);
  // This bar is the player's offset, GammaB. The base gamma is a separate setting that only a
  // preset changes here.
  SetBar(this, "scroll_gamma", video->GetGammaB(), kGammaScale);
  SetBar(this, "scroll_contrast", RenderDevice::contrast, kContrastScale);
  SetBar(this, "scroll_brightness", RenderDevice::brightness, kBrightnessScale);
  // Contrast and brightness follow the presets only; their bars stay out of sight.
  for (const char* name : {"scroll_contrast", "str_contrast", "scroll_brightness", "str_brightness"})
    if (cWindow* w = FindWidget(name)) w->m_Visible = false;
  UpdateGammaBars();
  // In full screen the stored contrast and brightness are brought in line with the device, as bar
  // positions and not as values: a device contrast of 1.0 is stored as 85. In a window the stored
  // numbers stay as they are.
  if (!DisplayWindowed()) {
    video->SetContrast(ScrollPosition(this, "scroll_contrast", video->GetContrast()));
    video->SetBrightness(ScrollPosition(this, "scroll_brightness", video->GetBrightness()));
  }
  UpdateLabels();
}

void cGraphicsOptionsMenu::UpdateGammaBars() {
  // A window shares the desktop's ramp, so the gamma works in full screen only.
  const bool usable = !DisplayWindowed();
  for (const char* name : {"scroll_gamma", "scroll_contrast", "scroll_brightness"}) {
    if (cWindow* w = FindWidget(name)) {
      w->m_Input = usable;
      w->m_State = usable ? 0 : 3;
    }
  }
}

void cGraphicsOptionsMenu::UpdateLabels() {
  cVideoSettings* video = cVideoSettings::GetInstance();
  SetLabel(this, "str_hdr-e", "[HDR-E]", video->GetHDRSettings().second_intensity);
  SetLabel(this, "str_gamma", "[GAMMA]", video->GetGammaB());
  SetLabel(this, "str_contrast", "[CONTRAST]", RenderDevice::contrast);
  // The device's neutral brightness is 0.0, so 1 is added to make the label read 1.0 at neutral,
  // as contrast does. The bar's range of -0.5 to 1.0 shows as 0.5 to 2.0.
  SetLabel(this, "str_brightness", "[BRIGHTNESS]", RenderDevice::brightness + 1.0f);
}

// Moves the list only; the stored quality changes in Accept.
void cGraphicsOptionsMenu::ShowCustomQuality() { SetDropSelection(this, "drop_graphicquality", kCustomQuality); }

// The preset must be 0 to 3, which Handle checks, since the table is indexed without a test. The
// lists only show the row until Accept, but gamma, contrast and brightness take effect at once and
// are undone by Cancel. Resolution, glow and grass density are not part of a preset.
void cGraphicsOptionsMenu::ShowPreset(int preset) {
  const GraphicQualityPreset& row = kGraphicQualityPresets[preset];
  SetDropSelection(this, "drop_shadows", row.shadows);
  SetDropSelection(this, "drop_texdetail", 2 - row.detailedTextures);
  SetDropSelection(this, "drop_lodlevel", row.lodLevel);
  SetDropSelection(this, "drop_bump", row.bump);
  SetDropSelection(this, "drop_shaderquality", row.shaderQuality / 2);
  SetDropSelection(this, "drop_hdr", row.hdrMode > 0 ? 1 : 0);
  SetDropSelection(this, "drop_antialiasing", row.hdrMode > 0 ? 0 : row.antiAliasing);
  SetActive(this, "drop_antialiasing", row.hdrMode == 0);

  // The preset's gamma goes into the gamma slider; the player's offset (GammaB) stays, so with
  // a neutral offset the screen shows exactly the preset's gamma.
  cVideoSettings* video = cVideoSettings::GetInstance();
  // Presets 0 and 1 get a brighter picture with more contrast, the others neutral values.
  const float gamma = preset <= 1 ? 1.2f : 1.0f;
  const float contrast = preset <= 1 ? 1.4f : 1.0f;
  // The base gamma is stored as a bar position, not as a value: 1.0 goes in as 85.
  video->SetGamma(ToPosition(gamma, kGammaScale));
  RenderDevice::set_contrast(contrast);
  RenderDevice::set_brightness(0.0f);
  SetBar(this, "scroll_gamma", gamma, kGammaScale);
  SetBar(this, "scroll_contrast", RenderDevice::contrast, kContrastScale);
  SetBar(this, "scroll_brightness", RenderDevice::brightness, kBrightnessScale);
  // The ramp is applied once, after gamma, contrast and brightness are all set.
  video->ComputeGamma();
  RenderDevice::apply_gamma_ramp();
  UpdateLabels();
}

void cGraphicsOptionsMenu::Handle(int code) {
  cGraphicsOptionsMenu* screen = GetInstance();
  // The handler is static and has to find the screen itself. It does nothing without the options
  // hub, the screen that cancel and accept go back to.
  if (!screen || !cOptionsMenu::GetInstance()) return;
  // Cancel needs no widget: a description that lacks one must not keep the player in the
  // screen (over a paused game) with the gamma changed.
  if (code == kCancel) {
    screen->Cancel();
    return;
  }
  // Without this check a missing bar would be read as its fallback position 0, which for gamma
  // means an offset of 0.5 and for brightness -0.5.
  if (!screen->HasAllWidgets()) return;
  cVideoSettings* video = cVideoSettings::GetInstance();
  switch (code) {
    case kAccept: screen->Accept(); break;
    case kShadows:
    case kTextureDetail:
    case kAntiAliasing:
    case kGlow:
    case kBump:
    case kShaderQuality:
    case kLodLevel: screen->ShowCustomQuality(); break;
    // Only the bars are refreshed here; the display mode changes in Accept.
    case kResolution: screen->UpdateGammaBars(); break;
    // HDR and anti-aliasing exclude each other in the lists. Switching HDR off shows the stored
    // anti-aliasing level again, not one picked in the list since the screen opened.
    case kHdr: {
      screen->ShowCustomQuality();
      const bool hdrOn = DropChoice(screen, "drop_hdr", 0) != 0;
      SetDropSelection(screen, "drop_antialiasing", hdrOn ? 0 : video->GetAntiAliasing());
      SetActive(screen, "drop_antialiasing", !hdrOn);
      break;
    }
    case kGraphicQuality: {
      const int32_t preset = DropChoice(screen, "drop_graphicquality", kCustomQuality);
      // The custom entry and a missing choice fall outside 0 to 3 and leave the other lists as
      // they are.
      if (preset >= 0 && preset < 4) screen->ShowPreset(preset);
      break;
    }
    case kGammaBar:
      // The bar writes the offset only; ComputeGamma has to run before the ramp is applied for the
      // new offset to count.
      video->SetGammaB(ToValue(ScrollPosition(screen, "scroll_gamma", 0), kGammaScale));
      video->ComputeGamma();
      RenderDevice::apply_gamma_ramp();
      screen->UpdateLabels();
      break;
    case kHdrIntensityBar: {
      // The settings are read, changed in one field and written back whole, so the enable flag
      // keeps its stored state while the intensity is previewed.
      HDRSettings hdr = video->GetHDRSettings();
      hdr.second_intensity = ToValue(ScrollPosition(screen, "scroll_hdr-e", 0), kHdrScale);
      video->SetHDRSettings(hdr);
      screen->UpdateLabels();
      break;
    }
    case kContrastBar:
      // The preview goes to the device only; the stored contrast follows in Accept. The brightness
      // bar below works the same way.
      RenderDevice::set_contrast(ToValue(ScrollPosition(screen, "scroll_contrast", 0), kContrastScale));
      RenderDevice::apply_gamma_ramp();
      screen->UpdateLabels();
      break;
    case kBrightnessBar:
      RenderDevice::set_brightness(ToValue(ScrollPosition(screen, "scroll_brightness", 0), kBrightnessScale));
      RenderDevice::apply_gamma_ramp();
      screen->UpdateLabels();
      break;
    default: break;
  }
}

// Takes back what the bars and presets changed live. The lists need no undoing, because nothing
// from them is stored before Accept and Fill sets them again on the next opening.
void cGraphicsOptionsMenu::Cancel() {
  cVideoSettings* video = cVideoSettings::GetInstance();
  // The exact comparison of floats holds because the saved values are plain copies, not results of
  // a calculation.
  const bool gammaChanged =
      m_SavedGamma != static_cast<float>(video->GetGamma()) || m_SavedGammaB != video->GetGammaB();
  if (gammaChanged) {
    video->SetGamma(static_cast<int32_t>(m_SavedGamma));
    video->SetGammaB(m_SavedGammaB);
    video->ComputeGamma();
  }
  const bool contrastChanged = m_SavedContrast != RenderDevice::contrast;
  const bool brightnessChanged = m_SavedBrightness != RenderDevice::brightness;
  if (contrastChanged) RenderDevice::set_contrast(m_SavedContrast);
  if (brightnessChanged) RenderDevice::set_brightness(m_SavedBrightness);
  // One upload covers all three values, and none is made when nothing was changed.
  if (gammaChanged || contrastChanged || brightnessChanged) RenderDevice::apply_gamma_ramp();
  HDRSettings hdr = video->GetHDRSettings();
  if (m_SavedHdrIntensityB != hdr.second_intensity) {
    hdr.second_intensity = m_SavedHdrIntensityB;
    video->SetHDRSettings(hdr);
  }
  if (OptionsOverLevel()) SetGrassDensity(s_SavedGrassDensity);
  Close();
  if (cOptionsMenu* hub = cOptionsMenu::GetInstance()) hub->Open(-1, -1);
}

// The order matters: the widgets are read first, then the screen closes and the display is
// switched, and the settings are stored after that. Several steps compare a choice with the stored
// value, so they must come before that value is overwritten.
void cGraphicsOptionsMenu::Accept() {
  cVideoSettings* video = cVideoSettings::GetInstance();
  const HDRSettings oldHdr = video->GetHDRSettings();
  const int32_t mode = cGameMode::Get().GetRunMode();

  // The cursor is set back on the last line, so a return added in between would leave the waiting
  // cursor on.
  frontend::SetWaitingCursor(true);
  const int16_t current = g_Vorl ? g_Vorl->m_Resolution : static_cast<int16_t>(video->GetResolution());
  const int32_t resChoice = DropChoice(this, "drop_res", -1);
  // A missing list gives -1, and that or an index past the filled entries keeps the current mode.
  const int16_t resolution = resChoice >= 0 && resChoice < m_ResolutionCount ? m_Resolutions[resChoice] : current;
  const int32_t shadows = DropChoice(this, "drop_shadows", video->GetShadows());
  const int32_t detail = DropChoice(this, "drop_texdetail", 2 - video->GetDetailedTextures());
  const int32_t antiAliasing = DropChoice(this, "drop_antialiasing", video->GetAntiAliasing());
  const int32_t glow = DropChoice(this, "drop_glow", video->GetSceneglow() ? 1 : 0);
  const int32_t bumpShown = video->GetBump() ? 1 : 0;
  // A stored bump of 2 is shown as entry 1: leaving it there keeps the 2, while picking entry 0
  // stores 0.
  const int32_t bump = Chosen(video->GetBump(), bumpShown, DropChoice(this, "drop_bump", bumpShown));
  const int32_t shaderShown = video->GetShaderQuality() / 2;
  const int32_t shaderChoice = DropChoice(this, "drop_shaderquality", shaderShown);
  const int32_t hdrChoice = DropChoice(this, "drop_hdr", oldHdr.enable ? 1 : 0);
  const int32_t lodLevel = DropChoice(this, "drop_lodlevel", video->GetLodLevel());
  const int32_t quality = DropChoice(this, "drop_graphicquality", video->GetGraphicQuality());
  const int32_t grass = ScrollPosition(this, "scroll_grassdensity", video->GetDynamicGrassDensity());
  const int32_t contrast = ScrollPosition(this, "scroll_contrast", video->GetContrast());
  const int32_t brightness = ScrollPosition(this, "scroll_brightness", video->GetBrightness());

  // The choices are all in locals by now, so nothing below depends on the widgets of the closed
  // screen.
  Close();
  if (cOptionsMenu* hub = cOptionsMenu::GetInstance()) hub->Open(-1, -1);

  // The multisampling the choices ask for; the device's rules may refuse it, so the request is
  // compared with what the device runs only after it was set.
  const bool hdrOn = hdrChoice == 1 || hdrChoice == 2;
  uint32_t msType = D3DMULTISAMPLE_NONE, msQuality = 0;
  // No multisampling is asked for when HDR was on, stays on and has its bloom object, even if the
  // list gives a level.
  if (antiAliasing >= 1 && antiAliasing <= 3 && !(hdrOn && oldHdr.enable && RenderDevice::hdr_bloom)) {
    msType = D3DMULTISAMPLE_NONMASKABLE;
    msQuality = static_cast<uint32_t>(antiAliasing);
  }
  RenderDevice::set_multisample(msQuality, msType);
  const bool msChanged = RenderDevice::ms_type_requested != RenderDevice::ms_type_applied ||
                         RenderDevice::ms_quality_requested != RenderDevice::ms_quality_applied;
  const bool windowed = DisplayWindowed();
  // At most one switch is made. Windowed or full screen is checked first and carries the new
  // resolution along; a changed resolution alone comes next. The last argument is true only when
  // multisampling is all that differs.
  if (video->GetFullscreen() == 0 && !windowed)
    ORVMain::GetInstance()->ChangeResolution(true, resolution, false);
  else if (video->GetFullscreen() != 0 && windowed)
    ORVMain::GetInstance()->ChangeResolution(false, resolution, false);
  else if (resolution != current)
    ORVMain::GetInstance()->ChangeResolution(windowed, resolution, false);
  else if (msChanged)
    ORVMain::GetInstance()->ChangeResolution(windowed, resolution, true);

  // Must run before SetBump below, or the comparison would find no change. The editor rebuilds on
  // every accept, a game only when bump changed.
  if (mode == ORVMain::MODE_EDITOR || (mode == ORVMain::MODE_GAME && bump != video->GetBump())) {
    cTerrainSystem::GetInstance()->SetTextureDetail(2 - detail);
    cMapSystem::GetInstance()->RequestSectorRebuild();
  }

  // Read before SetShadows, so that the shadow map step below can tell whether the level changed.
  const int32_t oldShadows = video->GetShadows();
  video->SetDetailedTextures(2 - detail);
  video->SetAntiAliasing(antiAliasing);
  video->SetShadows(shadows);
  // Stores the mode that is running after the switch, which need not be the one chosen.
  video->SetResolution(g_Vorl ? g_Vorl->m_Resolution : resolution);
  video->SetSceneglow(glow);
  video->SetBump(bump);
  // Written only on a real change: a stored 3 is shown as entry 1, and writing that back would
  // turn it into 2.
  if (shaderChoice != shaderShown) video->SetShaderQuality(2 * shaderChoice);
  video->SetContrast(contrast);
  video->SetBrightness(brightness);
  video->SetReflection(0);

  // Read again so that the intensity set live by the bar is kept; only the enable flag changes
  // here.
  HDRSettings hdr = video->GetHDRSettings();
  if (oldHdr.enable && RenderDevice::hdr_bloom) RenderDevice::hdr_bloom->clear_targets();
  hdr.enable = hdrOn ? 1 : 0;
  video->SetHDRSettings(hdr);

  video->SetLodLevel(lodLevel);
  // The shadow map is made anew only for a different level above 0. Going from 2 to 0 leaves the
  // existing map in place.
  if (shadows != oldShadows && shadows > 0) {
    ShadowMap::release();
    ShadowMap::init();
  }
  SetDropSelection(this, "drop_antialiasing", hdrOn ? 0 : antiAliasing);
  SetActive(this, "drop_antialiasing", !hdrOn);

  // Over a level the grass has to be switched off and on to take the new density; elsewhere
  // storing it is enough.
  if (OptionsOverLevel())
    SetGrassDensity(grass);
  else
    video->SetDynamicGrassDensity(grass);
  video->SetGraphicQuality(quality);
  // Saving comes after the last setter, so that the file gets every choice made above.
  video->Save();
  frontend::SetWaitingCursor(false);
}
