#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/PlaneMaterial.h"
#include "Engine/ar3d/RenderDevice.h"
#include "Engine/ar3d/RenderQueue.h"
#include "Engine/ar3d/Sysar.h"
#include "Engine/ar3d/TransformFrame.h"
#include "Engine/ar3d/VertexShaderSystem.h"
#include "Platform/d3d9/NullD3D9.h"

#include "bench/NullDeviceBench.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace QM_FILE_LOCAL {

// The render device with its dynamic buffers and vertex-shader system over a null device,
// reading the demo game folder's fragments.
class DeviceScope : public bench::NullDeviceScope {
public:
  DeviceScope() : NullDeviceScope(bench::NullDeviceOptions().buffers_only()) {
    VertexShaderSystem::create();
    start_render_requests();
    begin_scene();
  }
  ~DeviceScope() {
    end_scene();
    VertexShaderSystem::destroy_instance();
  }

private:
  bench::GameFolderScope folder_;
};

constexpr int kItems = 500;
constexpr int kMaterials = 40;
constexpr int kBones = 20;

// A scene of 500 meshes, each its own item: static meshes and skinned units over 40 materials,
// 25 light sets and three layers; each mesh keeps the material id the queue gave it, as meshes
// do.
struct QueueScene {
  std::vector<PlaneMaterial> materials;
  std::vector<int32_t> material_ids;
  std::vector<uint8_t> vertices;
  std::vector<TransformFrame> frames;
  std::vector<TransformFrame> bones;

  QueueScene() : materials(kMaterials), material_ids(kItems, 0), vertices(72 * 300, 0), frames(kItems), bones(kBones) {
    for (int i = 0; i < kMaterials; ++i) {
      materials[i].init();
      materials[i].diffuse = 0xFF000000u | static_cast<uint32_t>(i * 0x010203);
      materials[i].render_layer = 1;
      materials[i].texture_mode = 1;
    }
  }

  void fill(RenderQueue& q) {
    q.rewind();
    for (int i = 0; i < kItems; ++i) {
      const bool skinned = i % 5 == 0;
      q.select_layer(i % 3);
      QueueKey* key = q.get_key();
      const int m = i % kMaterials;
      material_ids[i] = q.find_material(material_ids[i], &materials[m]);
      key->set(static_cast<uint32_t>(i % 25 + 1), skinned ? 7 : 1, 0xC, static_cast<uint32_t>(material_ids[i]), 4);
      q.begin_item(0);
      if (skinned)
        q.add_vertex_run(vertices.data(), 0, 60, 20, bones.data(), kBones);
      else
        q.add_vertex_run(vertices.data(), 0, 120, 40, &frames[i], 0);
    }
    q.age();
  }
};

// A frame of the scene pass: rewind, queue 500 meshes, age and flush. Items, nodes and pool
// entries come from the frames before: the loop allocates nothing.
void BM_RenderQueueFrame(benchmark::State& state) {
  DeviceScope scope;
  RenderQueue queue;
  queue.register_queue();
  QueueScene scene;
  for (auto _ : state) {
    ++sys.frame_count;
    scene.fill(queue);
    queue.flush(nullptr, nullptr, 1);
  }
  state.SetItemsProcessed(state.iterations() * kItems);

  // One more frame with the call log on: the vertex-shader constants that frame uploads.
  scope.null()->set_log_limit(1u << 20);
  scope.null()->clear_log();
  ++sys.frame_count;
  scene.fill(queue);
  queue.flush(nullptr, nullptr, 1);
  int uploads = 0, draws = 0;
  for (const d3d9null::CallRecord& r : scope.null()->log()) {
    uploads += r.call == d3d9null::Call::SetVertexShaderConstant;
    draws += r.call == d3d9null::Call::DrawPrimitive;
  }
  state.counters["constant_uploads_per_frame"] = uploads;
  state.counters["draws_per_frame"] = draws;
}
BENCHMARK(BM_RenderQueueFrame);

// The flush alone over a filled queue.
void BM_RenderQueueFlush(benchmark::State& state) {
  DeviceScope scope;
  RenderQueue queue;
  queue.register_queue();
  QueueScene scene;
  ++sys.frame_count;
  scene.fill(queue);
  for (auto _ : state) queue.flush(nullptr, nullptr, 1);
  state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_RenderQueueFlush);

// 500 memory planes of three materials queued per frame: the planes keep their material
// handles and the queue its items and run nodes, so the loop allocates nothing.
void BM_PlaneQueueFrame(benchmark::State& state) {
  DeviceScope scope;
  RenderQueue queue;
  queue.register_queue();
  std::vector<Plane*> planes;
  for (int i = 0; i < kItems; ++i) {
    Plane* p = new Plane();
    p->init(1, 1);
    p->setup(30, 30, 3, 1);
    int stride = 0;
    void* vertices = p->get_vertices(&stride);
    std::memset(vertices, 0, static_cast<size_t>(30 * stride));
    for (int t = 0; t < 30; ++t)
      p->set_triangle(t, static_cast<uint16_t>(t / 10), static_cast<uint16_t>(t), static_cast<uint16_t>((t + 1) % 30),
                      static_cast<uint16_t>((t + 2) % 30));
    for (int m = 0; m < 3; ++m) p->materials[m].diffuse = 0xFF000000u | static_cast<uint32_t>(i % 40 * 3 + m);
    planes.push_back(p);
  }
  for (auto _ : state) {
    ++sys.frame_count;
    queue.rewind();
    for (Plane* p : planes) p->queue(&queue, nullptr, 1);
    queue.age();
  }
  state.SetItemsProcessed(state.iterations() * kItems);
  for (Plane* p : planes) plane_delete(p);
}
BENCHMARK(BM_PlaneQueueFrame);

}  // namespace QM_FILE_LOCAL
