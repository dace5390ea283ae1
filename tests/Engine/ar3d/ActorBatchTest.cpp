#include "Engine/ar3d/ActorDef.h"
#include "Engine/ar3d/Texture2DImage.h"
#include "Engine/ar3d/TextureManager.h"

#include "Engine/ar3d/Actor.h"
#include "Engine/ar3d/ActorBatchNeeds.h"
#include "Engine/ar3d/GameNeeds.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/PlaneNeeds.h"
#include "Engine/ar3d/View.h"
#include "RenderStateFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <map>
#include <vector>

namespace QM_FILE_LOCAL {

// A plane of one triangle per material (material m on triangle m), with `frames` frames, or
// level `level` of parent's detail, sharing its frames.
Plane* make_plane(int8_t type, int materials, int frames, Plane* parent = nullptr, int level = 0) {
  Plane* p = new Plane();
  p->init(type, 0);
  if (parent) {
    parent->set_lod(level, p);
    parent->set_lod_params(level, 100.0f);
  }
  const int n = 3 * (materials > 0 ? materials : 1);
  EXPECT_TRUE(p->setup(n, n / 3, materials, parent ? 0 : frames));
  int stride = 0;
  uint8_t* v = static_cast<uint8_t*>(p->get_vertices(&stride));
  std::memset(v, 0, static_cast<size_t>(n) * stride);
  for (int t = 0; t < n / 3; ++t)
    p->set_triangle(t, static_cast<uint16_t>(materials > 0 ? t : 0), static_cast<uint16_t>(3 * t),
                    static_cast<uint16_t>(3 * t + 1), static_cast<uint16_t>(3 * t + 2));
  return p;
}

// What the batch plane held when the actor lit it, just before its copy was drawn: its owner,
// frame 0's world x (the instance's place) and its frame array.
struct Lit {
  const void* owner;
  float x;
  const TransformFrame* frames;
};

struct Recorder {
  std::vector<Lit> lit;
  std::map<const Actor*, ActorBatchFacts> facts;
  std::vector<const Actor*> posed;
};
Recorder* rec = nullptr;

// Base is ::testing::Test where nothing is drawn, or the null device for the cases that read
// what reaches it.
template <class Base>
class BatchFixture : public Base {
protected:
  void SetUp() override {
    Base::SetUp();
    rec = &recorder;
    game_values = GameValues();
    actor_batch_needs.actor_facts = [](Actor* a, int32_t, ActorBatchFacts* out) {
      auto it = rec->facts.find(a);
      if (it == rec->facts.end()) return false;
      *out = it->second;
      return true;
    };
    actor_batch_needs.update_pose = [](Actor* a, int32_t, Plane*, const ActorDef*) { rec->posed.push_back(a); };
    actor_batch_needs.apply_lighting = [](Actor*, View*, Plane* p, const Plane*) {
      rec->lit.push_back({p->owner, p->frames ? p->frames[0].world._41 : 0.0f, p->frames});
      return false;
    };
  }
  void TearDown() override {
    actor_batch_needs = ActorBatchNeeds();
    for (Plane* p : planes) plane_delete(p);
    rec = nullptr;
    Base::TearDown();
  }

  // A static definition around a plane of `materials` materials and `frames` frames.
  void make_static(ActorDef& def, int materials = 1, int frames = 1) {
    def.init_from_plane(make_plane(1, materials, frames), nullptr);
  }
  void make_skinned(ActorDef& def, int8_t type) {
    def.init_from_plane(make_plane(type, 1, 3), nullptr);
    def.model->animated = 1;
  }
  // An actor standing at x, drawn through a plane like the definition's.
  Actor* actor_at(float x, const ActorDef& def) {
    const Plane* main = def.model->plane;
    Plane* p = make_plane(main->vertex_type, main->material_count, main->frame_count);
    planes.push_back(p);
    for (int m = 0; m < p->material_count; ++m) p->materials[m].copy(main->materials[m]);
    p->frames[0].local._41 = x;
    p->frames[0].invalidate();
    actors.emplace_back(new Actor);
    Actor* a = actors.back().get();
    ActorBatchFacts f{};
    f.plane = p;
    recorder.facts[a] = f;
    return a;
  }
  ActorBatchFacts& facts(Actor* a) { return recorder.facts[a]; }
  static void flush_all(ActorBatchList& list, View* view, int32_t layer) {
    while (list.first) list.first->flush_batches(view, layer, -1);
  }

