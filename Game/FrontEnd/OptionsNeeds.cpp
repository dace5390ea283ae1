#include "Game/FrontEnd/OptionsNeeds.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "Framework/Core/cVorlMenu.h"
#include "Framework/Widgets/cDropList.h"
#include "Framework/Widgets/cScrollbar.h"
#include "Game/FrontEnd/FrontEndWidgets.h"
#include "Game/Session/cGameTimer.h"
#include "Game/VQRMain/ORVMain.h"
#include "Game/VQRMain/VQRMainNeeds.h"

cScrollbar* FindScrollbar(cVorlMenu* menu, const char* name) {
  return menu ? dynamic_cast<cScrollbar*>(menu->FindWidget(name)) : nullptr;
}

cDropList* FindDropList(cVorlMenu* menu, const char* name) {
  return menu ? dynamic_cast<cDropList*>(menu->FindWidget(name)) : nullptr;
}

void FillDropList(cDropList* list, const char* const* tags, int count, int selected) {
  if (!list) return;
  list->Clear();
  for (int i = 0; i < count; ++i) list->AddItem(frontend::Text(tags[i]));
  list->SetSelection(static_cast<int16_t>(selected));
}

int32_t DropChoice(cVorlMenu* menu, const char* name, int32_t fallback) {
  cDropList* list = FindDropList(menu, name);
  if (!list || list->GetSelection() < 0) return fallback;
  return list->GetSelection();
}

int32_t ScrollPosition(cVorlMenu* menu, const char* name, int32_t fallback) {
  cScrollbar* bar = FindScrollbar(menu, name);
  return bar ? bar->m_Position : fallback;
}

int32_t BarPosition(float value, int32_t low, int32_t high) {
  if (!(value >= static_cast<float>(low))) return low;
  if (value >= static_cast<float>(high)) return high;
  return static_cast<int32_t>(value);
}

void FormatValueLabel(const char* format, float value, char* out, int size) {
  frontend::FillFirstConversion(
      format,
      [](const std::string& conversion, const void* number, std::string* line) {
        if (conversion.size() >= 16 || !std::strchr("fFgGeE", conversion.back())) return false;
        char text[64];
        std::snprintf(text, sizeof(text), conversion.c_str(), static_cast<double>(*static_cast<const float*>(number)));
        *line += text;
        return true;
      },
      &value, out, size);
}

int32_t OptionsRunMode() { return ORVMain::HasInstance() ? ORVMain::GetInstance()->m_runMode : 0; }

bool OptionsOverLevel() {
  const int32_t mode = OptionsRunMode();
  return mode == ORVMain::MODE_GAME || mode == ORVMain::MODE_EDITOR;
}

// The in-game screens will give the pause screen these; until then the remembered speed lives
// here.
namespace {
int32_t s_RestoreSpeed = cGameTimer::SPEED_NORMAL;
}

void PauseGame() {
  needs_call("cPauseMenu::PauseGame");
  if (!cGameTimer::HasInstance()) return;
  cGameTimer* timer = cGameTimer::GetInstance();
  if (timer->m_speed != 0) s_RestoreSpeed = timer->m_speed;
  timer->SetSpeed(0);
}

void ResumeGame() {
  needs_call("cPauseMenu::ResumeGame");
  if (cGameTimer::HasInstance()) cGameTimer::GetInstance()->SetSpeed(s_RestoreSpeed);
}

int32_t GetPauseRestoreSpeed() { return s_RestoreSpeed; }
void SetPauseRestoreSpeed(int32_t speed) { s_RestoreSpeed = speed; }

// Multiplayer will read the peer's host flag; a local game is its own host.
bool g_IsNetworkHostForTesting = true;
bool IsNetworkHost() { return g_IsNetworkHostForTesting; }


// The scenario editor will show its last pane.
void cEditorPanel::SelectPane(int index) { needs_call("cEditorPanel::SelectPane " + std::to_string(index)); }

// The terrain will switch its texture set and reload it.
void cTerrainSystem::SetTextureDetail(int detail) {
  needs_call("cTerrainSystem::SetTextureDetail " + std::to_string(detail));
}
void RequestTerrainRebuild() { needs_call("cMapSystem::RebuildSectors"); }

// The dynamic grass will rebuild itself with the density of the video settings.
bool cDynGrassManager::s_Enabled = false;
bool cDynGrassManager::IsEnabled() { return s_Enabled; }
void cDynGrassManager::Enable(bool on) {
  needs_call(on ? "cDynGrassManager::Enable 1" : "cDynGrassManager::Enable 0");
  s_Enabled = on;
}

// The map's environment will start its ambient sound again.
void cEnvironmentSettings::RestartAmbientSound() { needs_call("cEnvironmentSettings::RestartAmbientSound"); }
