// The render queue over the null device: items found and kept by key, layers, run nodes and
// their free lists, pooled copies, ageing, and the order and state of the flush's draws.
#include "ShaderDirFixture.h"

#include "Engine/ar3d/Light.h"
#include "Engine/ar3d/PlaneMaterial.h"
#include "Engine/ar3d/RenderQueue.h"
#include "Engine/ar3d/Scene.h"
#include "Engine/ar3d/SceneObject.h"
#include "Engine/ar3d/Sysar.h"
#include "Engine/ar3d/TransformFrame.h"
#include "Engine/ar3d/VertexShaderConstants.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace QM_FILE_LOCAL {

// The comparison runs over the key's bytes as they are stored, not over its numbers. On a
// little-endian machine 1 is stored as 01 00 00 00 and 256 as 00 01 00 00, so the first byte
// already puts 256 in front. Code that relies on the order of items must not expect light sets or
// material ids to rise numerically.
TEST(QueueKeyOrder, BytesInMemoryOrderDecide) {
  QueueKey a{}, b{};
  a.set(1, 1, 0, 0, 4);
  b.set(256, 1, 0, 0, 4);
  EXPECT_GT(compare_queue_keys(a, b), 0) << "256 starts with a zero byte";
  b.set(1, 1, 0, 0, 4);
  EXPECT_EQ(compare_queue_keys(a, b), 0);
  b.set(1, 0x101, 0, 0, 4);  // the vertex type keeps its low byte
  EXPECT_EQ(b.vertex_type, 1u);
  // The last argument decides only because the other fields are equal again: 4 against 5 makes the
  // first key the smaller one.
  b.set(1, 1, 0, 0, 5);
  EXPECT_LT(compare_queue_keys(a, b), 0);
}

// Gives each case an open scene, a queue of its own and a fixed frame number. The helpers build
// materials and items whose draws can be recognised in the null device's log by their primitive
// count.
class RenderQueueTest : public ShaderDirFixture {
protected:
  void SetUp() override {
    ShaderDirFixture::SetUp();
    // The ageing cases count from this frame: whatever they look up or queue without changing the
    // number was last used in frame 10.
    sys.frame_count = 10;
    queue_.register_queue();
    vertices_.assign(36 * 64, 0);
    // Direct3D wants draws between BeginScene and EndScene, and the cases flush straight from
    // their bodies. TearDown closes the scene before the base class tears down what its own SetUp
    // made.
    ASSERT_EQ(RenderDevice::device->BeginScene(), D3D_OK);
  }
  void TearDown() override {
    RenderDevice::device->EndScene();
    ShaderDirFixture::TearDown();
  }

  // A material drawn in `layer`, told apart by its colour; its pool id.
  int32_t material(D3DCOLOR colour, int32_t layer = 1) {
    // Equal values lead to the same pool entry, so calling this twice with one colour and layer
    // returns the same id. The default layer 1 matches the pass number 1 that most cases hand to
    // flush; with another number the item would not be drawn.
    PlaneMaterial m;
    m.init();
    m.diffuse = colour;
    m.render_layer = layer;
    return queue_.find_material(0, &m);
  }

  // Begins an item of vertex type 1 triangles in a layer and gives it one run of
  // `primitives` triangles, which tells its draw apart in the log.
  void item(int32_t layer, uint32_t light_set, int32_t material_id, uint32_t primitives) {
    // The order matters: the layer and the key must be in place before begin_item, which finds or
    // makes the item for them, and the run then goes to the item just begun. The 4 in the key is
    // Direct3D's value for a triangle list, hence three vertices for each primitive.
    queue_.select_layer(layer);
    queue_.get_key()->set(light_set, 1, 0, static_cast<uint32_t>(material_id), 4);
    queue_.begin_item(0);
    queue_.add_vertex_run(vertices_.data(), 0, 3 * primitives, primitives, nullptr, 0);
  }

  // The primitive counts of the draws since the mark, in order.
  std::vector<uint32_t> draws() {
    // Both kinds of draw record carry their primitive count in the same field, so one list can
    // show indexed and plain draws in the order they were sent.
    std::vector<uint32_t> out;
    for (const d3d9null::CallRecord& r : null_device()->log())
      if (r.call == d3d9null::Call::DrawPrimitive || r.call == d3d9null::Call::DrawIndexedPrimitive) out.push_back(r.c);
    return out;
  }

