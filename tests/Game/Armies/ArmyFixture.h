// The demo game data, a flat 60 x 60 map of dry land with its path finder, sides 0 to 3 and the
// game clock, for the tests of armies living on it (a test that changes the cells builds the path
// finder again); Tick runs the instance table's pass as the game does.
#pragma once

#include "../Objects/ObjectsFixture.h"
#include "../StoredRoundTrip.h"
#include "Game/Armies/PathFinder.h"
#include "Game/Armies/cUnitCapManager.h"
#include "Game/MapDrawing/cMapSector.h"
#include "Game/Displays/cArmyDisplay.h"
#include "Game/Rules/cStatisticsManager.h"
#include "Game/Scenario/cGameTimer.h"

class ArmyFixture : public ObjectsFixture {
protected:
  void SetUp() override {
    ObjectsFixture::SetUp();
    LoadDemo();
    cMapSystem* map = MakeMap(60, 60);
    ASSERT_TRUE(map);
    for (int16_t x = 0; x < 60; ++x)
      for (int16_t y = 0; y < 60; ++y) map->GetGrid(x, y)->m_height = 100;
    for (int16_t i = 0; i < map->m_sectorCount; ++i)
      if (cMapSector* sector = cMapSector::At(map, i)) sector->m_waterLevel = 0;
    for (int16_t side = 0; side < 4; ++side) MakeSide(side, 0);
    PathFinder::GetInstance()->InitPathfinder(*map);
    cStatisticsManager::Reset();
    Clock(1000);
  }
  void TearDown() override {
    // The objects go before the clock, as the loader ends them: they still ask the time as they
    // leave the map.
    DestroyLevelObjects();
    PathFinder::DestroyInstance();
    cStatisticsManager::DestroyInstance();
    cGameTimer::DestroyInstance();
    ObjectsFixture::TearDown();
  }
  static void Clock(int32_t now) { cGameTimer::GetInstance()->m_total = now; }
  // One pass of the instance table at that game time.
  static void Tick(int32_t now) {
    Clock(now);
    Table()->Update(now, now);
  }
  static cMapGrid* Cell(int x, int y) {
    return cMapSystem::GetInstance()->GetGrid(static_cast<int16_t>(x), static_cast<int16_t>(y));
  }
  // The number of cells that name the army.
  static int Claimed(const cArmyInstance* army) {
    int n = 0;
    for (int x = 0; x < 60; ++x)
      for (int y = 0; y < 60; ++y) n += Cell(x, y)->m_army == army;
    return n;
  }
  // A new army of the demo's first type whose display has the radius given.
  static cArmyInstance* MakeArmy(int16_t side, int radius = 0, int16_t typeId = 1) {
    cArmyInstance* army = Table()->CreateArmy(typeId, side);
    if (army && army->m_display) {
      army->m_display->m_hasFixedRadius = 1;
      army->m_display->m_fixedRadius = static_cast<float>(radius);
    }
    return army;
  }
  static cArmyInstance* PlacedArmy(int16_t side, int x, int y, int radius = 0) {
    cArmyInstance* army = MakeArmy(side, radius);
    EXPECT_TRUE(army && army->PlaceAtCell(GridPos(static_cast<int16_t>(x), static_cast<int16_t>(y)), 1));
    return army;
  }
  static bool Exists(InstanceId id) { return Table()->GetObject(id) != nullptr; }
  // A stored record with a little-endian 16-bit value written over the bytes at `at`.
  static StoredBytes With16At(const StoredBytes& good, size_t at, int16_t value) {
    StoredBytes b = good;
    b[at] = static_cast<uint8_t>(value & 0xff);
    b[at + 1] = static_cast<uint8_t>((value >> 8) & 0xff);
    return b;
  }
};
