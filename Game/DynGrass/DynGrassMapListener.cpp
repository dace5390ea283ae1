#include "Game/DynGrass/DynGrassMapListener.h"

#include "Game/DynGrass/cDynGrassManager.h"
#include "Game/Map/cMapListener.h"

namespace {
// How far from the camera's target grass is planted.
constexpr int kGrassRadius = 1000;

class cDynGrassMapListener final : public cMapListener {
public:
  void MapOpened() override { cDynGrassManager::GetInstance()->Init(kGrassRadius, true); }
  void MapClosing() override { cDynGrassManager::DestroyInstance(); }
  void MapStepped() override {
    if (cDynGrassManager::HasInstance()) cDynGrassManager::GetInstance()->Update();
  }
  // From the first patch the region touches, so that a region not aligned on patches drops
  // every patch it overlaps.
  void ShadowsChanged(GridPos low, GridPos high) override {
    if (!cDynGrassManager::HasInstance()) return;
    cDynGrassManager* grass = cDynGrassManager::GetInstance();
    const int32_t size = cDynGrassManager::kPatchSize;
    for (int32_t x = low.x - low.x % size; x <= high.x; x += size)
      for (int32_t y = low.y - low.y % size; y <= high.y; y += size)
        grass->RemovePatchAt(static_cast<int16_t>(x), static_cast<int16_t>(y), true);
  }
};
}  // namespace

cMapListener* DynGrassMapListener() {
  static cDynGrassMapListener listener;
  return &listener;
}
