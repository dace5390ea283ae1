// The tagged chunk format: any bytes are read into a plane or refused; whatever stays in the
// plane names only its own vertices, and nothing is left referenced.
#include "FuzzSupport.h"

#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/PlaneMesh.h"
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
  fuzz::check_triangle_corners(p, true);
  for (int32_t i = 0; i < p.strip_index_count; ++i)
    if (p.strip_indices[i] >= p.vertex_count) std::abort();
  fuzz::destroy_plane(p);
  return 0;
}
