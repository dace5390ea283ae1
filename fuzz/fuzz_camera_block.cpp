// The input handler's block of a saved game: the 40-byte camera, then the ten group shortcut
// slots with their groups. A refused camera leaves the camera as it was; an accepted one holds
// only finite values within a camera's reach and writes back to the same bytes. The slots are
// read to their end or refused, never past the input.
#include "FuzzSupport.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Framework/Base/cMemoryFile.h"
#include "Game/Input/cGameInputHandler.h"
#include "Game/Input/cInputHandler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < cInputHandler::kCameraBlockSize) return 0;
  CameraBlock block;
  block.camera.init();
  const CameraParams before = block.camera;
  cMemoryFile in;
  in.Open("camera", kFileReadWrite);
  in.Write(data, static_cast<int32_t>(size));
  in.Seek(0, 0);
  const int16_t status = ReadRecord(in, block, SavedGameAt(91));
  // Checked or not, the whole block is read, so the blocks after it keep their place.
  if (in.Seek(0, 1) != cInputHandler::kCameraBlockSize) std::abort();
  const int16_t slots = cGameInputHandler::LoadGroupShortcuts(nullptr, in, SavedGameAt(91));
  if (slots != kStoredOk && slots != kStoredTruncated && slots != kStoredBadValue) std::abort();
  if (in.Seek(0, 1) > static_cast<int32_t>(size)) std::abort();
  const CameraParams& camera = block.camera;
  if (status != kStoredOk) {
    if (std::memcmp(&camera, &before, sizeof camera) != 0) std::abort();
    return 0;
  }
  const float values[] = {camera.target.x, camera.target.y, camera.target.z,    camera.heading,    camera.pitch,
                          camera.roll,     camera.distance, camera.fov_tangent, camera.ortho_scale};
  for (float v : values)
    if (!std::isfinite(v)) std::abort();
  if (camera.projection != 0 && camera.projection != 1) std::abort();
  cMemoryFile out;
  out.Open("again", kFileReadWrite);
  if (WriteRecord(out, block, SavedGameAt(91)) != kStoredOk) std::abort();
  uint8_t again[cInputHandler::kCameraBlockSize];
  out.Seek(0, 0);
  if (out.Read(again, sizeof again) != static_cast<int32_t>(sizeof again)) std::abort();
  if (std::memcmp(again, data, sizeof again) != 0) std::abort();
  return 0;
}
