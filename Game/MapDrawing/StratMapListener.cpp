#include "Game/MapDrawing/StratMapListener.h"

#include "Game/MapDrawing/StratMap.h"
#include "Game/Map/cMapListener.h"

namespace {
class cStratMapListener final : public cMapListener {
public:
  // A strategic map made later starts dirty.
  void TerrainRedrawn(GridPos, GridPos) override {
    if (StratMap::HasInstance()) StratMap::GetInstance()->m_terrainDirty = 1;
  }
  // Only a screen that shows the strategic map makes it: the data tools have none.
  void PreviewWanted(uint32_t* pixels, int32_t size) override {
    if (!StratMap::HasInstance() || size <= 0) return;
    const uint32_t side = static_cast<uint32_t>(size);
    StratMap* strat = StratMap::GetInstance();
    // The layers copy their whole picture: only pictures of the preview's size fit the buffer.
    for (int slot : {StratMap::SLOT_TERRAIN, StratMap::SLOT_FEATURES, StratMap::SLOT_BUILDINGS}) {
      const StratMapLayer* layer = strat->GetLayer(slot);
      if (layer && (layer->m_width != side || layer->m_height != side)) return;
    }
    strat->ComposePreview(pixels);
  }
};
}  // namespace

cMapListener* StratMapListener() {
  static cStratMapListener listener;
  return &listener;
}
