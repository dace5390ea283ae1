#include "Engine/ar3d/StaticBatcher.h"

#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/PlaneMaterial.h"
#include "Engine/ar3d/TextureBase.h"
#include "Engine/ar3d/VertexType.h"
#include "Engine/ilib/ErrorHandler.h"

#include <algorithm>
#include <cstring>

void BatchRange::set_buffer(IDirect3DResource9* b) {
  if (b) b->AddRef();
  if (buffer) buffer->Release();
  buffer = b;
}

namespace {

// 0 for render mode 1, 1 for 35, 2 for 34, 3 for every other mode.
int mode_class(const PlaneMaterial* m) {
  switch (m->render_mode) {
    case 1: return 0;
    case 35: return 1;
    case 34: return 2;
    default: return 3;
  }
}

// A failure while the device is lost is expected: the reset makes the buffers again. Any other
// is the engine's fatal report.
void report_failure(const char* format, HRESULT hr) {
  if (RenderDevice::check_lost() != 0) return;
  ErrorHandler::fatal(format, RenderDevice::error_string(hr));
}

bool indices_within(const Plane* p) {
  const uint16_t* t = p->triangles;
  const uint32_t n = 3u * static_cast<uint32_t>(p->triangle_count);
  const uint32_t limit = static_cast<uint32_t>(p->vertex_count);
  for (uint32_t i = 0; i < n; ++i)
    if (t[i] >= limit) return false;
  return true;
}

}  // namespace

bool static_batch_less(const StaticBatch* a, const StaticBatch* b) {
  if (a->material->equals(*b->material)) return false;
  return mode_class(a->material) < mode_class(b->material);
}

StaticBatcher::StaticBatcher() {
  // Filled once and drawn many times: a static buffer, not a dynamic one.
  buffer_use_flags_ = RenderDevice::dynamic_vb_usage & ~static_cast<uint32_t>(D3DUSAGE_DYNAMIC);
  reset_listener_.init(&StaticBatcher::on_device_reset, reinterpret_cast<uintptr_t>(this), 0);
}

StaticBatcher::~StaticBatcher() {
  if (reset_listener_.owner) RenderDevice::remove_reset_listener(&reset_listener_);
  release_buffers();
  delete_batches();
  plane_offsets_.clear();
  plane_list_.clear();
}

const StaticBatcher::PlaneEntry* StaticBatcher::entry_of(const Plane* plane) const {
  auto it = plane_offsets_.find(const_cast<Plane*>(plane));
  return it == plane_offsets_.end() ? nullptr : &it->second;
}

StaticBatcher::PlaneEntry* StaticBatcher::entry_of(const Plane* plane) {
  auto it = plane_offsets_.find(const_cast<Plane*>(plane));
  return it == plane_offsets_.end() ? nullptr : &it->second;
}

bool StaticBatcher::add_plane(Plane* plane) {
  if (!plane || plane_offsets_.count(plane)) return false;
  const VertexType* vt = vertex_type_info(plane->vertex_type);
  if (!vt) return false;
  // Layouts without an FVF code share code 0 but not their stride: the layout itself must match.
  if (!plane_offsets_.empty() && plane->vertex_type != vertex_type_) return false;
  if (!plane->triangles || !plane->triangle_materials || plane->triangle_count <= 0 || !plane->vertices) return false;
  if (plane->vertex_count <= 0 || plane->vertex_count > PLANE_MAX_VERTICES) return false;
  // Line and point entries carry 0xFFFF, which no plane's vertex reaches: this refuses them too.
  if (!indices_within(plane)) return false;
  const int32_t stride = plane_vertex_stride(plane->vertex_type);
  const int64_t vertex_bytes = vertex_bytes_ + static_cast<int64_t>(plane->vertex_count) * stride;
  const int64_t index_bytes = index_bytes_ + static_cast<int64_t>(plane->triangle_count) * 6;
  if (stride <= 0 || vertex_bytes > kMaxBufferBytes || index_bytes > kMaxBufferBytes) return false;

  if (plane_offsets_.empty()) {
    vertex_format_ = vt->fvf;
    vertex_type_ = plane->vertex_type;
    vertex_stride_ = stride;
    index_format_ = index_format();
  }
  PlaneEntry& e = plane_offsets_[plane];
  e.vertex_count = plane->vertex_count;
  e.triangle_count = plane->triangle_count;
  vertex_total_ += plane->vertex_count;
  triangle_total_ += plane->triangle_count;
  vertex_bytes_ = static_cast<int32_t>(vertex_bytes);
  index_bytes_ = static_cast<int32_t>(index_bytes);
  return true;
}

