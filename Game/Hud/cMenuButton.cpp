#include "Game/Hud/cMenuButton.h"

#include <cstdio>
#include <cstring>

#include "Framework/Text/cTextLibrary.h"
#include "Game/Hud/cFloatingManager.h"
#include "Game/Hud/cFloatingText.h"
#include "Game/Hud/cInGameMenu.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Sound/cvqrSoundManager.h"

namespace {

// Shared by every button of the program, as the average covers frames, not one panel's life.
uint32_t s_updates = 0;
double s_rateSum = 0.0;
uint32_t s_lastUpdate = 0;

const char kClickSound[] = "Assets\\Sounds\\Misc\\Click.wav";

int32_t LocalRace() {
  const cGameScenarioData* scenario = cGameScenarioData::InGame();
  if (!scenario) return 0;
  const cGameSide* side = scenario->GetGameSide(scenario->m_localSide);
  return side ? side->m_race : 0;
}

}  // namespace

void cMenuButton::ShowInstance() {
  if (cMenuButton* button = GetInstance()) button->Show();
}

void cMenuButton::HideInstance() {
  if (PeekInstance()) PeekInstance()->Hide();
}

void cMenuButton::ResetFrameRate() {
  s_updates = 0;
  s_rateSum = 0.0;
  s_lastUpdate = 0;
}

cMenuButton::cMenuButton() : cFloatingPanel(PackPosition(kX, 0), kWidth, kHeight, 0) {
  SetPriority(kPriority);
  m_race = LocalRace();
  const int16_t skin = cFloatingManager::GetInstance()->LoadTexture("VQR Skin1.tga");
  const int16_t top = m_race == 0 ? 516 : 438;
  auto* button = new cFloatingButton(PackPosition(0, 0), kWidth, kHeight);
  button->SetImage(skin, 2, top, 226, 25, kImageBase | kImageDisabled, 255, 0, 0, kWidth, kHeight);
  button->SetImage(skin, 2, static_cast<int16_t>(top + 26), 226, 25, kImageHover, 255, 0, 0, kWidth, kHeight);
  button->SetImage(skin, 2, static_cast<int16_t>(top + 52), 226, 25, kImagePressed, 255, 0, 0, kWidth, kHeight);
  button->SetFont(5);
  button->SetCaption(cTextLibrary::GetInstance()->GetText("[MENU]"));
  button->m_hoverCallback = OnHover;
  button->m_clickCallback = OnClick;
  m_buttonIndex = AddChild(button);
}

cMenuButton::~cMenuButton() { ForgetInstance(this); }

void cMenuButton::OnClose() { DestroyInstance(); }

void cMenuButton::OnHover(int16_t, int32_t) {}

// The in-game menu takes the single-player pause itself on opening and gives it back on
// closing; pausing here as well would leave the clock stopped behind a closed menu, and would
// stop a network game's clock on one machine only.
void cMenuButton::OnClick(int16_t id, int32_t pressed, int32_t) {
  if (!pressed) return;
  if (cvqrSoundManager::HasInstance()) cvqrSoundManager::GetInstance()->PlayScreenSound(kClickSound, 512, 384, -1, -1);
  if (!PeekInstance() || id != PeekInstance()->m_buttonIndex) return;
  cInGameMenu::Toggle();
}

void cMenuButton::Update(uint32_t now) {
  // Two updates in one millisecond measure no frame.
  if (now != s_lastUpdate) {
    s_rateSum += 1000.0 / static_cast<double>(now - s_lastUpdate);
    ++s_updates;
    s_lastUpdate = now;
  }
  if (s_updates >= kAverageSamples && m_childCount > 1) {
    if (auto* line = dynamic_cast<cFloatingText*>(m_children[1])) {
      char text[32];
      std::snprintf(text, sizeof text, "FPS: %5.2f", s_rateSum / s_updates);
      if (!line->m_text.GetText() || std::strcmp(line->m_text.GetText(), text) != 0) line->m_text = text;
    }
    s_updates = 0;
    s_rateSum = 0.0;
  }
  cFloatingPanel::Update(now);
}
