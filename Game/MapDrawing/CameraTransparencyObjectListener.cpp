#include "Game/MapDrawing/CameraTransparencyObjectListener.h"

#include "Game/MapDrawing/cCameraTransparencyManager.h"
#include "Game/Objects/cObjectListener.h"

namespace {
class cCameraTransparencyListener final : public cObjectListener {
public:
  // The data tools place and remove objects with no camera to see through them.
  void ObjectLeftMap(cMapObjectInstance* object) override {
    if (cCameraTransparencyManager::HasInstance()) cCameraTransparencyManager::GetInstance()->ForgetObject(object);
  }
};
}  // namespace

cObjectListener* CameraTransparencyObjectListener() {
  static cCameraTransparencyListener listener;
  return &listener;
}
