// A plane's queue path: the same material runs as its draw, handed to a render queue under
// pooled material handles that the plane caches from frame to frame.
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/PlaneRuns.h"

#include "Engine/ar3d/RenderDevice.h"
#include "Engine/ar3d/RenderQueue.h"
#include "Engine/ar3d/View.h"
#include "Engine/ilib/Mem.h"

#include <cstring>

namespace {

using plane_runs::Borrowed;
using plane_runs::run_end;
using plane_runs::takes_part;

// The vertex range of material m as a minimum and a limit; a limit below the minimum lets the
// queue take the range from the indices.
void run_range(const Plane* p, uint32_t m, int32_t* minimum, int32_t* limit) {
  // The group's highest vertex is included in its range, so the limit is one more: vertices 10 to
  // 25 give 10 and 26. A single triangle or material takes the whole plane, and otherwise the pair
  // is deliberately reversed to say that the range is unknown.
  if (p->group_ranges && m < static_cast<uint32_t>(p->material_count)) {
    *minimum = static_cast<int32_t>(p->group_ranges[m].lowest);
    *limit = static_cast<int32_t>(p->group_ranges[m].highest) + 1;
  } else if (p->triangle_count == 1 || p->material_count == 1) {
    *minimum = 0;
    *limit = p->vertex_count;
  } else {
    *minimum = p->vertex_count;
    *limit = 0;
  }
}

// The cached handle slot of material m, null for the default material.
int32_t* handle_slot(Plane* p, uint32_t m) {
  if (m >= static_cast<uint32_t>(p->material_count)) return nullptr;
  // Up to four handles live in the plane itself, more in a separate array. Null is also the answer
  // when that array could not be allocated; the caller then works with a temporary handle.
  if (p->material_count <= 4) return &p->queue_handles[m];
  return p->queue_handles_more ? &p->queue_handles_more[m] : nullptr;
}

// Zeroes the cached handles once after they have been marked invalid, so that a stale handle is
// not offered to the queue. The separate array is sized by the material capacity, not the current
// count.
void prepare_handles(Plane* p) {
  if (p->queue_handles_valid) return;
  if (p->material_count <= 4) {
    std::memset(p->queue_handles, 0, sizeof p->queue_handles);
  } else {
    const size_t bytes = static_cast<size_t>(p->material_capacity) * sizeof(int32_t);
    if (!p->queue_handles_more)
      p->queue_handles_more = static_cast<int32_t*>(Mem::resize(nullptr, bytes, __FILE__, __LINE__));
    if (p->queue_handles_more) std::memset(p->queue_handles_more, 0, bytes);
  }
  p->queue_handles_valid = 1;
}

}  // namespace

void plane_runs::share_source_buffers(Plane* p) {
  // Only a clone in buffer mode 0 draws from device buffers, so nothing else needs the references.
  if (!p->is_shallow || !p->source || p->buffer_mode != 0) return;
  bool took = false;
  if (!p->vertex_buffer && p->source->vertex_buffer) {
    p->vertex_buffer = p->source->vertex_buffer;
    // The clone holds a reference of its own, so the buffer outlives the source if need be, and
    // make_unique can release it like any other.
    p->vertex_buffer->AddRef();
    took = true;
  }
  if (!p->index_buffer && p->source->index_buffer) {
    p->index_buffer = p->source->index_buffer;
    p->index_buffer->AddRef();
    took = true;
  }
  // A listener with an owner is already registered, and adding it a second time is avoided. Its
  // callback is set up only once and survives being removed.
  if (took && !p->reset_listener.owner) {
    if (!p->reset_listener.callback) p->reset_listener.init(&Plane::on_device_reset, reinterpret_cast<uintptr_t>(p), 0);
    RenderDevice::add_reset_listener(&p->reset_listener);
  }
}