  Recorder recorder;
  std::vector<Plane*> planes;
  std::vector<std::unique_ptr<Actor>> actors;
  View view;
  ActorBatchList list;
};
using ActorBatchTest = BatchFixture<::testing::Test>;

class ActorBatchDrawTest : public BatchFixture<RenderStateFixture> {
protected:
  void SetUp() override {
    BatchFixture::SetUp();
    ASSERT_EQ(RenderDevice::device->BeginScene(), D3D_OK);
  }
  void TearDown() override {
    if (null_device()->in_scene()) RenderDevice::device->EndScene();
    BatchFixture::TearDown();
  }

  // The device calls since the mark, one letter a call: 'd' a draw, 's' a state set-up (render,
  // texture-stage or sampler state, material, texture, buffers, shaders), 't' a transform or a
  // shader constant, which every copy sets.
  std::string calls() {
    std::string out;
    for (const d3d9null::CallRecord& r : null_device()->log()) {
      switch (r.call) {
        case d3d9null::Call::DrawIndexedPrimitive:
        case d3d9null::Call::DrawPrimitive: out += 'd'; break;
        case d3d9null::Call::SetTransform:
        case d3d9null::Call::SetVertexShaderConstant: out += 't'; break;
        default: out += 's'; break;
      }
    }
    return out;
  }
  // The calls cut after each draw: how many copies set some state up before their draw.
  static int set_ups(const std::string& c) {
    int n = 0;
    bool state = false;
    for (char ch : c) {
      if (ch == 's') state = true;
      if (ch == 'd') {
        n += state;
        state = false;
      }
    }
    return n;
  }
  static int count(const std::string& c, char ch) { return static_cast<int>(std::count(c.begin(), c.end(), ch)); }
};

TEST_F(ActorBatchDrawTest, TheSeventeenthActorStartsANewQueue) {
  ActorDef def;
  make_static(def);
  for (int i = 0; i < 17; ++i) ASSERT_EQ(def.queue_instance(actor_at(float(i), def), 0, &view, 1, &list), 1);
  // The sixteenth filled the queue, which was drawn at once.
  std::string c = calls();
  EXPECT_EQ(count(c, 'd'), 16);
  EXPECT_EQ(set_ups(c), 1);
  EXPECT_EQ(def.batch.queued[0], 1);
  EXPECT_EQ(list.first, &def);
  EXPECT_EQ(list.last, &def);
  mark();
  def.flush_batches(&view, 1, -1);
  c = calls();
  EXPECT_EQ(count(c, 'd'), 1);
  EXPECT_EQ(set_ups(c), 1) << "the new queue sets its state up: " << c;
  ASSERT_EQ(recorder.lit.size(), 17u);
  EXPECT_EQ(recorder.lit[16].x, 16.0f);
  EXPECT_EQ(device_state().world[0]._41, 16.0f) << "drawn where the actor stands";
  EXPECT_EQ(def.batch.queued[0], 0);
  EXPECT_TRUE(list.first == nullptr && list.last == nullptr && def.batch.list == nullptr);
}

TEST_F(ActorBatchDrawTest, AFrameOfQueuedActorsSetsTheStateUpOncePerQueue) {
  ActorDef def;
  make_static(def);
  for (int i = 0; i < 40; ++i) def.queue_instance(actor_at(float(i), def), 0, &view, 1, &list);
  flush_all(list, &view, 1);
  const std::string c = calls();
  EXPECT_EQ(count(c, 'd'), 40);
  EXPECT_EQ(set_ups(c), 3) << "queues of 16, 16 and 8: " << c;
  ASSERT_EQ(recorder.lit.size(), 40u);
  for (int i = 0; i < 40; ++i) {
    EXPECT_EQ(recorder.lit[i].x, float(i)) << "each copy drawn at its own actor's place";
    EXPECT_EQ(recorder.lit[i].owner, actors[i].get());
  }
  Plane* bp = def.batch.planes[0].get();
  EXPECT_TRUE(bp->owner == nullptr && bp->kind == 0) << "the batch plane is nobody's between drawings";
  EXPECT_FALSE(def.batch.second_instance_matrices) << "a single-frame model keeps no second matrices";
}

// Actors stand under different light (the game sets each actor's ambient colour from the ground
// under it): each copy is drawn in its own actor's light, and a copy lit otherwise than the one
// before sets the state up again.
TEST_F(ActorBatchDrawTest, EachCopyIsDrawnInItsOwnActorsLight) {
  actor_batch_needs.apply_lighting = ActorBatchNeeds().apply_lighting;
  ActorDef def;
  make_static(def);
  const D3DCOLOR light[4] = {0xFF808080u, 0xFF808080u, 0xFF202020u, 0xFF202020u};
  for (int i = 0; i < 4; ++i) {
    Actor* a = actor_at(float(i), def);
    facts(a).plane->materials[0].set_ambient(&light[i]);
    def.queue_instance(a, 0, &view, 1, &list);
  }
  mark();
  def.flush_batches(&view, 1, -1);
  const std::string c = calls();
  EXPECT_EQ(count(c, 'd'), 4) << c;
  EXPECT_EQ(set_ups(c), 2) << "the light changes once after the first copy: " << c;
  EXPECT_EQ(def.batch.planes[0]->materials[0].ambient, light[3]);
}

TEST_F(ActorBatchDrawTest, SeveralMaterialsAreDrawnMaterialByMaterial) {
  ActorDef def;
  make_static(def, 3, 2);
  for (int i = 0; i < 3; ++i) def.queue_instance(actor_at(float(i), def), 0, &view, 1, &list);
  EXPECT_TRUE(def.batch.second_instance_matrices) << "a model of two frames keeps frame 1's matrices";
  def.batch.planes[0]->materials[1].render_layer = 2;
  mark();
  def.flush_batches(&view, 1, -1);
  const std::string c = calls();
  // Materials 0 and 2 set their state up once for three copies; material 1 is not of this
  // layer, so its first copy draws nothing and the others are skipped.
  EXPECT_EQ(count(c, 'd'), 6) << c;
  EXPECT_EQ(set_ups(c), 2) << c;
  EXPECT_EQ(recorder.lit.size(), 7u);
  EXPECT_EQ(recorder.lit[6].x, 2.0f);
}

TEST_F(ActorBatchTest, ActorsThatCannotShareTheDrawingAreRefused) {
  struct Case {
    const char* what;
    void (*change)(ActorBatchFacts& f);
    int expect;
  } cases[] = {
      {"transparent, third factor 0: nothing to draw", [](ActorBatchFacts& f) { f.transparent = 1; }, 1},
      {"transparent, drawn blended by itself",
       [](ActorBatchFacts& f) {
         f.transparent = 1;
         f.third_alpha = 128;
       },
       0},
      {"faded", [](ActorBatchFacts& f) { f.faded = 1, f.third_alpha = 10; }, 0},
      {"fading", [](ActorBatchFacts& f) { f.fade_rate = 3; }, 0},
      {"morphing", [](ActorBatchFacts& f) { f.morph_count = 1; }, 0},
      {"stencil outline", [](ActorBatchFacts& f) { f.plane->materials[0].stencil_mode = 5; }, 0},
      {"a glow of its own", [](ActorBatchFacts& f) { f.plane->glow = 1; }, 0},
      // A batch draws with the definition's materials: the side's colours would be lost.
      {"a texture of its own, as a side colour",
       [](ActorBatchFacts& f) {
         TextureBase* side = TextureManager::create_2d();
         f.plane->materials[0].set_texture(1, side);
         TextureManager::release(side);
       },
       0},
      {"a part without a plane",
       [](ActorBatchFacts& f) {
         f.plane = nullptr;
         f.made_of_parts = 1;
       },
       1},
  };
  ActorDef def;
  make_static(def);
  for (const Case& c : cases) {
    Actor* a = actor_at(0.0f, def);
    c.change(facts(a));
    EXPECT_EQ(def.queue_instance(a, 0, &view, 1, &list), c.expect) << c.what;
    EXPECT_EQ(def.batch.queued[0], 0) << c.what;
  }
  Actor unknown;
  EXPECT_EQ(def.queue_instance(&unknown, 0, &view, 1, &list), 0) << "an actor the batching knows nothing of";
  EXPECT_EQ(list.first, nullptr);
  EXPECT_TRUE(recorder.lit.empty());
}

TEST_F(ActorBatchTest, OnlyStaticAndDeviceSkinnedDefinitionsBatch) {
  ActorDef soft;
  make_skinned(soft, 1);  // skinned on the actor's own vertices
  EXPECT_EQ(soft.queue_instance(actor_at(0.0f, soft), 0, &view, 1, &list), 0);
  // A plane rebuilt every frame (a particle emitter's): a batch's copy would keep its first frame.
  ActorDef rebuilt;
  make_static(rebuilt);
  rebuilt.model->plane->buffer_mode = 1;
  EXPECT_EQ(rebuilt.queue_instance(actor_at(0.0f, rebuilt), 0, &view, 1, &list), 0);
  ActorDef unloaded;
  Actor nobody;
  recorder.facts[&nobody] = ActorBatchFacts{};
  recorder.facts[&nobody].plane = make_plane(1, 1, 1);
  planes.push_back(recorder.facts[&nobody].plane);
  EXPECT_EQ(unloaded.queue_instance(&nobody, 0, &view, 1, &list), 0);
  EXPECT_EQ(list.first, nullptr);
}

TEST_F(ActorBatchTest, AStaticActorWithNothingInTheLayerIsNotDrawnAndGlowCounts) {
  ActorDef def;
  make_static(def, 2);
  def.model->plane->materials[1].render_layer = 3;
  Actor* a = actor_at(0.0f, def);
  view.glowing_planes = 0;
  EXPECT_EQ(def.queue_instance(a, 0, &view, 2, &list), 1);
  EXPECT_EQ(view.glowing_planes, 1);
  Actor* plain = actor_at(0.0f, def);
  facts(plain).plane->materials[1].render_layer = 1;
  EXPECT_EQ(def.queue_instance(plain, 0, &view, 2, &list), 1);
  EXPECT_EQ(view.glowing_planes, 1);
  EXPECT_EQ(def.batch.queued[0], 0);
  EXPECT_EQ(list.first, nullptr);
}

TEST_F(ActorBatchTest, SkinnedActorsLendTheirBoneFramesAndArePosedInLayerOneOnly) {
  ActorDef def;
  make_skinned(def, 7);
  Actor* a = actor_at(1.0f, def);
  Actor* b = actor_at(2.0f, def);
  Actor* c = actor_at(3.0f, def);
  EXPECT_EQ(def.queue_instance(a, 0, &view, 1, &list), 1);
  EXPECT_EQ(def.queue_instance(b, 0, &view, 1, &list), 1);
  ASSERT_EQ(recorder.posed.size(), 2u);
  EXPECT_EQ(def.queue_instance(c, 0, &view, 3, &list), 1);
  EXPECT_EQ(recorder.posed.size(), 2u) << "no pose update outside layer 1";
  EXPECT_FALSE(def.batch.instance_matrices) << "skinned batches carry frames, not matrices";

  Plane* bp = def.batch.planes[0].get();
  TransformFrame* own = bp->frames;
  def.flush_batches(&view, 1, -1);
  ASSERT_EQ(recorder.lit.size(), 3u);
  Actor* order[] = {a, b, c};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(recorder.lit[i].owner, order[i]);
    EXPECT_EQ(recorder.lit[i].frames, facts(order[i]).plane->frames) << "drawn with the actor's own bones";
  }
  EXPECT_EQ(bp->frames, own) << "the batch plane's own frames come back";
}

