// The stored plane material record: any bytes either read whole as a material or are refused
// leaving the record as it was; a record read back writes the same bytes it was read from,
// but for the texture slots and the draw-time area, which are stored as zeros.
#include "FuzzSupport.h"

#include "Engine/ar3d/PlaneMaterial.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PlaneMaterial m;
  m.init();
  PlaneMaterial before = m;
  if (!m.read_record(data, size)) {
    if (size >= PLANE_MATERIAL_RECORD_SIZE || !m.equals(before)) std::abort();
    return 0;
  }
  for (TextureBase* t : m.textures)
    if (t) std::abort();
  uint8_t out[PLANE_MATERIAL_RECORD_SIZE];
  m.write_record(out);
  for (size_t i = 0; i < PLANE_MATERIAL_RECORD_SIZE; ++i) {
    const bool zeroed = (i >= 40 && i < 56) || (i >= 72 && i < 88);
    if (out[i] != (zeroed ? 0 : data[i])) std::abort();
  }
  PlaneMaterial again;
  again.init();
  if (!again.read_record(out, sizeof out) || !again.equals(m)) std::abort();
  return 0;
}