void StaticBatcher::queue_plane(Plane* plane) {
  if (plane) plane_list_.push_back(plane);
}

void StaticBatcher::release_buffers() {
  if (vertex_buffer_) vertex_buffer_->Release();
  if (index_buffer_) index_buffer_->Release();
  vertex_buffer_ = nullptr;
  index_buffer_ = nullptr;
}

bool StaticBatcher::build_buffers() {
  wanted_ = vertex_bytes_ > 0;
  // Registered before the first try: a build refused while the device is lost is made again
  // by the reset.
  if (wanted_ && RenderDevice::device && !reset_listener_.owner) RenderDevice::add_reset_listener(&reset_listener_);
  return fill_buffers();
}

bool StaticBatcher::fill_buffers() {
  release_buffers();
  IDirect3DDevice9* device = RenderDevice::device;
  if (vertex_bytes_ <= 0 || index_bytes_ <= 0 || !device) return false;

  HRESULT hr = device->CreateVertexBuffer(static_cast<UINT>(vertex_bytes_), buffer_use_flags_, vertex_format_,
                                          D3DPOOL_DEFAULT, &vertex_buffer_, nullptr);
  if (FAILED(hr)) {
    vertex_buffer_ = nullptr;
    report_failure("Cannot create vertex buffer (%s)", hr);
    return false;
  }
  hr = device->CreateIndexBuffer(static_cast<UINT>(index_bytes_), buffer_use_flags_, index_format_, D3DPOOL_DEFAULT,
                                 &index_buffer_, nullptr);
  if (FAILED(hr)) {
    index_buffer_ = nullptr;
    release_buffers();
    report_failure("Cannot create index buffer (%s)", hr);
    return false;
  }

  void* vertex_data = nullptr;
  hr = vertex_buffer_->Lock(0, static_cast<UINT>(vertex_bytes_), &vertex_data, D3DLOCK_NOSYSLOCK);
  if (FAILED(hr)) {
    release_buffers();
    report_failure("Cannot lock vertex buffer (%s)", hr);
    return false;
  }
  void* index_data = nullptr;
  hr = index_buffer_->Lock(0, static_cast<UINT>(index_bytes_), &index_data, D3DLOCK_NOSYSLOCK);
  if (FAILED(hr)) {
    vertex_buffer_->Unlock();
    release_buffers();
    report_failure("Cannot lock index buffer (%s)", hr);
    return false;
  }

  // Each plane keeps the place add_plane accounted for it; a plane that changed since then is
  // not copied (and gets no batches), so the copy never passes what was accounted.
  uint8_t* vertex_out = static_cast<uint8_t*>(vertex_data);
  uint8_t* index_out = static_cast<uint8_t*>(index_data);
  int32_t vertices_so_far = 0, indices_so_far = 0;
  for (auto& [plane, e] : plane_offsets_) {
    e.vertex_offset = vertices_so_far;
    e.index_offset = indices_so_far;
    e.copied = plane->vertex_type == vertex_type_ && plane->vertex_count == e.vertex_count &&
               plane->triangle_count == e.triangle_count && plane->vertices && plane->triangles &&
               plane->triangle_materials && indices_within(plane);
    const size_t vertex_size = static_cast<size_t>(e.vertex_count) * static_cast<size_t>(vertex_stride_);
    const size_t index_size = static_cast<size_t>(e.triangle_count) * 6;
    if (e.copied) {
      std::memcpy(vertex_out, plane->get_vertices(nullptr), vertex_size);
      std::memcpy(index_out, plane->triangles, index_size);
    }
    vertex_out += vertex_size;
    index_out += index_size;
    vertices_so_far += e.vertex_count;
    indices_so_far += 3 * e.triangle_count;
  }
  vertex_buffer_->Unlock();
  index_buffer_->Unlock();

  // Batches made before (a rebuild after a device reset) point at the new buffers again.
  size_t kept = 0;
  for (std::unique_ptr<StaticBatch>& b : batches_) {
    PlaneEntry* e = entry_of(b->plane);
    if (!e || !e->copied) {
      if (e) e->batched = false;
      continue;
    }
    b->vertices.start = e->vertex_offset;
    b->vertices.set_buffer(vertex_buffer_);
    b->indices.start = e->index_offset + 3 * static_cast<int32_t>(b->first_entry);
    b->indices.set_buffer(index_buffer_);
    batches_[kept++] = std::move(b);
  }
  batches_.resize(kept);
  return true;
}

