// The selection's drawing: rings draped over the cells they touch (with the hole, the room and
// the water), the ring pass over real markers on the null device, the outlines of hidden units
// and the drag box.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

#include "../NullDeviceOpen.h"
#include "SelectionFixture.h"
#include "Engine/ar3d/Actor.h"
#include "Engine/ar3d/RenderDevice.h"
#include "Game/GameData/cMapObjectActive.h"
#include "Game/Hud/cFloatingManager.h"
#include "Game/Input/cGameInputHandler.h"
#include "Game/Input/cSelectionManager.h"
#include "Platform/d3d9/NullD3D9.h"

namespace QM_FILE_LOCAL {

// A batch with the room of a two-ring kind, or more.
struct TestBatch {
  // The batch holds plain pointers into the two vectors, so a copied TestBatch would still write
  // into the first one's storage. A test may lower vertexRoom or indexRoom afterwards to make the
  // batch look smaller than its storage.
  explicit TestBatch(int32_t vertexRoom = 4096, int32_t indexRoom = 13824)
      : vertices(vertexRoom), indices(indexRoom), batch{vertices.data(), indices.data(), 0, 0, vertexRoom, indexRoom} {}
  std::vector<RingVertex> vertices;
  std::vector<uint16_t> indices;
  // Declared last because members are initialised in order of declaration, and this one takes
  // data() of both vectors.
  RingBatch batch;
};

TEST(RingGeometry, ARingCoversTheCellsItTouchesAndSharesTheirCorners) {
  // Cells are 60 units wide. A ring at 120 with radius 50 spans 70 to 170, which touches cells 1
  // and 2; at 150 it spans 100 to 200 and touches cells 1 to 3. Neighbouring cells share corners,
  // so n x n cells need (n + 1) x (n + 1) vertices.
  const struct {
    float cx, cy, r;
    int cells, corners;
  } cases[] = {
      {120.0f, 120.0f, 50.0f, 4, 9},   // on a grid corner: 2 x 2 cells
      {150.0f, 150.0f, 50.0f, 9, 16},  // mid-cell: 3 x 3
      {150.0f, 150.0f, 0.5f, 1, 4},    // within one cell
  };
  for (const auto& c : cases) {
    TestBatch t;
    const float centre[2] = {c.cx, c.cy};
    ASSERT_TRUE(cSelectionManager::AddRingGeometry(t.batch, 0xFFFFFFFF, c.r, centre, 1, 0.0f, 0.4375f));
    // Two triangles a cell, hence six indices.
    EXPECT_EQ(t.batch.indexCount, 6 * c.cells) << c.cx << " r " << c.r;
    EXPECT_EQ(t.batch.vertexCount, c.corners) << c.cx << " r " << c.r;
    for (int i = 0; i < t.batch.indexCount; ++i) ASSERT_LT(t.indices[i], t.batch.vertexCount);
  }
}

TEST(RingGeometry, TheTextureLiesFlatOverTheRingAndTurnsWithTheSpin) {
  const float centre[2] = {120.0f, 120.0f};
  // Corner (2, 2) lies at 2 * 60 = 120 on both axes, exactly the centre, so it gets the middle of
  // the texture. The height of 10 is the lift above the ground.
  const RingVertex at = cSelectionManager::MakeRingVertex(2, 2, centre, 60.0f, 0.0f, 1.0f, 0x80FF0000);
  EXPECT_FLOAT_EQ(at.u, 0.5f);
  EXPECT_FLOAT_EQ(at.v, 0.5f);
  EXPECT_FLOAT_EQ(at.z, 10.0f) << "no map: the ground is 0";
  EXPECT_EQ(at.colour, 0x80FF0000u);
  // Corner (3, 2) is at x = 180, 60 units east of the centre, and u = 0.5 + 60 / (2 * 60) = 1.
  const RingVertex east = cSelectionManager::MakeRingVertex(3, 2, centre, 60.0f, 0.0f, 1.0f, 0);
  EXPECT_FLOAT_EQ(east.u, 1.0f);
  EXPECT_FLOAT_EQ(east.v, 0.5f);
  // A quarter turn takes the east edge to the texture's top.
  const RingVertex turned = cSelectionManager::MakeRingVertex(3, 2, centre, 60.0f, 1.0f, 0.0f, 0);
  EXPECT_NEAR(turned.u, 0.5f, 1e-6f);
  EXPECT_NEAR(turned.v, 1.0f, 1e-6f);
}

TEST(RingGeometry, TheInnerCircleIsLeftOpenOnlyInTallColumns) {
  const float centre[2] = {600.0f, 600.0f};
  // The last argument of AddRingGeometry is the hole's share of the radius: 0.5 of 600 leaves a
  // circle of 300 open, and 0 leaves no hole.
  const float r = 600.0f, k = 0.5f;
  TestBatch full, holed;
  ASSERT_TRUE(cSelectionManager::AddRingGeometry(full.batch, 0, r, centre, 1, 0.0f, 0.0f));
  ASSERT_TRUE(cSelectionManager::AddRingGeometry(holed.batch, 0, r, centre, 1, 0.0f, k));
  EXPECT_LT(holed.batch.indexCount, full.batch.indexCount);
  // No cell left in lies wholly inside the hole.
  for (int q = 0; q < holed.batch.indexCount; q += 6) {
    float far = 0.0f;
    for (int n = 0; n < 6; ++n) {
      const RingVertex& v = holed.vertices[holed.indices[q + n]];
      // The farthest corner decides: a cell with even one corner beyond the hole still shows part
      // of the ring and has to stay.
      far = std::max(far, std::hypot(v.x - centre[0], v.y - centre[1]));
    }
    EXPECT_GT(far, r * k) << "cell " << q / 6;
  }
  // A small ring's columns are too short to lose anything.
  TestBatch small, smallHoled;
  ASSERT_TRUE(cSelectionManager::AddRingGeometry(small.batch, 0, 100.0f, centre, 1, 0.0f, 0.0f));
  // The hole would be 90 units wide in radius, and the four cells around the centre reach only 60
  // * sqrt(2) = 84.9 from it. They lie wholly inside the hole and are kept all the same, so it is
  // the column's height that decides here.
  ASSERT_TRUE(cSelectionManager::AddRingGeometry(smallHoled.batch, 0, 100.0f, centre, 1, 0.0f, 0.9f));
  EXPECT_EQ(small.batch.indexCount, smallHoled.batch.indexCount);
}

TEST(RingGeometry, ARingThatDoesNotFitOrIsTooTallForTheColumnTablesIsRefusedOrLeftOut) {
  const float centre[2] = {150.0f, 150.0f};
  TestBatch t;
  t.batch.vertexRoom = 15;  // the mid-cell ring needs 16
  EXPECT_FALSE(cSelectionManager::AddRingGeometry(t.batch, 0, 50.0f, centre, 1, 0.0f, 0.4375f));
  TestBatch few;
  // Nine cells need 54 indices and this leaves 53, one too few. A ring is refused as a whole
  // instead of being cut at the last cell that fits.
  few.batch.indexRoom = 6 * 8 + 5;
  EXPECT_FALSE(cSelectionManager::AddRingGeometry(few.batch, 0, 50.0f, centre, 1, 0.0f, 0.4375f));
  // Rows beyond the per-column tables (a radius of 3000 spans 101 grid lines): nothing written.
  TestBatch huge;
  const float far[2] = {3000.0f, 3000.0f};
  // The return value is true here although nothing is written: a ring too tall for the tables is
  // skipped, and only a lack of room in the batch gives false.
  EXPECT_TRUE(cSelectionManager::AddRingGeometry(huge.batch, 0, 3000.0f, far, 1, 0.0f, 0.5f));
  EXPECT_EQ(huge.batch.vertexCount, 0);
  EXPECT_EQ(huge.batch.indexCount, 0);
  TestBatch wide(65535, 200000);
  EXPECT_TRUE(cSelectionManager::AddRingGeometry(wide.batch, 0, 2900.0f, far, 1, 0.0f, 0.5f));
  EXPECT_GT(wide.batch.indexCount, 0) << "the tallest ring the tables hold";
}

#ifdef QM_GAME_DIR

// Tests place their armies, open the null device, select or hover, call Update to make the markers
// and then draw. The device logs each call it gets, and the expectations read that log, not
// pixels.
class SelectionDrawTest : public SelectionFixture {
protected:
  // The stencil marks are static and would carry over into the next test, so they are cleared
  // here. The device closes before the base fixture takes its own state down.
  void TearDown() override {
    RenderDevice::clear_stencil_marks();
    m_device.Close();
    SelectionFixture::TearDown();
  }
  // The device comes after the armies: their models are made without one, as the tests of
  // the selection make them.
  void OpenDevice() {
    // An ASSERT in a helper leaves the helper only; the calling test goes on after it.
    ASSERT_TRUE(m_device.Open());
    null = m_device.null;
    // StartLevel runs once the device is open, and DrawingOn then confirms that the manager will
    // draw. The log is emptied last, so that the calls made while setting up are not counted by
    // the tests.
    cSelectionManager::StartLevel();
    ASSERT_TRUE(cSelectionManager::DrawingOn());
    null->clear_log();
  }
  std::vector<d3d9null::CallRecord> Calls(d3d9null::Call call) const {
    std::vector<d3d9null::CallRecord> out;
    for (const d3d9null::CallRecord& r : null->log())
      if (r.call == call) out.push_back(r);
    return out;
  }
  // The cast goes through the interface before it goes down to the null class, so the base's place
  // within the class is respected. It is unchecked and holds only for draws recorded by the null
  // device.
  static const d3d9null::NullVertexBuffer* Stream(const d3d9null::CallRecord& draw) {
    return static_cast<const d3d9null::NullVertexBuffer*>(static_cast<const IDirect3DVertexBuffer9*>(draw.stream0));
  }
  // An army standing at the cell with the selection radius given to its type, its figure at its
  // model's size, so that the radius alone sizes its rings.
  cArmyInstance* Placed(int16_t side, int x, int y, int16_t radius) {
    cArmyInstance* army = MakeArmy(side);
    EXPECT_TRUE(army && army->PlaceAtCell(GridPos(static_cast<int16_t>(x), static_cast<int16_t>(y)), 1));
    army->m_scale = 1.0f;
    // The radius belongs to the type, which all armies of that type share. A second call with
    // another radius would resize the rings of those placed earlier, so each test keeps to one
    // value.
    const_cast<cMapObjectActive*>(army->m_type)->m_selectionRadius = radius;
    // Update drops an army whose actor is not shown from the selection, and it would then get no
    // ring.
    army->m_actor->shown = 1;
    return army;
  }
  // The expected count comes from AddRingGeometry itself, run at the actor's position. Rings add
  // up in one batch, so the sum stands for a marker's full share; the 0.4375 has to match the hole
  // that the drawing uses.
  static int RingIndices(const cArmyInstance* army, std::initializer_list<float> radii) {
    D3DVECTOR at;
    army->m_actor->get_position(&at);
    const float centre[2] = {at.x, at.y};
    TestBatch t;
    for (float r : radii) cSelectionManager::AddRingGeometry(t.batch, 0, r, centre, 1, 0.0f, 0.4375f);
    return t.batch.indexCount;
  }

