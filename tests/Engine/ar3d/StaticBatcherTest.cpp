// The static batcher over the null device: what it accepts into its shared buffers, how it cuts
// planes into material runs, the order and state changes of its draws, and device loss.
#include "Engine/ar3d/StaticBatcher.h"

#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/TextureBase.h"
#include "RenderStateFixture.h"
#include "TestPlane.h"

#include <cstring>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace QM_FILE_LOCAL {

// A layout-1 plane of n vertices (every byte of vertex i is `tag` + i) with one triangle per
// entry of `materials` over vertices (k, k + 1, k + 2) mod n, and material_count materials
// whose diffuse colours differ.
Plane* make_plane(int32_t n, std::initializer_list<uint16_t> materials, int32_t material_count, uint8_t tag = 0,
                  int8_t type = 1) {
  Plane* p = make_test_plane(n, materials, material_count, 0, type);
  int stride = 0;
  uint8_t* v = static_cast<uint8_t*>(p->get_vertices(&stride));
  // Bytes that differ from vertex to vertex let a memcmp notice a plane copied to the wrong
  // offset: tag 10 with 5 vertices gives bytes 10 to 14, tag 100 with 3 gives 100 to 102. The
  // stride comes from the plane, so this works for other layouts too.
  for (int32_t i = 0; i < n; ++i) std::memset(v + i * stride, static_cast<uint8_t>(tag + i), stride);
  return p;
}

// Planes deleted at the end of a case; their texture slots are the case's own, not counted.
struct Planes : TestPlanes {
  ~Planes() {
    // This body runs before the base destructor, so the slots are already null when the planes are
    // torn down and no texture owned by the fixture is touched through them.
    for (Plane* p : list)
      for (int32_t m = 0; m < p->material_count; ++m)
        for (TextureBase*& t : p->materials[m].textures) t = nullptr;
  }
};

// The casts hold only because these cases run on the null device, whose buffers keep their bytes
// in plain memory that can be read without a lock.
const uint8_t* contents(IDirect3DVertexBuffer9* b) { return static_cast<d3d9null::NullVertexBuffer*>(b)->data(); }
const uint8_t* contents(IDirect3DIndexBuffer9* b) { return static_cast<d3d9null::NullIndexBuffer*>(b)->data(); }

class StaticBatcherTest : public RenderStateFixture {
protected:
  void SetUp() override {
    RenderStateFixture::SetUp();
    ASSERT_EQ(RenderDevice::device->BeginScene(), D3D_OK);
  }
  void TearDown() override {
    // The textures hold objects of the device, so they go before the base class takes the fixture
    // down.
    textures.clear();
    // A case that loses the device may end with no scene open, so EndScene depends on the device's
    // own state.
    if (null_device()->in_scene()) RenderDevice::device->EndScene();
    RenderStateFixture::TearDown();
  }

  // Makes a small device texture and files its name under the device pointer, which is what the
  // call log records. The fixture keeps ownership; the returned pointer stays good as the vector
  // grows, because only the unique_ptr moves, and ends with TearDown.
  TextureBase* texture(const std::string& name) {
    auto t = std::make_unique<TextureBase>();
    IDirect3DTexture9* d3d_texture = nullptr;
    EXPECT_EQ(RenderDevice::device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &d3d_texture, nullptr),
              D3D_OK);
    t->base_texture = d3d_texture;
    names[d3d_texture] = name;
    textures.push_back(std::move(t));
    return textures.back().get();
  }

  // The material, texture and draw calls since the mark: "M", "T<stage>:<texture or ->",
  // "D<base vertex>,<first index>,<primitives>,<vertices>".
  std::vector<std::string> trace() {
    std::vector<std::string> out;
    // Calls of other kinds are skipped, so a trace compares only material, texture and draw order.
    // A draw of one triangle over three vertices at the start of both buffers reads "D0,0,1,3".
    for (const d3d9null::CallRecord& r : null_device()->log()) {
      switch (r.call) {
        case d3d9null::Call::SetMaterial: out.push_back("M"); break;
        case d3d9null::Call::SetTexture:
          out.push_back("T" + std::to_string(r.a) + ":" + (r.object ? names[r.object] : std::string("-")));
          break;
        case d3d9null::Call::DrawIndexedPrimitive:
          out.push_back("D" + std::to_string(static_cast<int>(r.e)) + "," + std::to_string(r.b) + "," +
                        std::to_string(r.c) + "," + std::to_string(r.d));
          break;
        default: break;
      }
    }
    return out;
  }

  std::vector<std::unique_ptr<TextureBase>> textures;
  std::map<const void*, std::string> names;
};

