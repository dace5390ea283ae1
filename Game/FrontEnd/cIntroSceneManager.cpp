#include "Game/FrontEnd/cIntroSceneManager.h"

#include <memory>
#include <string>

#include "Game/FrontEnd/cSlideShow.h"
#include "Game/MapDrawing/cObjectScene.h"
#include "Platform/win32/CRuntime.h"
#include "Game/VQRMain/ORVMain.h"

namespace {
bool g_Enabled = false;
bool g_Playing = false;
// The file of the slide show now running; empty when none runs.
std::string g_SlideShow;
std::unique_ptr<cSlideShow> g_Show;
// The engine's frame runs only while a level is active; the front end's scene runs it too.
bool g_RunsEngine = false;

void RunEngineFrames(bool on) {
  if (!ORVMain::HasInstance()) return;
  ORVMain* main = ORVMain::GetInstance();
  if (on && !main->m_levelActive && cGameMode::Get().IsFrontEnd()) {
    main->m_levelActive = 1;
    g_RunsEngine = true;
  } else if (!on && g_RunsEngine) {
    // A level that started meanwhile keeps its own.
    if (cGameMode::Get().IsFrontEnd()) main->m_levelActive = 0;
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
  // An object scene runs until a screen stops it: a screen reopened over it (the main menu
  // coming back) must not tear down and rebuild the whole 3D scene.
  if (g_Playing) return;
  if (!g_SlideShow.empty() && sceneFile && _stricmp(g_SlideShow.c_str(), sceneFile) == 0) return;
  Stop();
  if (!g_Enabled || !sceneFile || !*sceneFile) return;
  cObjectScene* scene = cObjectScene::GetInstance();
  if (scene->Load(sceneFile)) {
    scene->Activate();
    g_Playing = true;
    RunEngineFrames(true);
    return;
  }
  g_SlideShow = sceneFile;
  PlaySlideShow(sceneFile);
}

void cIntroSceneManager::PlaySlideShow(const char* sceneFile) {
  g_Show.reset(new cSlideShow());
  g_Show->Reset();
  g_Show->SetFileName(sceneFile);
  g_Show->Load();
  g_Show->Start();
}

cSlideShow* cIntroSceneManager::GetSlideShow() { return g_Show.get(); }

void cIntroSceneManager::DrawFrame() {
  if (!g_Enabled || g_Playing || !g_Show) return;
  g_Show->Advance();
  g_Show->Draw();
}

void cIntroSceneManager::Stop() {
  g_SlideShow.clear();
  if (g_Show) {
    g_Show->Stop();
    g_Show.reset();
  }
  if (!g_Playing) return;
  g_Playing = false;
  cObjectScene::GetInstance()->Deactivate();
  RunEngineFrames(false);
}

bool cIntroSceneManager::IsScenePlaying() { return g_Playing; }
