#include "Game/FrontEnd/cIntroSceneManager.h"

#include "Game/Map/cObjectScene.h"

namespace {
bool g_Enabled = false;
bool g_Playing = false;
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
    return;
  }
  PlaySlideShow(sceneFile);
}

void cIntroSceneManager::Stop() {
  if (!g_Playing) return;
  g_Playing = false;
  cObjectScene::GetInstance()->Deactivate();
}

bool cIntroSceneManager::IsScenePlaying() { return g_Playing; }
