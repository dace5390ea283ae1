/*
 * Shakes the camera of the current input handler at the grid position of a destroyed building;
 * with no current handler the event is dropped.
 */
#include "Game/Input/InputObjectListener.h"

#include "Game/Input/cInputHandler.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cObjectListener.h"

namespace {
class cInputListener final : public cObjectListener {
public:
  void BuildingDestroyed(const cBuildingInstance& building) override {
    if (cInputHandler* input = cInputHandler::GetCurrent())
      input->AddCameraEpicenter(building.m_gridPos.x, building.m_gridPos.y, 1.0f, 2000.0f);
  }
};
}  // namespace

cObjectListener* InputObjectListener() {
  // Created at the first call and kept until the program ends, so the caller must not delete it.
  static cInputListener listener;
  return &listener;
}