TEST_F(StaticBatcherTest, BuildCopiesEveryPlaneIntoOneStaticBufferPairAtItsOffsets) {
  Planes planes;
  Plane* a = planes.add(make_plane(5, {0, 0, 0}, 1, 10));
  Plane* b = planes.add(make_plane(3, {0}, 1, 100));
  // Declared after the planes, and so destroyed before them: batches point into the planes'
  // material arrays.
  StaticBatcher batcher;
  ASSERT_TRUE(batcher.add_plane(a));
  ASSERT_TRUE(batcher.add_plane(b));
  // 5 + 3 vertices and 3 + 1 triangles. At 36 bytes a vertex and three 16-bit indices a triangle
  // that makes 288 and 24 bytes.
  EXPECT_EQ(batcher.vertex_total(), 8);
  EXPECT_EQ(batcher.triangle_total(), 4);
  EXPECT_EQ(batcher.vertex_bytes(), 8 * 36);
  EXPECT_EQ(batcher.index_bytes(), 4 * 6);
  ASSERT_TRUE(batcher.build_buffers());

  D3DVERTEXBUFFER_DESC vd;
  ASSERT_EQ(batcher.vertex_buffer()->GetDesc(&vd), D3D_OK);
  EXPECT_EQ(vd.Size, 8u * 36);
  EXPECT_EQ(vd.Pool, D3DPOOL_DEFAULT);
  EXPECT_EQ(vd.FVF, vertex_type_info(1)->fvf);
  EXPECT_EQ(vd.Usage & D3DUSAGE_DYNAMIC, 0u) << "filled once: not a dynamic buffer";
  D3DINDEXBUFFER_DESC id;
  ASSERT_EQ(batcher.index_buffer()->GetDesc(&id), D3D_OK);
  EXPECT_EQ(id.Size, 4u * 6);
  EXPECT_EQ(id.Format, D3DFMT_INDEX16);

  // Indices are copied as they stand: each draw adds its plane's vertex offset.
  for (Plane* p : {a, b}) {
    const StaticBatcher::PlaneEntry* e = batcher.entry_of(p);
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->copied);
    // vertex_offset counts vertices and index_offset counts single indices, hence the factors 36
    // and 2 to reach bytes.
    EXPECT_EQ(std::memcmp(contents(batcher.vertex_buffer()) + e->vertex_offset * 36, p->vertices,
                          static_cast<size_t>(p->vertex_count) * 36),
              0);
    EXPECT_EQ(std::memcmp(contents(batcher.index_buffer()) + e->index_offset * 2, p->triangles,
                          static_cast<size_t>(p->triangle_count) * 6),
              0);
  }
  // One after the other, in either order.
  const StaticBatcher::PlaneEntry* low = batcher.entry_of(a);
  const StaticBatcher::PlaneEntry* high = batcher.entry_of(b);
  if (low->vertex_offset != 0) std::swap(low, high);
  EXPECT_EQ(low->vertex_offset, 0);
  EXPECT_EQ(low->index_offset, 0);
  // If a lies first, b starts after its 5 vertices and 3 * 3 = 9 indices; if b lies first, a
  // starts after 3 vertices and 3 indices.
  EXPECT_EQ(high->vertex_offset, low == batcher.entry_of(a) ? 5 : 3);
  EXPECT_EQ(high->index_offset, low == batcher.entry_of(a) ? 9 : 3);
}

