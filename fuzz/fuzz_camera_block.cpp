// The input handler's 40-byte camera block of a saved game. A refused block leaves the camera
// as it was; an accepted one holds only finite values within a camera's reach and writes back
// to the same bytes.
#include "FuzzSupport.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Game/Input/cInputHandler.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < cInputHandler::kCameraBlockSize) return 0;
  CameraParams camera;
  camera.init();
  CameraParams before = camera;
  if (!cInputHandler::ReadCameraBlock(data, &camera)) {
    if (std::memcmp(&camera, &before, sizeof camera) != 0) std::abort();
    return 0;
  }
  const float values[] = {camera.target.x, camera.target.y, camera.target.z, camera.heading,
                          camera.pitch,    camera.roll,     camera.distance, camera.fov_tangent, camera.ortho_scale};
  for (float v : values)
    if (!std::isfinite(v)) std::abort();
  if (camera.projection != 0 && camera.projection != 1) std::abort();
  uint8_t again[cInputHandler::kCameraBlockSize];
  cInputHandler::WriteCameraBlock(camera, again);
  if (std::memcmp(again, data, sizeof again) != 0) std::abort();
  return 0;
}
