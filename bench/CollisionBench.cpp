/*
 * Times the engine's swept collision tests, each moving one shape along a motion against a shape
 * that stands at the origin. The sweeps take their start, motion and size from one shared table of
 * cases. Each benchmark passes a small lambda to a common loop, which counts the hits and reports
 * the rate. The lambda builds the moving shape from the case, so that small cost is part of the
 * measured time. The polygon test at the end uses no cases and repeats a single fixed question.
 */
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "Engine/ar3d/Collision.h"
#include "Engine/ar3d/Math3D.h"

namespace QM_FILE_LOCAL {

// Sweeps decide where every moving unit stops, each frame: sweeps per second for each pair of
// shapes, over a fixed mix of hits, misses and near misses.
constexpr int kCases = 1024;

struct Case {
  D3DVECTOR start;
  D3DVECTOR motion;
  float size;
};

// Filled once, on the first call, and handed out by reference afterwards. The constant seed gives
// every run the same cases with the same standard library, so timings of different builds can be
// compared.
const std::vector<Case>& cases() {
  static const std::vector<Case> all = [] {
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> pos(-6, 6), vel(-10, 10), size(0.2f, 2);
    std::vector<Case> out(kCases);
    for (Case& c : out) {
      // A braced list evaluates its draws from left to right, so x, y and z take the generator's
      // numbers in a fixed order; plain function arguments would leave that order to the compiler.
      c.start = {pos(rng), pos(rng), pos(rng)};
      c.motion = {vel(rng), vel(rng), vel(rng)};
      c.size = size(rng);
    }
    return out;
  }();
  return all;
}

BoundingBox fixed_box() {
  BoundingBox b;
  b.min = {-1, -1.5f, -0.5f};
  b.max = {1, 1.5f, 0.5f};
  b.center = {0, 0, 0};
  return b;
}

// Turned by a different angle about each axis, so that its faces do not line up with the world
// axes and the sweeps cannot gain from zeros in its matrix.
OrientedBox fixed_oriented_box() {
  D3DMATRIX m;
  matrix_from_euler(m, 0.4f, 0.3f, 0.2f);
  OrientedBox b;
  const BoundingBox src = fixed_box();
  oriented_box_from_box(&b, &src, &m);
  return b;
}

// One benchmark iteration passes over the whole table, so 10 iterations count as 10240 sweeps. The
// table is fetched before the timed loop, which keeps its making out of the result. The sweep
// comes in as a template type, so the compiler can inline the lambda instead of making an indirect
// call.
template <typename F>
void run(benchmark::State& state, F sweep) {
  const std::vector<Case>& all = cases();
  int hits = 0;
  for (auto _ : state) {
    for (const Case& c : all) {
      // Reset for each case, so a miss cannot carry on the time of an earlier hit.
      float t = 0;
      hits += sweep(&t, c) ? 1 : 0;
      benchmark::DoNotOptimize(t);
    }
  }
  benchmark::DoNotOptimize(hits);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kCases);
}

void BM_SweepSphereSphere(benchmark::State& state) {
  const BoundingSphere fixed = {{0, 0, 0}, 1};
  run(state, [&](float* t, const Case& c) {
    const BoundingSphere s = {c.start, c.size};
    return sweep_sphere_sphere(t, &s, &c.motion, &fixed);
  });
}
BENCHMARK(BM_SweepSphereSphere);

void BM_SweepPointBox(benchmark::State& state) {
  const BoundingBox b = fixed_box();
  run(state, [&](float* t, const Case& c) { return sweep_point_box(t, c.start, c.motion, b.min, b.max); });
}
BENCHMARK(BM_SweepPointBox);

void BM_SweepBoxBox(benchmark::State& state) {
  const BoundingBox b = fixed_box();
  run(state, [&](float* t, const Case& c) {
    // The moving box is a cube with half its side equal to the case's size, so its edges run from
    // 0.4 to 4.
    BoundingBox a;
    a.min = {c.start.x - c.size, c.start.y - c.size, c.start.z - c.size};
    a.max = {c.start.x + c.size, c.start.y + c.size, c.start.z + c.size};
    a.center = c.start;
    return sweep_box_box(t, a, c.motion, b);
  });
}
BENCHMARK(BM_SweepBoxBox);