TEST_F(StaticBatcherTest, WithoutPlanesNothingIsCreatedOrDrawn) {
  StaticBatcher batcher;
  mark();
  EXPECT_FALSE(batcher.build_buffers());
  EXPECT_EQ(batcher.vertex_buffer(), nullptr);
  EXPECT_EQ(batcher.index_buffer(), nullptr);
  EXPECT_EQ(batcher.make_batches(), 0);
  // Drawing after a failed build has to cope with null buffers and an empty batch list.
  batcher.draw();
  EXPECT_EQ(null_device()->counters().draw_calls, 0u);
  EXPECT_TRUE(trace().empty());
}

TEST_F(StaticBatcherTest, RefusedPlanesChangeNothing) {
  Planes planes;
  Plane* first = planes.add(make_plane(4, {0, 0}, 1));
  Plane* other_layout = planes.add(make_plane(4, {0}, 1, 0, 4));
  Plane* skinned = planes.add(make_plane(4, {0}, 1, 0, 7));
  Plane* no_triangles = planes.add(make_plane(4, {}, 1));
  Plane* line = planes.add(make_plane(4, {0, 0}, 1));
  line->set_line(1, 0, 0, 1);
  Plane* index_past_end = planes.add(make_plane(4, {0}, 1));
  // With 4 vertices the valid indices are 0 to 3, so 4 is the first one outside.
  index_past_end->triangles[2] = 4;

  StaticBatcher batcher;
  EXPECT_FALSE(batcher.add_plane(nullptr));
  ASSERT_TRUE(batcher.add_plane(first));
  // The totals after the one accepted plane are what each refusal must leave alone: 4 vertices and
  // 2 triangles, in bytes 144 and 12.
  const int32_t vertex_bytes = batcher.vertex_bytes(), index_bytes = batcher.index_bytes();
  struct Case {
    const char* what;
    Plane* plane;
  } cases[] = {
      {"added twice", first},
      {"another layout", other_layout},
      {"a layout that also has no FVF code but another stride", skinned},
      {"no triangles", no_triangles},
      {"a line entry", line},
      {"an index past the vertices", index_past_end},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(batcher.add_plane(c.plane)) << c.what;
    EXPECT_EQ(batcher.vertex_bytes(), vertex_bytes) << c.what;
    EXPECT_EQ(batcher.index_bytes(), index_bytes) << c.what;
    EXPECT_EQ(batcher.vertex_total(), 4) << c.what;
    EXPECT_EQ(batcher.triangle_total(), 2) << c.what;
    // The plane added twice rightly keeps the entry from its first add; the others must have none.
    if (c.plane != first) {
      EXPECT_EQ(batcher.entry_of(c.plane), nullptr) << c.what;
    }
  }
  ASSERT_TRUE(batcher.build_buffers());
  EXPECT_EQ(batcher.add_batches(other_layout), 0) << "never added";
  batcher.queue_plane(first);
  batcher.queue_plane(first);
  EXPECT_EQ(batcher.make_batches(), 1) << "listed twice, batched once";
  // Clearing the lists drops the batches but keeps the plane's entry and the buffers, so the plane
  // can be batched again without another add or build.
  batcher.clear_lists();
  EXPECT_EQ(batcher.add_batches(first), 1) << "batched again once its batches are gone";
}

