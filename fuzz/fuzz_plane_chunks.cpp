// The tagged chunk format: any bytes are read into a plane or refused; whatever stays in the
// plane names only its own vertices, and nothing is left referenced.
#include "FuzzSupport.h"

#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/PlaneMesh.h"
#include "Engine/ar3d/TextureManager.h"
#include "Engine/ilib/FileMem.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::init();
  fuzz::quiet_mesh_reading();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::MemoryInput input(data, size);
  FileMem& f = input.file();
  Plane p;
  p.init(1, 0);
  p.read_chunks(&f, 0);
  for (int32_t t = 0; t < p.triangle_count; ++t)
    for (int k = 0; k < 3; ++k) {
      const uint16_t i = p.triangles[3 * t + k];
      if (i != PLANE_NO_INDEX && i >= p.vertex_count) std::abort();
    }
  for (int32_t i = 0; i < p.strip_index_count; ++i)
    if (p.strip_indices[i] >= p.vertex_count) std::abort();
  p.destroy();
  TextureManager::purge_cache(0);
  if (TextureManager::named.count + TextureManager::unnamed.count != 0) std::abort();
  return 0;
}