  size_t items_in(int layer) { return queue_.layers[static_cast<size_t>(layer)].items.size(); }

  RenderQueue queue_;
  std::vector<uint8_t> vertices_;
};

TEST_F(RenderQueueTest, EqualKeysShareAnItemAndLayersAreMadeUpToTheOneSelected) {
  // Selecting layer 5 makes layers 0 to 5, six in all. A negative number is clamped to layer 0 and
  // neither adds nor removes a layer.
  queue_.select_layer(5);
  EXPECT_EQ(queue_.layer_count(), 6);
  queue_.select_layer(-3);
  EXPECT_EQ(queue_.current_layer, 0);
  EXPECT_EQ(queue_.layer_count(), 6);

  const int32_t m = material(0xFF0000FF);
  item(0, 1, m, 1);
  item(0, 1, m, 2);
  ASSERT_EQ(items_in(0), 1u);
  // The second item call found the first one's item by its key, so the two runs hang in one chain
  // in the order they were added. The cursor stands on the run filled last, here the second node.
  const QueueItem& shared = queue_.layers[0].items[0];
  ASSERT_NE(shared.vertex_runs, nullptr);
  ASSERT_NE(shared.vertex_runs->next, nullptr);
  EXPECT_EQ(shared.vertex_runs->next->primitive_count, 2u);
  EXPECT_EQ(shared.vertex_cursor, shared.vertex_runs->next.get());

  // 256 sorts before 1 in memory order.
  item(0, 256, m, 3);
  ASSERT_EQ(items_in(0), 2u);
  EXPECT_EQ(queue_.layers[0].items[0].key.light_set, 256u);
  EXPECT_EQ(queue_.layers[0].items[1].key.light_set, 1u);
}

TEST_F(RenderQueueTest, IndicesGiveTheVertexRangeWhenTheLimitIsBelowTheMinimum) {
  item(0, 0, material(1), 1);
  // With the limit at -1 and the minimum at 0 the range is taken from the indices themselves.
  // Positions 2 up to but not including 5 hold 5, 7 and 6, so the minimum is 5 and the count 7 - 5
  // + 1 = 3. The nines lie outside that span and would stretch the range to 9 if they were read.
  const uint16_t indices[] = {9, 9, 5, 7, 6, 9};
  queue_.add_indexed_run(vertices_.data(), 20, 0, -1, indices, 2, 5, 1, nullptr, 0);
  const IndexedRun* run = queue_.layers[0].items[0].indexed_runs.get();
  ASSERT_NE(run, nullptr);
  EXPECT_EQ(run->min_index, 5u);
  EXPECT_EQ(run->vertex_count, 3u);
  EXPECT_EQ(run->index_count, 3u);
  EXPECT_EQ(run->index_data, indices + 2);
  // No index at all: an empty range, not a negative one.
  queue_.add_indexed_run(vertices_.data(), 20, 0, -1, indices, 3, 3, 0, nullptr, 0);
  EXPECT_EQ(run->next->vertex_count, 0u);
}

TEST_F(RenderQueueTest, AnItemUnusedAfterFrameTenIsKeptUndrawnAndDroppedInFrameFourteen) {
  const int32_t m = material(0xFF00FF00);
  item(0, 0, m, 7);
  mark();
  // Ageing in the frame of use must leave the item alone, so the flush that follows still draws
  // its seven triangles.
  queue_.age();
  queue_.flush(nullptr, nullptr, 1);
  EXPECT_EQ(draws(), std::vector<uint32_t>{7});
  for (uint32_t frame = 11; frame <= 13; ++frame) {
    sys.frame_count = frame;
    // The rewind empties the runs but keeps the item, which is why the flush below finds it and
    // draws nothing. Its age grows from 1 to 3 frames in this loop, still short of the limit.
    queue_.rewind();
    queue_.age();
    EXPECT_EQ(items_in(0), 1u) << frame;
    mark();
    queue_.flush(nullptr, nullptr, 1);
    EXPECT_TRUE(draws().empty()) << frame;
  }
  // 14 - 10 = 4 frames without use is the age at which both the item and its material go. The
  // item's single run node is not destroyed but moves to the free list, which is shared through a
  // static member; the count of 1 also needs that list to be empty when the case starts.
  sys.frame_count = 14;
  queue_.age();
  EXPECT_EQ(items_in(0), 0u);
  EXPECT_EQ(queue_.materials.live(m), nullptr) << "the material was looked up last in frame 10";
  EXPECT_EQ(RenderQueue::free_vertex_runs(), 1);
}

