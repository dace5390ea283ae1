#include "Game/FrontEnd/OptionsNeeds.h"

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
void cEditorPanel::Open() { needs_call("cEditorPanel::Open"); }
void cEditorPanel::Close() { needs_call("cEditorPanel::Close"); }
void cEditorPanel::SetRadioButton(const char* name, int32_t value) {
  needs_call("cEditorPanel::SetRadioButton %s %d", name ? name : "", value);
}

// The terrain sectors will rebuild their meshes with the new textures.
void RequestTerrainRebuild() { needs_call("cMapSystem::RebuildSectors"); }