  NullDeviceOpen m_device;
  d3d9null::NullDevice* null = nullptr;
};

TEST_F(SelectionDrawTest, SelectedAndHoveredObjectsGetTheirRingsInOneDrawPerKind) {
  cArmyInstance* mine = Placed(0, 10, 10, 40);
  cArmyInstance* theirs = Placed(1, 20, 10, 40);
  cGameMode::SetRunMode(ORVMain::MODE_GAME);
  cGameMode::SetLocalSide(0);
  OpenDevice();
  mine->Select();
  theirs->HoverOn();
  cSelectionManager::Update();
  ASSERT_EQ(cSelectionManager::FindMarker(mine->m_id)->ringKind, 0);
  // Kind 9 is size class 0, plus 6 for another side's object, plus 3 for a hover.
  ASSERT_EQ(cSelectionManager::FindMarker(theirs->m_id)->ringKind, 9);
  cSelectionManager::DrawOverlays();
  const std::vector<d3d9null::CallRecord> draws = Calls(d3d9null::Call::DrawIndexedPrimitive);
  ASSERT_EQ(draws.size(), 2u) << "kind 0, then kind 9";
  // The record's c is the number of triangles, so three times c gives the indices. The marker's
  // rings share one draw call.
  EXPECT_EQ(static_cast<int>(draws[0].c) * 3, RingIndices(mine, {40.0f, 50.0f})) << "two rings, 40 and 50";
  EXPECT_EQ(static_cast<int>(draws[1].c) * 3, RingIndices(theirs, {44.0f})) << "one ring of 44";
  EXPECT_NE(draws[0].textures[0], nullptr) << "the demo's own ring texture";
  EXPECT_NE(draws[0].textures[0], draws[1].textures[0]) << "each kind its own";
  EXPECT_EQ(Calls(d3d9null::Call::BeginScene).size(), Calls(d3d9null::Call::EndScene).size());

  // Nothing marked, nothing aimed, no flag in hand: the pass does not run.
  mine->Deselect();
  theirs->HoverOff();
  // Letting go changes the objects only; the markers disappear with this Update. The log is
  // emptied after it, so an empty log proves that DrawOverlays made no device call at all.
  cSelectionManager::Update();
  null->clear_log();
  cSelectionManager::DrawOverlays();
  EXPECT_TRUE(null->log().empty());
}

TEST_F(SelectionDrawTest, RingsBeyondAKindsRoomAreLeftOutWhole) {
  std::vector<cArmyInstance*> armies;
  // Twelve armies a row, 4 cells apart across and 5 down. They differ by whole cells only, so each
  // marker's rings cover the same number of cells and the figure for the first army holds for the
  // others.
  for (int i = 0; i < 120; ++i) armies.push_back(Placed(0, 2 + (i % 12) * 4, 2 + (i / 12) * 5, 90));
  cGameMode::SetRunMode(ORVMain::MODE_GAME);
  cGameMode::SetLocalSide(0);
  OpenDevice();
  int perMarker = 0;
  for (cArmyInstance* army : armies) {
    army->m_selectable = 1;
    army->Select();
  }
  cSelectionManager::Update();
  ASSERT_GT(cSelectionManager::GetMarkerCount(), 100);
  // The outer ring is a quarter larger than the inner: 40 goes with 50 above, and 90 with 112.5,
  // taken here as 112.
  perMarker = RingIndices(armies[0], {90.0f, 112.0f});
  cSelectionManager::DrawOverlays();
  const std::vector<d3d9null::CallRecord> draws = Calls(d3d9null::Call::DrawIndexedPrimitive);
  ASSERT_EQ(draws.size(), 1u);
  const int indices = static_cast<int>(draws[0].c) * 3;
  // These limits are the default room of TestBatch: 13824 indices are 2304 cells.
  EXPECT_LE(indices, 13824);
  EXPECT_LE(static_cast<int>(draws[0].d), 4096);
  EXPECT_LT(indices, perMarker * cSelectionManager::GetMarkerCount()) << "the room ran out";
  // A remainder would mean that a marker lost one of its two rings, or part of one, when the room
  // ran out.
  EXPECT_EQ(indices % perMarker, 0) << "only whole markers";
}

TEST_F(SelectionDrawTest, RingsFloatAboveWaterThatIsHigherThanTheGround) {
  OpenDevice();
  const float centre[2] = {615.0f, 615.0f};
  const RingVertex dry = cSelectionManager::MakeRingVertex(10, 10, centre, 50.0f, 0.0f, 1.0f, 0);
  // The lift over dry ground is 10, so the ground at this corner is at 100.
  EXPECT_FLOAT_EQ(dry.z, 110.0f);
  cMapSystem* map = cMapSystem::GetInstance();
  // The level is raised on the sector that holds cell (10, 10). At 150 it is above the ground, and
  // the ring moves to 20 over the water: 150 + 20 = 170.
  map->GetSectorData(map->GetSectorIndex(GridPos(10, 10)))->m_waterLevel = 150;
  const RingVertex wet = cSelectionManager::MakeRingVertex(10, 10, centre, 50.0f, 0.0f, 1.0f, 0);
  EXPECT_FLOAT_EQ(wet.z, 170.0f);
}

TEST_F(SelectionDrawTest, TheDragBoxDrawsADarkQuadOnlyOnceItIsFiveUnitsWide) {
  OpenDevice();
  cSelectionManager::SetDragStart(100, 100);
  cSelectionManager::SetDragEnd(104, 104);
  // Update has to come between setting the drag points and drawing, since it carries the drag on
  // for the frame. From 100 to 104 is 4 units, one short of a box.
  cSelectionManager::Update();
  cSelectionManager::DrawDragBox();
  EXPECT_TRUE(Calls(d3d9null::Call::DrawIndexedPrimitive).empty());

  cSelectionManager::SetDragEnd(105, 105);
  cSelectionManager::Update();
  cSelectionManager::DrawDragBox();
  const std::vector<d3d9null::CallRecord> draws = Calls(d3d9null::Call::DrawIndexedPrimitive);
  ASSERT_EQ(draws.size(), 1u);
  // Two triangles over four vertices.
  EXPECT_EQ(draws[0].c, 2u);
  EXPECT_EQ(draws[0].d, 4u);
  // Mirrors the bytes of one vertex in the stream: three floats and then the packed colour, 16 in
  // all. A change of the drawn vertex format has to be followed here.
  struct Vertex {
    float x, y, z;
    uint32_t colour;
  };
  const Vertex* v = reinterpret_cast<const Vertex*>(Stream(draws[0])->data());
  // The corners go row by row, not around the box: both ends of the first edge, then both ends of
  // the opposite one.
  const float expected[4][2] = {{100, 100}, {105, 100}, {100, 105}, {105, 105}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(v[i].colour, 0x40000000u) << "black at a quarter";
    EXPECT_FLOAT_EQ(v[i].x, expected[i][0]);
    EXPECT_FLOAT_EQ(v[i].y, expected[i][1]);
    EXPECT_FLOAT_EQ(v[i].z, 0.0f);
  }
}

TEST_F(SelectionDrawTest, HiddenUnitsAreFilledWithTheirSidesColourAndTheMarksAreClearedEachFrame) {
  cGameMode::SetRunMode(ORVMain::MODE_GAME);
  MakeSide(2, 0)->m_colour = 2;
  MakeSide(3, 0)->m_colour = 12;  // no such colour
  OpenDevice();
  EXPECT_EQ(cSelectionManager::OutlineColour(2), 0xFF952B2Bu);
  EXPECT_EQ(cSelectionManager::OutlineColour(3), 0xFF4F4F4Fu) << "a colour past the table";
  EXPECT_EQ(cSelectionManager::OutlineColour(8), 0xFF4F4F4Fu) << "the neutral side has no record";
  // Side 7 shares its mark with the occluders: its quad is drawn whenever the pass runs, and
  // the stencil keeps it to where a side-7 unit was hidden.
  const struct {
    // Bit n stands for side n, and bit 7 also says that an occluder was drawn. The reference is
    // 0x81 plus the side: side 2 gives 0x83, side 7 gives 0x88 and side 8 gives 0x89. The pass
    // needs bit 7 together with at least one other bit.
    uint32_t marks;
    std::vector<DWORD> references;
  } cases[] = {
      {0x80 | 1u << 2, {0x83, 0x88}},
      {1u << 2, {}},  // no occluder drawn
      {0x80, {}},     // nothing hidden
      {0x80 | 1u << 3 | 1u << 8, {0x84, 0x88, 0x89}},
  };
  for (const auto& c : cases) {
    null->clear_log();
    RenderDevice::stencil_marks = c.marks;
    cSelectionManager::DrawOccludedOutlines();
    // The marks are gone after the call even in the two cases that draw nothing, so a frame
    // without outlines leaves nothing for the next one.
    EXPECT_EQ(RenderDevice::get_stencil_marks(), 0u);
    std::vector<DWORD> references;
    for (const d3d9null::CallRecord& r : Calls(d3d9null::Call::SetRenderState))
      if (r.a == D3DRS_STENCILREF) references.push_back(r.b);
    EXPECT_EQ(references, c.references) << std::hex << c.marks;
    // One quad for each reference, so no side is drawn twice.
    EXPECT_EQ(Calls(d3d9null::Call::DrawPrimitive).size(), c.references.size());
  }
  const std::vector<d3d9null::CallRecord> draws = Calls(d3d9null::Call::DrawPrimitive);
  const uint32_t* v = reinterpret_cast<const uint32_t*>(Stream(draws.back())->data());
  // Word 3 follows x, y and z and is the first vertex's colour. The log still holds the last case,
  // whose final quad is side 8's.
  EXPECT_EQ(v[3], 0xFF4F4F4Fu) << "the last quad drawn is the neutral side's";
}

#endif

}  // namespace QM_FILE_LOCAL
