#include "Game/VQRMain/LevelSceneMapListener.h"

#include "Game/Map/cMapListener.h"
#include "Game/Session/cScenarioLoader.h"

namespace {
class cLevelSceneMapListener final : public cMapListener {
public:
  void SkyChanged() override { cScenarioLoader::GetInstance()->SetupSky(); }
};
}  // namespace

cMapListener* LevelSceneMapListener() {
  static cLevelSceneMapListener listener;
  return &listener;
}
