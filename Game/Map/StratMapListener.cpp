#include "Game/Map/StratMapListener.h"

#include "Game/Map/StratMap.h"
#include "Game/Map/cMapListener.h"

namespace {
class cStratMapListener final : public cMapListener {
public:
  void TerrainRedrawn(GridPos, GridPos) override { StratMap::GetInstance()->m_terrainDirty = 1; }
};
}  // namespace

cMapListener* StratMapListener() {
  static cStratMapListener listener;
  return &listener;
}