void Plane::queue(RenderQueue* q, View* view, int32_t pass) {
  if (!q) return;
  if (pass == 2 && opaque_state == 1) return;
  if (lod_count > 0) {
    // Level 0 is this plane itself. When the chosen level has no plane, this one is queued
    // instead.
    int level = select_lod(view);
    if (level != 0) {
      if (Plane* lod = get_lod(&level, true)) {
        lod->queue(q, view, pass);
        return;
      }
    }
  }
  update_buffers();
  if (world_space && vertex_type == 5 && bump && !tangents_built) {
    tangents_built = 1;
    build_tangent_frames();
  }
  if (!has_pass(pass)) return;
  // A shallow clone (every actor's plane) holds no arrays of its own: it queues its source's.
  Borrowed borrowed(this);
  // Tested only after the loan, because a shallow clone has no triangles of its own until then.
  if (!triangle_materials || triangle_count <= 0) return;
  // Nothing else fills the source's buffers when the definition's own plane is never drawn.
  if (is_shallow && source) source->update_buffers();
  plane_runs::share_source_buffers(this);
  if (buffer_mode == 0 && (!vertex_buffer || !index_buffer)) return;

  q->select_layer(kind);
  // The key is filled in place. Vertex type and render flags are the same for the whole plane,
  // while the material changes per run and the primitive per item, so both must be written before
  // the begin_item they belong to.
  QueueKey* key = q->get_key();
  key->vertex_type = static_cast<uint32_t>(vertex_type);
  prepare_handles(this);
  const uint32_t flags = get_render_flags(view);
  // Vertices already in world space need neither transform nor bones.
  TransformFrame* transform = world_space ? nullptr : frames;
  const uint32_t bones = world_space ? 0u : static_cast<uint32_t>(frame_count);
  // Shared by the runs that have no slot to cache in; it is forgotten when the call ends.
  int32_t default_handle = 0;

  const uint32_t count = static_cast<uint32_t>(triangle_count);
  for (uint32_t i = 0; i < count;) {
    const uint32_t m = triangle_materials[i];
    const uint32_t end = run_end(this, i);
    // Stands in for a run whose material number is out of range. It lives for this run only, so
    // its textures are released at the end of the loop body.
    PlaneMaterial fallback;
    PlaneMaterial* material = nullptr;
    if (m < static_cast<uint32_t>(material_count) && materials) {
      material = &materials[m];
    } else {
      fallback.init();
      material = &fallback;
    }
    if (takes_part(*material, pass)) {
      int32_t* slot = handle_slot(this, m);
      int32_t& handle = slot ? *slot : default_handle;
      // Last frame's handle goes in as a starting point, and the answer is written back through
      // the reference, which keeps the plane's cache current.
      handle = q->find_material(handle, material);
      key->material = static_cast<uint32_t>(handle);
      key->render_flags = flags;
      int32_t minimum, limit;
      run_range(this, m, &minimum, &limit);
      if (buffer_mode == 0) {
        key->primitive = 4;
        q->begin_item(0);
        // An unknown range is widened to all vertices here, so that the buffer path gets a real
        // one.
        if (limit < minimum) {
          minimum = 0;
          limit = vertex_count;
        }
        // Entries count triangles while the queue wants index positions: entries 2 up to 5 become
        // indices 6 up to 15, three triangles.
        q->add_indexed_run_from_buffers(vertex_buffer, static_cast<uint32_t>(minimum), static_cast<uint32_t>(limit),
                                        index_buffer, 3 * i, 3 * end, end - i, transform, bones);
      } else if (!has_lines_or_points) {
        key->primitive = 4;
        q->begin_item(0);
        q->add_indexed_run(vertices, static_cast<uint32_t>(vertex_count), minimum, limit, triangles, 3 * i, 3 * end,
                           end - i, transform, bones);
      } else {
        // Blocks of entries of one size, each under its own primitive kind.
        for (uint32_t b = i; b < end;) {
          // The size serves as the primitive kind too: 1 for a single vertex, 4 for triangles,
          // anything else for an entry of two vertices.
          const int size = triangle_entry_size(triangles, static_cast<int32_t>(b));
          uint32_t block_end = b + 1;
          while (block_end < end && triangle_entry_size(triangles, static_cast<int32_t>(block_end)) == size)
            ++block_end;
          key->primitive = static_cast<uint32_t>(size);
          q->begin_item(0);
          // Points and lines go in one at a time, because each entry still takes three indices and
          // the unused ones would spoil a continuous run. Entry 7 as a line uses indices 21 and 22
          // only. Entries naming a vertex the plane lacks are left out.
          for (uint32_t e = b; e < block_end && size != 4; ++e) {
            const uint16_t v = triangles[3 * e];
            if (v >= vertex_count) continue;
            if (size == 1)
              q->add_vertex_run(vertices, v, v + 1u, 1, transform, bones);
            else if (triangles[3 * e + 1] < vertex_count)
              q->add_indexed_run(vertices, static_cast<uint32_t>(vertex_count), vertex_count, 0, triangles, 3 * e,
                                 3 * e + 2, 1, transform, bones);
          }
          if (size == 4)
            q->add_indexed_run(vertices, static_cast<uint32_t>(vertex_count), minimum, limit, triangles, 3 * b,
                               3 * block_end, block_end - b, transform, bones);
          b = block_end;
        }
      }
    }
    if (material == &fallback) fallback.release_textures();
    i = end;
  }
}
