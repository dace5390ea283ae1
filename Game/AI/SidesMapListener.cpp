/*
 * Hands the map's CellsComing call to SideManager::Reset through one static listener that every
 * caller shares.
 */
#include "Game/AI/SidesMapListener.h"

#include "Game/AI/SideManager.h"
#include "Game/Map/cMapListener.h"

namespace {
class cSidesMapListener final : public cMapListener {
public:
  void CellsComing() override { SideManager::Reset(8); }
};
}  // namespace

cMapListener* SidesMapListener() {
  static cSidesMapListener listener;
  return &listener;
}