// Many full-size planes of the widest layout: the buffers would pass 2 GB; the plane that
// would take them there is refused and the sizes stay in range. Only the counts are read.
TEST_F(StaticBatcherTest, APlaneThatWouldOverflowTheBuffersIsRefused) {
  constexpr int kPlanes = 310;
  std::vector<Plane> planes(kPlanes + 1);
  uint16_t triangle[3] = {0, 1, 2};
  uint16_t material = 0;
  uint8_t vertex_stand_in = 0;
  // The planes share one real triangle, since add_plane checks indices against the vertex count.
  // The vertex pointer has a single byte behind it, so build_buffers must not be called in this
  // case: it would copy whole planes from there.
  for (Plane& p : planes) {
    p.vertex_type = 11;
    p.vertex_count = PLANE_MAX_VERTICES;
    p.vertices = &vertex_stand_in;
    p.triangle_count = 1;
    p.triangles = triangle;
    p.triangle_materials = &material;
  }
  planes[kPlanes].vertex_count = PLANE_MAX_VERTICES + 1;
  StaticBatcher batcher;
  EXPECT_FALSE(batcher.add_plane(&planes[kPlanes])) << "more vertices than a plane holds";
  const int64_t plane_bytes = int64_t{PLANE_MAX_VERTICES} * 108;
  // Division rounds down, giving the largest number of planes whose bytes stay within the limit;
  // with a limit of 1000 and planes of 300 it would be 3. The 64-bit plane_bytes keeps the product
  // below from overflowing.
  const int fit = static_cast<int>(StaticBatcher::kMaxBufferBytes / plane_bytes);
  int accepted = 0;
  // The planes are equal in size, so once one is refused the later ones are too, and accepted has
  // to equal fit.
  for (int i = 0; i < kPlanes; ++i) accepted += batcher.add_plane(&planes[i]) ? 1 : 0;
  EXPECT_EQ(accepted, fit);
  EXPECT_EQ(batcher.vertex_bytes(), fit * plane_bytes);
}

// Runs of one plane: (first entry, end entry, material index) per batch, in the order made.
TEST_F(StaticBatcherTest, APlaneGivesOneBatchPerMaterialRun) {
  // Counts triangle entries, not indices, and end is one past the last: {2, 4, 1} is triangles 2
  // and 3 with material 1.
  struct Run {
    uint32_t first, end;
    int material;
    bool operator==(const Run& o) const { return first == o.first && end == o.end && material == o.material; }
  };
  // A single triangle or a single material needs no grouping, but several materials over several
  // triangles give nothing until group ends exist. A bad material index costs only its own run: in
  // {0, 0, 5, 5, 1} with 2 materials the runs on both sides of the 5s survive. It is not replaced
  // by material 0 either, as the last row shows.
  struct Case {
    const char* what;
    std::initializer_list<uint16_t> materials;
    int32_t material_count;
    bool group;
    std::vector<Run> runs;
  } cases[] = {
      {"one material", {0, 0, 0}, 1, false, {{0, 3, 0}}},
      {"one triangle of several materials", {1}, 3, false, {{0, 1, 1}}},
      {"three grouped runs", {0, 0, 1, 1, 2}, 3, true, {{0, 2, 0}, {2, 4, 1}, {4, 5, 2}}},
      {"several materials without group ends", {0, 0, 1, 1, 0}, 2, false, {}},
      {"a run past the material count is skipped", {0, 0, 5, 5, 1}, 2, true, {{0, 2, 0}, {4, 5, 1}}},
      {"one material, an index past the count: no material", {3, 3}, 1, false, {}},
  };
  for (const Case& c : cases) {
    Planes planes;
    Plane* p = planes.add(make_plane(6, c.materials, c.material_count));
    // Fills the group ends the batcher cuts by; for {0, 0, 1, 1, 2} they are 2, 4 and 5.
    if (c.group) p->group_by_material(false);
    StaticBatcher batcher;
    ASSERT_TRUE(batcher.add_plane(p)) << c.what;
    ASSERT_TRUE(batcher.build_buffers()) << c.what;
    batcher.queue_plane(p);
    EXPECT_EQ(batcher.make_batches(), static_cast<int>(c.runs.size())) << c.what;
    const StaticBatcher::PlaneEntry* e = batcher.entry_of(p);
    std::vector<Run> got;
    for (const auto& b : batcher.batches()) {
      EXPECT_EQ(b->vertices.start, e->vertex_offset) << c.what;
      EXPECT_EQ(b->vertices.count, 6u) << c.what;
      EXPECT_EQ(b->vertices.buffer, batcher.vertex_buffer()) << c.what;
      EXPECT_EQ(b->indices.buffer, batcher.index_buffer()) << c.what;
      // Turns a position in the shared index buffer back into the plane's own triangle number. For
      // the run {2, 4, 1} the start lies 6 indices past the plane's offset, so first is 2, and a
      // count of 6 gives end 4.
      const uint32_t first = static_cast<uint32_t>(b->indices.start - e->index_offset) / 3;
      got.push_back({first, first + b->indices.count / 3, static_cast<int>(b->material - p->materials)});
    }
    EXPECT_TRUE(got == c.runs) << c.what;
  }
}

