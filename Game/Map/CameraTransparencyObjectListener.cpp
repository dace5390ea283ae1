/*
 * Makes the camera transparency manager, if there is one, forget each object that leaves the map.
 * The one static listener is handed out by pointer and must not be deleted.
 */
#include "Game/Map/CameraTransparencyObjectListener.h"

#include "Game/Map/cCameraTransparencyManager.h"
#include "Game/Objects/cObjectListener.h"

namespace {
class cCameraTransparencyListener final : public cObjectListener {
public:
  void ObjectLeftMap(cMapObjectInstance* object) override {
    if (cCameraTransparencyManager::HasInstance()) cCameraTransparencyManager::GetInstance()->ForgetObject(object);
  }
};
}  // namespace

cObjectListener* CameraTransparencyObjectListener() {
  static cCameraTransparencyListener listener;
  return &listener;
}