TEST_F(RenderQueueTest, RewoundFramesRefillTheSameNodesAndFreeListsKeepForty) {
  const int32_t m = material(3);
  queue_.select_layer(0);
  queue_.get_key()->set(0, 1, 0, static_cast<uint32_t>(m), 4);
  queue_.begin_item(0);
  // One node more than the free list takes, all chained to one item, so that dropping the item
  // overfills the list by exactly one.
  for (int i = 0; i < 41; ++i) queue_.add_vertex_run(vertices_.data(), 0, 3, 1, nullptr, 0);
  const VertexRun* first = queue_.layers[0].items[0].vertex_runs.get();
  queue_.rewind();
  EXPECT_EQ(first->vertex_count, 0u);
  // The layer and key set before the rewind are still in force, so this finds the same item. The
  // new run then fills the head node again instead of adding a 42nd, and the pointer taken earlier
  // stays valid.
  queue_.begin_item(0);
  queue_.add_vertex_run(vertices_.data(), 0, 6, 2, nullptr, 0);
  EXPECT_EQ(queue_.layers[0].items[0].vertex_runs.get(), first);
  EXPECT_EQ(first->vertex_count, 6u);

  // Four frames after the last use the item is dropped and its 41 nodes are handed back at once.
  sys.frame_count += 4;
  queue_.age();
  EXPECT_EQ(RenderQueue::free_vertex_runs(), RENDER_QUEUE_FREE_NODES) << "the 41st node is freed";
  // A new item takes its node from the list.
  item(0, 0, material(3), 1);
  EXPECT_EQ(RenderQueue::free_vertex_runs(), RENDER_QUEUE_FREE_NODES - 1);
}

TEST_F(RenderQueueTest, PoolsFindEqualEntriesAndReuseFreedSlots) {
  const int32_t a = material(0x10), b = material(0x20);
  EXPECT_NE(a, b);
  EXPECT_EQ(material(0x10), a);
  PlaneMaterial m;
  m.init();
  m.diffuse = 0x20;
  m.render_layer = 1;
  // The first argument is only a guess at the id. The entry at that place is compared first, and
  // since it holds the other colour the search goes on through the pool.
  EXPECT_EQ(queue_.find_material(a, &m), b) << "a wrong hint falls back to the scan";
  sys.frame_count = 12;
  // A lookup counts as use. It moves this material's last use to frame 12, so in frame 14 it is 2
  // frames old and stays, while the other is 4 frames old and is freed.
  EXPECT_EQ(queue_.find_material(b, &m), b);
  sys.frame_count = 14;
  queue_.age();
  EXPECT_EQ(queue_.materials.live(a), nullptr);
  EXPECT_NE(queue_.materials.live(b), nullptr);
  EXPECT_EQ(material(0x30), a) << "the freed slot is filled again";

  Light light;
  light.init(LIGHT_DIRECTIONAL);
  const int32_t l = queue_.find_light(0, &light);
  EXPECT_EQ(queue_.find_light(l, &light), l);
  // The pool keeps a copy, so changing the caller's light does not alter the entry. The changed
  // light no longer equals it and gets a second one, even though the hint names the first.
  light.range = 5.0f;
  EXPECT_NE(queue_.find_light(l, &light), l);
  EXPECT_EQ(queue_.lights.live_count(), 2);
}