// Group ends that do not move forward (a plane changed after they were computed) must not
// leave the batcher stepping in place.
TEST_F(StaticBatcherTest, GroupEndsThatDoNotAdvanceGiveNoBatch) {
  Planes planes;
  Plane* p = planes.add(make_plane(6, {0, 1, 1}, 2));
  p->group_by_material(false);
  // With both ends at 1 the second run would go from 1 to 1 and never reach the third triangle.
  p->group_ends[0] = 1;
  p->group_ends[1] = 1;
  Plane* past_end = planes.add(make_plane(6, {0, 0, 1}, 2));
  past_end->group_by_material(false);
  // The plane has 3 triangles, so a run ending at 9 would read indices beyond its own.
  past_end->group_ends[1] = 9;
  StaticBatcher batcher;
  ASSERT_TRUE(batcher.add_plane(p));
  ASSERT_TRUE(batcher.add_plane(past_end));
  ASSERT_TRUE(batcher.build_buffers());
  // Both planes begin with a usable run, yet get no batch at all: one bad end rules out the whole
  // plane.
  EXPECT_EQ(batcher.add_batches(p), 0);
  EXPECT_EQ(batcher.add_batches(past_end), 0);
  EXPECT_TRUE(batcher.batches().empty());
}

TEST_F(StaticBatcherTest, APlaneChangedAfterTheBuildGetsNoBatches) {
  Planes planes;
  Plane* p = planes.add(make_plane(6, {0, 0}, 1));
  StaticBatcher batcher;
  ASSERT_TRUE(batcher.add_plane(p));
  ASSERT_TRUE(batcher.build_buffers());
  // The plane now holds more triangles than the 2 that were copied, so its entry no longer matches
  // it.
  ASSERT_GE(p->add_triangles(1), 0);
  EXPECT_EQ(batcher.add_batches(p), 0) << "its geometry in the buffers is no longer what it holds";
}

