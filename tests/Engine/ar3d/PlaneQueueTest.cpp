// Planes handed to a render queue over the null device: their material runs become the queue's
// items and runs, under material handles the plane keeps from frame to frame.
#include "Engine/ar3d/Plane.h"

#include "Engine/ar3d/PlaneNeeds.h"
#include "Engine/ar3d/RenderQueue.h"
#include "RenderStateFixture.h"
#include "TestPlane.h"

#include <cstring>
#include <string>
#include <vector>

namespace QM_FILE_LOCAL {

class PlaneQueueTest : public RenderStateFixture {
protected:
  // "<material id>:<first index>+<index count>/<primitives>" for every indexed run of layer 0,
  // items in key order.
  std::vector<std::string> runs(int layer = 0) {
    std::vector<std::string> out;
    if (layer >= queue_.layer_count()) return out;
    for (const QueueItem& item : queue_.layers[static_cast<size_t>(layer)].items)
      for (const IndexedRun* r = item.indexed_runs.get(); r; r = r->next.get()) {
        out.push_back(std::to_string(item.key.material) + ":" + std::to_string(r->first_index) + "+" +
                      std::to_string(r->index_count) + "/" + std::to_string(r->primitive_count));
        if (r == item.indexed_cursor) break;
      }
    return out;
  }

  RenderQueue queue_;
};

TEST_F(PlaneQueueTest, MaterialRunsBecomeItemsUnderCachedHandles) {
  for (uint8_t mode : {uint8_t{0}, uint8_t{1}}) {
    SCOPED_TRACE(mode);
    queue_.clear();
    Plane* p = make_test_plane(8, {0, 0, 1, 1, 0}, 2, mode);
    p->queue(&queue_, nullptr, 1);
    ASSERT_EQ(p->queue_handles_valid, 1);
    const int32_t h0 = p->queue_handles[0], h1 = p->queue_handles[1];
    EXPECT_NE(h0, 0);
    EXPECT_NE(h1, 0);
    EXPECT_NE(h0, h1) << "the two materials differ";
    const std::string a = std::to_string(h0), b = std::to_string(h1);
    std::vector<std::string> want = {a + ":0+6/2", a + ":12+3/1", b + ":6+6/2"};
    if (h1 < h0) want = {b + ":6+6/2", a + ":0+6/2", a + ":12+3/1"};
    EXPECT_EQ(runs(), want);
    if (mode == 0) {
      ASSERT_FALSE(queue_.layers[0].items.empty());
      EXPECT_NE(queue_.layers[0].items[0].indexed_runs->index_buffer, nullptr) << "buffer mode 0 queues the buffers";
    }
    // Queued again, the plane keeps its handles.
    p->queue(&queue_, nullptr, 1);
    EXPECT_EQ(p->queue_handles[0], h0);
    EXPECT_EQ(p->queue_handles[1], h1);
    plane_delete(p);
  }
}

TEST_F(PlaneQueueTest, OtherPassesKindsAndMissingMaterials) {
  // A material past the count queues under the default material.
  Plane* p = make_test_plane(8, {0, 5}, 2, 1);
  p->kind = 5;
  p->queue(&queue_, nullptr, 1);
  EXPECT_EQ(runs(0), std::vector<std::string>{}) << "the layer is the plane's kind";
  const std::vector<std::string> got = runs(5);
  ASSERT_EQ(got.size(), 2u);
  PlaneMaterial fallback;
  fallback.init();
  const int32_t default_id = queue_.find_material(0, &fallback);
  fallback.release_textures();
  EXPECT_NE(default_id, p->queue_handles[0]);
  bool found = false;
  for (const std::string& r : got) found |= r == std::to_string(default_id) + ":3+3/1";
  EXPECT_TRUE(found) << got[0] << " " << got[1];

  // A pass none of its materials takes part in queues nothing; nor does a null queue.
  queue_.clear();
  p->queue(&queue_, nullptr, 2);
  p->queue(nullptr, nullptr, 1);
  EXPECT_TRUE(runs(5).empty());
  plane_delete(p);
}

}  // namespace QM_FILE_LOCAL
