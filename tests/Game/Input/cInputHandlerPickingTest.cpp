// Picking: screen points to cells and planes, the object under a point with its near-miss
// tolerance, and nothing at all while the map has no cells.
#include <cstring>
#include <memory>

#include "Engine/ar3d/Actor.h"
#include "Engine/ar3d/ActorDef.h"
#include "Engine/ar3d/LineSegment.h"
#include "Engine/ar3d/Plane.h"
#include "Game/Map/cTerrainSystem.h"
#include "Game/Objects/cListManager.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Objects/ObjectsMessages.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cChestInstance.h"
#include "Game/Objects/cFlagInstance.h"
#include "Game/Rules/cCombat.h"
#include "Game/Rules/cDemonstoneManager.h"
#include "Game/Objects/cMapObjectActiveInstance.h"
#include "PickingFixture.h"

namespace QM_FILE_LOCAL {

using cInputHandlerPickingTest = PickingFixture;

TEST_F(cInputHandlerPickingTest, WithoutMapCellsNothingIsChanged) {
  s_segment = {{100.0f, 100.0f, 1000.0f}, {100.0f, 100.0f, -1000.0f}};
  int16_t x = 7, y = 8;
  handler_->ScreenToGrid(512, 384, &x, &y);
  handler_->ScreenToGridFine(512, 384, &x, &y);
  handler_->ScreenToGridEstimate(512, 384, &x, &y);
  handler_->ScreenToPlane(512, 384, &x, &y, 0.0f);
  EXPECT_EQ(x, 7);
  EXPECT_EQ(y, 8);
  float p[3] = {1.0f, 2.0f, 3.0f};
  handler_->ScreenToTerrain(512, 384, p);
  handler_->GetGroundPoint(10.0f, 10.0f, p);
  EXPECT_EQ(p[0], 1.0f);
  EXPECT_EQ(handler_->PickObject(512, 384, 7), nullptr);
}

TEST_F(cInputHandlerPickingTest, PlaneCrossingsAndARayParallelToThePlane) {
  FlatMap(20);
  s_segment = {{130.0f, 250.0f, 1000.0f}, {130.0f, 250.0f, -1000.0f}};
  int16_t x = -5, y = -5;
  handler_->ScreenToGridEstimate(512, 384, &x, &y);
  EXPECT_EQ(x, 2);
  EXPECT_EQ(y, 4);
  handler_->ScreenToPlane(512, 384, &x, &y, 40.0f);
  EXPECT_EQ(x, 130);
  EXPECT_EQ(y, 250);
  // Past the map's edge the estimate is given unchecked, and the fine pick refuses it.
  s_segment = {{-130.0f, 250.0f, 1000.0f}, {-130.0f, 250.0f, -1000.0f}};
  handler_->ScreenToGridEstimate(512, 384, &x, &y);
  EXPECT_EQ(x, -2);
  handler_->ScreenToGridFine(512, 384, &x, &y);
  EXPECT_EQ(x, -1);
  EXPECT_EQ(y, -1);

  // A level ray meets no plane of constant height: nothing is given rather than a division by 0.
  s_segment = {{0.0f, 0.0f, 300.0f}, {900.0f, 900.0f, 300.0f}};
  x = 7;
  y = 8;
  handler_->ScreenToGridEstimate(512, 384, &x, &y);
  handler_->ScreenToGridFine(512, 384, &x, &y);
  handler_->ScreenToPlane(512, 384, &x, &y, 300.0f);
  handler_->ScreenToPlane(512, 384, &x, &y, 0.0f);
  EXPECT_EQ(x, 7);
  EXPECT_EQ(y, 8);
}

TEST_F(cInputHandlerPickingTest, TheFinePickTakesTheFirstBoxInScanOrder) {
  cMapSystem* map = FlatMap(20);
  // A ray that falls toward smaller y along x = 330 (column 5); it meets the box of cell
  // (5, 8) first on its way, but the scan reaches row 4 first.
  s_segment = {{330.0f, 600.0f, 400.0f}, {330.0f, 0.0f, 0.0f}};
  map->GetGrid(5, 4)->m_height = 250;
  map->GetGrid(5, 8)->m_height = 400;
  int16_t x = -5, y = -5;
  handler_->ScreenToGridFine(512, 384, &x, &y);
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, 4);
  // Without a box met the estimate stands.
  map->GetGrid(5, 4)->m_height = 0;
  map->GetGrid(5, 8)->m_height = 0;
  handler_->ScreenToGridFine(512, 384, &x, &y);
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, 7);
}