void StaticBatcher::on_device_reset(uintptr_t user_data, int mode, int32_t) {
  StaticBatcher* self = reinterpret_cast<StaticBatcher*>(user_data);
  if (mode == 0) {
    // Every default-pool buffer must be gone before the device can be reset, the ranges'
    // references included.
    self->release_buffers();
    for (const std::unique_ptr<StaticBatch>& b : self->batches_) {
      b->vertices.set_buffer(nullptr);
      b->indices.set_buffer(nullptr);
    }
  } else if (self->wanted_) {
    self->fill_buffers();
  }
}

int StaticBatcher::make_batches() {
  // One sort at the end orders the batches as a sort after every plane would.
  int made = 0;
  for (Plane* p : plane_list_) made += add_runs(p);
  sort_batches();
  return made;
}

int StaticBatcher::add_batches(Plane* plane) {
  const int made = add_runs(plane);
  sort_batches();
  return made;
}

void StaticBatcher::sort_batches() {
  // Stable, so that batches of one class keep the order of their planes and runs.
  std::stable_sort(batches_.begin(), batches_.end(),
                   [](const std::unique_ptr<StaticBatch>& a, const std::unique_ptr<StaticBatch>& b) {
                     return static_batch_less(a.get(), b.get());
                   });
}

int StaticBatcher::add_runs(Plane* plane) {
  PlaneEntry* e = entry_of(plane);
  // A plane listed twice would be drawn twice over itself.
  if (!e || !e->copied || e->batched || !vertex_buffer_ || !index_buffer_) return 0;
  const uint32_t count = static_cast<uint32_t>(e->triangle_count);
  if (plane->triangle_count != e->triangle_count || plane->vertex_count != e->vertex_count ||
      !plane->triangle_materials)
    return 0;
  const bool by_groups = count > 1 && plane->material_count > 1;
  if (by_groups && !plane->group_ends) return 0;

  // The runs are checked before any batch is made: group ends that do not move forward or
  // pass the plane's end (a plane changed since they were computed) make the plane give none.
  struct Run {
    uint32_t first, end;
    const PlaneMaterial* material;
  };
  std::vector<Run> runs;
  for (uint32_t i = 0; i < count;) {
    const uint16_t m = plane->triangle_materials[i];
    uint32_t end = count;
    if (by_groups) {
      if (m >= plane->material_count) {
        // A material past the count has no group end: the run goes on while the index repeats.
        end = i + 1;
        while (end < count && plane->triangle_materials[end] == m) ++end;
      } else {
        end = plane->group_ends[m];
        if (end <= i || end > count) return 0;
      }
    }
    if (m < plane->material_count && plane->materials) runs.push_back(Run{i, end, &plane->materials[m]});
    i = end;
  }

  for (const Run& r : runs) {
    std::unique_ptr<StaticBatch> b = std::make_unique<StaticBatch>();
    b->vertices.set_buffer(vertex_buffer_);
    b->vertices.start = e->vertex_offset;
    b->vertices.count = static_cast<uint32_t>(e->vertex_count);
    b->indices.set_buffer(index_buffer_);
    b->indices.start = e->index_offset + 3 * static_cast<int32_t>(r.first);
    b->indices.count = 3 * (r.end - r.first);
    b->material = r.material;
    b->plane = plane;
    b->first_entry = r.first;
    batches_.push_back(std::move(b));
  }
  e->batched = !runs.empty();
  return static_cast<int>(runs.size());
}