// Items go out by light set first (the smallest at the layers' cursors), then layer by layer,
// each layer in key order.
TEST_F(RenderQueueTest, FlushDrawsByLightSetThenLayerThenKey) {
  const int32_t m1 = material(1), m2 = material(2), m3 = material(3);
  // Both layers are filled against key order on purpose. Layer 0 sorts to draws 1 and 2, layer 1
  // to 4 and 3, and as all items share light set 0 the layers simply follow each other.
  item(0, 0, m2, 2);
  item(0, 0, m1, 1);
  item(1, 0, m3, 3);
  item(1, 0, m1, 4);
  mark();
  queue_.flush(nullptr, nullptr, 1);
  // Material ids sort by their first byte: 1, 2, 3.
  EXPECT_EQ(draws(), (std::vector<uint32_t>{1, 2, 4, 3}));

  queue_.rewind();
  // Without this the items of the first half would still be in the layers, only with empty runs.
  for (QueueLayer& layer : queue_.layers) layer.items.clear();
  item(0, 2, m1, 5);
  item(1, 1, m1, 6);
  item(2, 2, m1, 7);
  // Light set 1 goes first through all layers, giving 8 from layer 0 and 6 from layer 1. Then set
  // 2 gives 5 from layer 0 and 7 from layer 2. Going layer by layer alone would have given 8, 5,
  // 6, 7.
  item(0, 1, m2, 8);
  mark();
  queue_.flush(nullptr, nullptr, 1);
  EXPECT_EQ(draws(), (std::vector<uint32_t>{8, 6, 5, 7}));
}

TEST_F(RenderQueueTest, AMaterialOfAnotherPassIsNeitherDrawnNorBound) {
  PlaneMaterial glow;
  glow.init();
  glow.render_layer = 2;
  item(0, 0, queue_.find_material(0, &glow), 9);
  mark();
  queue_.flush(nullptr, nullptr, 1);
  EXPECT_TRUE(draws().empty());
  for (const d3d9null::CallRecord& r : null_device()->log()) {
    EXPECT_NE(r.call, d3d9null::Call::SetTexture);
    EXPECT_NE(r.call, d3d9null::Call::SetMaterial);
  }
  // The item was passed over, not used up: the same queue contents are flushed again without a
  // rewind, and now that the pass number equals the material's layer the draw appears.
  mark();
  queue_.flush(nullptr, nullptr, 2);
  EXPECT_EQ(draws(), std::vector<uint32_t>{9});
}

TEST_F(RenderQueueTest, LightSetsSwitchTheirLightsAroundTheirItemsAndTheScenesLights) {
  SceneObject a, b;
  Light& sun = *a.add_light();
  Light& lamp = *b.add_light();
  sun.init(LIGHT_DIRECTIONAL);
  lamp.init(LIGHT_DIRECTIONAL);
  lamp.range = 2.0f;  // tells the copies apart
  sun.queue_id = queue_.find_light(0, &sun);
  lamp.queue_id = queue_.find_light(0, &lamp);
  // Only the second object refuses the scene's lights, so the flush has to turn them off between
  // the two draws.
  b.ignore_scene_lights = 1;
  const uint32_t set_a = static_cast<uint32_t>(queue_.find_light_set(0, &a));
  const uint32_t set_b = static_cast<uint32_t>(queue_.find_light_set(0, &b));
  EXPECT_NE(set_a, set_b);
  EXPECT_EQ(queue_.find_light_set(static_cast<int32_t>(set_b), &b), static_cast<int32_t>(set_b));

  Scene scene;
  Light& global = *scene.add_light();
  global.init(LIGHT_DIRECTIONAL);
  global.enable();
  const int32_t m = material(1);
  item(0, set_a, m, 1);
  item(0, set_b, m, 2);
  // The global light was switched on before this mark, so the enables counted at the end are only
  // those the flush itself sent: two.
  mark();
  queue_.flush(&scene, nullptr, 1);
  EXPECT_EQ(draws(), (std::vector<uint32_t>{1, 2}));
  EXPECT_EQ(scene.lights_on, 1u);
  EXPECT_EQ(global.get_slot(), -1) << "the second set turned the scene's lights off";
  // Every pooled light is off again after the flush.
  for (int32_t id : {sun.queue_id, lamp.queue_id}) EXPECT_EQ(queue_.lights.live(id)->light->get_slot(), -1);
  int enables = 0;
  for (const d3d9null::CallRecord& r : null_device()->log()) enables += r.call == d3d9null::Call::LightEnable && r.b;
  EXPECT_EQ(enables, 2);
}

