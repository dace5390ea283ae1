// The material runs a plane is drawn and queued in, shared by its draw and its queue path.
#pragma once

#include <cstdint>

#include "Engine/ar3d/Plane.h"

namespace plane_runs {

// Whether a material takes part in a pass (pass 3 also takes the glow materials).
inline bool takes_part(const PlaneMaterial& m, int32_t pass) {
  return m.render_layer == pass || (pass == 3 && m.glow_pass);
}

// A shallow clone reads its source's arrays for the length of one draw or queue.
class Borrowed {
public:
  explicit Borrowed(Plane* p) : p_(p) { p_->borrow_source_arrays(); }
  ~Borrowed() { p_->return_source_arrays(); }
  Borrowed(const Borrowed&) = delete;
  Borrowed& operator=(const Borrowed&) = delete;

private:
  Plane* p_;
};

// A shallow clone of buffer mode 0 takes references to its source's buffers while it lacks its
// own, and gives them up on a device reset like its own.
void share_source_buffers(Plane* p);

// One past the last entry of the run that starts at entry i.
inline uint32_t run_end(const Plane* p, uint32_t i) {
  const uint32_t count = static_cast<uint32_t>(p->triangle_count);
  if (count == 1 || p->material_count == 1) return count;
  const uint16_t m = p->triangle_materials[i];
  if (p->group_ends && m < p->material_count) {
    const uint32_t e = p->group_ends[m];
    // Ends that do not move forward (groups made before the triangles changed) are not
    // trusted: the run is found by its material instead.
    if (e > i && e <= count) return e;
  }
  uint32_t e = i + 1;
  while (e < count && p->triangle_materials[e] == m) ++e;
  return e;
}

}  // namespace plane_runs