void StaticBatcher::apply_material(const PlaneMaterial* m) {
  D3DMATERIAL9 d3d_material;
  RenderDevice::set_material(m->to_d3d_material(&d3d_material));
  IDirect3DDevice9* device = RenderDevice::device;
  for (int s = 0; s < 4; ++s) {
    TextureBase* t = m->textures[s];
    if (t) {
      if (stages_known_ && t == stage_textures_[s]) continue;
      RenderDevice::set_stage_texture(device, s, t->base_texture);
      stage_textures_[s] = t;
    } else if (!stages_known_ || stage_textures_[s]) {
      RenderDevice::set_stage_texture(device, s, nullptr);
      stage_textures_[s] = nullptr;
    }
  }
  stages_known_ = true;
  current_material_ = m;
}

void StaticBatcher::draw() {
  IDirect3DDevice9* device = RenderDevice::device;
  if (!device || batches_.empty()) return;
  if (wanted_ && (!vertex_buffer_ || !index_buffer_)) fill_buffers();
  if (!vertex_buffer_ || !index_buffer_ || batches_.empty()) return;

  // Other draws change the device material and textures between two frames of the batcher:
  // the first batch of a frame sets them in full (the device's own records still skip what
  // it already holds).
  current_material_ = nullptr;
  stages_known_ = false;

  D3DMATRIX identity;
  std::memset(&identity, 0, sizeof identity);
  identity._11 = identity._22 = identity._33 = identity._44 = 1.0f;
  device->SetTransform(D3DTS_WORLD, &identity);
  HRESULT hr = device->SetStreamSource(0, vertex_buffer_, 0, static_cast<UINT>(vertex_stride_));
  if (FAILED(hr)) {
    ErrorHandler::fatal("Cannot set vertex buffer (%s)", RenderDevice::error_string(hr));
    return;
  }
  hr = device->SetIndices(index_buffer_);
  if (FAILED(hr)) {
    ErrorHandler::fatal("Cannot set index buffer (%s)", RenderDevice::error_string(hr));
    return;
  }
  RenderDevice::set_vertex_type(vertex_type_);

  for (const std::unique_ptr<StaticBatch>& b : batches_) {
    const PlaneMaterial* m = b->material;
    if (!current_material_ || !current_material_->equals(*m)) apply_material(m);
    RenderDevice::set_render_mode(m->render_mode);
    RenderDevice::set_texture_mode(m->texture_mode);
    RenderDevice::set_sampler_mode(m->sampler_mode);
    RenderDevice::set_cull_mode(m->raster_state);
    RenderDevice::apply_render_modes(0);
    const UINT primitives = b->indices.count / 3;
    device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, b->vertices.start, 0, b->vertices.count,
                                 static_cast<UINT>(b->indices.start), primitives);
    RenderDevice::stats_current[STAT_TRIANGLES] += primitives;
  }
}

void StaticBatcher::clear_lists() {
  plane_list_.clear();
  delete_batches();
}

void StaticBatcher::delete_batches() {
  batches_.clear();
  for (auto& entry : plane_offsets_) entry.second.batched = false;
}
