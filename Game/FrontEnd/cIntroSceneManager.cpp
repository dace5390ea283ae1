#include "Game/FrontEnd/cIntroSceneManager.h"

#include "Game/Map/cObjectScene.h"
#include "Game/VQRMain/ORVMain.h"

namespace {
bool g_Enabled = false;
bool g_Playing = false;
// The engine's frame runs only while a level is active; the front end's scene runs it too.
bool g_RunsEngine = false;

void RunEngineFrames(bool on) {
  if (!ORVMain::HasInstance()) return;
  ORVMain* main = ORVMain::GetInstance();
  if (on && !main->m_levelActive && main->m_runMode == ORVMain::MODE_FRONT_END) {
    main->m_levelActive = 1;
    g_RunsEngine = true;
  } else if (!on && g_RunsEngine) {
    // A level that started meanwhile keeps its own.
    if (main->m_runMode == ORVMain::MODE_FRONT_END) main->m_levelActive = 0;
    g_RunsEngine = false;
  }
}
}  // namespace

void cIntroSceneManager::SetEnabled(bool enabled) {
  g_Enabled = enabled;
  if (!enabled) Stop();
}

bool cIntroSceneManager::IsEnabled() { return g_Enabled; }

void cIntroSceneManager::Play(const char* sceneFile) {
  Stop();
  if (!g_Enabled || !sceneFile || !*sceneFile) return;
  cObjectScene* scene = cObjectScene::GetInstance();
  if (scene->Load(sceneFile)) {
    scene->Activate();
    g_Playing = true;
    RunEngineFrames(true);
    return;
  }
  PlaySlideShow(sceneFile);
}

void cIntroSceneManager::Stop() {
  if (!g_Playing) return;
  g_Playing = false;
  cObjectScene::GetInstance()->Deactivate();
  RunEngineFrames(false);
}

bool cIntroSceneManager::IsScenePlaying() { return g_Playing; }
