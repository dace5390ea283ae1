#include "Game/FrontEnd/OptionsNeeds.h"

#include "Framework/Base/Singleton.h"
#include "Game/Session/cGameTimer.h"
#include "Game/VQRMain/NeedsTrace.h"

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

// The scenario editor will show its last pane.
void cEditorPanel::SelectPane(int index) { needs_call("cEditorPanel::SelectPane %d", index); }

// The terrain sectors will rebuild their meshes with the new textures.
void RequestTerrainRebuild() { needs_call("cMapSystem::RebuildSectors"); }

// The dynamic grass will rebuild itself with the density of the video settings; until then
// the switch is all there is of it.
bool cDynGrassManager::s_Enabled = false;
bool cDynGrassManager::IsEnabled() { return s_Enabled; }
void cDynGrassManager::Enable(bool on) {
  needs_call("cDynGrassManager::Enable %d", on ? 1 : 0);
  s_Enabled = on;
}

// The map's environment will start its ambient sound again.
void cEnvironmentSettings::RestartAmbientSound() { needs_call("cEnvironmentSettings::RestartAmbientSound"); }

// The map's environment will read its section of the scenario and apply it; until then it
// keeps only the sky name that a test or the loader sets and notes what it is asked to do.
cEnvironmentSettings* cEnvironmentSettings::GetInstance() { return Singleton<cEnvironmentSettings>::Get(); }
void cEnvironmentSettings::DestroyInstance() { Singleton<cEnvironmentSettings>::Destroy(); }
void cEnvironmentSettings::Apply() { needs_call("cEnvironmentSettings::Apply"); }
void cEnvironmentSettings::ComputeSunDirection() { needs_call("cEnvironmentSettings::ComputeSunDirection"); }
