// Scenes without drawing: the object, light, actor, billboard and occluder lists, the
// bounding-volume tree and its queries, and scene objects' attached actors and portals. The
// view (for the view query) looks from (-100, 0, 0) along +x at the origin.
#include "Engine/ar3d/Scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstring>
#include <set>

#include "Engine/ar3d/Billboard.h"
#include "Engine/ar3d/Light.h"
#include "Engine/ar3d/LineSegment.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/PlaneNeeds.h"
#include "Engine/ar3d/Portal.h"
#include "Engine/ar3d/Actor.h"
#include "Engine/ar3d/SceneObject.h"
#include "Engine/ar3d/View.h"
#include "TestView.h"
#include "TestBox.h"

namespace QM_FILE_LOCAL {

// Builds small scenes from axis-aligned boxes and compares what the scene's lists and queries
// return with results worked out by hand or by scanning the objects. place() adds an object and
// gives it bounds; the tree then comes from an explicit build_tree() or from the first query after
// it was dropped. A query that finds something returns a pointer into the scene's own results
// buffer, so the tests read it before the next query. Later tests follow the back pointers between
// scene, objects, actors and portals, and the last one bakes lights into vertex bytes.
SceneObject* place(Scene* scene, const BoundingBox& b) {
  SceneObject* o = scene->add_object();
  o->reset(&b);
  return o;
}

// A query that finds nothing returns null with count 0, which makes an empty range and so an empty
// set. Duplicates collapse here: a comparison shows which objects were found, not that each was
// reported once.
std::set<SceneObject*> as_set(SceneObject** list, int count) { return {list, list + count}; }

// Every object sits in exactly one leaf, and that leaf is the object's tree node.
void expect_one_leaf_each(const Scene& scene) {
  // A multiset, so that an object sitting in two leaves counts as 2 instead of merging into one
  // entry.
  std::multiset<SceneObject*> in_leaves;
  for (const SceneTreeNode& n : scene.tree) {
    if (n.object) {
      EXPECT_EQ(n.left, nullptr);
      // The nodes live by value in scene.tree, so this compares addresses inside that array; hence
      // the loop must take the nodes by reference.
      EXPECT_EQ(n.object->tree_node, &n);
      in_leaves.insert(n.object);
    } else {
      // ASSERT rather than EXPECT, because the parent checks below dereference both children. It
      // returns from this helper only; the calling test goes on.
      ASSERT_NE(n.left, nullptr);
      ASSERT_NE(n.right, nullptr);
      EXPECT_EQ(n.left->parent, &n);
      EXPECT_EQ(n.right->parent, &n);
    }
  }
  // The total alone would let one object listed twice hide another that is missing, so the count
  // of each object is checked as well.
  EXPECT_EQ(in_leaves.size(), scene.objects.size());
  for (SceneObject* o : scene.objects) EXPECT_EQ(in_leaves.count(o), 1u);
}

TEST(SceneTree, OneObjectIsASingleLeafFoundByTouchingBoxes) {
  Scene scene;
  scene.init();
  SceneObject* o = place(&scene, box(0, 0, 0, 10, 10, 10));
  scene.build_tree();
  ASSERT_EQ(scene.tree.size(), 1u);
  EXPECT_EQ(scene.tree[0].object, o);
  EXPECT_EQ(scene.tree[0].parent, nullptr);
  EXPECT_EQ(o->tree_node, &scene.tree[0]);

  // The box ends at 10 on each axis: a query starting at x = 10 touches it, one at 10.01 misses.
  // The last query overlaps in x and y but starts at z = 11, so one separated axis is enough to
  // reject.
  const struct {
    BoundingBox query;
    int want;
  } cases[] = {{box(2, 2, 2, 3, 3, 3), 1},
               {box(10, 0, 0, 20, 10, 10), 1},  // shares a face: bounds are inclusive
               {box(10.01f, 0, 0, 20, 10, 10), 0},
               {box(-5, -5, 11, 5, 5, 12), 0}};
  for (const auto& c : cases) {
    // Starts at -1 so that a query which leaves the count unwritten fails the zero cases too.
    int count = -1;
    SceneObject** found = scene.find_objects_in_box(&c.query, &count);
    EXPECT_EQ(count, c.want);
    EXPECT_EQ(found, c.want ? scene.results.data() : nullptr);
    if (c.want) {
      EXPECT_EQ(found[0], o);
    }
  }
}

TEST(SceneTree, CoincidentOrNearlyCoincidentMidpointsStillGiveOneLeafPerObject) {
  // Equal midpoints split at the middle index. Midpoints one float step apart make a centre
  // that rounds onto the smaller one, so the partition keeps nothing on its left side.
  const float a = 1.0f, b = std::nextafter(1.0f, 2.0f);
  const struct {
    const char* what;
    std::vector<float> mids;
  } cases[] = {{"equal", {5, 5, 5, 5, 5, 5, 5}}, {"one step apart", {a, a, a, b, b}}, {"two", {a, b}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Scene scene;
    scene.init();
    for (size_t i = 0; i < c.mids.size(); ++i) {
      // Different sizes around one midpoint: the bounds differ, the midpoints do not.
      const float m = c.mids[i], r = 1.0f + static_cast<float>(i);
      place(&scene, box(m - r, 0 - r, 0 - r, m + r, 0 + r, 0 + r));
    }
    scene.build_tree();
    // A binary tree with one object per leaf and two children per inner node has 2n - 1 nodes: 13
    // for seven objects, 9 for five, 3 for two.
    EXPECT_EQ(scene.tree.size(), 2 * c.mids.size() - 1);
    expect_one_leaf_each(scene);
  }
}

TEST(SceneTree, SpreadObjectsPartitionAndQueriesMatchABruteForceScan) {
  Scene scene;
  scene.init();
  for (int i = 0; i < 40; ++i) {
    // The remainders scatter the boxes in a fixed, repeatable way: i = 3 gives x = 111 % 100 = 11
    // and y = 159 % 90 = 69.
    const float x = static_cast<float>((i * 37) % 100), y = static_cast<float>((i * 53) % 90);
    place(&scene, box(x, y, 0, x + 4, y + 6, 3));
  }
  scene.build_tree();
  EXPECT_EQ(scene.tree.size(), 79u);
  expect_one_leaf_each(scene);
  // The second query takes in all 40 objects. The third lies at z 5 to 6, above the objects' 0 to
  // 3, so both the scan and the tree must come up empty.
  const BoundingBox queries[] = {box(10, 10, -1, 30, 40, 1), box(0, 0, 0, 100, 100, 3), box(50, 50, 5, 60, 60, 6)};
  for (const BoundingBox& q : queries) {
    std::set<SceneObject*> want;
    for (SceneObject* o : scene.objects)
      if (o->bounds.overlaps(&q)) want.insert(o);
    int count = 0;
    SceneObject** got = scene.find_objects_in_box(&q, &count);
    EXPECT_EQ(as_set(got, count), want);
  }
  // A segment along y at x = 12 crosses exactly the objects spanning that x.
  LineSegment seg;
  // z = 1 is inside the objects' 0 to 3, and y from -10 to 200 passes their highest edge of 95, so
  // x alone decides what is hit.
  seg.start = {12, -10, 1};
  seg.end = {12, 200, 1};
  std::set<SceneObject*> want;
  for (SceneObject* o : scene.objects)
    if (o->bounds.min.x <= 12 && o->bounds.max.x >= 12) want.insert(o);
  int count = 0;
  SceneObject** got = scene.find_objects_along_segment(&seg, &count);
  EXPECT_EQ(as_set(got, count), want);
}

TEST(SceneTree, AMovedObjectIsFoundByItsOldBoundsUntilTheNextAddRemoveOrReset) {
  Scene scene;
  scene.init();
  SceneObject* mover = place(&scene, box(0, 0, 0, 10, 10, 10));
  SceneObject* other = place(&scene, box(100, 0, 0, 110, 10, 10));
  const BoundingBox old_place = box(1, 1, 1, 2, 2, 2), new_place = box(500, 0, 0, 501, 1, 1);
  int count = 0;
  // No build_tree() call comes first: the query builds the missing tree itself, from the bounds as
  // they are now.
  scene.find_objects_in_box(&old_place, &count);
  ASSERT_EQ(count, 1);
  const BoundingBox moved = box(500, 0, 0, 510, 10, 10);
  // set_bounds() changes the object but leaves the built tree standing, so the queries below still
  // answer from the old box.
  mover->set_bounds(&moved);
  scene.find_objects_in_box(&old_place, &count);
  EXPECT_EQ(count, 1) << "the tree still holds the old bounds";
  scene.find_objects_in_box(&new_place, &count);
  EXPECT_EQ(count, 0);

  SceneObject* added = place(&scene, box(-50, 0, 0, -40, 1, 1));
  EXPECT_TRUE(scene.tree.empty()) << "adding drops the tree";
  // This query rebuilds the tree from the current bounds, which is when the earlier move takes
  // effect.
  SceneObject** got = scene.find_objects_in_box(&new_place, &count);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(got[0], mover);

  mover->set_bounds(&old_place);
  scene.remove_object(added);
  EXPECT_TRUE(scene.tree.empty()) << "removing drops the tree";
  scene.find_objects_in_box(&old_place, &count);
  EXPECT_EQ(count, 1);
  const BoundingBox back = box(500, 0, 0, 510, 10, 10);
  mover->set_bounds(&back);
  // Drops the tree without changing the object list. Code that moves objects with set_bounds()
  // needs this before a query can see the new places.
  scene.invalidate_tree();
  scene.find_objects_in_box(&old_place, &count);
  EXPECT_EQ(count, 0);
  (void)other;
}

TEST(SceneTree, TheBoxQueryIgnoresVisibilityAndTheViewQueryDoesNot) {
  Scene scene;
  scene.init();
  View view;
  aim_test_view(view);
  view.set_scene(&scene);
  SceneObject* shown = place(&scene, box(-5, -5, -5, 5, 5, 5));
  // In front of the camera like the first object, so only its visibility flag can keep it out of
  // the view query.
  SceneObject* hidden = place(&scene, box(10, -5, -5, 20, 5, 5));
  place(&scene, box(-300, -5, -5, -290, 5, 5));  // behind the camera
  hidden->set_visible(0);
  const BoundingBox all = box(-1000, -1000, -1000, 1000, 1000, 1000);
  int count = 0;
  SceneObject** got = scene.find_objects_in_box(&all, &count);
  EXPECT_EQ(count, 3);
  got = scene.find_objects_in_view(&view, &count);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(got[0], shown);
  view.set_scene(nullptr);

  Scene empty;
  empty.init();
  // A stale value, to show that a query on an empty scene writes 0 and does not just return null.
  count = 7;
  EXPECT_EQ(empty.find_objects_in_box(&all, &count), nullptr);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(empty.find_objects_in_view(&view, &count), nullptr);
  EXPECT_EQ(count, 0);
}

TEST(SceneLists, LookupsOutsideTheRangeAreNullAndRemovingTheUnlistedDoesNothing) {
  Scene scene;
  scene.init();
  SceneObject* a = place(&scene, box(0, 0, 0, 1, 1, 1));
  Light* l = scene.add_light();
  Actor actor;
  scene.add_actor(&actor);
  scene.add_actor(&actor);
  EXPECT_EQ(scene.actor_count(), 1);
  EXPECT_EQ((&actor)->scene, &scene);
  // Objects and actors are numbered from 1, so 0 is out of range and 2 is past the single entry.
  // Lights and occluders are numbered from 0, as the checks below show.
  for (int i : {-1, 0, 2}) {
    EXPECT_EQ(scene.get_object(i), nullptr);
    EXPECT_EQ(scene.get_actor(i), nullptr);
  }
  EXPECT_EQ(scene.get_object(1), a);
  EXPECT_EQ(scene.get_light(0), l);
  EXPECT_EQ(scene.get_light(1), nullptr);
  EXPECT_EQ(scene.get_light(-1), nullptr);
  EXPECT_EQ(scene.get_occluder(0), nullptr);

  // Lives on the stack and is in no list, so the removal must not delete it.
  SceneObject stray;
  scene.remove_object(&stray);
  EXPECT_EQ(scene.object_count(), 1);
  // The actor is the test's own local: removal only unlinks it and clears its scene pointer.
  scene.remove_actor(&actor);
  EXPECT_EQ(scene.actor_count(), 0);
  EXPECT_EQ((&actor)->scene, nullptr);
}

TEST(SceneLists, OccludersAreRangeCheckedAndRemovingBelowTheActiveCountLowersIt) {
  Scene scene;
  scene.init();
  for (int i = 0; i < 4; ++i) {
    const int32_t k = scene.add_occluder();
    EXPECT_EQ(k, i);
    // Tags the occluder with its original index, so that the one left in a slot after a removal
    // can be recognised.
    scene.get_occluder(k)->corners[0].x = static_cast<float>(i);
  }
  EXPECT_EQ(scene.get_occluder(4), nullptr);
  EXPECT_EQ(scene.get_occluder(-1), nullptr);
  // Makes occluders 0 and 1 the active ones. Removing 3 lies past them and leaves the count at 2;
  // removing 0 lowers it to 1 and slides occluder 1 into slot 0.
  scene.active_occluders = 2;
  scene.remove_occluder(3);
  EXPECT_EQ(scene.active_occluder_count(), 2);
  scene.remove_occluder(0);
  EXPECT_EQ(scene.active_occluder_count(), 1);
  EXPECT_EQ(scene.get_occluder(0)->corners[0].x, 1.0f);
  // Out of range, so nothing happens: two of the four remain from the removals above.
  scene.remove_occluder(9);
  EXPECT_EQ(scene.occluder_count(), 2);
}

TEST(SceneLists, OcclusionSelectsTheOccludersInViewFirstAndShowsThemFromBothSides) {
  Scene scene;
  scene.init();
  View view;
  aim_test_view(view);
  view.set_scene(&scene);
  // Behind the camera, across the view, behind the camera again.
  const D3DVECTOR quads[3][4] = {{{-200, -10, -10}, {-200, 10, -10}, {-200, 10, 10}, {-200, -10, 10}},
                                 {{0, -10, -10}, {0, 10, -10}, {0, 10, 10}, {0, -10, 10}},
                                 {{-300, -10, -10}, {-300, 10, -10}, {-300, 10, 10}, {-300, -10, 10}}};
  for (const auto& q : quads) {
    SceneOccluder* o = scene.get_occluder(scene.add_occluder());
    for (int c = 0; c < 4; ++c) o->corners[c] = q[c];
  }
  scene.set_occlusion(0);
  scene.select_occluders(&view);
  EXPECT_EQ(scene.active_occluder_count(), 0);
  scene.set_occlusion(1);
  scene.set_show_occluders(1);
  scene.select_occluders(&view);
  ASSERT_EQ(scene.active_occluder_count(), 1);
  // Selection reorders the list so that the active occluders come first: the quad at x = 0 was
  // added second and is now at index 0. An index from add_occluder() therefore does not survive
  // it.
  EXPECT_EQ(scene.get_occluder(0)->corners[0].x, 0.0f);
  ASSERT_NE(scene.occluder_display, nullptr);
  EXPECT_EQ(scene.occluder_display->vertex_count, 4);
  // Two triangles cover the quad from one side and two more from the other, all sharing the four
  // corners.
  EXPECT_EQ(scene.occluder_display->triangle_count, 4);
  EXPECT_EQ(scene.occluder_display->kind, 8);
  EXPECT_EQ(scene.occluder_display->materials[0].render_mode, 12);
  view.set_scene(nullptr);
}

TEST(SceneLists, ResetEmptiesTheSceneButKeepsBillboardsAndFlagsAndInitClearsTheFlags) {
  Scene scene;
  scene.init();
  place(&scene, box(0, 0, 0, 1, 1, 1));
  scene.add_light();
  scene.add_occluder();
  Actor actor;
  scene.add_actor(&actor);
  // Allocated with new because the scene takes ownership: the second init() below destroys the
  // listed billboards, so the test must not delete them.
  Billboard* bb = new Billboard();
  EXPECT_EQ(scene.add_billboard(bb), 1);
  EXPECT_EQ(scene.add_billboard(bb), 1) << "a listed billboard is not added again";
  Billboard* second = new Billboard();
  EXPECT_EQ(scene.add_billboard(second), 2);
  scene.set_shadow_volumes(1);
  EXPECT_EQ(scene.get_flags(), SCENE_SHADOW_VOLUMES);
  const BoundingBox world = box(-8000, -8000, -8000, 12000, 12000, 12000);
  scene.reset(&world);
  EXPECT_EQ(scene.object_count(), 0);
  EXPECT_EQ(scene.light_count(), 0);
  EXPECT_EQ(scene.occluder_count(), 0);
  EXPECT_EQ(scene.actor_count(), 0);
  EXPECT_EQ((&actor)->scene, nullptr);
  EXPECT_EQ(scene.world_bounds.max.x, 12000.0f);
  EXPECT_EQ(scene.billboards.size(), 2u);
  EXPECT_EQ(scene.shadow_volumes_on(), 1u);
  // On a scene already in use, init() first releases what it holds, then clears the flags and sets
  // occlusion to 1. reset() above kept both the billboards and the flags.
  scene.init();
  EXPECT_EQ(scene.get_flags(), 0u);
  EXPECT_TRUE(scene.billboards.empty()) << "release destroys the billboards";
  EXPECT_EQ(scene.occlusion, 1);
}

TEST(SceneLists, RemovingOrResettingObjectsLeavesNoFreedObjectInTheVisibleList) {
  Scene scene;
  scene.init();
  SceneObject* a = place(&scene, box(0, 0, 0, 1, 1, 1));
  SceneObject* b = place(&scene, box(2, 0, 0, 3, 1, 1));
  SceneObject* c = place(&scene, box(4, 0, 0, 5, 1, 1));
  // Filled by hand in place of a view query. The list holds bare pointers, so an entry left behind
  // after its object is removed would dangle.
  scene.visible = {a, b, c};
  scene.remove_object(b);
  EXPECT_EQ(scene.visible, (std::vector<SceneObject*>{a, c}));
  scene.reset(nullptr);
  EXPECT_TRUE(scene.visible.empty());
}

// Two objects owned by the scene and three actors owned by the fixture. Removing an object frees
// it but leaves the actors alive, so their links can still be read.
class AttachedActors : public ::testing::Test {
protected:
  void SetUp() override {
    scene.init();
    one = place(&scene, box(0, 0, 0, 1, 1, 1));
    two = place(&scene, box(2, 0, 0, 3, 1, 1));
  }
  void TearDown() override {}
  std::vector<Actor*> list_of(SceneObject* o) {
    std::vector<Actor*> out;
    for (Actor* a = o->first_actor(); a; a = (a)->next_attached) out.push_back(a);
    std::vector<Actor*> back;
    // Walks from the tail and inserts at the front, giving the same order as the forward walk. An
    // unlink that mends only one direction makes the two vectors differ.
    for (Actor* a = o->last_actor(); a; a = (a)->prev_attached) back.insert(back.begin(), a);
    EXPECT_EQ(out, back) << "both directions walk the same list";
    return out;
  }
  Scene scene;
  SceneObject* one = nullptr;
  SceneObject* two = nullptr;
  Actor actors[3];
};

TEST_F(AttachedActors, AttachingAgainKeepsThePlaceAndAttachingElsewhereMoves) {
  Actor* a = &actors[0];
  Actor* b = &actors[1];
  Actor* c = &actors[2];
  one->attach_actor(a);
  one->attach_actor(b);
  one->attach_actor(c);
  one->attach_actor(a);
  EXPECT_EQ(list_of(one), (std::vector<Actor*>{a, b, c}));
  EXPECT_EQ((a)->scene_object, one);
  EXPECT_EQ((a)->scene, &scene);

  // b is the middle entry, so moving it must join a and c in both directions before it is linked
  // into the other list.
  two->attach_actor(b);
  EXPECT_EQ(list_of(one), (std::vector<Actor*>{a, c}));
  EXPECT_EQ(list_of(two), (std::vector<Actor*>{b}));
  EXPECT_EQ((b)->scene_object, two);

  // A static call: the object is found through the actor itself. c is the tail here, so the list's
  // last actor must become a.
  SceneObject::detach_actor(c);
  EXPECT_EQ(list_of(one), (std::vector<Actor*>{a}));
  EXPECT_EQ((c)->scene_object, nullptr);
  EXPECT_EQ((c)->scene, nullptr);
  SceneObject::detach_actor(c);  // not attached: nothing happens
  EXPECT_EQ(list_of(one), (std::vector<Actor*>{a}));
}

TEST_F(AttachedActors, RemovingTheObjectLeavesItsActorsWithNoObjectAndNoScene) {
  one->attach_actor(&actors[0]);
  one->attach_actor(&actors[1]);
  // The object is gone after this and `one` must not be used again; the checks read only the
  // actors.
  scene.remove_object(one);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ((&actors[i])->scene_object, nullptr);
    EXPECT_EQ((&actors[i])->scene, nullptr);
    EXPECT_EQ((&actors[i])->next_attached, nullptr);
  }
}

TEST(SceneObjectLists, RemovingAPortalUnlinksItFromBothSectorsAndLightsAreRangeChecked) {
  Scene scene;
  scene.init();
  SceneObject* a = place(&scene, box(0, 0, 0, 1, 1, 1));
  SceneObject* b = place(&scene, box(1, 0, 0, 2, 1, 1));
  Portal* p = new Portal();
  // The portal is shared by two objects, and its sectors must name both, since removal through one
  // has to find the other's list as well.
  p->sectors[0] = a;
  p->sectors[1] = b;
  a->add_portal(p);
  b->add_portal(p);
  Portal stray;
  a->remove_portal(&stray);
  EXPECT_EQ(a->portals.size(), 1u);
  a->remove_portal(p);  // deletes it once
  EXPECT_TRUE(a->portals.empty());
  EXPECT_TRUE(b->portals.empty());

  Light* l0 = a->add_light();
  Light* l1 = a->add_light();
  EXPECT_EQ(a->get_light(1), l1);
  EXPECT_EQ(a->get_light(2), nullptr);
  EXPECT_EQ(a->get_light(-1), nullptr);
  a->remove_light(l0);
  EXPECT_EQ(a->get_light(0), l1);
  EXPECT_EQ(a->light_count(), 1);
}

}  // namespace QM_FILE_LOCAL

