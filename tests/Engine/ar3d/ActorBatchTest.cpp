#include "Engine/ar3d/ActorDef.h"

#include "Engine/ar3d/ActorBatchNeeds.h"
#include "Engine/ar3d/GameNeeds.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/PlaneNeeds.h"
#include "Engine/ar3d/View.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

namespace {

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

// What the drawing doubles saw: the draw's kind, the actor owning the batch plane, frame 0's
// world x (the instance's place) and the frame array, the material.
struct Draw {
  char kind;  // 'd' draw, 'r' redraw, 'D' draw_material, 'R' redraw_material
  const void* owner;
  float x;
  const TransformFrame* frames;
  int32_t material;
};

struct Recorder {
  std::vector<Draw> draws;
  std::map<const Actor*, ActorBatchFacts> facts;
  std::vector<const Actor*> posed;
  int lit = 0;
  int refuse_material = -1;  // draw_material reports this material as not in the layer
};
Recorder* rec = nullptr;

void note(char kind, Plane* p, int32_t m) {
  rec->draws.push_back({kind, p->owner, p->frames ? p->frames[0].world._41 : 0.0f, p->frames, m});
}

class ActorBatchTest : public ::testing::Test {
protected:
  void SetUp() override {
    rec = &recorder;
    game_values = GameValues();
    actor_batch_needs.actor_facts = [](Actor* a, int32_t, ActorBatchFacts* out) {
      auto it = rec->facts.find(a);
      if (it == rec->facts.end()) return false;
      *out = it->second;
      return true;
    };
    actor_batch_needs.update_pose = [](Actor* a, int32_t, Plane*, const ActorDef*) { rec->posed.push_back(a); };
    actor_batch_needs.apply_lighting = [](Actor*, View*, Plane*) { ++rec->lit; };
    actor_batch_needs.draw = [](Plane* p, View*, int32_t) { note('d', p, -1); };
    actor_batch_needs.redraw = [](Plane* p, View*, int32_t) { note('r', p, -1); };
    actor_batch_needs.draw_material = [](Plane* p, View*, int32_t, int32_t m) {
      note('D', p, m);
      return m == rec->refuse_material ? 0 : 1;
    };
    actor_batch_needs.redraw_material = [](Plane* p, View*, int32_t, int32_t m) { note('R', p, m); };
  }
  void TearDown() override {
    actor_batch_needs = ActorBatchNeeds();
    for (Plane* p : planes) plane_delete(p);
    rec = nullptr;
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
  int count(char kind) const {
    int n = 0;
    for (const Draw& d : recorder.draws) n += d.kind == kind;
    return n;
  }
  static void flush_all(ActorBatchList& list, View* view, int32_t layer) {
    while (list.first) list.first->flush_batches(view, layer, -1);
  }

  Recorder recorder;
  std::vector<Plane*> planes;
  std::vector<std::unique_ptr<Actor>> actors;
  View view;
  ActorBatchList list;
};

TEST_F(ActorBatchTest, TheSeventeenthActorStartsANewQueue) {
  ActorDef def;
  make_static(def);
  for (int i = 0; i < 17; ++i) ASSERT_EQ(def.queue_instance(actor_at(float(i), def), 0, &view, 1, &list), 1);
  // The sixteenth filled the queue, which was drawn at once.
  ASSERT_EQ(recorder.draws.size(), 16u);
  EXPECT_EQ(def.batch.queued[0], 1);
  EXPECT_EQ(list.first, &def);
  EXPECT_EQ(list.last, &def);
  def.flush_batches(&view, 1, -1);
  ASSERT_EQ(recorder.draws.size(), 17u);
  EXPECT_EQ(recorder.draws[16].kind, 'd') << "the new queue sets the state up again";
  EXPECT_EQ(recorder.draws[16].x, 16.0f);
  EXPECT_EQ(def.batch.queued[0], 0);
  EXPECT_TRUE(list.first == nullptr && list.last == nullptr && def.batch.list == nullptr);
}

TEST_F(ActorBatchTest, AFrameOfQueuedActorsSetsTheStateUpOncePerQueue) {
  ActorDef def;
  make_static(def);
  for (int i = 0; i < 40; ++i) def.queue_instance(actor_at(float(i), def), 0, &view, 1, &list);
  flush_all(list, &view, 1);
  ASSERT_EQ(recorder.draws.size(), 40u);
  EXPECT_EQ(count('d'), 3) << "queues of 16, 16 and 8";
  EXPECT_EQ(count('r'), 37);
  for (int i = 0; i < 40; ++i) {
    EXPECT_EQ(recorder.draws[i].kind, i % 16 == 0 ? 'd' : 'r') << i;
    EXPECT_EQ(recorder.draws[i].x, float(i)) << "each copy drawn at its own actor's place";
    EXPECT_EQ(recorder.draws[i].owner, actors[i].get());
  }
  EXPECT_EQ(recorder.lit, 40);
  Plane* bp = def.batch.planes[0].get();
  EXPECT_TRUE(bp->owner == nullptr && bp->kind == 0) << "the batch plane is nobody's between drawings";
  EXPECT_FALSE(def.batch.second_instance_matrices) << "a single-frame model keeps no second matrices";
}

TEST_F(ActorBatchTest, SeveralMaterialsAreDrawnMaterialByMaterial) {
  ActorDef def;
  make_static(def, 3, 2);
  for (int i = 0; i < 3; ++i) def.queue_instance(actor_at(float(i), def), 0, &view, 1, &list);
  EXPECT_TRUE(def.batch.second_instance_matrices) << "a model of two frames keeps frame 1's matrices";
  recorder.refuse_material = 1;
  def.flush_batches(&view, 1, -1);
  // Material 1 is not of this layer: its other actors are skipped.
  const char* expect = "DRRDDRR";
  ASSERT_EQ(recorder.draws.size(), std::strlen(expect));
  for (size_t i = 0; i < recorder.draws.size(); ++i) EXPECT_EQ(recorder.draws[i].kind, expect[i]) << i;
  EXPECT_EQ(recorder.draws[5].material, 2);
  EXPECT_EQ(recorder.draws[6].x, 2.0f);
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
  EXPECT_TRUE(recorder.draws.empty());
}

TEST_F(ActorBatchTest, OnlyStaticAndDeviceSkinnedDefinitionsBatch) {
  ActorDef soft;
  make_skinned(soft, 1);  // skinned on the actor's own vertices
  EXPECT_EQ(soft.queue_instance(actor_at(0.0f, soft), 0, &view, 1, &list), 0);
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
  const char* expect = "drr";
  ASSERT_EQ(recorder.draws.size(), 3u);
  Actor* order[] = {a, b, c};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(recorder.draws[i].kind, expect[i]);
    EXPECT_EQ(recorder.draws[i].frames, facts(order[i]).plane->frames) << "drawn with the actor's own bones";
    // A redraw sets nothing up, so the frames are brought up to date before it.
    if (i > 0) {
      EXPECT_EQ(recorder.draws[i].x, float(i + 1));
    }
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
  EXPECT_EQ(recorder.draws.size(), 1u);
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

}  // namespace
