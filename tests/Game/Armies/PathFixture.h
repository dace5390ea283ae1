// Maps for the path finder's tests: a real map of the test's size on land (above the sectors'
// water level), cells blocked or sunk under water from rows of text, and a path finder whose
// tables are built from it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Game/Armies/PathFinder.h"
#include "Game/Map/MapFixture.h"
#include "Game/Scenario/GameMode.h"

// The path's cells in walking order.
inline std::vector<GridPos> PathCells(const GridPath& path) {
  std::vector<GridPos> cells;
  for (int32_t i = 0; i < path.GetCount(); ++i) cells.push_back(path.At(i).cell);
  return cells;
}

class PathFixture : public MapFixture {
protected:
  enum : int16_t { kLand = 1000, kSunk = 0 };

  void SetUp() override {
    MapFixture::SetUp();
    WriteGameData(kTwoTerrains);
    cGameMode::Reset();
  }
  void TearDown() override {
    finder_.reset();
    cGameMode::Reset();
    MapFixture::TearDown();
  }

  // An open map of land.
  cMapSystem* Land(int16_t width, int16_t height) {
    finder_.reset();
    cMapSystem::DestroyInstance();
    map_ = MakeMap(width, height);
    for (int16_t x = 0; x < width; ++x)
      for (int16_t y = 0; y < height; ++y) map_->GetGrid(x, y)->m_height = kLand;
    return map_;
  }
  // A map drawn as rows from y = 0 down: '.' land, '#' blocked, '~' water.
  cMapSystem* Draw(const std::vector<std::string>& rows) {
    Land(static_cast<int16_t>(rows[0].size()), static_cast<int16_t>(rows.size()));
    for (size_t y = 0; y < rows.size(); ++y)
      for (size_t x = 0; x < rows[y].size(); ++x) Mark(static_cast<int>(x), static_cast<int>(y), rows[y][x]);
    return map_;
  }
  void Mark(int x, int y, char what) {
    cMapGrid* cell = map_->GetGrid(static_cast<int16_t>(x), static_cast<int16_t>(y));
    if (what == '#') cell->m_flags |= cMapGrid::FLAG_BLOCKED;
    if (what == '~') cell->m_height = kSunk;
  }
  PathFinder& Build() {
    finder_.reset(new PathFinder());
    finder_->InitPathfinder(*map_);
    return *finder_;
  }
  const Beacon* BeaconAt(int x, int y) const {
    return finder_->BeaconOf(GridPos(static_cast<int16_t>(x), static_cast<int16_t>(y)));
  }
  static PathRequest Request(int sx, int sy, int dx, int dy) {
    PathRequest r;
    r.src = GridPos(static_cast<int16_t>(sx), static_cast<int16_t>(sy));
    r.dst = GridPos(static_cast<int16_t>(dx), static_cast<int16_t>(dy));
    return r;
  }
  cMapSystem* map_ = nullptr;
  std::unique_ptr<PathFinder> finder_;
};

inline std::ostream& operator<<(std::ostream& out, const GridPos& p) { return out << "(" << p.x << "," << p.y << ")"; }