namespace QM_FILE_LOCAL {

// A layout-1 plane of vertices facing up, in world space.
Plane* lit_plane(int8_t type, int32_t n) {
  Plane* p = new Plane();
  p->init(type, 0);
  // EXPECT, because ASSERT returns without a value and cannot be used in a function that returns a
  // pointer.
  EXPECT_TRUE(p->setup(n, 0, 1, 1));
  int stride = 0;
  uint8_t* v = static_cast<uint8_t*>(p->get_vertices(&stride));
  std::memset(v, 0, static_cast<size_t>(n) * static_cast<size_t>(stride));
  if (type == 1)
    for (int32_t i = 0; i < n; ++i) {
      const float normal[3] = {0, 0, 1};
      // The normal fills bytes 12 to 23, directly before the colour bytes at 24 to 27.
      std::memcpy(v + i * stride + 12, normal, sizeof normal);
      v[i * stride + 27] = 0x80;  // alpha
    }
  p->world_space = 1;
  return p;
}

TEST(SceneObjectBake, BakedLightsAddToTheBaseColourAndOtherLayoutsAreLeftAlone) {
  Scene scene;
  scene.init();
  SceneObject* o = scene.add_object();
  const BoundingBox b{{0, 0, 0}, {1, 1, 1}, {0, 0, 0}};
  o->reset(&b);
  Plane* p = lit_plane(1, 2);
  const uint32_t base = 0x00332211;  // red 0x11, green 0x22, blue 0x33

  // No baked light: the base colour alone, alpha kept.
  Light* ambient = o->add_light();
  ambient->init(LIGHT_AMBIENT);
  ambient->brightness = 2.0f;
  ambient->colour[0] = 100;
  ambient->colour[1] = 50;
  ambient->colour[2] = 250;
  // Enabled but not yet marked for baking, so the first bake must leave this light out.
  ambient->enabled = 1;
  o->bake_vertex_lighting(p, base);
  // The colour of the first vertex, read again after the second bake. Its bytes run blue, green,
  // red, alpha, while the base colour has red lowest, so 0x33 comes first here.
  const uint8_t* c = p->vertices + 24;
  EXPECT_EQ(c[0], 0x33);
  EXPECT_EQ(c[1], 0x22);
  EXPECT_EQ(c[2], 0x11);
  EXPECT_EQ(c[3], 0x80);
  EXPECT_NE(p->change_flags & PLANE_CHANGED_VERTICES, 0u);

  // Now the light counts, scaled by its brightness of 2: red is 17 + 200 = 217, green 34 + 100 =
  // 134, and blue 51 + 500 = 551, which is held at 255.
  ambient->bake = 1;
  o->bake_vertex_lighting(p, base);
  EXPECT_EQ(c[2], 0x11 + 200) << "red + 2 x 100";
  EXPECT_EQ(c[1], 0x22 + 100);
  EXPECT_EQ(c[0], 255) << "blue saturates";
  EXPECT_EQ(c[3], 0x80);

  // A layout without a known colour place is not touched.
  Plane* other = lit_plane(3, 2);
  // Copies the bytes of both vertices, so a write anywhere in them would show, not just in a
  // colour.
  std::vector<uint8_t> before(other->vertices, other->vertices + 2 * other->get_stride());
  o->bake_vertex_lighting(other, base);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), other->vertices));
  // The planes were never added to the object, so the test frees them itself.
  plane_delete(p);
  plane_delete(other);
}

}  // namespace QM_FILE_LOCAL