TEST_F(ActorBatchTest, AnActorWithFewerBonesThanTheBatchDrawsItself) {
  ActorDef def;
  make_skinned(def, 7);
  Actor* a = actor_at(0.0f, def);
  Plane* fewer = make_plane(7, 1, 1);
  planes.push_back(fewer);
  facts(a).plane = fewer;
  EXPECT_EQ(def.queue_instance(a, 0, &view, 1, &list), 0);
}

TEST_F(ActorBatchTest, QueuesArePerLevelOfDetail) {
  ActorDef def;
  make_static(def);
  Plane* main = def.model->plane;
  make_plane(1, 1, 0, main, 2);
  def.prepare_batches();
  EXPECT_TRUE(def.batch.planes[0] && !def.batch.planes[1] && def.batch.planes[2] && !def.batch.planes[3]);
  EXPECT_EQ(def.batch.capacity[2], ACTOR_BATCH_SIZE);
  EXPECT_EQ(def.batch.capacity[1], 0);

  // A shadow view without shadow settings picks the coarsest level there is.
  View shadow;
  shadow.shadow_owner = &view;
  Actor* a = actor_at(0.0f, def);
  Plane* ap = facts(a).plane;
  make_plane(1, 1, 0, ap, 2);
  EXPECT_EQ(def.queue_instance(a, 0, &shadow, 1, &list), 1);
  EXPECT_EQ(def.batch.queued[2], 1);
  EXPECT_EQ(def.batch.queued[0], 0);
  def.flush_batches(&shadow, 1, 0);
  EXPECT_EQ(def.batch.queued[2], 1) << "flushing level 0 leaves level 2";
  EXPECT_EQ(list.first, &def) << "and the definition stays in the list";
  def.flush_batches(&shadow, 1, 2);
  EXPECT_EQ(recorder.lit.size(), 1u);
}

