/*
 * Passes the map's sky changes to the scenario loader and its loading steps to the application
 * object, through one shared listener.
 */
#include "Game/VQRMain/LevelSceneMapListener.h"

#include "Game/Map/cMapListener.h"
#include "Game/Session/cScenarioLoader.h"
#include "Game/VQRMain/ORVMain.h"

namespace {
class cLevelSceneMapListener final : public cMapListener {
public:
  void SkyChanged() override { cScenarioLoader::GetInstance()->SetupSky(); }
  void LoadProgress(int16_t percent, const char* tag) override {
    // Without an application object the step is dropped, not shown.
    if (ORVMain::HasInstance()) ORVMain::GetInstance()->ShowLoadProgress(percent, tag);
  }
};
}  // namespace

cMapListener* LevelSceneMapListener() {
  static cLevelSceneMapListener listener;
  return &listener;
}
