/*
 * Turns each terrain redraw report into a dirty mark on the strategic map, whichever cells
 * changed, through one shared static listener.
 */
#include "Game/Map/StratMapListener.h"

#include "Game/Map/StratMap.h"
#include "Game/Map/cMapListener.h"

namespace {
class cStratMapListener final : public cMapListener {
public:
  // A strategic map made later starts dirty.
  void TerrainRedrawn(GridPos, GridPos) override {
    if (StratMap::HasInstance()) StratMap::GetInstance()->m_terrainDirty = 1;
  }
};
}  // namespace

cMapListener* StratMapListener() {
  static cStratMapListener listener;
  return &listener;
}