TEST_F(ActorBatchTest, DefinitionsJoinTheListInOrderAndLeaveItWhenFlushedOrGone) {
  ActorDef one, two, three;
  make_static(one);
  make_static(two);
  make_static(three);
  one.queue_instance(actor_at(0.0f, one), 0, &view, 1, &list);
  two.queue_instance(actor_at(0.0f, two), 0, &view, 1, &list);
  three.queue_instance(actor_at(0.0f, three), 0, &view, 1, &list);
  one.queue_instance(actor_at(1.0f, one), 0, &view, 1, &list);
  EXPECT_EQ(list.first, &one);
  EXPECT_EQ(list.last, &three);
  EXPECT_EQ(one.batch.next, &two);

  two.flush_batches(&view, 1, -1);
  EXPECT_EQ(one.batch.next, &three);
  EXPECT_EQ(three.batch.previous, &one);
  three.deinit();
  EXPECT_EQ(list.last, &one);
  EXPECT_FALSE(three.batch.planes[0]);
  ActorBatchList other;
  one.queue_instance(actor_at(2.0f, one), 0, &view, 1, &other);
  EXPECT_EQ(list.first, nullptr) << "a definition is in one list at a time";
  EXPECT_EQ(other.first, &one);
  flush_all(other, &view, 1);
  EXPECT_EQ(one.batch.queued[0], 0);
}

}  // namespace QM_FILE_LOCAL