TEST_F(RenderQueueTest, ThirtyBonesGoToTheBoneConstantInGroupsOfTwentyFourAndSix) {
  std::vector<TransformFrame> bones(30);
  // Vertex type 7 is used here with vertices of 72 bytes, three of them for the single triangle.
  const int32_t m = material(1);
  queue_.select_layer(0);
  queue_.get_key()->set(0, 7, 0, static_cast<uint32_t>(m), 4);
  queue_.begin_item(0);
  std::vector<uint8_t> skinned(72 * 3, 0);
  queue_.add_vertex_run(skinned.data(), 0, 3, 1, bones.data(), 30);
  mark();
  queue_.flush(nullptr, nullptr, 1);
  ASSERT_EQ(draws(), std::vector<uint32_t>{1});
  VertexShaderSystem* vss = VertexShaderSystem::instance();
  ASSERT_NE(vss, nullptr);
  ASSERT_NE(vss->current, nullptr);
  // The register comes from the shader that the flush left current, so it can only be read
  // afterwards. Offsets are then taken relative to it, which keeps the expectation independent of
  // where the shader places the constant.
  const DWORD reg = static_cast<DWORD>(vss->current->registers[VSC_HARDWARE_BONE_MATRIX]);
  std::vector<std::pair<DWORD, DWORD>> writes;
  for (const d3d9null::CallRecord& r : null_device()->log())
    if (r.call == d3d9null::Call::SetVertexShaderConstant && r.a >= reg && r.a < reg + 120)
      writes.push_back({r.a - reg, r.b});
  // Each bone takes three registers. The first 24 fill 24 * 3 = 72 registers from offset 0, and
  // the other 6 take 18 registers from offset 72, behind the first group instead of over it.
  EXPECT_EQ(writes, (std::vector<std::pair<DWORD, DWORD>>{{0, 72}, {72, 18}}));
}

TEST_F(RenderQueueTest, IndexedRunsFromMemoryAndBuffersDraw) {
  item(0, 0, material(1), 1);
  const uint16_t indices[] = {4, 5, 6, 6, 5, 7};
  queue_.add_indexed_run(vertices_.data(), 8, 0, -1, indices, 0, 6, 2, nullptr, 0);
  IDirect3DVertexBuffer9* vb = nullptr;
  IDirect3DIndexBuffer9* ib = nullptr;
  ASSERT_EQ(RenderDevice::device->CreateVertexBuffer(36 * 8, 0, 0, D3DPOOL_MANAGED, &vb, nullptr), D3D_OK);
  // Twelve bytes hold six 16-bit indices, so the run added below, which covers indices 3 up to 6,
  // ends exactly at the buffer's end.
  ASSERT_EQ(RenderDevice::device->CreateIndexBuffer(12, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib, nullptr), D3D_OK);
  queue_.add_indexed_run_from_buffers(vb, 0, 8, ib, 3, 6, 1, nullptr, 0);
  queue_.add_vertex_run_from_buffer(vb, 2, 5, 1, nullptr, 0);
  mark();
  // The counter is compared by difference because it may already hold earlier draws. The four runs
  // add 1 + 1 + 2 + 1 = 5 triangles.
  const uint32_t triangles = RenderDevice::stats_current[STAT_TRIANGLES];
  queue_.flush(nullptr, nullptr, 1);
  std::vector<std::string> calls;
  for (const d3d9null::CallRecord& r : null_device()->log()) {
    if (r.call == d3d9null::Call::DrawPrimitive) calls.push_back("P" + std::to_string(r.b) + "+" + std::to_string(r.c));
    if (r.call == d3d9null::Call::DrawIndexedPrimitive)
      calls.push_back("I" + std::to_string(r.b) + "+" + std::to_string(r.c));
  }
  // The item's vertex runs first: its own run (one triangle from memory), then the buffer's;
  // then the indexed run from memory and the one from the buffers (from index 3).
  ASSERT_EQ(calls.size(), 4u);
  // For the two runs from memory only the kind of draw or the primitive count is checked, and
  // their start position is left open. The runs from buffers must start exactly where the caller
  // said.
  EXPECT_EQ(calls[0][0], 'P');
  EXPECT_EQ(calls[1], "P2+1");
  EXPECT_EQ(calls[2].substr(calls[2].size() - 2), "+2");
  EXPECT_EQ(calls[3], "I3+1");
  EXPECT_EQ(RenderDevice::stats_current[STAT_TRIANGLES] - triangles, 5u);
  // The queue is emptied while the buffers still exist, before the case gives up its own
  // references to them.
  queue_.clear();
  vb->Release();
  ib->Release();
}

}  // namespace QM_FILE_LOCAL