TEST_F(StaticBatcherTest, BatchesDrawByRenderModeClassEachEqualMaterialSetOnce) {
  Planes planes;
  // One plane, one triangle per material: render modes 2, 1, 34, 35.
  Plane* modes = planes.add(make_plane(6, {0, 1, 2, 3}, 4));
  const int32_t mode_of[] = {2, 1, 34, 35};
  for (int m = 0; m < 4; ++m) modes->materials[m].render_mode = mode_of[m];
  modes->group_by_material(false);
  // Two planes with byte-equal materials, then one with another texture; all render mode 1.
  TextureBase* a = texture("a");
  TextureBase* b = texture("b");
  Plane* same1 = planes.add(make_plane(3, {0}, 1));
  Plane* same2 = planes.add(make_plane(3, {0}, 1));
  Plane* other = planes.add(make_plane(3, {0}, 1));
  for (Plane* p : {same1, same2, other}) {
    p->materials[0].render_mode = 1;
    p->materials[0].diffuse = 0xFF112233u;
    p->materials[0].textures[0] = p == other ? b : a;
  }
  StaticBatcher batcher;
  for (Plane* p : {modes, same1, same2, other}) {
    ASSERT_TRUE(batcher.add_plane(p));
    batcher.queue_plane(p);
  }
  ASSERT_TRUE(batcher.build_buffers());
  // Four runs from the plane of modes and one from each of the three others.
  ASSERT_EQ(batcher.make_batches(), 7);

  std::vector<int32_t> order;
  for (const auto& s : batcher.batches()) order.push_back(s->material->render_mode);
  // The classes come out as 1, 35, 34, 2, whatever order the planes were queued in. Among the four
  // batches of mode 1 the queue order stays, which the expected trace relies on.
  EXPECT_EQ(order, (std::vector<int32_t>{1, 1, 1, 1, 35, 34, 2}));

  mark();
  batcher.draw();
  // Builds the text trace() gives for one triangle of a plane. Offsets are read from the entry, so
  // the case does not depend on how the planes are placed in the buffers; each triangle before it
  // moves the first index by 3.
  auto draw = [&](Plane* p, int entry) {
    const StaticBatcher::PlaneEntry* e = batcher.entry_of(p);
    return "D" + std::to_string(e->vertex_offset) + "," + std::to_string(e->index_offset + 3 * entry) + ",1," +
           std::to_string(p->vertex_count);
  };
  // Byte-equal materials set nothing; a material differing only in its texture sets only that
  // (the device material is the same).
  const std::vector<std::string> expected = {"M",
                                             draw(modes, 1),
                                             "M",
                                             "T0:a",
                                             draw(same1, 0),
                                             draw(same2, 0),
                                             "T0:b",
                                             draw(other, 0),
                                             "M",
                                             "T0:-",
                                             draw(modes, 3),
                                             "M",
                                             draw(modes, 2),
                                             "M",
                                             draw(modes, 0)};
  // The "T0:-" matters: the untextured triangle of mode 35 follows a draw with texture b, which
  // would stay bound if an empty slot were passed over.
  EXPECT_EQ(trace(), expected);
  EXPECT_EQ(null_device()->counters().draw_calls, 7u);
}

// Other draws change the device material and textures between two frames: the batcher's first
// batch of a frame must set them again, not trust what it set a frame ago.
TEST_F(StaticBatcherTest, EachFrameStartsFromTheDevicesStateNotTheLastFrames) {
  Planes planes;
  TextureBase* a = texture("a");
  TextureBase* intruder = texture("x");
  Plane* p = planes.add(make_plane(3, {0}, 1));
  p->materials[0].textures[0] = a;
  StaticBatcher batcher;
  ASSERT_TRUE(batcher.add_plane(p));
  // Queueing before the build is allowed; only make_batches has to wait for the buffers.
  batcher.queue_plane(p);
  ASSERT_TRUE(batcher.build_buffers());
  ASSERT_EQ(batcher.make_batches(), 1);
  const std::string d = "D0,0,1,3";

  mark();
  batcher.draw();
  EXPECT_EQ(trace(), (std::vector<std::string>{"M", "T0:a", d}));
  mark();
  batcher.draw();
  // The second draw finds its material and texture still on the device and sends the draw call
  // alone.
  EXPECT_EQ(trace(), (std::vector<std::string>{d})) << "nothing changed in between";

  D3DMATERIAL9 red = {};
  red.Diffuse.r = 1.0f;
  // Material and texture are both replaced, so the next draw has to bring back both; leaving
  // either would draw the plane with the wrong one.
  RenderDevice::set_material(&red);
  RenderDevice::set_stage_texture(RenderDevice::device, 0, intruder->base_texture);
  mark();
  batcher.draw();
  EXPECT_EQ(trace(), (std::vector<std::string>{"M", "T0:a", d}));
}

