/*
 * Keeps the latest camera shaker in reach; an older one's end leaves it alone.
 */
#include "Game/Rules/CameraShaker.h"

namespace {

cCameraShaker* s_current = nullptr;

}  // namespace

cCameraShaker* cCameraShaker::Get() { return s_current; }

cCameraShaker::cCameraShaker() { s_current = this; }

cCameraShaker::~cCameraShaker() {
  if (s_current == this) s_current = nullptr;
}
