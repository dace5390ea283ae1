/*
 * Times two geometry queries of the engine: classifying boxes against a camera's view, and
 * intersecting line segments with a triangle mesh. Both benchmarks prepare their inputs from a
 * fixed seed before the loop, so runs are comparable and generating them costs no measured time.
 * The loops then cycle through those inputs and sum the answers, and the sum is handed to the
 * benchmark library so that the calls can't be optimized away. The mesh is built by a helper that
 * writes vertices straight into the plane's buffer.
 */
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "Engine/ar3d/LineSegment.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/View.h"
#include "bench/BenchView.h"

namespace QM_FILE_LOCAL {

// Scene culling classifies every tree node's box against the six frustum planes each frame;
// the boxes are spread around the camera so that all three answers occur.
void BM_ViewClassifyBox(benchmark::State& state) {
  View view;
  bench::aim_view(view, [](CameraParams& cam) {
    cam.distance = 600;
    cam.pitch = 0.8f;
  });
  view.update_matrices();
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> pos(-2000.0f, 2000.0f), size(1.0f, 100.0f);
  std::vector<BoundingBox> boxes(4096);
  for (BoundingBox& b : boxes) {
    // Heights span a tenth of the horizontal range, -200 to 200 against -2000 to 2000, so the
    // boxes form a flat layer like a map's.
    const D3DVECTOR c{pos(rng), pos(rng), pos(rng) / 10};
    const float s = size(rng);
    b = BoundingBox{{c.x - s, c.y - s, c.z - s}, {c.x + s, c.y + s, c.z + s}, c};
  }
  size_t i = 0;
  int sum = 0;
  for (auto _ : state) {
    sum += view.classify_box(&boxes[i]);
    // The mask wraps the index without a division and works only because the box count, 4096, is a
    // power of two.
    i = (i + 1) & 4095;
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ViewClassifyBox);

// The game's terrain and object picking: a segment down through a sector-sized plane of
// 20,000 triangles, in model space and through the skinned path's scratch buffer.
Plane* grid(int8_t type, int32_t cells) {
  Plane* p = new Plane();
  p->init(type, 0);
  // With 100 cells a side has 101 vertices, 10,201 in all. Indices are 16 bits wide, so cells may
  // not exceed 255.
  const int32_t side = cells + 1;
  p->setup(side * side, cells * cells * 2, 1, 2);
  int stride = 0;
  uint8_t* v = static_cast<uint8_t*>(p->get_vertices(&stride));
  for (int32_t i = 0; i < side * side; ++i) {
    uint8_t* vert = v + static_cast<size_t>(i) * stride;
    std::memset(vert, 0, stride);
    const D3DVECTOR pos{static_cast<float>(i % side), static_cast<float>(i / side), 0.0f};
    std::memcpy(vert, &pos, 12);
    // These fixed byte offsets reach up to byte 60, so the stride of this type must be at least
    // that. Its position is written twice, at 0 and 12.
    if (type == 7) {
      std::memcpy(vert + 12, &pos, 12);
      const uint16_t bones[2] = {0, 3};
      const float weights[2] = {0.5f, 0.5f};
      std::memcpy(vert + 48, bones, 4);
      std::memcpy(vert + 52, weights, 8);
    }
  }
  int32_t k = 0;
  for (int32_t y = 0; y < cells; ++y)
    for (int32_t x = 0; x < cells; ++x) {
      // In the first cell of a 100-cell grid a, b, c and d are 0, 1, 101 and 102. The two
      // triangles share the diagonal from a to d.
      const uint16_t a = static_cast<uint16_t>(y * side + x), b = static_cast<uint16_t>(a + 1),
                     c = static_cast<uint16_t>(a + side), d = static_cast<uint16_t>(c + 1);
      p->set_triangle(k++, 0, a, b, d);
      p->set_triangle(k++, 0, a, d, c);
    }
  return p;
}

void BM_PlaneIntersectSegment(benchmark::State& state) {
  Plane* p = grid(static_cast<int8_t>(state.range(0)), 100);  // 20,000 triangles
  std::mt19937 rng(9);
  std::uniform_real_distribution<float> at(0.0f, 100.0f);
  std::vector<LineSegment> picks(256);
  for (LineSegment& s : picks) {
    const float x = at(rng), y = at(rng);
    // Vertical through z = 0 at its midpoint, with x and y inside the 100 by 100 grid.
    s = LineSegment{{x, y, 50}, {x, y, -50}};
  }
  size_t i = 0;
  int hits = 0;
  for (auto _ : state) {
    float t = 0;
    hits += p->intersect_segment(&t, &picks[i], 1, 0.0f) != 0;
    i = (i + 1) & 255;
  }
  benchmark::DoNotOptimize(hits);
  state.SetItemsProcessed(state.iterations());
  // The helper hands over ownership of the plane, so it is released here.
  plane_delete(p);
}
BENCHMARK(BM_PlaneIntersectSegment)->Arg(1)->Arg(7);

}  // namespace QM_FILE_LOCAL