TEST_F(StaticBatcherTest, ADeviceResetRebuildsTheBuffersAndTheBatchesDrawOn) {
  Planes planes;
  Plane* p = planes.add(make_plane(5, {0, 1}, 2, 7));
  Plane* q = planes.add(make_plane(4, {0, 0}, 1, 50));
  p->group_by_material(false);
  StaticBatcher batcher;
  for (Plane* x : {p, q}) {
    ASSERT_TRUE(batcher.add_plane(x));
    batcher.queue_plane(x);
  }
  ASSERT_TRUE(batcher.build_buffers());
  // Two runs from p, with its two materials, and one from q.
  ASSERT_EQ(batcher.make_batches(), 3);
  mark();
  batcher.draw();
  const std::vector<std::string> before = trace();
  ASSERT_EQ(null_device()->counters().draw_calls, 3u);

  // A reset refused while the device is still lost: everything of the default pool is let go
  // and the draw, unable to make the buffers again, draws nothing and ends nothing.
  null_device()->lose_device();
  // The device still refuses, so this call releases the buffers without getting new ones.
  RenderDevice::reset();
  EXPECT_EQ(batcher.vertex_buffer(), nullptr);
  EXPECT_EQ(batcher.index_buffer(), nullptr);
  null_device()->reset_counters();
  // The batches still exist here but have no buffers to draw from, so the draw has to give up
  // before it issues any call.
  batcher.draw();
  EXPECT_EQ(null_device()->counters().draw_calls, 0u);

  // The Reset succeeds only when no default-pool buffer is left, the batches' included.
  null_device()->allow_reset();
  // Now the reset goes through, and the batcher has its buffers again without a call to
  // build_buffers from the case.
  sys.check_device();
  ASSERT_EQ(RenderDevice::check_lost(), 0);
  ASSERT_NE(batcher.vertex_buffer(), nullptr);
  ASSERT_NE(batcher.index_buffer(), nullptr);
  // The reset leaves no scene open, so a new one is needed before drawing; TearDown ends it.
  ASSERT_EQ(RenderDevice::device->BeginScene(), D3D_OK);
  for (Plane* x : {p, q}) {
    const StaticBatcher::PlaneEntry* e = batcher.entry_of(x);
    // The new buffers are filled from the planes' own arrays again, so a plane has to stay alive
    // and unchanged for as long as the batcher may rebuild.
    EXPECT_EQ(std::memcmp(contents(batcher.vertex_buffer()) + e->vertex_offset * 36, x->vertices,
                          static_cast<size_t>(x->vertex_count) * 36),
              0);
  }
  // Each batch keeps its own buffer pointers; any left on the released pair would make the next
  // draw use dead objects.
  for (const auto& s : batcher.batches()) {
    EXPECT_EQ(s->vertices.buffer, batcher.vertex_buffer());
    EXPECT_EQ(s->indices.buffer, batcher.index_buffer());
  }
  mark();
  batcher.draw();
  // Equal traces mean the offsets and the batch order survived, and that material and textures
  // were set afresh after the reset.
  EXPECT_EQ(trace(), before);
}

TEST_F(StaticBatcherTest, ABuildWhileTheDeviceIsLostFailsQuietlyAndTheDrawMakesTheBuffersLater) {
  Planes planes;
  Plane* p = planes.add(make_plane(3, {0}, 1));
  StaticBatcher batcher;
  ASSERT_TRUE(batcher.add_plane(p));
  null_device()->lose_device();
  // The failed build keeps the added plane, which is why the later reset can make the buffers
  // without a new add_plane.
  EXPECT_FALSE(batcher.build_buffers());
  EXPECT_EQ(batcher.vertex_buffer(), nullptr);
  null_device()->allow_reset();
  sys.check_device();
  ASSERT_EQ(RenderDevice::check_lost(), 0);
  ASSERT_NE(batcher.vertex_buffer(), nullptr) << "the reset made them";
  ASSERT_EQ(RenderDevice::device->BeginScene(), D3D_OK);
  // The plane was not queued before the loss, so batches are first made here, straight on the new
  // buffers.
  batcher.queue_plane(p);
  ASSERT_EQ(batcher.make_batches(), 1);
  null_device()->reset_counters();
  batcher.draw();
  EXPECT_EQ(null_device()->counters().draw_calls, 1u);
}

}  // namespace QM_FILE_LOCAL
