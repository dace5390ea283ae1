// Reading a large static mesh section: 50,176 vertices in four materials, as row strips with
// vertex colours, and four level-of-detail blocks, each half the grid of the one before. And a
// skinned section of 10,000 vertices with two bone influences each over 40 bones.
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/PlaneMesh.h"
#include "Engine/ar3d/SkinMesh.h"
#include "Engine/ilib/FileMem.h"
#include "tests/Engine/ar3d/MeshSectionBytes.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace QM_FILE_LOCAL {

// A strip over an n by n grid: one row of quads after another, joined by degenerate steps.
std::vector<uint16_t> grid_strip(int n) {
  std::vector<uint16_t> s;
  for (int r = 0; r + 1 < n; ++r) {
    if (r > 0) {
      s.push_back(s.back());
      s.push_back(static_cast<uint16_t>(r * n));
    }
    for (int c = 0; c < n; ++c) {
      s.push_back(static_cast<uint16_t>(r * n + c));
      s.push_back(static_cast<uint16_t>((r + 1) * n + c));
    }
  }
  return s;
}

void grid_block(mesh_bytes::Bytes& o, int n, bool colours, bool header) {
  const std::vector<uint16_t> strip = grid_strip(n);
  o.i32(static_cast<int32_t>(strip.size()) - 2);
  o.i32(n * n);
  if (header) {
    for (int k = 0; k < 16; ++k) o.f(k % 4 == 0 ? 1.0f : 0.5f);
    for (int k = 0; k < 4; ++k) o.f(0);
    o.i32(-1);
  }
  for (uint16_t i : strip) o.u16(i);
  for (int i = 0; i < n * n; ++i) {
    for (float x : {0.0f, 0.0f, 1.0f, static_cast<float>(i % n), static_cast<float>(i / n), 0.0f, 0.1f, 0.2f}) o.f(x);
    if (colours)
      for (float x : {1.0f, static_cast<float>(i % 7) / 7.0f, 1.0f}) o.f(x);
  }
}

std::vector<uint8_t> large_section() {
  constexpr int MATERIALS = 4, GRID = 112;  // 4 x 112 x 112 = 50,176 vertices
  mesh_bytes::Bytes o;
  o.i32(501);
  o.i32(MATERIALS);
  o.i32(0);
  o.i32(4);
  for (float x : {56.0f, 56.0f, 0.0f, 80.0f}) o.f(x);
  for (int m = 0; m < MATERIALS; ++m) grid_block(o, GRID, true, true);
  for (int level = 1; level <= 4; ++level)
    for (int m = 0; m < MATERIALS; ++m) grid_block(o, GRID >> level, false, false);
  o.i32(0);
  return o.bytes();
}

// Times one reader over the same bytes, into a fresh plane each time; `read` says whether the
// section was taken.
template <class Read>
void time_reads(benchmark::State& state, const std::vector<uint8_t>& bytes, Read read) {
  plane_mesh::log_output = [](const char*) {};
  for (auto _ : state) {
    FileMem f;
    f.open_memory(bytes.data(), static_cast<int>(bytes.size()));
    Plane p;
    p.init(1, 0);
    if (!read(f, p)) state.SkipWithError("the section was refused");
    p.destroy();
  }
  plane_mesh::log_output = nullptr;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}

void BM_ReadMeshSection501(benchmark::State& state) {
  time_reads(state, large_section(), [](FileMem& f, Plane& p) {
    const bool taken = p.read_mesh(&f, 0) != 0;
    benchmark::DoNotOptimize(p.triangle_count);
    return taken;
  });
}
BENCHMARK(BM_ReadMeshSection501)->Unit(benchmark::kMillisecond);

// Four materials of a 50 by 50 grid each (10,000 vertices), version 500, every vertex bound
// to two of 40 bones.
std::vector<uint8_t> skinned_section() {
  constexpr int MATERIALS = 4, GRID = 50, BONES = 40;
  mesh_bytes::Bytes o;
  o.i32(500);
  o.i32(BONES);
  o.i32(MATERIALS);
  o.i32(0);
  o.i32(0);
  for (float x : {25.0f, 25.0f, 0.0f, 80.0f}) o.f(x);
  for (int m = 0; m < MATERIALS; ++m) {
    const std::vector<uint16_t> strip = grid_strip(GRID);
    o.i32(static_cast<int32_t>(strip.size()) - 2);
    o.i32(GRID * GRID);
    for (int k = 0; k < 16; ++k) o.f(k % 4 == 0 ? 1.0f : 0.5f);
    o.i32(-1);
    for (uint16_t i : strip) o.u16(i);
    for (int i = 0; i < GRID * GRID; ++i) {
      o.f(0.1f);
      o.f(0.2f);
      o.i32(0);
      o.i32(2);
      for (int k = 0; k < 2; ++k) {
        o.i32((i + 7 * k) % BONES);
        o.f(k == 0 ? 0.75f : 0.25f);
        for (float x : {static_cast<float>(i % GRID), static_cast<float>(i / GRID), 0.0f, 0.0f, 0.0f, 1.0f}) o.f(x);
      }
    }
  }
  o.i32(0);
  return o.bytes();
}

void BM_ReadSkinnedSection500(benchmark::State& state) {
  time_reads(state, skinned_section(), [](FileMem& f, Plane& p) {
    SkinMesh skin;
    const bool taken = p.read_skinned_mesh(&f, &skin, false, 0) != 0;
    benchmark::DoNotOptimize(skin.vertex_count());
    return taken;
  });
}
BENCHMARK(BM_ReadSkinnedSection500)->Unit(benchmark::kMillisecond);

}  // namespace QM_FILE_LOCAL
