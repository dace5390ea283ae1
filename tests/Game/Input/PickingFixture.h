// The game's input handler in a running game where every screen point gives the view segment a
// test sets in `s_segment`, for picking and placing on the map.
#pragma once

#include "Engine/ar3d/LineSegment.h"
#include "Game/Map/cTerrainSystem.h"
#include "InputFixture.h"

class PickingFixture : public InputFixture {
protected:
  void SetUp() override {
    InputFixture::SetUp();
    cInputHandler::SetSegmentSourceForTesting(&FixedSegment);
    handler_ = GameHandler();
  }
  void TearDown() override {
    cActiveObjectInstanceManager::DestroyInstance();
    cTerrainSystem::DestroyInstance();
    InputFixture::TearDown();
  }
  // A flat map of ground height 0.
  static cMapSystem* FlatMap(int16_t size) {
    cMapSystem* map = cMapSystem::GetInstance();
    EXPECT_TRUE(map->Initialize(size, size));
    for (int16_t x = 0; x < size; ++x)
      for (int16_t y = 0; y < size; ++y) map->GetGrid(x, y)->m_height = 0;
    return map;
  }

  static inline LineSegment s_segment;
  static bool FixedSegment(int, int, LineSegment* out) {
    *out = s_segment;
    return true;
  }
  cInputHandler* handler_ = nullptr;
};
