#include "Game/Input/InputNeeds.h"

#include "Framework/Base/Singleton.h"
#include "Game/VQRMain/NeedsTrace.h"
#include "Game/VQRMain/VQRMainNeeds.h"

// ---- The game and editor input handlers: the base's work only, until they are built ----

cGameInputHandler* cGameInputHandler::GetInstance() { return Singleton<cGameInputHandler>::Get(); }
bool cGameInputHandler::HasInstance() { return Singleton<cGameInputHandler>::Has(); }
void cGameInputHandler::DestroyInstance() { Singleton<cGameInputHandler>::Destroy(); }
void cGameInputHandler::OnAfterMove() {}
void cGameInputHandler::Update() { UpdateFrame(); }

cEditorInputHandler* cEditorInputHandler::GetInstance() { return Singleton<cEditorInputHandler>::Get(); }
bool cEditorInputHandler::HasInstance() { return Singleton<cEditorInputHandler>::Has(); }
void cEditorInputHandler::DestroyInstance() { Singleton<cEditorInputHandler>::Destroy(); }
void cEditorInputHandler::OnAfterMove() {}
void cEditorInputHandler::Update() { UpdateFrame(); }

// ---- The HUD ----

// No panel exists yet, so none takes the mouse.
bool cFloatingManager::OnMouse(int16_t, int16_t, int32_t) { return false; }
void cFloatingManager::Update(uint32_t) {}
void cPopupHelp::Update(uint32_t) {}
// No conversation can be shown before the banner exists.
bool cConversationPanel::IsShown() { return false; }

// ---- Selection, end of game, particles, armies ----

// No drag box is drawn before the selection manager exists.
bool cSelectionManager::IsDragSelecting() { return false; }
void cSelectionManager::SetDragStart(int16_t x, int16_t y) { needs_call("cSelectionManager::SetDragStart %d %d", x, y); }
bool cVictorySceneManager::IsSceneRunning() { return false; }
// The rules decide no end before the victory conditions exist.
bool cVictoryConditions::IsGameOver() { return false; }
void cParticleRenderer::Update(int32_t) {}
void cParticleRenderer::EnableAll(bool on) { needs_call("cParticleRenderer::EnableAll %d", on ? 1 : 0); }
int32_t ArmyCurrentAction(const cMapObjectActiveInstance*) { return 0; }

// ---- The framework's cursor lock and the display's draw-GUI flag ----

void LockCursor(int32_t packed) { needs_call("LockCursor %d", packed); }
void ShowHardwareCursor(bool hide) { needs_call("ShowHardwareCursor %d", hide ? 1 : 0); }
void SetCursorPosition(int32_t packed) { needs_call("SetCursorPosition %d", packed); }
void SetDisplayDrawGui(bool on) { needs_call("SetDisplayDrawGui %d", on ? 1 : 0); }
