// A one-cell hall's display and type on a small flat map, for the tests of what a single building
// shows.
#pragma once

#include <cstdint>

#include "Game/GameData/cMapObjectActive.h"
#include "Game/Displays/cBuildingDisplay.h"
#include "InstanceMapFixture.h"

class OneCellHallFixture : public InstanceMapFixture {
protected:
  // A flat map `cells` a side, and the hall's footprint of one cell and its bounding radius.
  void SetUpHall(int16_t cells, int16_t radius) {
    InstanceMapFixture::SetUp();
    MakeFlat(cells, cells);
    display.m_footprint.m_width = display.m_footprint.m_height = 1;
    display.m_footprint.m_mask.assign(1, 1);
    display.m_radiusB = radius;
  }

  cBuildingDisplay display{1, "hall", "hall", "", nullptr, "stand", nullptr, nullptr};
  cMapObjectActive type{1, cObjectTypeStats(), KIND_BUILDING, cMapObjectBase(), cPortraitRecord(), cTypeRequirements()};
};
