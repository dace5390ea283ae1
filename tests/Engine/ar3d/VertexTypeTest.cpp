/*
 * Covers the vertex layout table and the dynamic buffers filled from it, one vertex buffer per
 * layout and a single index buffer. An upload returns the position of its first vertex or index,
 * and an indexed draw then relies on what the last vertex lock left behind. Cursors, buffers and
 * counters are static in RenderDevice, so the tests read a starting value or reset the counters
 * before comparing. The null device's log, counters and buffer generation show what really reached
 * Direct3D.
 */
#include "RenderStateFixture.h"

#include "Engine/ar3d/VertexType.h"

namespace QM_FILE_LOCAL {

class VertexTypeTest : public RenderStateFixture {
protected:
  // Discarding locks the buffer of a type has seen.
  UINT discards(int type) {
    // The cast holds because the buffers come from the null device, whose own type carries the
    // generation counter.
    return static_cast<d3d9null::NullVertexBuffer*>(RenderDevice::dynamic_vbs[type])->generation();
  }
  // The fill value is arbitrary, as no test reads the vertices back.
  std::vector<uint8_t> vertices(uint32_t count, uint32_t stride) { return std::vector<uint8_t>(count * stride, 7); }
};

TEST_F(VertexTypeTest, TheTableHoldsTwelveLayouts) {
  struct Case {
    int type;
    uint32_t stride, normal, fvf;
  } cases[] = {{0, 28, 0, 0x144}, {2, 64, 12, 0x4D2}, {5, 72, 12, 0x540452}, {7, 72, 24, 0}, {11, 108, 24, 0}};
  for (const Case& c : cases) {
    const VertexType* vt = vertex_type_info(c.type);
    ASSERT_NE(vt, nullptr);
    EXPECT_EQ(vt->type, c.type);
    EXPECT_EQ(vt->stride, c.stride);
    EXPECT_EQ(vt->normal_offset, c.normal);
    EXPECT_EQ(vt->fvf, c.fvf);
  }
  EXPECT_EQ(vertex_type_info(12), nullptr);
  EXPECT_EQ(vertex_type_info(-1), nullptr);
  for (int t = 0; t < VERTEX_TYPE_COUNT; ++t) {
    ASSERT_NE(RenderDevice::dynamic_vbs[t], nullptr);
    D3DVERTEXBUFFER_DESC desc{};
    RenderDevice::dynamic_vbs[t]->GetDesc(&desc);
    // Each buffer holds 32768 vertices whatever the layout, so its size in bytes follows the
    // stride: 32768 * 28 = 917504 for type 0.
    EXPECT_EQ(desc.Size, 32768u * vertex_type_info(t)->stride) << t;
    // Type 5 has a format code in the table, yet its buffer is created with 0.
    EXPECT_EQ(desc.FVF, t == 5 ? 0u : vertex_type_info(t)->fvf) << t;
    EXPECT_EQ(desc.Pool, D3DPOOL_DEFAULT);
  }
}

TEST_F(VertexTypeTest, BuffersAppendWithoutOverwriteAndWrapWithADiscard) {
  const uint32_t stride = vertex_type_info(1)->stride;
  // 20000 + 20000 exceeds 32768, so the second big batch has to wrap to 0. The small ones then fit
  // behind it at 20000 and 20100, which leaves the cursor at 20300.
  const std::vector<uint8_t> big = vertices(20000, stride), small = vertices(200, stride);
  const UINT start = discards(1);
  EXPECT_EQ(RenderDevice::upload_vertices(1, big.data(), 20000), 0);
  EXPECT_EQ(discards(1), start + 1) << "a fresh buffer starts with a discard";
  EXPECT_EQ(RenderDevice::upload_vertices(1, big.data(), 20000), 0) << "does not fit behind the first";
  EXPECT_EQ(discards(1), start + 2);
  EXPECT_EQ(RenderDevice::upload_vertices(1, small.data(), 100), 20000);
  EXPECT_EQ(RenderDevice::upload_vertices(1, small.data(), 200), 20100);
  EXPECT_EQ(discards(1), start + 2) << "appended without overwriting";
  EXPECT_EQ(RenderDevice::locked_stride, stride);
  EXPECT_EQ(RenderDevice::requested_states.vertex_type, 1);

  // A batch larger than a buffer (or empty) is refused: callers split larger geometry.
  EXPECT_EQ(RenderDevice::lock_vertices(1, 32769), nullptr);
  EXPECT_EQ(RenderDevice::upload_vertices(1, big.data(), 0), -1);
  EXPECT_EQ(RenderDevice::lock_vertices(12, 1), nullptr);
  EXPECT_EQ(RenderDevice::vb_cursors[1], 20300u) << "a refused batch moves nothing";
  // With the cursor at 20300 this only fits by starting over at 0.
  EXPECT_NE(RenderDevice::lock_vertices(1, 32768), nullptr) << "a whole buffer fits";
  EXPECT_EQ(RenderDevice::unlock_vertices(), 0u);

  EXPECT_EQ(RenderDevice::lock_indices(65537), nullptr);
  ASSERT_NE(RenderDevice::lock_indices(65536), nullptr);
  EXPECT_EQ(RenderDevice::unlock_indices(), 0u);
}

TEST_F(VertexTypeTest, IndicesAreRebasedInSixteenBits) {
  const uint16_t in[3] = {10, 5, 20};
  const int32_t first = RenderDevice::upload_indices(in, 3, -10);
  ASSERT_GE(first, 0);
  const auto* ib = static_cast<d3d9null::NullIndexBuffer*>(RenderDevice::dynamic_ib);
  // The returned position counts indices, not bytes, so it is added after the cast.
  const uint16_t* out = reinterpret_cast<const uint16_t*>(ib->data()) + first;
  EXPECT_EQ(out[0], 0);
  // 5 - 10 = -5, which wraps to 65536 - 5 = 65531; a base vertex of 10 at draw time would bring it
  // back.
  EXPECT_EQ(out[1], 65531);
  EXPECT_EQ(out[2], 10);
  EXPECT_EQ(RenderDevice::upload_indices(in, 2, 0), first + 3);
  EXPECT_EQ(RenderDevice::upload_indices(in, 0, 0), -1);
}

TEST_F(VertexTypeTest, DrawsCountTrianglesAndCallsOfTheFrame) {
  const std::vector<uint8_t> v = vertices(300, vertex_type_info(4)->stride);
  const uint16_t idx[6] = {0, 1, 2, 2, 1, 3};
  // A batch in front makes the next one start above 0, so that the base vertex check below can
  // tell it from a default.
  RenderDevice::upload_vertices(4, v.data(), 100);
  const uint32_t first = static_cast<uint32_t>(RenderDevice::upload_vertices(4, v.data(), 300));
  RenderDevice::upload_indices(idx, 6, 0);
  RenderDevice::apply_render_modes(0);
  // Clears the counters after the setup, so only the four draws below are counted.
  RenderDevice::begin_stats_frame();
  RenderDevice::device->BeginScene();
  // Types 4, 5 and 6 are Direct3D's triangle list, strip and fan. The total is 100 + 10 + 2 = 112:
  // the fan's 50 are left out, though it still counts as a draw call.
  RenderDevice::draw(4, 0, 100);
  RenderDevice::draw(5, 0, 10);
  RenderDevice::draw(6, 0, 50);
  RenderDevice::draw_indexed(4, 0, 2);
  RenderDevice::device->EndScene();
  EXPECT_EQ(RenderDevice::stats_current[STAT_TRIANGLES], 112u) << "fans add nothing";
  EXPECT_EQ(RenderDevice::stats_current[STAT_DRAW_CALLS], 4u);
  const d3d9null::CallRecord* indexed = nullptr;
  for (const d3d9null::CallRecord& r : null_device()->log())
    if (r.call == d3d9null::Call::DrawIndexedPrimitive) indexed = &r;
  ASSERT_NE(indexed, nullptr);
  EXPECT_EQ(indexed->e, first) << "base vertex of the last vertex lock";
  EXPECT_EQ(indexed->d, 300u) << "the vertices of that lock";
  EXPECT_EQ(null_device()->counters().draw_calls, 4u);

  // A different mode forces real state changes, so that the reset below has something to clear.
  RenderDevice::set_render_mode(13);
  RenderDevice::apply_render_modes(0);
  EXPECT_GT(RenderDevice::stats_current[STAT_STATE_CHANGES], 0u);
  RenderDevice::begin_stats_frame();
  EXPECT_EQ(RenderDevice::stats_current[STAT_TRIANGLES], 0u);
  EXPECT_EQ(RenderDevice::stats_current[STAT_STATE_CHANGES], 0u);
}

}  // namespace QM_FILE_LOCAL
