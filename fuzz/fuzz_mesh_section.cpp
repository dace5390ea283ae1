// Static mesh sections: any bytes are read into a plane or refused, never read past their end,
// and a destroyed plane leaves no texture reference behind.
#include "FuzzSupport.h"

#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/PlaneMesh.h"
#include "Engine/ar3d/TextureManager.h"
#include "Engine/ilib/FileMem.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::init();
  plane_mesh::log_output = [](const char*) {};
  TextureManager::log_output = [](const char*) {};
  TextureManager::init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Its own block of exactly the input's size, so that a read past the end is caught.
  std::vector<uint8_t> image(data, data + size);
  FileMem f;
  f.open_memory(image.data(), static_cast<int>(image.size()));
  Plane p;
  p.init(1, 0);
  p.read_mesh(&f, 0);
  if (f.tell() < 0 || f.tell() > static_cast<int>(size)) std::abort();
  for (int32_t t = 0; t < p.triangle_count; ++t)
    for (int k = 0; k < 3; ++k)
      if (p.triangles[3 * t + k] >= p.vertex_count) std::abort();
  p.destroy();
  TextureManager::purge_cache(0);
  if (TextureManager::named.count + TextureManager::unnamed.count != 0) std::abort();
  return 0;
}
