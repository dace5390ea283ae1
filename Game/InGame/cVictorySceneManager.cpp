/*
 * Runs the slow camera drift over the map once a single-player game is won or lost. BeginVictory
 * and BeginDefeat both lead to Begin, which pauses the game, clears the screen of the map and HUD,
 * and lifts the visibility limits. Update then turns elapsed time into a turn and a pull-back
 * through Drift, and Reset hands the game back. The one instance is created on demand, and
 * m_active tells whether a scene is on.
 */
#include "Game/InGame/cVictorySceneManager.h"

#include <new>

#include "Framework/Core/cWindow.h"
#include "Framework/Widgets/cDialog.h"
#include "Game/Hud/cFloatingManager.h"
#include "Game/InGame/cPauseMenu.h"
#include "Game/InGame/cStratMapMenu.h"
#include "Game/InGame/cVictoryDefeatClickMeMenu.h"
#include "Game/Input/cInputHandler.h"
#include "Game/Map/GlobalVisibilityMap.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cFeatureInstanceManager.h"
#include "Game/Scenario/GameMode.h"
#include "Platform/win32/Win32Time.h"

namespace {

cVictorySceneManager* s_Instance = nullptr;

// At this camera height the camera turns 0.09 radians a second; higher it turns faster.
constexpr float kReferenceHeight = 1700.0f;
constexpr float kTurnRate = 0.3f * 0.3f;
constexpr float kPullBackPerSecond = 100.0f;

// Loading counts as in game here, while Begin and IsSceneRunning need a game that is already
// running.
bool InGameMode() {
  const int32_t mode = cGameMode::Get().GetRunMode();
  return mode == cGameMode::MODE_GAME || mode == cGameMode::MODE_LOADING_GAME;
}

}  // namespace

cVictorySceneManager::cVictorySceneManager() = default;
cVictorySceneManager::~cVictorySceneManager() = default;

cVictorySceneManager* cVictorySceneManager::GetInstance() {
  // A failed allocation gives null instead of throwing, so callers must test the result; the next
  // call tries again.
  if (!s_Instance && InGameMode()) s_Instance = new (std::nothrow) cVictorySceneManager();
  // Outside the game modes the caller gets null even while the object still exists; HasInstance
  // and DestroyInstance look at the object itself.
  return InGameMode() ? s_Instance : nullptr;
}
bool cVictorySceneManager::HasInstance() { return s_Instance != nullptr; }
void cVictorySceneManager::DestroyInstance() {
  delete s_Instance;
  s_Instance = nullptr;
}

bool cVictorySceneManager::IsSceneRunning() {
  return s_Instance && s_Instance->m_active && cGameMode::Get().IsRunningGame();
}

float cVictorySceneManager::TurnFor(float dt, float height) { return kTurnRate * dt * (height / kReferenceHeight); }
// Negative for a pull-back: a frame of 0.02 seconds gives -2.
float cVictorySceneManager::ZoomFor(float dt) { return dt * -kPullBackPerSecond; }

void cVictorySceneManager::BeginVictory(cString reason) { Begin(true, reason); }
void cVictorySceneManager::BeginDefeat(cString reason) { Begin(false, reason); }

void cVictorySceneManager::Begin(bool victory, const cString& reason) {
  // A second call during a scene changes nothing, so the first outcome and reason stand.
  if (!cGameMode::Get().IsRunningGame() || cGameMode::Get().IsMultiplayer() || m_active) return;
  if (cPauseMenu* pause = cPauseMenu::GetInstance()) pause->PauseGame();
  m_active = true;
  m_victory = victory;
  m_reason = reason;
  // The notice was opened with the game's winner just before; a reopened notice shows it again.
  m_winner = cVictoryDefeatClickMeMenu::HasInstance() ? cVictoryDefeatClickMeMenu::GetInstance()->m_winner : -1;
  m_startTime = timeGetTime();
  if (cStratMapMenu::HasInstance()) cStratMapMenu::GetInstance()->Close();
  cFloatingManager::GetInstance()->m_hidden = true;
  // Both object managers refresh after the flag and the sectors have changed; if visibility was
  // already disabled, the costly refresh is skipped.
  if (!GlobalVisibilityMap::IsDisabled()) {
    GlobalVisibilityMap::SetDisabled(1);
    GlobalVisibilityMap::RefreshAllSectors();
    cActiveObjectInstanceManager::GetInstance()->UpdateVisibilityAll();
    cFeatureInstanceManager::GetInstance()->UpdateVisibilityAll();
  }
}

void cVictorySceneManager::Reset() {
  if (!m_active) return;
  if (cPauseMenu* pause = cPauseMenu::GetInstance()) pause->ResumeGame();
  if (cStratMapMenu* map = cStratMapMenu::GetInstance()) {
    map->Rebuild();
    if (map->m_Frame) map->m_Frame->SetPos(-1, 565);
  }
  cFloatingManager::GetInstance()->m_hidden = false;
  m_active = false;
  m_victory = false;
  m_reason = "";
  m_startTime = 0xFFFFFFFFu;
  // The next Update just takes the time, so a later scene does not start with a step measured from
  // an old one.
  m_noUpdateYet = true;
}

void cVictorySceneManager::Drift(cInputHandler* input, float dt) {
  // The camera is fetched, changed, clamped and then committed; a change made after ClampCamera
  // would escape the limits.
  input->FetchCamera();
  if (input->m_movePending) {
    // A scripted camera move runs on untouched.
    input->ApplyPendingMove();
  } else if (input->m_cameraMode >= CAMERA_INTO_FIRST_PERSON && input->m_cameraMode <= CAMERA_SLIDE_TO_STRATEGIC) {
    input->UpdateTransition();
  } else if (input->m_cameraMode == CAMERA_STRATEGIC) {
    input->RotateBy(TurnFor(dt, input->m_camera.target.z));
    input->ZoomMove(ZoomFor(dt));
  }
  input->ClampCamera();
  input->CommitCamera();
}

void cVictorySceneManager::Update(uint32_t now) {
  // The first call has no earlier time to measure from, so it records one and moves nothing.
  if (m_noUpdateYet) {
    m_noUpdateYet = false;
    m_lastUpdate = now;
    return;
  }
  if (m_active) {
    if (cInputHandler* input = cInputHandler::GetCurrent()) {
      // Unsigned, so a clock that wrapped between two frames still gives the short step.
      const uint32_t elapsed = now - m_lastUpdate;
      Drift(input, static_cast<float>(elapsed) / 1000.0f);
    }
  }
  // Kept up to date even with no scene on, so the first step of a scene spans one frame.
  m_lastUpdate = now;
}

void cVictorySceneManager::ReopenNotice() {
  cVictoryDefeatClickMeMenu* notice = cVictoryDefeatClickMeMenu::GetInstance();
  if (notice && !notice->m_Open) notice->Open(m_victory, m_winner, m_reason.IsEmpty() ? "" : m_reason.GetText());
}