// A target facing the +x direction, 40 units wide at the ray's height, placed in world
// coordinates about (cx, cy, 100), with both windings so that either side is met.
struct Target {
  ActorDef def;
  Actor actor;
  Target(float cx, float cy) {
    Plane* p = new Plane();
    p->init(1, 0);
    EXPECT_TRUE(p->setup(3, 2, 1, 1));
    int stride = 0;
    auto* v = static_cast<uint8_t*>(p->get_vertices(&stride));
    std::memset(v, 0, static_cast<size_t>(3 * stride));
    const float corners[3][3] = {{cx, cy - 20.0f, 80.0f}, {cx, cy + 20.0f, 80.0f}, {cx, cy, 120.0f}};
    for (int i = 0; i < 3; ++i) std::memcpy(v + i * stride, corners[i], sizeof(corners[i]));
    p->set_triangle(0, 0, 0, 1, 2);
    p->set_triangle(1, 0, 0, 2, 1);
    const float sphere[4] = {cx, cy, 100.0f, 30.0f};
    def.init_from_plane(p, sphere);
    actor.def = &def;
    actor.init();
    actor.set_position(0.0f, 0.0f, 0.0f);
    actor.shown = 1;
  }
};

cMapObjectActiveInstance* Place(InstanceId id, int32_t kind, Actor* actor) {
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  cMapObjectActiveInstance* o = kind == KIND_BUILDING
                                    ? static_cast<cMapObjectActiveInstance*>(table->CreateBlankLair(id))
                                    : static_cast<cMapObjectActiveInstance*>(table->CreateBlankArmy(id));
  if (!o) return nullptr;
  o->LinkAll();
  o->m_actor = actor;
  o->m_gridPos = GridPos(5, 5);
  o->m_alive = 1;
  return o;
}

TEST_F(cInputHandlerPickingTest, AFarSoldierIsPickedByANearMissAndATrueHitWinsOverOne) {
  FlatMap(20);
  s_segment = {{0.0f, 0.0f, 100.0f}, {10000.0f, 0.0f, 100.0f}};
  // The ray passes 35 units beside the soldier's model: within the 40 of its distance.
  Target soldier(5000.0f, 45.0f);
  cMapObjectActiveInstance* army = Place(10, KIND_ARMY, &soldier.actor);
  ASSERT_NE(army, nullptr);
  EXPECT_EQ(handler_->PickObject(512, 384, 1), army);
  EXPECT_EQ(handler_->PickObject(512, 384, 2), nullptr) << "the filter leaves armies out";
  // 45 units beside is too far.
  Target wide(5000.0f, 55.0f);
  army->m_actor = &wide.actor;
  EXPECT_EQ(handler_->PickObject(512, 384, 1), nullptr);
  army->m_actor = &soldier.actor;
  // A dead army is not picked.
  army->m_alive = 0;
  EXPECT_EQ(handler_->PickObject(512, 384, 7), nullptr);
  army->m_alive = 1;

  // A nearer near miss loses to a true hit farther away.
  Target near(2000.0f, 25.0f);
  Target far(8000.0f, 0.0f);
  cMapObjectActiveInstance* nearArmy = Place(11, KIND_ARMY, &near.actor);
  cMapObjectActiveInstance* farArmy = Place(12, KIND_ARMY, &far.actor);
  ASSERT_NE(nearArmy, nullptr);
  ASSERT_NE(farArmy, nullptr);
  EXPECT_EQ(handler_->PickObject(512, 384, 1), farArmy);

  // A building needs a true hit.
  Target house(3000.0f, 15.0f);
  cMapObjectActiveInstance* lair = Place(13, KIND_BUILDING, &house.actor);
  ASSERT_NE(lair, nullptr);
  EXPECT_EQ(handler_->PickObject(512, 384, 2), nullptr);
  // The targets' actors end with this scope; the objects, taken off the map later, must not
  // reach them.
  for (cMapObjectActiveInstance* o : {army, nearArmy, farArmy, lair}) o->m_actor = nullptr;
}

}  // namespace QM_FILE_LOCAL