void BM_SweepPointTorus(benchmark::State& state) {
  // A point has no size of its own, so the case's size goes to the torus, whose shape then differs
  // from case to case.
  run(state, [&](float* t, const Case& c) { return sweep_point_torus(t, c.start, c.motion, {0, 0, 0}, 2, c.size); });
}
BENCHMARK(BM_SweepPointTorus);

void BM_SweepPointCylinder(benchmark::State& state) {
  const Cylinder cyl = {{0, 0, 0}, 1, 2};
  run(state, [&](float* t, const Case& c) { return sweep_point_cylinder(t, c.start, c.motion, cyl); });
}
BENCHMARK(BM_SweepPointCylinder);

void BM_SweepSphereCylinder(benchmark::State& state) {
  const Cylinder cyl = {{0, 0, 0}, 1, 2};
  run(state, [&](float* t, const Case& c) { return sweep_sphere_cylinder(t, {c.start, c.size}, c.motion, cyl); });
}
BENCHMARK(BM_SweepSphereCylinder);

void BM_SweepCylinderCylinder(benchmark::State& state) {
  const Cylinder cyl = {{0, 0, 0}, 1, 2};
  run(state, [&](float* t, const Case& c) {
    // The last field is twice the one before it, as in the standing cylinder's 1 and 2, so the
    // cases vary the scale and not the proportions.
    return sweep_cylinder_cylinder(t, {c.start, c.size, 2 * c.size}, c.motion, cyl);
  });
}
BENCHMARK(BM_SweepCylinderCylinder);

void BM_SweepSphereBox(benchmark::State& state) {
  const BoundingBox b = fixed_box();
  run(state, [&](float* t, const Case& c) {
    const BoundingSphere s = {c.start, c.size};
    return sweep_sphere_box(t, &s, &c.motion, &b);
  });
}
BENCHMARK(BM_SweepSphereBox);

void BM_SweepSphereOrientedBox(benchmark::State& state) {
  const OrientedBox b = fixed_oriented_box();
  run(state, [&](float* t, const Case& c) { return sweep_sphere_oriented_box(t, {c.start, c.size}, c.motion, &b); });
}
BENCHMARK(BM_SweepSphereOrientedBox);

void BM_SweepCylinderBox(benchmark::State& state) {
  const BoundingBox b = fixed_box();
  run(state, [&](float* t, const Case& c) {
    return sweep_cylinder_box(t, {c.start, c.size, 2 * c.size}, c.motion, b);
  });
}
BENCHMARK(BM_SweepCylinderBox);

void BM_SweepCylinderOrientedBox(benchmark::State& state) {
  const OrientedBox b = fixed_oriented_box();
  run(state, [&](float* t, const Case& c) {
    return sweep_cylinder_oriented_box(t, {c.start, c.size, 2 * c.size}, c.motion, b);
  });
}
BENCHMARK(BM_SweepCylinderOrientedBox);

void BM_SweepOrientedBoxOrientedBox(benchmark::State& state) {
  const OrientedBox b = fixed_oriented_box();
  run(state, [&](float* t, const Case& c) {
    // The copy keeps b's turn and extents and only its center moves, so both boxes stay parallel;
    // the case's size is not used.
    OrientedBox a = b;
    a.center = c.start;
    return sweep_oriented_box_oriented_box(t, a, c.motion, b);
  });
}
BENCHMARK(BM_SweepOrientedBoxOrientedBox);

void BM_SweepOrientedBoxBoxFaces(benchmark::State& state) {
  const BoundingBox b = fixed_box();
  const OrientedBox shape = fixed_oriented_box();
  run(state, [&](float* t, const Case& c) {
    OrientedBox a = shape;
    a.center = c.start;
    return sweep_oriented_box_box_faces(t, a, c.motion, b, true);
  });
}
BENCHMARK(BM_SweepOrientedBoxBoxFaces);

void BM_PolygonOverlapsRect(benchmark::State& state) {
  // A square stood on its corner around (0.5, 0.5). The rectangle's corners are each 0.3 away from
  // that center in x and in y, a sum of 0.6 where the square's edge has 1, so the rectangle lies
  // wholly inside and no corner of the square falls within it.
  const Point2D quad[4] = {{-0.5f, 0.5f}, {0.5f, -0.5f}, {1.5f, 0.5f}, {0.5f, 1.5f}};
  for (auto _ : state) benchmark::DoNotOptimize(polygon_2d_overlaps_rect(quad, 4, 0.2f, 0.8f, 0.2f, 0.8f));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_PolygonOverlapsRect);

}  // namespace QM_FILE_LOCAL
