// Skinned and rigid mesh sections: any bytes are read into a plane and its skin or refused,
// never read past their end; what is left names only filled vertices, the skin poses the plane
// without leaving its frames, and a destroyed plane leaves no texture reference behind. The
// first byte chooses the reader: bit 1 the rigid form (bits 2-7 + 1 frames set up beforehand),
// otherwise the skinned form with hardware skinning wanted when bit 0 is set.
#include "FuzzSupport.h"

#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/PlaneMesh.h"
#include "Engine/ar3d/RenderDevice.h"
#include "Engine/ar3d/SkinMesh.h"
#include "Engine/ilib/FileMem.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::init();
  fuzz::quiet_mesh_reading();
  // Reach the device-skinned layouts and the normal-map conversions too.
  RenderDevice::vs_skinning = 1;
  RenderDevice::hw_vertex_shaders = 1;
  RenderDevice::bump_mapping = 1;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t mode = data[0];
  fuzz::MemoryInput input(data + 1, size - 1);
  FileMem& f = input.file();
  Plane p;
  p.init(1, 0);
  SkinMesh skin;
  if (mode & 2) {
    p.setup(0, 0, 0, 1 + (mode >> 2));
    p.read_rigid_mesh(&f, &skin, 0);
  } else {
    p.read_skinned_mesh(&f, &skin, (mode & 1) != 0, 0);
  }
  if (f.tell() < 0 || f.tell() > input.size()) std::abort();
  fuzz::check_triangle_corners(p);
  if (skin.vertex_count() > p.vertex_count) std::abort();
  if (p.frames && skin.bone_count() > p.frame_count) std::abort();
  skin.deform(&p);
  skin.clear();
  fuzz::destroy_plane(p);
  return 0;
}
