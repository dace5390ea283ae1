// Packs the geometry of many static planes of one vertex layout into one vertex buffer and one
// index buffer, cuts it into batches (one per material run), orders the batches so that
// materials of the same render-mode class follow each other, and draws them setting the device
// material and textures only where a batch's material differs from the one before.
//
// Calling order: add_plane and queue_plane for each plane; build_buffers; make_batches; then
// draw each frame. The planes must outlive the batcher (it copies their arrays when it builds
// its buffers, and again after a device reset) and stay unchanged meanwhile: a plane whose
// counts changed after build_buffers gets no batches.
#pragma once

#include "Engine/ar3d/RenderDevice.h"
#include "Platform/d3d9/D3D9.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

struct Plane;
struct PlaneMaterial;
class TextureBase;

// The vertices or the indices of one batch in a shared buffer. Holds one reference on it.
struct BatchRange {
  int32_t start = 0;   // first vertex, or first index
  uint32_t count = 0;  // vertices, or indices
  IDirect3DResource9* buffer = nullptr;

  BatchRange() = default;
  BatchRange(const BatchRange&) = delete;
  BatchRange& operator=(const BatchRange&) = delete;
  ~BatchRange() { set_buffer(nullptr); }
  void set_buffer(IDirect3DResource9* b);
};

struct StaticBatch {
  BatchRange vertices;
  BatchRange indices;
  const PlaneMaterial* material = nullptr;  // inside its plane's material array
  Plane* plane = nullptr;
  uint32_t first_entry = 0;  // the run's first triangle entry within its plane
};

// The order of batches: render mode 1 first, then 35, then 34, then all others; batches with
// byte-equal materials are equivalent.
bool static_batch_less(const StaticBatch* a, const StaticBatch* b);

class StaticBatcher {
public:
  // Where a plane's geometry lies in the shared buffers, and how much of it was copied there.
  struct PlaneEntry {
    int32_t vertex_offset = 0;
    int32_t index_offset = 0;
    int32_t vertex_count = 0;    // as accounted by add_plane, then as copied
    int32_t triangle_count = 0;  // likewise
    bool copied = false;
    bool batched = false;  // its batches are in the batch array
  };

  // Neither buffer may pass this many bytes: sizes and offsets stay within 32-bit signed range.
  static constexpr int64_t kMaxBufferBytes = 0x7FFFFFFF;

  StaticBatcher();
  ~StaticBatcher();
  StaticBatcher(const StaticBatcher&) = delete;
  StaticBatcher& operator=(const StaticBatcher&) = delete;

  // Accounts a plane for the shared buffers. False, changing nothing, for a null plane, a plane
  // already added, one of another vertex layout than the first plane accepted, one without
  // triangles, one holding lines or points, one with an index past its vertices or more than
  // 65,535 vertices, and one that would take a buffer past kMaxBufferBytes.
  bool add_plane(Plane* plane);
  void queue_plane(Plane* plane);
  // Creates and fills the two buffers from the planes added. False, with no buffer kept, when
  // nothing was added or a buffer cannot be made (as while the device is lost: the batcher
  // builds them again once the device is reset).
  bool build_buffers();
  // The batches of every queued plane, in order, then one sort; the number of batches made.
  int make_batches();
  // The batches of one plane's material runs, then the sort of all batches. Nothing for a plane
  // that was not added, whose geometry is not in the buffers as it stands, or that has several
  // materials and several triangles but no (or inconsistent) group ends, or whose batches are
  // already made; runs whose material index is past the plane's material count are skipped.
  // The number of batches made.
  int add_batches(Plane* plane);
  void draw();
  // Empties the plane list and destroys the batches (the array owns them: leaving them alive
  // would lose them).
  void clear_lists();
  void delete_batches();

  // Read access for callers and tests.
  const std::vector<std::unique_ptr<StaticBatch>>& batches() const { return batches_; }
  IDirect3DVertexBuffer9* vertex_buffer() const { return vertex_buffer_; }
  IDirect3DIndexBuffer9* index_buffer() const { return index_buffer_; }
  int32_t vertex_bytes() const { return vertex_bytes_; }
  int32_t index_bytes() const { return index_bytes_; }
  int32_t vertex_total() const { return vertex_total_; }
  int32_t triangle_total() const { return triangle_total_; }
  int8_t vertex_type() const { return vertex_type_; }
  const PlaneEntry* entry_of(const Plane* plane) const;
  PlaneEntry* entry_of(const Plane* plane);

private:
  static void on_device_reset(uintptr_t batcher, int mode, int32_t value);
  void release_buffers();
  int add_runs(Plane* plane);
  void sort_batches();
  bool fill_buffers();
  void apply_material(const PlaneMaterial* material);

  TextureBase* stage_textures_[4] = {};
  bool stages_known_ = false;  // stage_textures_ say what the device holds
  const PlaneMaterial* current_material_ = nullptr;
  std::map<Plane*, PlaneEntry> plane_offsets_;
  std::vector<Plane*> plane_list_;
  std::vector<std::unique_ptr<StaticBatch>> batches_;
  int32_t vertex_bytes_ = 0;
  uint32_t buffer_use_flags_ = 0;
  uint32_t vertex_format_ = 0;
  int8_t vertex_type_ = -1;
  int32_t vertex_stride_ = 0;
  int32_t vertex_total_ = 0;
  int32_t index_bytes_ = 0;
  int32_t triangle_total_ = 0;
  D3DFORMAT index_format_ = D3DFMT_INDEX16;
  IDirect3DVertexBuffer9* vertex_buffer_ = nullptr;
  IDirect3DIndexBuffer9* index_buffer_ = nullptr;
  bool wanted_ = false;  // build_buffers was called: a reset or a draw makes the buffers again
  ResetListener reset_listener_;
};
